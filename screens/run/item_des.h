#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"
#include "screens/run/item_card_text.h"

namespace bv {

// The item card: name, statistics with their change against what is worn, price and the
// equip, unequip and sell buttons.
class ItemDes : public eng::Component {
 public:
  // Statistic rows a page of the card shows; longer lists page.
  static constexpr int kRows = 15;

  void onCreate() override;
  void onFrame() override;
  // Fills the card, compared with what the hero wears in the item's slot, and hides the
  // buttons that do not belong to where it was opened.
  void Init(const ItemPtr& item_, bool isEquip_);
  // Compares the card with `base` instead (a workshop's preview: the item before the work),
  // under the caption of the label `captionKey`.
  void compareWith(const EquipItem& base, const std::string& captionKey);
  // The rows of the card's statistics, all pages.
  const std::vector<CardRow>& rows() const { return card_.rows; }
  int rowPage() const { return rowPage_; }
  int rowPages() const;
  void RowsUpClick();
  void RowsDownClick();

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
  eng::Text* txtItemInfo = nullptr;
  eng::Text* txtCompare = nullptr;
  eng::Button* btnRowsUp = nullptr;
  eng::Button* btnRowsDown = nullptr;
  eng::Text* txtRowsPage = nullptr;
  struct Row {
    eng::Object* object = nullptr;
    eng::Text* label = nullptr;
    eng::Text* value = nullptr;
    eng::Text* change = nullptr;
  };
  std::array<Row, kRows> rowViews{};

 private:
  static constexpr int kWornSlots = 5;
  void fill(const EquipItem* base, const std::string& caption);
  std::string shownName(const EquipItem& it) const;
  static void setGrey(eng::Button* b, bool grey);
  void showRows();
  CardText card_;
  int rowPage_ = 0;
  // Where the item was when the card opened. Several cards can be open at once, so a card's
  // buttons act only while the item is still there.
  enum class From { Elsewhere, Bag, Worn };
  static From whereIs(const ItemPtr& it);
  bool stillThere() const;
  void close();
  From from_ = From::Elsewhere;
};

}  // namespace bv
