/*
 * Shows the current hero's name, portrait, coins, equipment and paged statistics, and lets the
 * name and portrait be changed outside a paused run. onShow refills the screen from GameData; the
 * two editors hold a pending choice in headInd and name until a confirm button, or the end of
 * typing, stores it. After storing, the menu is refreshed through HeadUp or nameChange so that
 * both screens agree. Over a paused run, closing this panel is also what resumes the game.
 */
#include "screens/town/information_panel.h"

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "platform/shown_text.h"
#include "screens/run/game_panel.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/menu_panel.h"

namespace bv {

namespace {
// Hero values are stored per generation: in century 4 the name is read from the NAME key followed
// by 4.
std::string centuryKey(const std::string& key) {
  return key + std::to_string(GameData::century());
}
// The frame is taken to be the button's first child, so the order of children in the screen
// matters. The result is null without children or when the first one has no image, and callers
// test for that.
eng::Image* frameOf(eng::Button* b) {
  eng::Object& o = b->object();
  return o.childCount() ? o.child(0)->get<eng::Image>() : nullptr;
}
}  // namespace

void InformationPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnSelectHead = bindElement<eng::Button>(s, "btnSelectHead");
  btnName = bindElement<eng::Button>(s, "btnName");
  txtCoin = bindElement<eng::Text>(s, "txtCoin");
  txtName = bindElement<eng::Text>(s, "txtName");
  txtDes = bindElement<eng::Text>(s, "txtDes");
  btnStatsUp = bindElement<eng::Button>(s, "btnStatsUp");
  btnStatsDown = bindElement<eng::Button>(s, "btnStatsDown");
  SelectHeadObj = bindObject(s, "SelectHeadObj");
  btnSelectClose = bindElement<eng::Button>(s, "btnSelectClose");
  btnChangeHead = bindElement<eng::Button>(s, "btnChangeHead");
  // The portrait choices are btnHead0, btnHead1, ... each with its highlight imgHead<b>.
  for (int b = 0; eng::Object* o = SelectHeadObj->findDeep("btnHead" + std::to_string(b)); ++b) {
    // Numbering has to run without gaps, as the loop stops at the first button it can't find. The
    // two vectors grow together, so one index serves both.
    btnHead.push_back(bindElement<eng::Button>(*SelectHeadObj, o->name()));
    imgHead.push_back(bindElement<eng::Image>(*SelectHeadObj, "imgHead" + std::to_string(b)));
  }
  for (size_t i = 0; i < btnEquip.size(); ++i) {
    btnEquip[i] = bindElement<eng::Button>(s, "btnEquip" + std::to_string(i));
    // A default item keeps equips[i] non-null before anything is equipped there; EquipClick passes
    // the pointer on without testing it.
    equips[i] = std::make_shared<EquipItem>();
  }
  SelectNameObj = bindObject(s, "SelectNameObj");
  btnSelectNameClose = bindElement<eng::Button>(s, "btnSelectNameClose");
  btnChangeName = bindElement<eng::Button>(s, "btnChangeName");
  inputName = bindElement<eng::TextInput>(s, "inputName");

  btnClose->addClick([this] { CloseClick(); });
  btnSelectHead->addClick([this] { SelectHeadClick(); });
  btnName->addClick([this] { SelectNameClick(); });
  btnSelectClose->addClick([this] { SelectCloseClick(); });
  btnChangeHead->addClick([this] { SetHeadClick(); });
  for (size_t b = 0; b < btnHead.size(); ++b)
    btnHead[b]->addClick([this, b] { HeadClick(static_cast<int32_t>(b)); });
  btnSelectNameClose->addClick([this] { SelectNameCloseClick(); });
  btnStatsUp->addClick([this] { StatsPageClick(-1); });
  btnStatsDown->addClick([this] { StatsPageClick(1); });
  for (size_t i = 0; i < btnEquip.size(); ++i)
    btnEquip[i]->addClick([this, i] { EquipClick(static_cast<int32_t>(i)); });
  inputName->addChange([this](const std::string& e) { inputNameEnd(e); });
  // The change handler keeps the name field current, so the end of an edit stores that field and
  // ignores the text it is given.
  inputName->addEndEdit([this](const std::string& t) { InputNameClose(t); });
  // The editor's confirm button saves the name as typed.
  btnChangeName->addClick([this] { SetNameClick(); });
}

