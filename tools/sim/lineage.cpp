#include "tools/sim/lineage.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/game/game.h"
#include "backends/headless/headless.h"
#include "battle_rules/battler.h"
#include "battle_rules/monster_catalog.h"
#include "battle_scene/battle.h"
#include "bench/battle/bare_run.h"
#include "core/app_settings.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "engine/random.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/sell_equip_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/buy_panel.h"
#include "screens/town/enchant_panel.h"
#include "screens/town/forging_panel.h"
#include "screens/town/synthetic_panel.h"

namespace bv::sim {

const char* endingName(Ending e) {
  switch (e) {
    case Ending::Home:
      return "home";
    case Ending::Cleared:
      return "cleared";
    case Ending::Died:
      return "died";
    case Ending::Stalled:
      return "stalled";
    case Ending::Stalemate:
      return "stalemate";
  }
  return "stalled";
}

namespace {

// The rules context a score's trial runs read: the mode scored, catalogs of their own built once,
// and a random source of their own, so that scoring never draws from the game's generator.
class TrialRules final : public RulesContext {
 public:
  explicit TrialRules(int mode) : mode_(mode), prev_(rules::installed()) { rules::install(this); }
  ~TrialRules() override { rules::install(prev_); }
  TrialRules(const TrialRules&) = delete;
  TrialRules& operator=(const TrialRules&) = delete;

  int hard() const override { return mode_; }
  eng::Random& random() override { return rnd; }
  ItemCatalog& items() override { return catalogs().items; }
  MonsterCatalog& monsters() override { return catalogs().monsters; }

  eng::SeededRandom rnd;

 private:
  struct Catalogs {
    ItemCatalog items = ItemList();
    MonsterCatalog monsters = EnemyList(items);
  };
  static Catalogs& catalogs() {
    static Catalogs c;
    return c;
  }
  int mode_;
  RulesContext* prev_;
};

}  // namespace

double itemScore(const std::vector<ItemPtr>& worn, const ItemPtr& candidate, int mode) {
  std::vector<ItemPtr> gear;
  for (const ItemPtr& it : worn)
    if (it && (!candidate || it->pos != candidate->pos)) gear.push_back(it);
  if (candidate) gear.push_back(candidate);
  Battler hero;
  hero.isPlayer = true;
  hero.lv = 1;
  hero.equips = gear;
  const double power = static_cast<double>(hero.damage()) * hero.hp_max();
  // The same seeds for every candidate, so that two items meet the same monsters and draws.
  TrialRules trial(mode);
  int64_t floors = 0;
  for (int k = 0; k < kScoreRuns; ++k) {
    trial.rnd.seed(static_cast<uint64_t>(k) + 1);
    const bare::Result r = bare::play(gear, mode, 100, kScoreMaxBlows);
    floors += r.cleared ? 101 : r.floor;
  }
  // Damage times hit points only orders gear that reaches the same floors: it stays below the
  // step of one floor in one of the runs.
  return static_cast<double>(floors) / kScoreRuns + 0.5 / kScoreRuns * power / (power + 10000.0);
}

namespace {

// Drives the one game of this process through its screens, as a player's taps would.
class Player {
 public:
  Player(const LineageOptions& o, std::string& error) : o_(o), error_(error) {}

