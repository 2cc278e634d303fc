/*
 * Lists the snapshots of the save and puts a chosen one in its place. Each showing reads the list
 * afresh into entries_, whose order matches the rows on screen. A tap on a row stores its index in
 * pending_ and opens a question comparing the current save with that snapshot; only a yes restores
 * it and reloads the scene. A no, or the back key while the question is open, drops the choice and
 * changes nothing in the save.
 */
#include "screens/town/backup_panel.h"

#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/save_comparison.h"

namespace bv {

void BackupPanel::onCreate() {
  const eng::Object& s = object();
  for (std::size_t i = 0; i < kRows; ++i) {
    const std::string name = "row" + std::to_string(i);
    btnRows[i] = bindElement<eng::Button>(s, name);
    // Each row has its own txtLabel, so the search starts from the row; starting from the screen
    // would find the first row's label every time.
    eng::Object* label = bindObject(s, name)->find("txtLabel");
    if (!label || !label->get<eng::Text>())
      throw std::runtime_error(s.name() + ": " + name + " has no txtLabel");
    txtRows[i] = label->get<eng::Text>();
    btnRows[i]->addClick([this, i] { RowClick(i); });
  }
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnRestoreYes = bindElement<eng::Button>(s, "btnRestoreYes");
  btnRestoreNo = bindElement<eng::Button>(s, "btnRestoreNo");
  txtEmpty = bindElement<eng::Text>(s, "txtEmpty");
  txtResult = bindElement<eng::Text>(s, "txtResult");
  txtConfirm = bindElement<eng::Text>(s, "txtConfirm");
  restoreConfirm = bindObject(s, "restoreConfirm");
  btnClose->addClick([this] { CloseClick(); });
  btnRestoreYes->addClick([this] { RestoreYesClick(); });
  btnRestoreNo->addClick([this] { RestoreNoClick(); });
}

void BackupPanel::onShow() {
  restoreConfirm->setActive(false);
  // kRows stands for no choice: entries_ is cut to at most kRows, so the bounds check in
  // RestoreYesClick rejects it.
  pending_ = kRows;
  // Cleared before refresh, which may write the number of skipped snapshots into the same text.
  txtResult->setText("");
  refresh();
}

void BackupPanel::onFrame() {
  if (!UIManager::backKeyPressed(*this)) return;
  // The question on top closes first.
  if (restoreConfirm->activeSelf())
    RestoreNoClick();
  else
    CloseClick();
}

void BackupPanel::refresh() {
  entries_.clear();
  std::vector<std::string> skipped;
  if (GameData::file)
    entries_ = snapshots::list(GameData::file->folder(), engine().clock().now(), skipped);
  for (const std::string& line : skipped) engine().log().warning(line);
  // There are only kRows buttons, so entries beyond that are dropped; rows without an entry are
  // hidden below.
  if (entries_.size() > kRows) entries_.resize(kRows);
  const eng::Localization& loc = engine().localization();
  for (std::size_t i = 0; i < kRows; ++i) {
    const bool shown = i < entries_.size();
    btnRows[i]->object().setActive(shown);
    if (!shown) continue;
    const snapshots::Entry& e = entries_[i];
    std::string age = ageText(loc, e.age);
    // An undo entry has its age wrapped in a label of its own first, and the result then fills the
    // age token of the ordinary row text.
    if (e.undo) age = eng::Localization::format(loc.text("backup.undo"), {{"age", age}});
    txtRows[i]->setText(eng::Localization::format(loc.text("backup.row"),
                                                  {{"age", age},
                                                   {"gen", std::to_string(e.summary.generation)},
                                                   {"floor", std::to_string(e.summary.deepest)},
                                                   {"gold", std::to_string(e.summary.gold)}}));
  }
  txtEmpty->object().setActive(entries_.empty());
  if (!skipped.empty())
    txtResult->setText(eng::Localization::format(loc.text("backup.skipped"),
                                                 {{"n", std::to_string(skipped.size())}}));
}

void BackupPanel::RowClick(std::size_t row) {
  playClick();
  // The index must be checked here because the buttons exist for all kRows rows, while entries_
  // may be shorter.
  if (row >= entries_.size() || !GameData::file) return;
  pending_ = row;
  const eng::Localization& loc = engine().localization();
  // Which one was picked (its first line), what it changes, and that it can be undone.
  const std::string& picked = txtRows[row]->text();
  // If the row text has no line break, find returns npos and substr takes the whole text.
  std::string text = picked.substr(0, picked.find('\n'));
  text.append("\n\n");
  text.append(
      saveComparisonText(loc, snapshots::summarize(*GameData::file), entries_[row].summary));
  text.append("\n\n");
  text.append(loc.text("backup.confirm.keep"));
  txtConfirm->setText(text);
  restoreConfirm->setActive(true);
}

void BackupPanel::RestoreYesClick() {
  playClick();
  restoreConfirm->setActive(false);
  if (pending_ >= entries_.size() || !GameData::file) return;
  const snapshots::Entry chosen = entries_[pending_];
  // Forgetting the choice before the restore means that another yes does nothing until a row is
  // picked again.
  pending_ = kRows;
  std::string problem;
  // The result and the message are separate: on false the panel stays open and lists the snapshots
  // again, while a message that comes with true is only logged and the reload goes ahead.
  if (!snapshots::restore(*GameData::file, chosen.path, engine().clock().now(), problem)) {
    engine().log().warning("restore: " + problem);
    txtResult->setText(engine().localization().text("backup.failed"));
    refresh();
    return;
  }
  if (!problem.empty()) engine().log().warning("restore: " + problem);
  // Everything on screen still shows the old save: the scene starts again on the restored
  // one, as after an import.
  GameManager::currentModel = GameModel::menu;
  engine().loadScene("Game");
}

void BackupPanel::RestoreNoClick() {
  playClick();
  restoreConfirm->setActive(false);
  pending_ = kRows;
}

void BackupPanel::CloseClick() {
  playClick();
  object().setActive(false);
}

}  // namespace bv
