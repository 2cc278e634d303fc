#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/rollback/save_snapshots.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// Rolling the save back: lists the snapshots kept beside it (how old, which generation, the
// deepest floor, the gold) and takes one in place of the current save after the player has
// seen what changes. The current save is kept first, listed on top, so a restore can be undone.
class BackupPanel : public eng::Component {
 public:
  static constexpr std::size_t kRows = snapshots::kMaxFiles;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void RowClick(std::size_t row);
  void RestoreYesClick();
  void RestoreNoClick();
  void CloseClick();

  std::array<eng::Button*, kRows> btnRows{};
  std::array<eng::Text*, kRows> txtRows{};
  eng::Button* btnClose = nullptr;
  eng::Button* btnRestoreYes = nullptr;
  eng::Button* btnRestoreNo = nullptr;
  eng::Text* txtEmpty = nullptr;
  eng::Text* txtResult = nullptr;
  eng::Text* txtConfirm = nullptr;
  eng::Object* restoreConfirm = nullptr;

 private:
  void refresh();
  std::vector<snapshots::Entry> entries_;
  std::size_t pending_ = kRows;  // the row waiting for the player's yes
};

}  // namespace bv