  bool start() {
    std::filesystem::create_directories(o_.folder);
    if (!o_.fromSave.empty()) {
      std::error_code ec;
      std::filesystem::copy_file(o_.fromSave, o_.folder / "SaveData.json",
                                 std::filesystem::copy_options::overwrite_existing, ec);
      if (!need(!ec, "cannot copy " + o_.fromSave.string() + ": " + ec.message())) return false;
    }
    {
      SaveStore s([](const std::string&) {});
      s.setDurable(o_.durable);
      s.open(o_.folder);
      if (s.size() == 0) {
        // A new player who has read the guide, named the hero and set the fastest speed.
        s.SaveString(Const::GUIDE, "PASS");
        s.SaveInt(Const::GUIDE + "GAME", 1);
        s.SaveString(Const::NAME + "1", "勇者");
        s.SaveString(Const::HEAD + "1", "Head1");
        s.SaveInt(Const::SPEED, static_cast<int32_t>(o_.speed));
        if (o_.firstSword > 0) {
          EquipItem sword = bare::sturdySword();
          sword.damage *= o_.firstSword;
          sword.max_hp *= o_.firstSword;
          sword.armor *= o_.firstSword;
          sword.auto_heal *= o_.firstSword;
          s.SaveEquip(Const::EQUIP + "0", sword);
        }
        s.Sync();
      }
    }
    AppSettings::saveFolder = o_.folder;
    AppSettings::durableSaves = o_.durable;
    host_ = std::make_unique<eng::HeadlessHost>();
    host_->seeded.seed(o_.seed);
    host_->engine().log().setEcho(false);
    installGame(host_->engine(), "Game");
    host_->step();
    return need(shown("MenuPanel"), "the menu did not show at start-up");
  }

  bool generation(Generation& g) {
    auto t0 = std::chrono::steady_clock::now();
    if (!town(g)) return false;
    g.seed = o_.seed;
    g.generation = GameData::century();
    g.gearPower = itemScore(GameData::instance->equips, nullptr, modeToPlay());
    const int64_t coinBefore = GameData::coin();
    const double gameBefore = host_->engine().gameTime();
    const uint64_t blowsBefore = Battle::instance ? Battle::instance->blowCount() : 0;
    if (!startRun()) return false;
    g.mode = GameManager::instance ? GameManager::instance->hard() : 0;

    bool wentHome = false;
    bool stalemate = false;
    int foughtOnAt = 0;
    const double maxReal = o_.maxRunGameSeconds / o_.speed;
    // Fighting on at a stalemate, the time given runs on from the first offer: the offer comes
    // back again and again, and each wait for it must not start the time again.
    double foughtOnSince = -1.0;
    for (;;) {
      const double limit =
          foughtOnSince < 0 ? maxReal
                            : std::max(0.0, maxReal - (host_->engine().realTime() - foughtOnSince));
      const bool ended = host_->runUntil(
          [&] {
            host_->audio.clear();
            // The run's keys are gone once it ends, so the hero's level is watched as it grows.
            if (const Battle* b = Battle::instance; b && b->chara && b->chara->battle)
              g.level = b->chara->battle->lv;
            return shown("IfBackPanel") || shown("DeadPanel") || shown("BackPanel");
          },
          limit, o_.frame);
      if (!ended) {
        // Reported as a row of its own, then the lineage stops: the game did not end the run.
        g.ending = Ending::Stalled;
        g.floor = GameManager::instance ? GameManager::instance->level : 0;
        g.gameSeconds = host_->engine().gameTime() - gameBefore;
        g.realSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        stalled_ = true;
        error_ = "a run stalled on floor " + std::to_string(g.floor);
        return false;
      }
      if (!shown("IfBackPanel")) break;
      // A fight neither side can win: the hero takes the way out home with what he carries.
      if (Battle::instance && Battle::instance->stalemateOffered()) {
        if (o_.policy.fightOnStalemate) {
          foughtOnAt = GameManager::instance ? GameManager::instance->level : 0;
          if (foughtOnSince < 0) foughtOnSince = host_->engine().realTime();
          if (!tapIn("IfBackPanel", "btnClose")) return false;
          continue;
        }
        if (!tapIn("IfBackPanel", "btnBackMenu")) return false;
        host_->step(o_.frame);
        wentHome = stalemate = true;
        break;
      }
      const int floor = GameManager::instance ? GameManager::instance->level : 0;
      if ((o_.policy.homeAt > 0 && floor >= o_.policy.homeAt) ||
          wallAhead(g.mode, floor, g.gearPower)) {
        if (!tapIn("IfBackPanel", "btnBackMenu")) return false;
        host_->step(o_.frame);
        wentHome = true;
        break;
      }
      if (!tapIn("IfBackPanel", "btnClose")) return false;
    }
    if (foughtOnAt > 0) {
      error_ =
          "a fight taken for one that cannot end ended, on floor " + std::to_string(foughtOnAt);
      return false;
    }
    const bool dead = shown("DeadPanel");
    const std::string end = dead ? "DeadPanel" : "BackPanel";
    if (!need(shown(end), "no end screen after the run")) return false;
    const std::string c = std::to_string(g.generation);
    g.floor = GameData::LoadInt(Const::DEADLEVEL + c);
    g.ending = dead        ? Ending::Died
               : stalemate ? Ending::Stalemate
               : wentHome  ? Ending::Home
                           : Ending::Cleared;
    if (dead) {
      g.killer = GameData::LoadString(Const::ENEMYNAME + c).value_or("");
      // A boss that killed a hero is a wall the next ones may turn back before.
      if (monsters::bossFloor(g.mode, g.floor)) walls_.push_back({g.mode, g.floor, g.gearPower, 0});
      // The offer of more room for loot that does not fit comes over the death screen and
      // its video button: it is declined first.
      if (o_.policy.recoverByVideo && shown("FullBagPanel") && !tapIn("FullBagPanel", "btnClose"))
        return false;
      if (o_.policy.recoverByVideo && !watchRecoveryVideo(g)) return false;
    }
    g.items = Battle::instance ? static_cast<int>(Battle::instance->drops.size()) : 0;
    if (Battle::instance)
      g.blows = static_cast<int64_t>(Battle::instance->blowCount() - blowsBefore);
    // The offer of more room for loot that does not fit is declined.
    if (shown("FullBagPanel") && !tapIn("FullBagPanel", "btnClose")) return false;
    if (!tapIn(end, "btnClose")) return false;
    host_->step(o_.frame);
    if (shown("FullBagPanel") && !tapIn("FullBagPanel", "btnClose")) return false;
    if (!need(shown("MenuPanel"), "the menu did not come back after " + end)) return false;
    g.gold = GameData::coin() - coinBefore;
    g.purse = GameData::coin();
    g.gameSeconds = host_->engine().gameTime() - gameBefore;
    g.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    host_->engine().log().clear();
    return true;
  }

