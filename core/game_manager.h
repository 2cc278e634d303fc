#pragma once
// The game manager: mode, floor and global state of the game, the two catalogs, the
// notification lists the screens redraw on, and the shared operations the screens call.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "battle_rules/monster_catalog.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"

namespace bv {

// The global state of the game.
enum class GameModel : int { menu = 0, pause = 1, game = 2 };

// A notification list: handlers run in the order they were added; raising an empty list does
// nothing. Handlers added while the list is being raised run from the next raise on.
template <class... Args>
class Notify {
 public:
  using Handler = std::function<void(Args...)>;

  void add(Handler h) { handlers_.push_back(std::move(h)); }
  Notify& operator+=(Handler h) {
    add(std::move(h));
    return *this;
  }
  size_t size() const { return handlers_.size(); }
  void clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }

  // Calls every handler; an exception ends the raise there, as any error ends its operation.
  void operator()(Args... args) const {
    std::vector<Handler> now = handlers_;
    for (auto& h : now) h(args...);
  }
  // Calls every handler under the engine's guard: one that fails is logged and the next one
  // still runs.
  void raiseGuarded(eng::Engine& engine, const eng::Object* where, const char* what,
                    Args... args) const {
    std::vector<Handler> now = handlers_;
    for (auto& h : now) engine.guard(where, what, [&] { h(args...); });
  }

 private:
  std::vector<Handler> handlers_;
};

// The one central object of the game, published through `instance`; it is also the rules'
// context (mode, random source, catalogs) while it lives.
class GameManager : public eng::Component, public RulesContext {
 public:
  static GameManager* instance;
  static GameModel currentModel;

  ~GameManager() override;
  void onCreate() override;

  Notify<> coinUpdate;
  Notify<> bagAdd;
  Notify<> Sort;
  Notify<> nameChange;
  bool isGuide = false;
  // The default language (LUANGUAGE 0) is Chinese; the settings set it from the save.
  bool isChinese = true;
  // Mode of the current run (0 easy, 1 normal, 2 hard, 3 unlimited). A getter and a setter,
  // since the same name is the rules' view of the mode.
  int hard() const override { return hard_; }
  void set_hard(int v) { hard_ = v; }
  ItemCatalog allEquip;
  MonsterCatalog allBattlers;
  int32_t level = 0;
  Notify<std::string> advCallBack;

  // RulesContext.
  eng::Random& random() override;
  ItemCatalog& items() override;
  MonsterCatalog& monsters() override;

  // Number texts, generation numerals and the rank sort.
  static std::string ChangeDataToD(std::string_view strData);
  static std::string CenturtTransform(std::string_view cen);
  static std::vector<ItemPtr>& ItemSort(std::vector<ItemPtr>& items);

  // Takes every display object of the list off the screen; the list itself is unchanged.
  static void DestoryItem(const std::vector<eng::ObjectRef>& equips);
  static void DestoryItem(const std::vector<eng::Object*>& equips);

  // Forgets the stored run (in memory; the caller flushes).
  static void GameSaveDelete();

  // Catalog look-ups: the catalog's own records, not copies.
  ItemPtr FindEquip(const std::string& name) const;
  BattlerPtr FindEnemy(const std::string& name) const;
  BattlerPtr FindEnemy(const std::string& name, int level_) const;
  // A new monster catalog built at the current floor.
  MonsterCatalog EnemyList() const;

  // Workshop previews: new records, inputs untouched; mixture gives nullptr for a material.
  ItemPtr mixture(const EquipItem& item, const EquipItem& mixItem) const;
  ItemPtr forge(const EquipItem& equip_, int level_) const;

  // Rewarded videos: ask the shell for one (music stops until the answer), hear its answer,
  // and the hook for a full-screen advert (which shows nothing).
  void AdvPlay();
  void AdvCallBack();
  void InterstitialPlay() {}

 private:
  void startAnalytics();
  int hard_ = 0;
  bool installed_ = false;
  RulesContext* previousRules_ = nullptr;
};

}  // namespace bv
