/*
 * Leads a new player through three steps: typing a name, picking a portrait and a last page that
 * any later press closes. onCreate binds the widgets and shows the first step; SetNameClick and
 * SetHeadClick each store an answer and bring up the next one, while onFrame waits on the last.
 * The typed name and the picked index sit in fields until their confirm button is pressed.
 */
#include "screens/town/guidelines_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/menu_panel.h"

namespace bv {

void GuidelinesPanel::onCreate() {
  const eng::Object& s = object();
  imgHeadBorder = bindObject(s, "imgHeadBorder");
  guidelines3 = bindObject(s, "guidelines3");
  guidelines1 = bindObject(s, "guidelines1");
  fuidelines2 = bindObject(s, "fuidelines2");
  inputName = bindElement<eng::TextInput>(s, "inputName");
  btnSetName = bindElement<eng::Button>(s, "btnSetName");
  btnSetHead = bindElement<eng::Button>(s, "btnSetHead");
  // The portrait choices are btnHead0, btnHead1, ... each with its highlight imgBorder<b>.
  for (int b = 0; eng::Object* o = fuidelines2->findDeep("btnHead" + std::to_string(b)); ++b) {
    // The loop ends at the first missing number, so the choices must be numbered without gaps.
    // Adding both in one pass keeps imgBorder[b] matched to btnHead[b].
    btnHead.push_back(bindElement<eng::Button>(*fuidelines2, o->name()));
    imgBorder.push_back(bindElement<eng::Image>(*fuidelines2, "imgBorder" + std::to_string(b)));
  }

  for (eng::Image* border : imgBorder) border->object().setActive(false);
  for (size_t b = 0; b < btnHead.size(); ++b)
    btnHead[b]->addClick([this, b] { HeadClick(static_cast<int32_t>(b)); });
  inputName->addChange([this](const std::string& e) { inputNameEnd(e); });
  btnSetName->addClick([this] { SetNameClick(); });
  btnSetHead->addClick([this] { SetHeadClick(); });
  guidelines1->setActive(true);
  imgHeadBorder->setActive(true);
  fuidelines2->setActive(false);
  guidelines3->setActive(false);
}

void GuidelinesPanel::onFrame() {
  // Visibility is tested first because lastStepShownAt_ is still 0 until the last step is reached.
  if (guidelines3->visible() && engine().pointerPressedSince(lastStepShownAt_)) finish();
}

void GuidelinesPanel::inputNameEnd(const std::string& e) {
  // `e` is the input's own text, which the cut below replaces: keep the typed form.
  const std::string typed = e;
  if (MenuPanel::charCount(typed) > MenuPanel::kNameShown)
    inputName->setText(MenuPanel::shortName(typed));
  // The name kept is limited to what a name line shows whole.
  name = GameData::limitName(typed);
}

void GuidelinesPanel::SetNameClick() {
  playClick();
  // The name has no value until the input reports a change, so confirming an untouched field
  // stores kNoName.
  GameData::setFirstHeroName(name.value_or(kNoName));
  guidelines1->setActive(false);
  fuidelines2->setActive(true);
}

void GuidelinesPanel::HeadClick(int32_t b) {
  playClick();
  for (size_t k = 0; k < imgBorder.size(); ++k)
    imgBorder[k]->object().setActive(static_cast<int32_t>(k) == b);
  headInd = b;
}

void GuidelinesPanel::SetHeadClick() {
  playClick();
  GameData::setFirstHeroHead(headInd);
  imgHeadBorder->setActive(false);
  // HeadUp reads the portrait back from storage, so it has to follow setFirstHeroHead.
  if (UIManager::instance && UIManager::instance->menu) UIManager::instance->menu->HeadUp();
  guidelines3->setActive(true);
  lastStepShownAt_ = engine().pointerPressCount();
}

void GuidelinesPanel::finish() {
  guidelines3->setActive(false);
  object().setActive(false);
  // While isGuide is set, MenuPanel::onShow skips its refresh of coins, name and portrait.
  if (GameManager::instance) GameManager::instance->isGuide = false;
  GameData::passGuide();
}

}  // namespace bv
