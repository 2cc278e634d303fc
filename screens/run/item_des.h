#pragma once
#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

// The item card: name, text, price and the equip, unequip and sell buttons.
class ItemDes : public eng::Component {
 public:
  void onCreate() override;
  void onFrame() override;
  // Fills the card and hides the buttons that do not belong to where it was opened.
  void Init(const ItemPtr& item_, bool isEquip_);

  void CloseClick();
  void SoldClick();
  void UnEquipClick();
  void EquipClick();

  eng::Text* txtItemName = nullptr;
  eng::LocalizedText* itemSold = nullptr;
  eng::Text* txtItemDes = nullptr;
  eng::Button* btnSold = nullptr;
  eng::Button* btnUnEquip = nullptr;
  eng::Button* btnEquip = nullptr;
  ItemPtr item;
  eng::Image* imgItem = nullptr;
  eng::Button* btnClose = nullptr;
  bool isEquip = false;

 private:
  // Where the item was when the card opened. Several cards can be open at once, so a card's
  // buttons act only while the item is still there.
  enum class From { Elsewhere, Bag, Worn };
  static From whereIs(const ItemPtr& it);
  bool stillThere() const;
  void close();
  From from_ = From::Elsewhere;
};

}  // namespace bv
