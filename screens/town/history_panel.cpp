/*
 * Builds paged lists of past generations, one row for each, out of stored values. When shown, a
 * list walks GameData::pastGenerations, keeps those whose ending matches listedEnding(), creates a
 * row prefab for each and has HistoryPre::Init fill it, then hands all rows to the pager. The
 * panel keeps its rows in one vector and destroys them on closing and again before each rebuild.
 */
#include "screens/town/history_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "platform/shown_text.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {

constexpr int kRowsPerPage = 5;
constexpr float kRowPitch = 160.0f;

// Both lists share one kind of row, so a row picks its wording by whether the cemetery screen is
// active at the time Init runs.
bool cemeteryShown() {
  const UIManager* u = UIManager::instance;
  return u && u->cemeteryPanel && u->cemeteryPanel->activeSelf();
}

}  // namespace

// ---- HistoryPre

void HistoryPre::onCreate() {
  const eng::Object& row = object();
  imgHead = bindElement<eng::Image>(row, "imgHead");
  txtName = bindElement<eng::Text>(row, "txtName");
  txtProgress = bindElement<eng::Text>(row, "txtProgress");
}

std::string HistoryPre::hardLabel(int32_t mode) {
  switch (mode) {
    case 0:
      return "普通难度";
    case 1:
      return "超级难度";
    case 2:
      return "终极难度";
    case 3:
      return "无限关卡";
    default:
      return "";
  }
}

// Each key is a prefix followed by the generation number, so i = 3 reads the HARD key ending in 3.
// A missing number counts as 0, which gives the label of mode 0 and floor 0.
void HistoryPre::Init(int i) {
  const std::string k = std::to_string(i);
  // A past generation's keys are only read: a row writes nothing back.
  hard = hardLabel(GameData::storedInt(Const::HARD + k).value_or(0));

  // A generation without a stored portrait shows none rather than a missing picture.
  const std::string head = GameData::LoadString(Const::HEAD + k).value_or("");
  imgHead->object().setActive(!head.empty());
  imgHead->setSprite("UI/Head/" + head);
  imgHead->setNativeSize();

  txtName->setText(
      ShownText::generationName(engine(), GameData::LoadString(Const::NAME + k).value_or(""), i));
  const std::string mode = ShownText::fixed(engine(), hard);

  const std::string n = std::to_string(GameData::storedInt(Const::DEADLEVEL + k).value_or(0));
  if (cemeteryShown()) {
    const std::string enemy = GameData::LoadString(Const::ENEMYNAME + k).value_or("");
    // The stored enemy name is looked up only for a translated language; otherwise it is shown as
    // stored.
    const std::string shownEnemy =
        ShownText::translated(engine()) ? ShownText::of(engine()).monsterName(enemy) : enemy;
    txtProgress->setText(
        ShownText::say(engine(), "死于" + hard + "第" + n + "层，" + enemy + "之手",
                       "cemetery.line", {{"mode", mode}, {"floor", n}, {"enemy", shownEnemy}}));
  } else {
    txtProgress->setText(ShownText::say(engine(), "曾推进到" + hard + n + "层", "history.line",
                                        {{"mode", mode}, {"floor", n}}));
  }
}

// ---- GenerationListPanel

void GenerationListPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  content = bindObject(s, "content");
  // One column of five rows, so perPage() comes to 5 and only the vertical pitch of 160 separates
  // the rows.
  pages_.bind(s, "row", 1, kRowsPerPage, 0.0f, kRowPitch);
  btnClose->addClick([this] { CloseClick(); });
  pages_.btnPrev->addClick([this] { turn(-1); });
  pages_.btnNext->addClick([this] { turn(1); });
}

void GenerationListPanel::onShow() {
  // Rows left from a showing that ended without the close button would otherwise pile up.
  destroyRows();
  // With a listedEnding() of 1, a generation lacking a stored ending reads as 0 and is left out.
  for (int32_t k : GameData::pastGenerations()) {
    // A missing ending reads as a death, as everywhere else.
    if (GameData::storedInt(Const::CENTURY + std::to_string(k) + "LIEV").value_or(0) !=
        listedEnding())
      continue;
    eng::Object* row = engine().resources().instantiate("Prefab/HistoryPre", content);
    pre.push_back(row);
    if (auto* r = row->get<HistoryPre>()) r->Init(k);
  }
  // The pager lays out the finished vector, so this comes after the last row has been added.
  pages_.start(pre);
  if (eng::Object* empty = object().findDeep("txtEmpty")) empty->setActive(pre.empty());
}

void GenerationListPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void GenerationListPanel::CloseClick() {
  playClick();
  destroyRows();
  object().setActive(false);
}

// Clearing the vector right after destroying the rows leaves no stale pointers, and lets the next
// onShow call this again after CloseClick with nothing left to do.
void GenerationListPanel::destroyRows() {
  for (eng::Object* o : pre) o->destroy();
  pre.clear();
}

void GenerationListPanel::turn(int step) {
  const int target = pages_.index() + step;
  // The range is checked here, ahead of the pager, so that the click sounds only for a real turn:
  // at index 0 a step of -1 gives -1 and returns silently.
  if (target < 0 || target >= pages_.pageCount(pre.size())) return;
  playClick();
  pages_.turn(step, pre);
}

}  // namespace bv