  bool stalled() const { return stalled_; }

  // Whether a careful player turns back at the offer on `floor`: a boss of the next ten floors
  // killed an earlier hero in this mode, and the gear worn now is not a quarter stronger.
  // After two turns back before the same wall the next hero tries it anyway, with the gold and
  // gear the others brought home.
  bool wallAhead(int mode, int floor, double power) {
    if (!o_.policy.avoidWalls) return false;
    for (Wall& w : walls_)
      if (w.mode == mode && w.floor > floor && w.floor <= floor + 10 && power < w.power * 1.25 &&
          w.turnedBack < 2) {
        ++w.turnedBack;
        return true;
      }
    return false;
  }

  // The death screen's video that gives back the worn equipment, watched to its end.
  bool watchRecoveryVideo(Generation& g) {
    eng::Object* adv = host_->engine().find("DeadPanel/btnAdv");
    if (!adv || !adv->visible()) return true;  // nothing was worn, nothing to win back
    if (!tapObject(*adv, "DeadPanel/btnAdv")) return false;
    host_->clock.advance(12);
    if (GameManager::instance) GameManager::instance->AdvCallBack();
    host_->step(o_.frame);
    g.recovered = !adv->visible();
    return true;
  }

  void stop() {
    GameManager::currentModel = GameModel::menu;
    host_.reset();
  }

 private:
  bool shown(const std::string& screen) { return host_->visible(screen); }

  struct Wall {
    int mode;
    int floor;
    double power;
    int turnedBack = 0;
  };
  std::vector<Wall> walls_;  // where earlier heroes of the lineage died, and what they wore

  bool need(bool ok, const std::string& what) {
    if (!ok && error_.empty()) error_ = what;
    return ok;
  }

  bool tapIn(const std::string& screen, const std::string& element) {
    eng::Object* root = host_->engine().find(screen);
    eng::Object* o = root ? root->findDeep(element) : nullptr;
    if (!need(o != nullptr, "no " + screen + "/" + element)) return false;
    return tapObject(*o, screen + "/" + element);
  }

