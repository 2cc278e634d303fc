/*
 * Finds the screens' root objects by their configured names and takes the controllers from those
 * roots. configure has to come before onCreate, which searches for the names it stored; onStart
 * then swaps the menu for the run if one was under way. The first manager created becomes
 * `instance` and installs its battle screens, and its destructor puts the previous ones back. The
 * static helpers route the back key and show the reward note, whose timer runs on that instance.
 */
#include "screens/run/ui_manager.h"

#include <nlohmann/json.hpp>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/back_panel.h"
#include "screens/run/bag_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/free_coin_panel.h"
#include "screens/run/full_bag_panel.h"
#include "screens/run/game_panel.h"
#include "screens/town/buy_panel.h"
#include "screens/town/enchant_panel.h"
#include "screens/town/forging_panel.h"
#include "screens/town/library_panel.h"
#include "screens/town/menu_panel.h"
#include "screens/town/synthetic_panel.h"

namespace bv {

UIManager* UIManager::instance = nullptr;

// Pairs each layout key with the member it fills. Entry i belongs with names_[i], so a new screen
// needs a member, a row here and both array sizes raised together.
const UIManager::ScreenField UIManager::kScreenFields[27] = {
    {"menuPanel", &UIManager::menuPanel},
    {"bulletinboardPanel", &UIManager::bulletinboardPanel},
    {"historyPanel", &UIManager::historyPanel},
    {"backPanel", &UIManager::backPanel},
    {"libraryPanel", &UIManager::libraryPanel},
    {"gamePanel", &UIManager::gamePanel},
    {"guidelinesPanel", &UIManager::guidelinesPanel},
    {"deadPanel", &UIManager::deadPanel},
    {"cemeteryPanel", &UIManager::cemeteryPanel},
    {"informationPanel", &UIManager::informationPanel},
    {"bagPanel", &UIManager::bagPanel},
    {"deadOneselfPanel", &UIManager::deadOneselfPanel},
    {"setPanel", &UIManager::setPanel},
    {"ifBackPanel", &UIManager::ifBackPanel},
    {"freeCoinPanel", &UIManager::freeCoinPanel},
    {"equipmentPanel", &UIManager::equipmentPanel},
    {"buyPanel", &UIManager::buyPanel},
    {"syntheticPanel", &UIManager::syntheticPanel},
    {"forgingPanel", &UIManager::forgingPanel},
    {"enchantPanel", &UIManager::enchantPanel},
    {"fullBagPanel", &UIManager::fullBagPanel},
    {"winPanel", &UIManager::winPanel},
    {"dayGiftPanel", &UIManager::dayGiftPanel},
    {"selectGamePanel", &UIManager::selectGamePanel},
    {"advEquipPanel", &UIManager::advEquipPanel},
    {"sellEquipPanel", &UIManager::sellEquipPanel},
    {"txtNoAdv", &UIManager::txtNoAdv},
};

namespace {
// Null when the screen is missing or lacks the component, so a controller pointer has to be tested
// before use.
template <class T>
T* controllerOf(eng::Object* screen) {
  return screen ? screen->get<T>() : nullptr;
}
}  // namespace

UIManager::~UIManager() {
  // Puts the previous screens back only while this manager's own are still installed; otherwise it
  // would displace ones installed later.
  if (installedScreens_ && runscreens::installed() == &battleScreens_)
    runscreens::install(previousScreens_);
  if (instance == this) instance = nullptr;
}

// A key absent from the layout leaves its name empty, and onCreate then reports that screen as
// missing.
void UIManager::configure(const nlohmann::json& data) {
  for (size_t i = 0; i < std::size(kScreenFields); ++i)
    if (data.contains(kScreenFields[i].field))
      names_[i] = data[kScreenFields[i].field].get<std::string>();
}

bool UIManager::backKeyPressed(const eng::Component& screen) {
  const eng::Engine& engine = screen.engine();
  if (engine.platform().id() == eng::PlatformId::IPhone || !engine.backPressedThisFrame())
    return false;
  // Climbs from the screen's own object to the nearest one that takes the back key. A controller
  // on a card inside a screen thus answers for the card if the card takes the key, and for the
  // screen if not. With no such object the answer is false.
  const eng::Object* o = &screen.object();
  while (o && !o->takesBack) o = o->parent();
  return o && engine.backPressedFor(*o);
}

void UIManager::onCreate() {
  // A second manager leaves `instance` and the installed screens alone, but still fills its own
  // fields below.
  if (!instance) {
    instance = this;
    previousScreens_ = runscreens::installed();
    runscreens::install(&battleScreens_);
    installedScreens_ = true;
  }

  // The screens are built in the same batch as this object, so they all exist by now.
  std::string missing;
  for (size_t i = 0; i < std::size(kScreenFields); ++i) {
    eng::Object* o = names_[i].empty() ? nullptr : engine().find(names_[i]);
    // A screen that is not found stays null and creation goes on, which is why the uses below test
    // for null. The missing fields are gathered into one log line.
    this->*kScreenFields[i].slot = o;
    if (!o) missing += std::string(missing.empty() ? "" : ", ") + kScreenFields[i].field;
  }
  if (!missing.empty()) engine().log().error("UIManager: no screen object for " + missing);

  freeCoin = controllerOf<FreeCoinPanel>(freeCoinPanel);
  menu = controllerOf<MenuPanel>(menuPanel);
  bag = controllerOf<BagPanel>(bagPanel);
  buy = controllerOf<BuyPanel>(buyPanel);
  Synthetic = controllerOf<SyntheticPanel>(syntheticPanel);
  forging = controllerOf<ForgingPanel>(forgingPanel);
  enChant = controllerOf<EnChantPanel>(enchantPanel);
  game = controllerOf<GamePanel>(gamePanel);
  fullBag = controllerOf<FullBagPanel>(fullBagPanel);
  back = controllerOf<BackPanel>(backPanel);
  dead = controllerOf<DeadPanel>(deadPanel);
  library = controllerOf<LibraryPanel>(libraryPanel);

  GameManager* gm = GameManager::instance;
  if (gm) {
    // A video closed before it counted grants nothing; the player hears so once, whichever
    // screen asked for it.
    eng::ObjectRef self(&object());
    // The callback list belongs to the GameManager and may outlast this object, so the reference
    // is tested before `this` is used.
    gm->advCallBack.add([this, self](const std::string&) {
      if (!self || !GameData::LoadString(Const::ADVT)) return;
      if (!GameData::videoWatchedLongEnough()) showRewardLabel(engine(), "reward.none");
    });
  }
  // A missing value and any text other than PASS both count as a new player.
  if (GameData::LoadString(Const::GUIDE) == std::optional<std::string>("PASS")) {
    if (gm) gm->isGuide = false;
    if (guidelinesPanel) guidelinesPanel->setActive(false);
    return;
  }
  // A new player: the guide names the first generation's hero.
  if (gm) gm->isGuide = true;
  if (guidelinesPanel) guidelinesPanel->setActive(true);
  // Written again at each creation until GUIDE holds PASS.
  GameData::file->SaveInt(Const::ALLLEVEL, 1);
  GameData::file->SaveString(Const::NAME + "1", "");
}

// A stored GAMING of 1 means a run was interrupted, so its screen replaces the menu and the model
// is set to match.
void UIManager::onStart() {
  if (GameData::LoadInt(Const::GAMING) == 1) {
    if (menuPanel) menuPanel->setActive(false);
    if (gamePanel) gamePanel->setActive(true);
    GameManager::currentModel = GameModel::game;
  }
  if (GameManager* gm = GameManager::instance)
    gm->coinUpdate.raiseGuarded(engine(), &object(), "coinUpdate");
}

void UIManager::onFrame() {
  // The tap goes on to whatever it landed on; it only also closes the notice.
  if (txtNoAdv && txtNoAdv->visible() && engine().pointerPressedThisFrame())
    txtNoAdv->setActive(false);
  if (engine().pointerPressedThisFrame())
    if (eng::Object* note = engine().find(kRewardNote); note && note->visible())
      note->setActive(false);
}

void UIManager::showRewardNote(eng::Engine& engine, const std::string& text) {
  eng::Object* note = engine.find(kRewardNote);
  if (!note) return;
  // A note object without a text component is still shown, with whatever it holds.
  if (auto* t = note->get<eng::Text>()) t->setText(text);
  note->setActive(true);
  note->toFront();
  // Each note keeps its own few seconds: an older timer does not cut a newer note short.
  static uint64_t shown = 0;
  // A note shown at 0 s takes number 1, another at 2 s takes number 2. The first timer fires at 3
  // s, finds 2 in `shown` and does nothing; the second hides the note at 5 s.
  const uint64_t mine = ++shown;
  if (UIManager* ui = instance) {
    eng::ObjectRef ref(note);
    ui->invokeReal(kRewardNoteSeconds, [ref, mine] {
      if (eng::Object* n = ref.get(); n && mine == shown) n->setActive(false);
    });
  }
}

void UIManager::showRewardLabel(eng::Engine& engine, const std::string& key,
                                const std::map<std::string, std::string>& tokens) {
  showRewardNote(engine, eng::Localization::format(engine.localization().text(key), tokens));
}

}  // namespace bv
