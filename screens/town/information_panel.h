/*
 * Declares the sheet that shows one hero and edits the portrait and name. Pointers to interface
 * elements are bound in onCreate and have to be in place before onShow or a click handler runs,
 * while the choices being edited are held here until a handler saves them.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

// The hero sheet: worn items, statistics, portrait and name.
class InformationPanel : public eng::Component {
 public:
  // The frame sprite given to a slot with nothing worn in it.
  static constexpr const char* kEmptyFrame = "UI/UI/NewlyIncreasedAt0826/GeneralEquipment";

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void CloseClick();
  void SelectHeadClick();
  void SelectCloseClick();
  void HeadClick(int32_t b);
  void SetHeadClick();
  void SelectNameClick();
  void SelectNameCloseClick();
  void inputNameEnd(const std::string& e);
  void InputNameClose(const std::string& text);
  void SetNameClick();
  void EquipClick(int32_t i);
  // Pages of the statistics list, which can run longer than the sheet has room for.
  void StatsPageClick(int step);
  static void StarJudgment(const EquipItem& item, eng::Image& frame);

  eng::Button* btnClose = nullptr;
  eng::Button* btnSelectHead = nullptr;
  eng::Button* btnName = nullptr;
  eng::Text* txtCoin = nullptr;
  eng::Text* txtName = nullptr;
  eng::Text* txtDes = nullptr;
  eng::Button* btnStatsUp = nullptr;
  eng::Button* btnStatsDown = nullptr;
  eng::Object* SelectHeadObj = nullptr;
  eng::Button* btnSelectClose = nullptr;
  eng::Button* btnChangeHead = nullptr;
  std::vector<eng::Button*> btnHead;
  // Runs parallel to btnHead: entry b highlights button b, so both must have the same length.
  std::vector<eng::Image*> imgHead;
  std::array<eng::Button*, 5> btnEquip{};
  // Shares ownership of the worn items; entry i belongs to btnEquip[i].
  std::array<ItemPtr, 5> equips;
  eng::Object* SelectNameObj = nullptr;
  eng::Button* btnSelectNameClose = nullptr;
  eng::Button* btnChangeName = nullptr;
  eng::TextInput* inputName = nullptr;
  // The portrait number last clicked, saved as Head followed by this number.
  int32_t headInd = 0;
  // The name being edited, already limited in length, and not yet necessarily the stored one.
  std::string name;

 private:
  static bool runPaused();
  void showHighlight(const std::string& sprite);
  void showStatsPage(int page);
};

}  // namespace bv