// In a paused run the editors stay shut, the statistics use the battle's level and closing the
// panel resumes play.
bool InformationPanel::runPaused() {
  return GameManager::currentModel == GameModel::pause;
}

// Finds the choice by comparing sprite paths, not indices, so the argument must have the full form
// set on the buttons, such as UI/Head/Head2. If none matches, every highlight is off.
void InformationPanel::showHighlight(const std::string& sprite) {
  for (size_t b = 0; b < btnHead.size(); ++b) {
    const eng::Image* pic = btnHead[b]->object().get<eng::Image>();
    imgHead[b]->object().setActive(pic && pic->sprite() == sprite);
  }
}

void InformationPanel::onShow() {
  const int32_t century = GameData::century();
  txtName->setText(MenuPanel::nameLine(
      engine(), GameData::LoadString(centuryKey(Const::NAME)).value_or(""), century));
  SelectHeadObj->setActive(false);
  SelectNameObj->setActive(false);
  txtCoin->setText(std::to_string(GameData::coin()));

  const std::string head = "UI/Head/" + GameData::LoadString(centuryKey(Const::HEAD)).value_or("");
  if (eng::Image* img = btnSelectHead->object().get<eng::Image>()) img->setSprite(head);
  showHighlight(head);

  GameData* data = GameData::instance;
  for (size_t i = 0; i < btnEquip.size(); ++i) {
    // A missing GameData and an empty slot both end up as a null item and take the hiding branch
    // below.
    ItemPtr item = data ? data->equip_pos(static_cast<int32_t>(i)) : nullptr;
    eng::Image* frame = frameOf(btnEquip[i]);
    if (item) {
      btnEquip[i]->object().setActive(true);
      if (eng::Image* pic = btnEquip[i]->object().get<eng::Image>()) pic->setSprite(item->image);
      equips[i] = item;
      if (frame) StarJudgment(*item, *frame);
    } else {
      // equips[i] is left as it was, but with its button hidden a tap can't open that item.
      btnEquip[i]->object().setActive(false);
      if (frame) frame->setSprite(kEmptyFrame);
    }
  }

  // Statistics are worked out for level 1 unless a paused run has a fighter in battle, whose own
  // level is then used. Each pointer on the way is tested before it is followed.
  int32_t level = 1;
  if (runPaused() && Battle::instance && Battle::instance->chara && Battle::instance->chara->battle)
    level = Battle::instance->chara->battle->lv;
  if (data) {
    const std::string stats = data->explain(level);
    txtDes->setText(ShownText::translated(engine()) ? ShownText::of(engine()).statText(stats)
                                                    : stats);
  }
  // Comes after the text is set, since the page count that decides on the buttons is read from
  // txtDes.
  showStatsPage(0);
}

void InformationPanel::StatsPageClick(int step) {
  const int page = txtDes->page() + step;
  // The bounds are tested before the sound, so a turn past either end is silent.
  if (page < 0 || page >= txtDes->pageCount()) return;
  playClick();
  showStatsPage(page);
}

void InformationPanel::showStatsPage(int page) {
  txtDes->setPage(page);
  // The page buttons show only while the list is longer than one page, each only while
  // there is a page its way.
  btnStatsUp->object().setActive(txtDes->page() > 0);
  // With three pages, page 1 gives 2 < 3 and keeps the button, while page 2 gives 3 < 3 and hides
  // it.
  btnStatsDown->object().setActive(txtDes->page() + 1 < txtDes->pageCount());
}

void InformationPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

// Ranks 1 to 5 each have a frame picture, so rank 3 picks the one with Xing3 in its name. Other
// ranks leave the frame's sprite unchanged.
void InformationPanel::StarJudgment(const EquipItem& item, eng::Image& frame) {
  if (item.rank >= 1 && item.rank <= 5)
    frame.setSprite("UI/UI/NewlyIncreasedAt0826/Xing" + std::to_string(item.rank) + "ZhuangBei");
}

