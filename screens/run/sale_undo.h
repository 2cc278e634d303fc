#pragma once
// The last sale of a bag item, kept for a few seconds so a tap can take it back: the item,
// its place in the bag and the gold it fetched.
#include <cstdint>
#include <vector>

#include "equipment/equip_item.h"

namespace bv {

// One sale that can still be taken back exactly: the item returns to its place in the bag
// list and under its old key, and the gold it paid leaves the purse and the lifetime gold.
class SaleUndo {
 public:
  // How long, in real seconds, a sale can be taken back.
  static constexpr double kSeconds = 5.0;

  // The purse and the lifetime gold as the save holds them (a key that is not there yet
  // stays away after an undo).
  struct Purse {
    int64_t coin = 0, getCoin = 0;
    bool hadCoin = false, hadGetCoin = false;
  };
  static Purse purseNow();

  // Notes the sale of `item`, just done, which stood at `listPos` of the bag list with bag
  // index `index` while the purse was `before`; `now` is the real time. Replaces any earlier
  // sale, which is final.
  void record(const ItemPtr& item, size_t listPos, int32_t index, const Purse& before, double now);
  bool pending(double now) const { return item_ && now < until_; }
  // Whole seconds left, rounded up.
  int secondsLeft(double now) const;
  const ItemPtr& item() const { return item_; }
  // The gold the sale paid.
  int64_t price() const { return coinAfter_ - before_.coin; }
  // Takes the sale back and flushes; false (and nothing changed) when the time is over or the
  // bag or the purse changed since in a way that would not give back exactly what was.
  bool undo(double now);
  void clear() { item_ = nullptr; }

 private:
  ItemPtr item_;
  size_t listPos_ = 0;
  int32_t index_ = 0;
  Purse before_;
  double until_ = 0;
  // The bag and gold right after the sale: an undo applies only to exactly that state.
  std::vector<ItemPtr> bagAfter_;
  int64_t coinAfter_ = 0;
  int64_t getCoinAfter_ = 0;
};

}  // namespace bv
