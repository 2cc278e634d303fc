#pragma once
// The item cell shared by every screen that lists equipment, the draggable picture on it and
// the drop zones it can be dropped on.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/dict_data.h"
#include "engine/geometry.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

class ItemMoved;

// The frame of a cell that holds no item.
inline constexpr const char* kEmptyFrame = "UI/UI/NewlyIncreasedAt0826/GeneralEquipment";

// An item cell: the item's picture, its rank frame and its lock and red marks.
class ltemBorder : public eng::Component {
 public:
  // Layout: {"type": "ltemBorder", "isEquip": true, "index": 1} marks a slot cell; both
  // settings are handed to the cell's picture.
  void configure(const nlohmann::json& data) override;
  void onCreate() override;

  // The frame sprite of ranks 1 to 5, or nullptr for any other rank.
  static const char* rankFrame(int rank);
  // Sets `frame` to the rank frame of `item`; any other rank leaves the frame as it was.
  static void applyRankFrame(const EquipItem& item, eng::Image& frame);
  // The rank as stars ("★★★" for rank 3), for notes that name an item; none outside 1 to 5.
  static std::string stars(int rank);

  // Shows `it`: item, picture, rank frame, lock exactly when protected, red mark hidden.
  void showItem(const ItemPtr& it);
  // No item: the general frame, picture, lock and red mark hidden.
  void showEmpty();
  // The "worn" badge, shown where worn and bag items are listed together (the workshops) on
  // an item that is worn, so it is not fed into a workshop by mistake.
  void showWorn(bool on);
  ItemMoved* moved() const { return moved_; }
  // The ring that shows where an item just handled went.
  void showFocus(bool on);

  eng::Image* imgLock = nullptr;
  eng::Image* imgHead = nullptr;
  ItemPtr item;
  eng::Image* imgRed = nullptr;
  DictData dict;
  bool isCanMove = false;
  eng::Image* imgEquipment = nullptr;
  eng::Object* imgWorn = nullptr;
  eng::Object* imgFocus = nullptr;

 private:
  ItemMoved* moved_ = nullptr;
  bool hasSlotSettings_ = false;
  bool isEquip_ = false;
  int index_ = 0;
};

// The draggable picture of an item cell: press, drag to a drop zone and release to move the
// item, or tap to open its card (or protect or sell it in the bag's modes).
class ItemMoved : public eng::Component {
 public:
  static constexpr const char* kGridTag = "item";
  static constexpr const char* kSlotTag = "equip";

  // Layout: {"type": "ItemMoved", "isEquip": true, "index": 1}.
  void configure(const nlohmann::json& data) override;
  void onCreate() override;
  void onShow() override;
  void onHide() override;
  void onFrame() override;
  bool wantsPointer() const override { return true; }
  void onPointerDown() override;
  void onPointerUp() override;
  void onPointerExit() override;
  void onPointerClick() override;

  // The drops, one per screen a picture can be dropped on.
  void BagUp();
  void SyntheticUp();
  void ForigingUp();
  void EnchantUp();

  bool isMoved = false;
  bool isClick = false;
  ltemBorder* border = nullptr;
  bool isEquip = false;
  eng::Object* par = nullptr;
  int index = 0;

 private:
  void drop();
  void tap();
  void openCard();
  bool atHome() const;
  void goHome();
  eng::Rect home_;
};

// A drop zone for dragged item pictures: a slot zone (isEquip) takes grid pictures, a grid
// zone takes slot pictures, and either tells the screen it lies on.
class ItemCollider : public eng::DropZone {
 public:
  // Layout: {"type": "ItemCollider", "isEquip": true}.
  void configure(const nlohmann::json& data) override;
  void onEnter(eng::Object& other) override;
  void onLeave(eng::Object& other) override;
  void onHide() override;

  bool isEquip = false;

 private:
  // The shown zone of the same kind that `picture` is still over and entered last, or
  // nullptr: a picture can lie over two slots at once, and leaving one keeps the other.
  ItemCollider* lastEnteredStillUnder(const eng::Object& picture) const;
  // The dragged pictures this zone took, each with the order of its entry.
  std::vector<std::pair<eng::ObjectRef, uint64_t>> entered_;
};

// Clears the drop flags of every shown screen that has one (bag and the three workshops).
void clearEnterFlags();

}  // namespace bv