void InformationPanel::CloseClick() {
  playClick();
  // Only a paused run is resumed: the model returns to game and the time scale to what addspeed()
  // gives, or to 1 without a game panel. When opened from the town, neither is touched.
  if (runPaused()) {
    GameManager::currentModel = GameModel::game;
    int32_t speed = 1;
    if (UIManager::instance && UIManager::instance->game)
      speed = UIManager::instance->game->addspeed();
    engine().setTimeScale(static_cast<float>(speed));
  }
  object().setActive(false);
}

void InformationPanel::SelectHeadClick() {
  // The hero can be viewed but not altered during a paused run, so the tap is dropped without a
  // sound.
  if (runPaused()) return;
  playClick();
  SelectHeadObj->setActive(true);
}

void InformationPanel::SelectNameClick() {
  if (runPaused()) return;
  playClick();
  // An edit that ends before anything is typed keeps the name the hero has.
  name = GameData::LoadString(centuryKey(Const::NAME)).value_or("");
  SelectNameObj->setActive(true);
}

void InformationPanel::SelectCloseClick() {
  playClick();
  SelectHeadObj->setActive(false);
}

// Hides the editor and stores nothing itself; InputNameClose may already have saved the name when
// the edit ended.
void InformationPanel::SelectNameCloseClick() {
  playClick();
  SelectNameObj->setActive(false);
}

// Only marks the choice. The highlight moves by index here, and storage is not touched until
// SetHeadClick.
void InformationPanel::HeadClick(int32_t b) {
  for (size_t k = 0; k < imgHead.size(); ++k)
    imgHead[k]->object().setActive(static_cast<int32_t>(k) == b);
  headInd = b;
}

void InformationPanel::SetHeadClick() {
  playClick();
  // The stored form has no folder: index 2 is kept as Head2, and readers put UI/Head/ in front of
  // it.
  const std::string head = "Head" + std::to_string(headInd);
  GameData::setHeroHead(head);
  SelectHeadObj->setActive(false);
  // The portrait must be stored before this call, because HeadUp reads it back. The picture on
  // this panel is set directly below, since onShow does not run again while the panel stays open.
  if (UIManager::instance && UIManager::instance->menu) UIManager::instance->menu->HeadUp();
  if (eng::Image* img = btnSelectHead->object().get<eng::Image>())
    img->setSprite("UI/Head/" + head);
  GameData::flush();
}

// The field may end up showing a shortened form with dots, but the name is taken from the typed
// text, so those dots are not what gets stored.
void InformationPanel::inputNameEnd(const std::string& e) {
  // `e` is the input's own text, which the cut below replaces: keep the typed form.
  const std::string typed = e;
  if (MenuPanel::charCount(typed) > MenuPanel::kNameShown)
    inputName->setText(MenuPanel::shortName(typed));
  // The name kept is limited to what a name line shows whole.
  name = GameData::limitName(typed);
}

void InformationPanel::InputNameClose(const std::string&) {
  // The typed name's line writes the generation in digits; English has its own form.
  txtName->setText(engine().localization().language() == "en"
                       ? ShownText::generationName(engine(), name, GameData::century())
                       : name + std::to_string(GameData::century()) + "世");
  GameData::setHeroName(name);
  // Raises the menu's NameChange, which redraws its own line and flushes, so the new name has to
  // be set first.
  if (GameManager::instance) GameManager::instance->nameChange();
  SelectNameObj->setActive(false);
}

void InformationPanel::SetNameClick() {
  playClick();
  GameData::setHeroName(name);
  SelectNameObj->setActive(false);
  // Reads the name back from storage, so the line shows what was actually kept.
  txtName->setText(MenuPanel::nameLine(
      engine(), GameData::LoadString(centuryKey(Const::NAME)).value_or(""), GameData::century()));
  if (GameManager::instance) GameManager::instance->nameChange();
  // Flushes here as well, because without a GameManager the menu's listener, which also flushes,
  // is not called.
  GameData::flush();
}

void InformationPanel::EquipClick(int32_t i) {
  playClick();
  UIManager* ui = UIManager::instance;
  // The card hangs from the UI root and not from this panel, so hiding the panel does not by
  // itself hide the card.
  eng::Object* parent = ui ? &ui->object() : nullptr;
  eng::Object* card = engine().resources().instantiate("Prefab/ItemDes", parent);
  if (ItemDes* des = card->get<ItemDes>()) des->Init(equips[static_cast<size_t>(i)], false);
}

}  // namespace bv