  // A tap that does not reach its target is a fault of the screens (or of this player):
  // the lineage stops and names what was on top.
  bool tapObject(eng::Object& o, const std::string& what) {
    std::string onTop = "nothing";
    if (eng::Object* hit = host_->engine().pick(o.worldRect().center())) {
      onTop = hit->name();
      for (eng::Object* p = hit->parent(); p; p = p->parent()) onTop = p->name() + "/" + onTop;
    }
    return need(host_->tap(o), what + " is covered by " + onTop);
  }

  // Between runs: the bag (wear the best, sell by rank), back to the menu. With the
  // workshops, the sale waits until they have had the bag items they feed on.
  bool town(Generation& g) {
    const Policy& p = o_.policy;
    const bool sell = !p.sellRanks.empty();
    if (!p.workshops()) return bag(p.equipBest, sell);
    // What the shop sold is worn before the workshops work the worn items.
    if (p.shop && !(bag(p.equipBest, false) && hub(g, true) && bag(p.equipBest, false)))
      return false;
    return bag(p.equipBest, false) && hub(g, false) && bag(false, sell);
  }

  bool bag(bool wear, bool sell) {
    if (!wear && !sell) return true;
    if (!tapIn("MenuPanel", "btnBag")) return false;
    if (!need(shown("BagPanel"), "the bag did not open")) return false;
    if (wear && !wearBest()) return false;
    if (sell && !sellByRank()) return false;
    if (!tapIn("BagPanel", "btnClose")) return false;
    return need(shown("MenuPanel"), "the menu did not come back after the bag");
  }

  bool wearBest() {
    GameData& d = *GameData::instance;
    BagPanel& bag = *UIManager::instance->bag;
    for (int slot = 0; slot < 5; ++slot) {
      ItemPtr best;
      const int mode = modeToPlay();
      double bestScore = itemScore(d.equips, nullptr, mode);
      for (const ItemPtr& it : d.items) {
        if (!it || it->pos != slot) continue;
        const double s = itemScore(d.equips, it, mode);
        if (s > bestScore) {
          bestScore = s;
          best = it;
        }
      }
      if (!best) continue;
      // Find the cell that shows it, turning to its page.
      ltemBorder* cell = nullptr;
      for (ltemBorder* b : bag.ltemBordersList)
        if (b->item == best) cell = b;
      if (!need(cell != nullptr, "the bag shows no cell for " + best->name)) return false;
      for (int turns = 0; !cell->imgHead->object().visible() && turns < 64; ++turns)
        if (!tapIn("BagPanel", "btnDown")) return false;
      for (int turns = 0; !cell->imgHead->object().visible() && turns < 64; ++turns)
        if (!tapIn("BagPanel", "btnUp")) return false;
      if (!tapObject(cell->imgHead->object(), "the cell of " + best->name)) return false;
      ItemDes* card = topCard();
      if (!need(card != nullptr, "no item card for " + best->name)) return false;
      // A refusal (a two-handed weapon beside a shield) leaves the worn item in place.
      if (!tapObject(card->btnEquip->object(), "the equip button")) return false;
      host_->step(o_.frame);
    }
    return true;
  }

  ItemDes* topCard() {
    eng::Object& ui = UIManager::instance->object();
    ItemDes* top = nullptr;
    for (size_t i = 0; i < ui.childCount(); ++i)
      if (auto* d = ui.child(i)->get<ItemDes>(); d && !ui.child(i)->destroyed()) top = d;
    return top;
  }

