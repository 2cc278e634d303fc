/*
 * Keeps the first manager created as the game's single central object and answers the rules'
 * questions about mode, random numbers and catalogs through it. Its creation installs it as the
 * rules context, then builds the item catalog and, from that, the monster catalog. Look-ups read
 * those two catalogs, while number texts, sorting and workshop previews are passed on to free
 * functions. A video request stops the music, and the answer runs the reward handlers before the
 * music resumes.
 */
#include "core/game_manager.h"

#include <stdexcept>

#include "core/const.h"
#include "core/game_data.h"
#include "core/music_control.h"
#include "equipment/number_text.h"
#include "equipment/workshop.h"

namespace bv {

GameManager* GameManager::instance = nullptr;
GameModel GameManager::currentModel = GameModel::menu;

GameManager::~GameManager() {
  // Puts the earlier context back only while this manager is still the installed one, so a context
  // installed after it is not displaced.
  if (installed_ && rules::installed() == this) rules::install(previousRules_);
  if (instance == this) instance = nullptr;
}

void GameManager::onCreate() {
  if (instance) {
    // The first manager stays the only one. A manager made after it comes with a new scene:
    // the screens that listened to the first one went with the old scene, and the new ones
    // add their handlers next.
    instance->coinUpdate.clear();
    instance->bagAdd.clear();
    instance->Sort.clear();
    instance->nameChange.clear();
    instance->advCallBack.clear();
    // Returning here leaves installed_ false and the catalogs unfilled, so destroying a later
    // manager touches neither the rules nor `instance`.
    return;
  }
  hard_ = 0;
  instance = this;
  eng::Object* root = &object();
  while (root->parent()) root = root->parent();
  engine().keepAcrossScenes(root);
  currentModel = GameModel::menu;
  // Read before install() replaces it, since the destructor needs the earlier context.
  previousRules_ = rules::installed();
  rules::install(this);
  installed_ = true;
  allEquip = ItemList();
  // Must follow the line above: the monsters are built from the filled item catalog.
  allBattlers = bv::EnemyList(allEquip, level);
  startAnalytics();
}

void GameManager::startAnalytics() {
  switch (engine().platform().id()) {
    case eng::PlatformId::Android:
      engine().analytics().start(BV_ANALYTICS_KEY_ANDROID, BV_ANALYTICS_CHANNEL_ANDROID);
      break;
    case eng::PlatformId::IPhone:
      engine().analytics().start(BV_ANALYTICS_KEY_IOS, BV_ANALYTICS_CHANNEL_IOS);
      break;
    case eng::PlatformId::Other:
      break;
  }
}

eng::Random& GameManager::random() {
  return engine().random();
}

ItemCatalog& GameManager::items() {
  // Empty rows mean onCreate has not filled the catalog; failing here stops the rules from working
  // on no items.
  if (allEquip.rows.empty()) throw std::logic_error("the item catalog is not built yet");
  return allEquip;
}

MonsterCatalog& GameManager::monsters() {
  if (allBattlers.rows.empty()) throw std::logic_error("the monster catalog is not built yet");
  return allBattlers;
}

std::string GameManager::ChangeDataToD(std::string_view strData) {
  return bv::ChangeDataToD(strData);
}

std::string GameManager::CenturtTransform(std::string_view cen) {
  return bv::CenturtTransform(cen);
}

std::vector<ItemPtr>& GameManager::ItemSort(std::vector<ItemPtr>& items) {
  return bv::ItemSort(items);
}

void GameManager::DestoryItem(const std::vector<eng::ObjectRef>& equips) {
  for (const eng::ObjectRef& ref : equips)
    if (eng::Object* o = ref.get()) o->destroy();
}

void GameManager::DestoryItem(const std::vector<eng::Object*>& equips) {
  // Converted before the first destroy(), so each object is reached through ref.get() and its null
  // check, even if an earlier destroy() took it along.
  std::vector<eng::ObjectRef> refs(equips.begin(), equips.end());
  DestoryItem(refs);
}

void GameManager::GameSaveDelete() {
  if (!GameData::file)
    throw std::logic_error("the save store is not open (no GameData was created)");
  SaveStore& s = *GameData::file;
  // The run's keys are overwritten with starting values, not deleted; the floor restarts at 1, the
  // other numbers at 0.
  s.SaveInt(Const::LEVEL, 1);
  s.SaveInt(Const::GAMING, 0);
  s.SaveInt(Const::DROP, 0);
  s.SaveInt(Const::DROPCOIN, 0);
  s.SaveInt(Const::CHARAEXE, 0);
  s.SaveInt(Const::CHARALV, 0);
  s.SaveFloat(Const::CHARAHP, 0.0f);
  s.SaveString(Const::ENEMY, "");
}

ItemPtr GameManager::FindEquip(const std::string& name) const {
  return allEquip.FindEquip(name);
}

BattlerPtr GameManager::FindEnemy(const std::string& name) const {
  return allBattlers.FindEnemy(name);
}

BattlerPtr GameManager::FindEnemy(const std::string& name, int level_) const {
  return allBattlers.FindEnemy(name, level_);
}

MonsterCatalog GameManager::EnemyList() const {
  // Built from the present `level` at each call; allBattlers keeps the monsters made in onCreate.
  return bv::EnemyList(allEquip, level);
}

ItemPtr GameManager::mixture(const EquipItem& item, const EquipItem& mixItem) const {
  return mixturePreview(item, mixItem);
}

ItemPtr GameManager::forge(const EquipItem& equip_, int level_) const {
  return forgePreview(equip_, level_);
}

void GameManager::AdvPlay() {
  music::stop();
  if (engine().platform().id() == eng::PlatformId::IPhone) return;
  engine().video().showVideo();
}

void GameManager::AdvCallBack() {
  // Each reward screen's handler is guarded on its own, so one that fails neither keeps the
  // others from hearing the answer nor leaves the music stopped.
  advCallBack.raiseGuarded(engine(), &object(), "video answer", std::string());
  music::resume();
}

}  // namespace bv
