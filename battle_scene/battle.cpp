#include "battle_scene/battle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "battle_rules/blow.h"
#include "battle_rules/enemy_generator.h"
#include "battle_rules/fight.h"
#include "battle_scene/run_screens.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "equipment/element.h"
#include "equipment/number_text.h"
#include "equipment/rules.h"

namespace bv {

Battle* Battle::instance = nullptr;

namespace {

SaveStore& store() {
  if (!GameData::file) throw std::logic_error("the save store is not open");
  return *GameData::file;
}

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A whole number's plain text is its decimal digits: the plain form of an integer text is the
// text itself.
std::string plain(int64_t v) {
  return std::to_string(v);
}

// A number with its sign in front ("+12", "-5"). Built by appending: GCC 12 reports a false
// overflow for "literal" + std::string at -O3.
std::string withSign(char sign, const std::string& number) {
  std::string out(1, sign);
  out += number;
  return out;
}

bool leftToMenu() {
  return GameManager::currentModel == GameModel::menu;
}

RunScreens& screens() {
  return runscreens::get();
}

}  // namespace

Battle::~Battle() {
  if (instance == this) instance = nullptr;
}

void Battle::onCreate() {
  if (!instance) instance = this;
}

bool Battle::viewsAlive() const {
  // The views are components of those objects: alive while their objects are.
  return charaObj_ && enemyObj_ && chara && enemy && chara->battle && enemy->battle;
}

void Battle::destroyViews() {
  if (eng::Object* o = charaObj_.get()) o->destroy();
  if (eng::Object* o = enemyObj_.get()) o->destroy();
  charaObj_ = {};
  enemyObj_ = {};
  chara = nullptr;
  enemy = nullptr;
}

void Battle::onHide() {
  // Hiding stops the blow routines; none is in flight any more.
  inBlow_ = false;
}

void Battle::onShow() {
  SaveStore& s = store();
  awaitingFloor_ = false;
  inBlow_ = false;
  stalemate_ = false;
  watch_.begin();
  createViews();
  chara->battle = std::make_shared<Battler>();
  drops.clear();
  tempEquip = GameData::instance ? &GameData::instance->equips : nullptr;
  if (GameData::LoadInt(Const::GAMING) == 1) {
    resumeRun();
  } else {
    startRun();
  }
  s.Sync();
}

void Battle::createViews() {
  destroyViews();
  eng::Resources& res = engine().resources();
  eng::Object* heroObj = res.instantiate("Prefab/PlayerPre", &object());
  eng::Object* enemyView = res.instantiate("Prefab/EnemyPre", &object());
  chara = heroObj->get<Character>();
  enemy = enemyView->get<Enemy>();
  if (!chara || !enemy) throw std::runtime_error("the combatant templates lack their views");
  charaObj_ = heroObj;
  enemyObj_ = enemyView;
}

// The saved run: floor and mode, the drops, the enemy at its saved health, the gold and the
// hero's experience, level and health.
void Battle::resumeRun() {
  SaveStore& s = store();
  GameManager& gm = *GameManager::instance;
  Battler& hero = *chara->battle;
  gm.level = GameData::LoadInt(Const::LEVEL);
  gm.set_hard(GameData::LoadInt(Const::HARD));

  // Each saved drop comes back as a fresh copy of the catalog record of its name, so no bag
  // item is ever a catalog row; a name the catalog lacks is left out.
  const int32_t saved = GameData::LoadInt(Const::DROP);
  for (int32_t i = 0, end = GameData::countedEnd(Const::DROPNAME, 0, saved); i < end; ++i) {
    std::optional<std::string> name = GameData::LoadString(Const::DROPNAME + std::to_string(i));
    ItemPtr row = name ? gm.FindEquip(*name) : nullptr;
    if (row) drops.push_back(std::make_shared<EquipItem>(*row));
  }
  if (static_cast<int32_t>(drops.size()) != saved) {
    for (size_t i = 0; i < drops.size(); ++i)
      s.SaveString(Const::DROPNAME + std::to_string(i), drops[i]->name);
    s.SaveInt(Const::DROP, static_cast<int32_t>(drops.size()));
  }

  std::string enemyName = GameData::LoadString(Const::ENEMY).value_or("");
  BattlerPtr foe = gm.FindEnemy(enemyName, gm.level);
  if (foe) {
    foe->name = enemyName;
    enemy->battle = foe;
    if (s.KeyExists(Const::ENEMYHP)) foe->set_hp(s.LoadFloat(Const::ENEMYHP));
  } else {
    // A save whose enemy is unknown: bring a new one for the floor rather than no enemy.
    enemy->battle = get_rand(gm.level, gm.hard());
    s.SaveString(Const::ENEMY, enemy->battle->name);
    s.SaveFloat(Const::ENEMYHP, enemy->battle->hp());
  }

  sum_gold = GameData::LoadInt(Const::DROPCOIN);
  screens().setItemCount(std::to_string(drops.size()));
  screens().setCoin(std::to_string(sum_gold));

  hero.set_exp(static_cast<float>(GameData::LoadInt(Const::CHARAEXE)));
  // A level below 1 would divide the experience of every victory by zero.
  hero.lv = std::max(1, GameData::LoadInt(Const::CHARALV));
  if (s.KeyExists(Const::CHARAHP)) hero.set_hp(s.LoadFloat(Const::CHARAHP));
}

// A new run on floor 1, saved at once.
void Battle::startRun() {
  SaveStore& s = store();
  GameManager& gm = *GameManager::instance;
  sum_gold = 0;
  droprate = 0.0f;
  screens().setItemCount("0");
  screens().setCoin("0");
  s.SaveInt(Const::GAMING, 1);
  gm.level = 1;
  s.SaveInt(Const::LEVEL, 1);
  s.SaveInt(Const::DROP, 0);
  s.SaveInt(Const::DROPCOIN, 0);
  enemy->battle = get_rand(1, gm.hard());
  s.SaveInt(Const::CHARAEXE, 0);
  s.SaveInt(Const::CHARALV, 1);
  s.SaveString(Const::ENEMY, enemy->battle->name);
  s.SaveFloat(Const::ENEMYHP, enemy->battle->hp());
  s.SaveFloat(Const::CHARAHP, chara->battle->hp());
}

BattlerPtr Battle::get_rand(int level, int hard) {
  return EnemyGenerator::get_rand(level, hard);
}

bool Battle::finished() const {
  return fight::over(*chara->battle, *enemy->battle);
}

bool Battle::win() const {
  return fight::heroWins(*chara->battle, *enemy->battle);
}

void Battle::ATKPlay() {
  // The chain never outlives the run: nothing once the run was left, the views are gone,
  // the fight waits for the next floor or an answer, or another blow is already under way.
  if (leftToMenu() || !viewsAlive() || awaitingFloor_ || stalemate_ || inBlow_) return;
  if (!finished()) {
    if (watch_.due()) {
      offerWayOut();
    } else {
      proc();
    }
  } else if (win()) {
    victory();
  } else {
    defeat();
  }
}

BattlerPtr Battle::get_next_battler() {
  return fight::heroStrikes(*chara->battle, *enemy->battle) ? chara->battle : enemy->battle;
}

BattlerPtr Battle::get_target(const BattlerPtr& b) const {
  return b == chara->battle ? enemy->battle : chara->battle;
}

void Battle::proc() {
  BattlerPtr striker = get_next_battler();
  const bool heroStrikes = striker == chara->battle;
  eng::ObjectRef a = heroStrikes ? charaObj_ : enemyObj_;
  eng::ObjectRef t = heroStrikes ? enemyObj_ : charaObj_;
  startRoutine(attack(a, t, false));
}

// ---- the blow

namespace {

// Marks a blow as in flight for as long as its routine lives, unless a later blow took over.
struct BlowMark {
  bool* inBlow;
  uint64_t* current;
  uint64_t me;
  BlowMark(bool* flag, uint64_t* cur, uint64_t id) : inBlow(flag), current(cur), me(id) {
    *current = me;
    *inBlow = true;
  }
  ~BlowMark() {
    if (*current == me) *inBlow = false;
  }
  BlowMark(const BlowMark&) = delete;
  BlowMark& operator=(const BlowMark&) = delete;
};

Unit* viewOf(const eng::ObjectRef& ref) {
  eng::Object* o = ref.get();
  if (!o || o->destroyed()) return nullptr;
  return o->get<Unit>();
}

// The two views of a blow, checked again after every wait: a view that went meanwhile ends
// the blow. An object never loses a component while it lives, so a view found once stays
// the one its object carries.
struct BlowViews {
  eng::ObjectRef attackerRef;
  eng::ObjectRef targetRef;
  Unit* attacker = nullptr;
  Unit* target = nullptr;
  bool alive() {
    attacker = attackerRef ? (attacker ? attacker : viewOf(attackerRef)) : nullptr;
    target = targetRef ? (target ? target : viewOf(targetRef)) : nullptr;
    return attacker && target;
  }
};

// An added effect shows on the target: its text, the target flinching, the striker's tint.
void showEffect(Unit& target, const char* text, const std::string& hue) {
  target.showText(text, TextKind::Status);
  target.play("PlayerATK");
  target.tint(hue);
}

void showBlocked(Unit& target) {
  target.showText("格挡!", TextKind::Status);
  target.play("PlayerATK");
  screens().playAudio("block");
}

void showHit(Unit& striker, Unit& target, float d, bool is_crit) {
  striker.tint("");
  screens().playAudio(is_crit ? "crit" : "hit");
  target.showText(withSign('-', GameManager::ChangeDataToD(generalText(d))), TextKind::Damage);
  target.play("BeATK");
}

// A change of hit points shown on the combatant it touched ("+5", "-12").
void showChange(Unit& who, const std::string& text, TextKind kind) {
  who.showText(text, kind);
  who.play("PlayerATK");
}

void regenerateOn(Unit& who) {
  int32_t h = 0;
  if (blow::regenerate(*who.battle, h)) showChange(who, withSign('+', plain(h)), TextKind::Heal);
}

}  // namespace

// One blow, step by step; the rules of each step are in battle_rules/blow.h. A stunned attacker
// loses its blow: the stun mark is cleared (as paralysis is) and the blow takes no draws,
// cannot be dodged and does no damage and no effects. Regeneration of both combatants and the
// attacker's poison still run, there is no counter draw, and the turn goes on through ATKPlay
// as after any blow, so a stun can never stop the fight.
eng::Task Battle::attack(eng::ObjectRef attacker, eng::ObjectRef target, bool counter) {
  BlowMark mark(&inBlow_, &currentBlow_, ++blowSeq_);
  BlowViews v{attacker, target};
  if (!v.alive() || !v.attacker->battle || !v.target->battle) co_return;
  BattlerPtr a = v.attacker->battle;
  BattlerPtr t = v.target->battle;

  co_await eng::wait(1.0);
  if (!v.alive()) co_return;
  ++blows_;
  const std::string hue = Element::dmgColor(a->element());
  watch_.blowStarts(*a, *t, a == chara->battle);
  const bool stunned = blow::startTurn(*a);
  float d = 0.0f;
  bool lands = false;

  // Dodge, damage, critical, block.
  if (!stunned && blow::dodge(*a, *t, rules::random())) {
    v.target->showText("闪避", TextKind::Status);
  } else if (!stunned) {
    d = blow::damage(*a, *t, rules::random());
    const bool is_crit = blow::critical(*a, *t, d, rules::random());
    d = blow::block(*a, *t, d, rules::random());
    if (d < 1.0f) {
      co_await eng::wait(0.15);
      if (!v.alive()) co_return;
      showBlocked(*v.target);
    } else {
      v.attacker->tint(hue);
      v.attacker->play("PlayerATK");
      co_await eng::wait(0.1);
      if (!v.alive()) co_return;
      lands = true;
      blow::hit(*t, d);
      showHit(*v.attacker, *v.target, d, is_crit);
    }
  }

  if (lands) {
    // Status effects and breaks.
    for (const blow::Effect& e : blow::effects()) {
      float amount = 0.0f;
      if (!e.takes(*a, *t, rules::random(), amount)) continue;
      co_await eng::wait(0.15);
      if (!v.alive()) co_return;
      showEffect(*v.target, e.text, hue);
      e.apply(*t, amount);
      if (e.sound) screens().playAudio(e.sound);
    }

    // Drain.
    if (blow::drains(*a)) {
      co_await eng::wait(0.15);
      if (!v.alive()) co_return;
      showEffect(*v.target, "吸血!", hue);
      blow::drain(*a);
      screens().playAudio("hpDrain");
    }

    // Reflection, then proportional reflection.
    if (blow::reflects(*a, *t)) {
      co_await eng::wait(0.15);
      if (!v.alive()) co_return;
      showEffect(*v.target, "伤害反射!", hue);
      const int32_t spikedmg = blow::reflected(*t);
      co_await eng::wait(0.15);
      if (!v.alive()) co_return;
      blow::takeReflected(*a, spikedmg);
      showChange(*v.attacker, withSign('-', std::to_string(spikedmg)), TextKind::Damage);
      screens().playAudio("spike");
    }
    if (blow::reflectsShare(*a, *t, d)) {
      co_await eng::wait(0.15);
      if (!v.alive()) co_return;
      showEffect(*v.target, "伤害反射!", hue);
      const int32_t spikeratedmg = blow::reflectedShare(*t, d);
      co_await eng::wait(0.15);
      if (!v.alive()) co_return;
      showChange(*v.attacker, withSign('-', std::to_string(spikeratedmg)), TextKind::Damage);
      blow::takeReflected(*a, spikeratedmg);
      screens().playAudio("spike");
    }
  }

  // Regeneration of both, then the attacker's poison.
  regenerateOn(*v.attacker);
  regenerateOn(*v.target);
  if (int32_t lost = 0; blow::poisonTick(*a, lost))
    showChange(*v.attacker, withSign('-', plain(lost)), TextKind::Poison);

  // Counter: the target may strike back in place of the next turn.
  if (!counter && !stunned && blow::counters(*a, *t, rules::random())) {
    co_await eng::wait(0.15);
    if (!v.alive()) co_return;
    ++blowsEnded_;
    watch_.blowEnds(*chara->battle, *enemy->battle);
    if (!leftToMenu()) {
      startRoutine(attack(target, attacker, true));
      blow::addPatience(*a);
    }
    co_return;
  }

  blow::addPatience(*a);
  co_await eng::wait(0.15);
  if (!v.alive()) co_return;
  ++blowsEnded_;
  watch_.blowEnds(*chara->battle, *enemy->battle);
  inBlow_ = false;
  if (!leftToMenu()) ATKPlay();
}

// ---- settling a fight

void Battle::writeLevelBar() {
  const Battler& hero = *chara->battle;
  chara->imgLevelSlider->setFillAmount(hero._exp / 100.0f);
  chara->txtLevelPer->setText(std::to_string(truncToInt32(hero._exp)) + "/100");
}

void Battle::saveHeroProgress() {
  SaveStore& s = store();
  s.SaveInt(Const::CHARAEXE, truncToInt32(chara->battle->_exp));
  s.SaveInt(Const::CHARALV, chara->battle->lv);
}

void Battle::showHeal(int32_t h) {
  chara->showText(withSign('+', plain(h)), TextKind::Heal);
  screens().playAudio("GetHP");
}

// A victory: the rules settle it whole (battle_rules/fight.h), then it is shown and saved in its
// order: the drop, experience, gold, the victory heal, the collection book, the next floor's
// enemy, then the floor's end.
void Battle::victory() {
  const int32_t L = GameManager::instance->level;
  BattlerPtr foe = enemy->battle;
  fight::Loot loot{droprate, sum_gold, drops};
  const fight::Victory v = fight::win(L, GameManager::instance->hard(), *chara->battle, *foe, loot);
  showDrop(v.drop);
  showExperience(v.experience);
  showGold(v.gold);
  if (v.victoryHealed) showHeal(v.victoryHeal);
  if (GameData::instance) GameData::instance->add_dict_enemy(*foe);
  showNextEnemy(v.next);
  endFloor(v.end);
}

void Battle::showDrop(const fight::Drop& drop) {
  if (!drop.item) return;
  if (GameData::instance) GameData::instance->add_dict_item(drop.record);
  GameData::set_getItem(GameData::getItem() + 1);
  const int32_t count = static_cast<int32_t>(drops.size());
  SaveStore& s = store();
  s.SaveString(Const::DROPNAME + std::to_string(count - 1), drop.item->name);
  s.SaveInt(Const::DROP, count);
  screens().playAudio("getItem");
  screens().playBag();
  screens().setItemCount(std::to_string(count));
}

void Battle::showExperience(const fight::Experience& e) {
  writeLevelBar();
  saveHeroProgress();
  if (e.levelUp) {
    chara->txtLevel->setText("LV:" + std::to_string(chara->battle->lv));
    screens().playAudio("UpLevel");
    // The level-up is seen as well as heard: a word over the hero and the level popping.
    chara->showText(engine().localization().text("fight.levelUp"), TextKind::Status);
    if (auto* pop = chara->txtLevel->object().get<eng::Animator>()) pop->play("Pop");
    return;
  }
  if (e.healed) showHeal(e.heal);
}

// The victory's gold and the count of enemies defeated.
void Battle::showGold(int64_t g) {
  screens().setCoin(plain(sum_gold));
  screens().setBackGold(sum_gold);
  if (g > 0) {
    screens().setGetCoin(withSign('+', plain(g)));
    screens().playCoin();
    screens().playAudio("getCoin");
  }
  GameData::set_deadEnemy(clampToInt32(static_cast<int64_t>(GameData::deadEnemy()) + 1));
  store().SaveInt(Const::DROPCOIN, sum_gold);
}

// The next floor's enemy, saved now; the view keeps the old name and portrait until the floor
// begins.
void Battle::showNextEnemy(BattlerPtr next) {
  enemy->battle = std::move(next);
  watch_.begin();
  chara->tint("");
  enemy->tint("");
  SaveStore& s = store();
  s.SaveString(Const::ENEMY, enemy->battle->name);
  s.SaveFloat(Const::ENEMYHP, enemy->battle->hp());
}

void Battle::endFloor(fight::FloorEnd end) {
  SaveStore& s = store();
  const float heroHp = chara->battle->hp();
  switch (end) {
    case fight::FloorEnd::OfferHome:
      awaitingFloor_ = true;
      screens().showIfBack();
      GameManager::currentModel = GameModel::pause;
      s.SaveFloat(Const::CHARAHP, heroHp);
      // The victory's drop, gold and experience must survive a restart while the offer shows.
      s.Sync();
      break;
    case fight::FloorEnd::Cleared:
      clear();
      break;
    case fight::FloorEnd::Next:
      s.SaveFloat(Const::CHARAHP, heroHp);
      awaitingFloor_ = true;
      appearEnemy();
      break;
  }
}

// Nothing is saved: the run stands as it was, and a restart takes the fight up again. The
// return screen is given the run's gold here, as a victory gives it: a resumed run may reach
// this offer before any victory of its own.
void Battle::offerWayOut() {
  stalemate_ = true;
  screens().setBackGold(sum_gold);
  GameManager::currentModel = GameModel::pause;
  screens().showIfBack();
}

void Battle::fightOn() {
  if (!stalemate_ || !viewsAlive()) return;
  stalemate_ = false;
  watch_.fightOn();
  ATKPlay();
}

void Battle::clear() {
  SaveStore& s = store();
  GameManager& gm = *GameManager::instance;
  const std::string label = chara->txtName->text();
  for (const std::string& key : {Const::ONEPASS, Const::ONEPASS + "1", Const::ONEPASS + "2"})
    if (!s.KeyExists(key)) s.SaveString(key, label);
  const int m = gm.hard();
  if (m == 0) GameData::set_allLevel(100);
  if (m == 1) GameData::set_allNormalLevel(100);
  if (m == 2) GameData::set_allHeadLevel(100);
  const std::string c = std::to_string(GameData::century());
  s.SaveInt(Const::HARD + c, m);
  s.SaveInt(Const::CENTURY + c + "LIEV", 1);
  s.SaveInt(Const::DEADLEVEL + c, gm.level);
  GameManager::currentModel = GameModel::menu;
  GameData::set_century(GameData::century() + 1);
  GameManager::GameSaveDelete();
  screens().showBack();
}

void Battle::loseEquipment() {
  if (!GameData::instance) return;
  lostEquip_ = std::move(GameData::instance->equips);
  GameData::instance->equips = std::vector<ItemPtr>();
  tempEquip = &lostEquip_;
}

void Battle::defeat() {
  SaveStore& s = store();
  GameManager& gm = *GameManager::instance;
  const int32_t L = gm.level;
  const int m = gm.hard();
  const std::string c = std::to_string(GameData::century());
  s.SaveInt(Const::HARD + c, m);
  s.SaveInt(Const::CENTURY + c + "LIEV", 0);
  s.SaveString(Const::ENEMYNAME + c, enemy->battle->name);
  s.SaveInt(Const::DEADLEVEL + c, L);
  if (m == 0) {
    GameData::set_allLevel(std::max(GameData::allLevel(), L));
  } else if (m == 1) {
    GameData::set_allNormalLevel(std::max(GameData::allNormalLevel(), L));
  } else if (m == 2) {
    GameData::set_allHeadLevel(std::max(GameData::allHeadLevel(), L));
  } else {
    GameData::set_UnlimitedLevel(L);
  }
  for (int p = 0; p < 5; ++p) s.DeleteKey(Const::EQUIP + std::to_string(p));
  loseEquipment();
  gm.level = 1;
  s.SaveInt(Const::LEVEL, 1);
  GameManager::ItemSort(drops);
  screens().setDeadGold(sum_gold);
  destroyViews();
  GameData::set_deadRole(clampToInt32(static_cast<int64_t>(GameData::deadRole()) + 1));
  GameData::set_century(GameData::century() + 1);
  GameManager::GameSaveDelete();
  engine().setTimeScale(1.0f);
  screens().showDead();
  GameManager::currentModel = GameModel::menu;
  s.Sync();
}

void Battle::appearEnemy() {
  if (!awaitingFloor_ || !viewsAlive()) return;
  awaitingFloor_ = false;
  SaveStore& s = store();
  GameManager& gm = *GameManager::instance;
  gm.level = fight::nextFloor(*chara->battle, gm.level);
  s.SaveInt(Const::LEVEL, gm.level);
  screens().setLevel(std::to_string(gm.level));
  if (gm.level > 10 && GameData::allLevel() <= 9) screens().unlockSpeed();
  enemy->showIdentity();
  screens().playBG();
  s.Sync();
  ATKPlay();
}

}  // namespace bv