  bool sellByRank() {
    if (!tapIn("BagPanel", "btnLevelSell")) return false;
    if (!need(shown("SellEquipPanel"), "the sale by rank did not open")) return false;
    SellEquipPanel& p = *UIManager::instance->sellEquipPanel->get<SellEquipPanel>();
    bool any = false;
    for (int r = 1; r <= 5; ++r) {
      const bool want = std::find(o_.policy.sellRanks.begin(), o_.policy.sellRanks.end(), r) !=
                        o_.policy.sellRanks.end();
      const size_t i = static_cast<size_t>(r - 1);
      if (p.isSelect[i] != want && !tapIn("SellEquipPanel", "btnSelect" + std::to_string(i)))
        return false;
      any = any || want;
    }
    // With nothing of those ranks in the bag the question only says so; it is not asked.
    if (any && p.chosenCount() > 0) {
      if (!tapIn("SellEquipPanel", "btnSell")) return false;
      if (!need(shown("SellEquipPanel/confirm"), "the sale asked nothing")) return false;
      if (!tapIn("SellEquipPanel", "btnConfirm")) return false;
      host_->frames(3, o_.frame);
      if (!need(!p.selling(), "the sale did not finish")) return false;
    }
    if (!tapIn("SellEquipPanel", "btnClose")) return false;
    return need(shown("BagPanel"), "the bag did not come back after the sale");
  }

  // ---- The workshops of the equipment hub. Each worn item is worked at most once a visit in
  // each workshop, slot by slot, and only when the screen shows the work as affordable (its
  // button not grey); the counts are what the save's counters say was done.
  bool hub(Generation& g, bool shopOnly) {
    const Policy& p = o_.policy;
    const int32_t syntheses = GameData::synthetic();
    const int32_t forges = GameData::forging();
    const int32_t enchants = GameData::enchant();
    const int64_t coin = GameData::coin();
    if (!tapIn("MenuPanel", "btnEquipment")) return false;
    // The hub stays locked until a first run has gone past floor 1.
    if (!shown("EquipmentPanel"))
      return need(shown("MenuPanel"), "the menu lost itself opening the equipment hub");
    if (shopOnly) {
      if (!openWorkshop("btnBuy", "BuyPanel", &Player::buyEquipment)) return false;
    } else {
      if (p.synthesise && !openWorkshop("btnSynthetic", "SyntheticPanel", &Player::synthesiseWorn))
        return false;
      if (p.forge && !openWorkshop("btnForging", "ForgingPanel", &Player::forgeWornItems))
        return false;
      if (p.enchant && !openWorkshop("btnEnchat", "EnChantPanel", &Player::enchantWornItems))
        return false;
    }
    if (!tapIn("EquipmentPanel", "btnClose")) return false;
    if (!need(shown("MenuPanel"), "the menu did not come back after the equipment hub"))
      return false;
    g.syntheses += GameData::synthetic() - syntheses;
    g.forges += GameData::forging() - forges;
    g.enchants += GameData::enchant() - enchants;
    g.workshopGold += coin - GameData::coin();
    return true;
  }

  // The dearest tier whose price the purse holds twice over, while the bag has room.
  bool buyEquipment() {
    struct Offer {
      const char* button;
      int64_t price;
    };
    const Offer offers[] = {{"btnBuy500", BuyPanel::kTier500.price},
                            {"btnBuy100", BuyPanel::kTier100.price},
                            {"btnBuy25", BuyPanel::kTier25.price}};
    for (int bought = 0; bought < 5; ++bought) {
      GameData& d = *GameData::instance;
      const auto held = static_cast<int64_t>(d.items.size() + d.equips.size());
      if (held >= GameData::bagCount()) break;
      const Offer* offer = nullptr;
      for (const Offer& o : offers)
        if (!offer && GameData::coin() >= 2 * o.price) offer = &o;
      if (!offer) break;
      const size_t before = d.items.size();
      if (!tapIn("BuyPanel", offer->button)) return false;
      host_->step(o_.frame);
      if (!need(d.items.size() == before + 1, "the shop sold nothing for its price")) return false;
    }
    return true;
  }

  using Work = bool (Player::*)();

  // Opens a workshop from the hub, puts its first-visit tip away, does `work` and closes it.
  // A locked workshop's button does nothing: the hub stays on its buttons, and that is all.
  bool openWorkshop(const std::string& button, const std::string& screen, Work work) {
    if (!tapIn("EquipmentPanel", button)) return false;
    if (!shown(screen))
      return need(shown("EquipmentPanel/initial"), "the hub lost itself opening " + screen);
    eng::Object* root = host_->engine().find(screen);
    if (eng::Object* tip = root->findDeep("buyGuide"); tip && tip->visible()) {
      if (!tapObject(*tip, screen + "/buyGuide")) return false;
      if (!need(!tip->visible(), "the tip of " + screen + " did not close")) return false;
    }
    if (!(this->*work)()) return false;
    if (!tapIn(screen, "btnClose")) return false;
    return need(shown("EquipmentPanel/initial"), "the hub did not come back after " + screen);
  }

