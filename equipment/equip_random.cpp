// Random equipment: the chain of gates over the five rank tiers that picks one catalog row.
#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "equipment/equip_item.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"

namespace bv {
namespace {

// The two entries of each tier that stand twice in it, and so come up twice as often.
constexpr std::array<std::array<std::string_view, 2>, 5> kDoubled = {{
    {"布制护甲", "长袍"},
    {"胸甲", "金属手套"},
    {"皮甲", "斗篷"},
    {"白银铠", "黑铁铠"},
    {"大师铠", "霸王铠"},
}};

constexpr std::string_view kStomach = "黏糊糊的胃";

// The candidate list, as catalog records; only the one picked is copied.
class Candidates {
 public:
  explicit Candidates(const ItemCatalog& catalog) : catalog_(catalog) {}

  // Appends tier `rank`: the ordinary rows of that rank in catalog order, the doubled ones
  // twice in a row.
  void addTier(int rank) {
    const auto& doubled = kDoubled[rank - 1];
    const std::size_t n = std::min(catalog_.rows.size(), ItemCatalog::kOrdinaryCount);
    for (std::size_t i = 0; i < n; ++i) {
      const ItemPtr& row = catalog_.rows[i];
      if (!row || row->rank != rank) continue;
      list_.push_back(row.get());
      if (row->name == doubled[0] || row->name == doubled[1]) list_.push_back(row.get());
    }
  }
  int count() const { return static_cast<int>(list_.size()); }
  const EquipItem& operator[](int i) const { return *list_.at(i); }

 private:
  const ItemCatalog& catalog_;
  std::vector<const EquipItem*> list_;
};

}  // namespace

ItemPtr EquipItem::get_rand(int param1, int enemyLevel, int param3, int param4, bool adv) {
  eng::Random& rnd = rules::random();
  const ItemCatalog& catalog = rules::context().items();
  const int L = enemyLevel;  // the quality cap of the source
  Candidates list(catalog);
  // True for sources below level 4: they get no open draw at tier 5.
  bool noOpenTier5Draw = false;

  // Tier 1.
  if (L <= 4 && adv) list.addTier(1);

  // Tier 2: its draw is taken for L <= 1 even when adv is false.
  bool tier2Open = true;
  if (L <= 1) tier2Open = rnd.nextInt(0, 2) == 0;
  if (adv && tier2Open) list.addTier(2);

  // Tier 3; the low-level ordinary path skips tiers 3 and 4 with all their draws.
  bool skipTier4 = false;
  bool check = false;
  if (L >= 3) {
    if (rnd.nextInt(0, 3) <= 1) {
      list.addTier(3);
    } else {
      check = true;
    }
  } else if (L == 2) {
    check = true;
  } else if (!adv) {
    list.addTier(3);
  } else {
    noOpenTier5Draw = true;
    skipTier4 = true;
  }
  if (check && (rnd.nextInt(0, 4) == 0 || !adv)) list.addTier(3);

  // Tier 4.
  if (!skipTier4) {
    bool added = false;
    if (L >= 4) {
      noOpenTier5Draw = false;
      if (rnd.nextInt(0, 6) == 0) {
        list.addTier(4);
        added = true;
      }
    } else {
      noOpenTier5Draw = true;
    }
    if (!added && L >= 3 && rnd.nextInt(0, 10) == 0) {
      list.addTier(4);
      added = true;
    }
    if (!added && !adv) list.addTier(4);
  }

  // Tier 5.
  {
    bool added = false;
    if (L >= 5 && rnd.nextInt(0, 19) == 0) {
      list.addTier(5);
      added = true;
    }
    if (!added && !noOpenTier5Draw && rnd.nextInt(0, 20) == 0) {
      list.addTier(5);
      added = true;
    }
    if (!added && !adv) list.addTier(5);
  }

  // Pick.
  if (rnd.nextInt(0, 100) == 1 && rules::hard() == 2 && !adv) {
    ItemPtr stomach = catalog.FindEquip(std::string(kStomach));
    if (!stomach) throw std::logic_error("item catalog has no row \"黏糊糊的胃\"");
    return std::make_shared<EquipItem>(*stomach);
  }
  if (list.count() == 0) throw std::logic_error("get_rand: no candidate items in the catalog");
  return std::make_shared<EquipItem>(list[rnd.nextInt(0, list.count())]);
}

}  // namespace bv