  // A worn item that a workshop still takes (level 10 is refused at the drop).
  static ItemPtr workable(int slot) {
    ItemPtr it = GameData::instance->equip_pos(slot);
    return it && it->mix_num < 10 ? it : nullptr;
  }

  // The worn item of each slot absorbs the unprotected bag item of that slot that scores best
  // on its own, when the screen's preview of the result scores above the worn item and the
  // synthesise button is available.
  bool synthesiseWorn() {
    GameData& d = *GameData::instance;
    SyntheticPanel& syn = *UIManager::instance->Synthetic;
    const int mode = modeToPlay();
    for (int slot = 0; slot < 5; ++slot) {
      ItemPtr a = workable(slot);
      if (!a) continue;
      ItemPtr b;
      double bestScore = 0;
      for (const ItemPtr& it : d.items) {
        if (!it || it->pos != slot || it->is_precious || it->mix_num >= 10) continue;
        const double s = itemScore(d.equips, it, mode);
        if (!b || s > bestScore) {
          bestScore = s;
          b = it;
        }
      }
      if (!b) continue;
      if (!dragInto(syn, "SyntheticPanel", a, *syn.syntheticList[0])) return false;
      if (!need(syn.mixList[0] == a, "synthesis slot 1 did not take " + a->name)) return false;
      if (!dragInto(syn, "SyntheticPanel", b, *syn.syntheticList[1])) return false;
      if (!need(syn.mixList[1] == b, "synthesis slot 2 did not take " + b->name)) return false;
      host_->step(o_.frame);
      if (!need(syn.canGetItem != nullptr, "no synthesis preview for " + a->name)) return false;
      // Left in the slots otherwise: the next drops send them back to the grid.
      if (isGrey(*syn.btnSynthetic) ||
          itemScore(d.equips, syn.canGetItem, mode) <= itemScore(d.equips, nullptr, mode))
        continue;
      const int32_t before = GameData::synthetic();
      if (!tapObject(syn.btnSynthetic->object(), "SyntheticPanel/btnSynthetic")) return false;
      if (!need(GameData::synthetic() == before + 1, "the synthesis of " + a->name + " failed"))
        return false;
    }
    return true;
  }

  bool forgeWornItems() {
    ForgingPanel& f = *UIManager::instance->forging;
    for (int slot = 0; slot < 5; ++slot) {
      ItemPtr a = workable(slot);
      if (!a) continue;
      if (!dragInto(f, "ForgingPanel", a, *f.equip)) return false;
      if (!need(f.forgingEquip == a, "the forge did not take " + a->name)) return false;
      host_->step(o_.frame);
      if (isGrey(*f.btnForgingEquip)) continue;
      const int32_t before = GameData::forging();
      if (!tapObject(f.btnForgingEquip->object(), "ForgingPanel/btnForgingEquip")) return false;
      if (!need(GameData::forging() == before + 1, "forging " + a->name + " failed")) return false;
    }
    return buyLevel(*f.btnUpForging, "ForgingPanel/btnUpForging", &GameData::level_forge);
  }

  bool enchantWornItems() {
    EnChantPanel& e = *UIManager::instance->enChant;
    for (int slot = 0; slot < 5; ++slot) {
      ItemPtr a = workable(slot);
      if (!a) continue;
      if (!dragInto(e, "EnChantPanel", a, *e.equip[0])) return false;
      if (!need(e.enchantEquip[0] == a, "the enchanting did not take " + a->name)) return false;
      host_->step(o_.frame);
      if (isGrey(*e.btnEnchatEquip)) continue;
      const int32_t before = GameData::enchant();
      if (!tapObject(e.btnEnchatEquip->object(), "EnChantPanel/btnEnchatEquip")) return false;
      if (!need(GameData::enchant() == before + 1, "enchanting " + a->name + " failed"))
        return false;
    }
    return buyLevel(*e.btnUpEnchat, "EnChantPanel/btnUpEnchat", &GameData::level_enchant);
  }

  // Buys the next workshop level when its button is shown (not at the top level) and not grey.
  bool buyLevel(eng::Button& button, const std::string& what, int32_t (*level)()) {
    host_->step(o_.frame);
    if (!button.object().visible() || isGrey(button)) return true;
    const int32_t before = level();
    if (!tapObject(button.object(), what)) return false;
    return need(level() == before + 1, what + " bought no level");
  }

  static bool isGrey(const eng::Button& b) {
    const eng::Image* img = b.object().get<eng::Image>();
    return img && img->material() == eng::kGrayMaterial;
  }

  // Drags `it` from the workshop's grid onto `slot`, turning to the page that shows it.
  bool dragInto(WorkshopPanel& w, const std::string& screen, const ItemPtr& it, ltemBorder& slot) {
    auto cellOf = [&]() -> ltemBorder* {
      for (ltemBorder* c : w.items)
        if (c->item == it) return c;
      return nullptr;
    };
    ltemBorder* cell = cellOf();
    if (!need(cell != nullptr, screen + " shows no cell for " + it->name)) return false;
    for (int turns = 0; !cell->imgHead->object().visible() && turns < 64; ++turns)
      if (!tapIn(screen, "btnDown") || !(cell = cellOf())) return need(false, "lost " + it->name);
    for (int turns = 0; !cell->imgHead->object().visible() && turns < 64; ++turns)
      if (!tapIn(screen, "btnUp") || !(cell = cellOf())) return need(false, "lost " + it->name);
    eng::Object& picture = cell->imgHead->object();
    if (!need(reaches(picture), "the picture of " + it->name + " is covered")) return false;
    host_->drag(picture, slot.object());
    host_->step(o_.frame);
    return true;
  }

  bool reaches(eng::Object& o) {
    for (eng::Object* h = host_->engine().pick(o.worldRect().center()); h; h = h->parent())
      if (h == &o) return true;
    return false;
  }

  // The highest opened mode up to the asked one, which the mode select is answered with.
  int askedMode() const {
    int m = std::clamp(o_.policy.mode, 0, 3);
    if (m == 3 && GameData::allHeadLevel() != 100) m = 2;
    if (m == 2 && GameData::allNormalLevel() != 100) m = 1;
    return m;
  }

  // The mode the next run is played in: the menu asks for one only once floor 100 has fallen
  // in easy mode; before that the run starts in the current mode.
  int modeToPlay() const {
    if (GameData::allLevel() >= 100) return askedMode();
    return GameManager::instance ? GameManager::instance->hard() : 0;
  }

  bool startRun() {
    if (!tapIn("MenuPanel", "btnFighting")) return false;
    if (shown("GamePanel")) return true;
    // Floor 100 has fallen once: the mode select asks.
    const int m = askedMode();
    static const char* const kButtons[] = {"btnEasy", "btnNormal", "btnHard", "btnUnlimited"};
    eng::Object* select = UIManager::instance->selectGamePanel;
    if (!need(select && select->visible(), "neither the run nor the mode select showed"))
      return false;
    eng::Object* b = select->findDeep(kButtons[m]);
    if (!need(b != nullptr, std::string("no mode button ") + kButtons[m])) return false;
    if (!tapObject(*b, kButtons[m])) return false;
    return need(shown("GamePanel"), "the run did not start");
  }

  const LineageOptions& o_;
  std::string& error_;
  std::unique_ptr<eng::HeadlessHost> host_;
  bool stalled_ = false;
};

}  // namespace

bool playLineage(const LineageOptions& options, const std::function<void(const Generation&)>& done,
                 std::string& error) {
  error.clear();
  Player p(options, error);
  bool ok = p.start();
  for (int i = 0; ok && i < options.generations; ++i) {
    Generation g;
    ok = p.generation(g);
    if (ok || p.stalled()) done(g);
  }
  p.stop();
  return ok;
}

}  // namespace bv::sim
