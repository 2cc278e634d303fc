// The game manager: creation, the single instance, the rules seam, notifications, the stored
// run's reset, analytics start and the wiring of the shared operations.
#include "core/game_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/const.h"
#include "core/game_data.h"
#include "equipment/rules.h"
#include "tests/core/world_fixture.h"

namespace bv {
namespace {

// Checks the game manager from creation to removal and the operations that other code reaches
// through it. Starting the world creates one manager, which publishes itself as the instance,
// fills the catalogs and installs itself as the context the rules read; its removal empties both
// places again. The instance and the current model are static, so they can outlive a world, and
// the tests look at what a restart or a second manager does to them. The later tests cover the
// notification list, the reset of a stored run, look-ups and workshop previews.
class GameManagerTest : public testing::CoreWorldTest {};

TEST_F(GameManagerTest, CreationPublishesBuildsCatalogsAndBecomesTheRulesContext) {
  // Being static, this value survives the end of a world; creation has to set it back to the menu,
  // or a new game would begin paused.
  GameManager::currentModel = GameModel::pause;  // left over from an earlier run
  start();
  EXPECT_EQ(GameManager::instance, &manager());
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  EXPECT_EQ(manager().hard(), 0);
  EXPECT_EQ(manager().allEquip.size(), ItemCatalog::kRowCount);
  EXPECT_EQ(manager().allBattlers.rows.size(), 59u);
  EXPECT_EQ(rules::installed(), &manager());
  EXPECT_EQ(&rules::context().items(), &manager().allEquip);
  EXPECT_EQ(&rules::context().monsters(), &manager().allBattlers);
  EXPECT_EQ(&rules::random(), &host().engine().random());
  // The mode set on the manager is read through the rules at once. It lives in the manager object
  // alone, so after the restart below it is 0 again.
  manager().set_hard(3);
  EXPECT_EQ(rules::hard(), 3);

  world().restart();
  // The manager of the ended engine is gone from the seam; the new one took its place.
  EXPECT_EQ(rules::installed(), &manager());
  EXPECT_EQ(rules::hard(), 0);
}

// installed() is the question that may be asked at any moment and answers null; context() requires
// a manager and throws without one.
TEST_F(GameManagerTest, TheSeamIsEmptyOnceTheManagerIsGone) {
  start();
  EXPECT_NE(rules::installed(), nullptr);
  host().engine().find("GameManager")->destroy();
  host().step();
  EXPECT_EQ(GameManager::instance, nullptr);
  EXPECT_EQ(rules::installed(), nullptr);
  EXPECT_THROW(rules::context(), std::logic_error);
}

TEST_F(GameManagerTest, ASecondManagerChangesNothing) {
  // Set before start(), and Android on purpose: on the platform Other no analytics start is made,
  // so a second start could not be told from the first.
  host().platform.platform = eng::PlatformId::Android;
  start();
  manager().set_hard(2);
  manager().level = 40;
  GameManager::currentModel = GameModel::game;
  // Held as a pointer, since a catalog built a second time would have equal rows but other
  // objects.
  ItemPtr firstRow = manager().allEquip.at(0);

  auto* second = host().engine().createRoot("GameManager2")->add<GameManager>();
  host().step();
  EXPECT_EQ(GameManager::instance, &manager());
  EXPECT_EQ(rules::installed(), &manager());
  EXPECT_EQ(manager().hard(), 2);
  EXPECT_EQ(manager().level, 40);
  EXPECT_EQ(GameManager::currentModel, GameModel::game);
  EXPECT_EQ(manager().allEquip.at(0), firstRow);
  EXPECT_EQ(second->allEquip.size(), 0u);
  EXPECT_EQ(host().analytics.starts.size(), 1u);

  // Removing the surplus manager must not clear the instance or the seam, which belong to the
  // first; cleaning up without asking whose they are would break the running game.
  host().engine().find("GameManager2")->destroy();
  host().step();
  EXPECT_EQ(GameManager::instance, &manager());
  EXPECT_EQ(rules::installed(), &manager());
}

TEST_F(GameManagerTest, TheManagerSurvivesASceneChange) {
  start();
  host().engine().registerScene("Other", [](eng::Engine& e) { e.createRoot("Something"); });
  host().engine().loadScene("Other");
  host().step();
  EXPECT_NE(host().engine().find("GameManager"), nullptr);
  EXPECT_EQ(GameManager::instance, &manager());
}

TEST_F(GameManagerTest, AnalyticsStartsWithThePlatformsKeyAndChannel) {
  struct Case {
    eng::PlatformId platform;
    std::vector<std::pair<std::string, std::string>> starts;
  };
  const Case cases[] = {
      {eng::PlatformId::Android, {{"a3f07c2e19d4c6e85b0f7a21", "gp"}}},
      {eng::PlatformId::IPhone, {{"d28e6b1f0a94c73e5d1b8f62", "ios"}}},
      {eng::PlatformId::Other, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    testing::CoreWorld w(folder());
    // The platform has to be set before start(), because the analytics call is made during
    // creation. Each row gets a world of its own so that the recorded starts do not add up.
    w.host().platform.platform = c.platform;
    w.start();
    EXPECT_EQ(w.host().analytics.starts, c.starts);
  }
}

TEST(NotifyTest, HandlersRunInTheOrderAddedAndAnEmptyListDoesNothing) {
  Notify<> empty;
  EXPECT_NO_THROW(empty());
  EXPECT_TRUE(empty.empty());

  std::vector<std::string> calls;
  Notify<std::string> list;
  list.add([&](std::string s) { calls.push_back("a" + s); });
  list += [&](const std::string& s) {
    calls.push_back("b" + s);
    // Added while raising: heard from the next raise on.
    if (calls.size() == 2) list.add([&](std::string t) { calls.push_back("c" + t); });
  };
  list("1");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
  list("2");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2", "c2"}));
  EXPECT_EQ(list.size(), 3u);
}

// A plain raise lets the exception out, and the handlers behind it are not called. The guarded
// raise logs the error, one entry for each failure here, and goes on to the next handler.
TEST(NotifyTest, AFailingHandlerEndsAPlainRaiseButNotAGuardedOne) {
  eng::HeadlessHost host;
  std::vector<int> calls;
  Notify<> list;
  list.add([&] { calls.push_back(1); });
  list.add([] { throw std::runtime_error("broken screen"); });
  list.add([&] { calls.push_back(3); });
  EXPECT_THROW(list(), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  calls.clear();
  list.raiseGuarded(host.engine(), nullptr, "redraw");
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  ASSERT_EQ(host.engine().log().errors().size(), 1u);
  EXPECT_NE(host.engine().log().errors()[0].find("broken screen"), std::string::npos);
}

TEST_F(GameManagerTest, GameSaveDeleteForgetsTheRunAndARestartDoesNotResumeIt) {
  seed([](SaveStore& s) {
    s.SaveInt(Const::LEVEL, 37);
    s.SaveInt(Const::GAMING, 1);
    s.SaveInt(Const::DROP, 4);
    s.SaveInt(Const::DROPCOIN, 900);
    s.SaveInt(Const::CHARAEXE, 55);
    s.SaveInt(Const::CHARALV, 12);
    s.SaveFloat(Const::CHARAHP, 81.5f);
    s.SaveString(Const::ENEMY, "史莱姆");
  });
  start();
  GameManager::GameSaveDelete();
  EXPECT_EQ(onDisk()->LoadInt(Const::GAMING), 1);  // no flush of its own
  ASSERT_TRUE(store().Sync());
  restart();
  EXPECT_EQ(store().LoadInt(Const::GAMING), 0);
  // The level goes back to 1 and not to 0 like the other numbers of the run.
  EXPECT_EQ(store().LoadInt(Const::LEVEL), 1);
  for (const std::string* key : {&Const::DROP, &Const::DROPCOIN, &Const::CHARAEXE, &Const::CHARALV})
    EXPECT_EQ(store().LoadInt(*key), 0) << *key;
  EXPECT_EQ(store().LoadFloat(Const::CHARAHP), 0.0f);
  EXPECT_EQ(store().LoadString(Const::ENEMY), "");
}

// In the numerals the leading one is written out, so 12 is "一十二"; an empty place inside the number
// gives one "零", as in 105, and the zero at the end of 1010 gives nothing.
TEST_F(GameManagerTest, SharedTextAndSortOperationsAreTheRulesOwn) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case numerals[] = {{"1", "一"},         {"12", "一十二"},
                           {"105", "一百零五"}, {"1010", "一千零一十"},
                           {"100000", "一万"},  {"0", ""}};
  for (const Case& c : numerals) EXPECT_EQ(GameManager::CenturtTransform(c.in), c.out) << c.in;
  EXPECT_THROW(GameManager::CenturtTransform("3a"), std::invalid_argument);

  const Case plain[] = {
      {"1.234568E+07", "12345680"}, {"1E-06", "0.000001"}, {"10", "10"}, {"-2.5", "-2.5"}};
  for (const Case& c : plain) EXPECT_EQ(GameManager::ChangeDataToD(c.in), c.out) << c.in;

  std::vector<ItemPtr> items;
  for (int rank : {2, 5, 2, 3}) {
    items.push_back(std::make_shared<EquipItem>());
    items.back()->rank = rank;
  }
  // Two items share rank 2. The sort runs from high rank to low, in the caller's own vector, and
  // must keep equals in their order; only the pointers can show that.
  ItemPtr firstTwo = items[0];
  ItemPtr secondTwo = items[2];
  std::vector<ItemPtr>& sorted = GameManager::ItemSort(items);
  EXPECT_EQ(&sorted, &items);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]->rank, 5);
  EXPECT_EQ(items[1]->rank, 3);
  EXPECT_EQ(items[2], firstTwo);
  EXPECT_EQ(items[3], secondTwo);
}

TEST_F(GameManagerTest, LookUpsReturnTheCatalogsOwnRecords) {
  start();
  ItemPtr row = manager().allEquip.at(0);
  EXPECT_EQ(manager().FindEquip(row->name), row);
  EXPECT_EQ(manager().FindEquip("没有这种东西"), nullptr);
  BattlerPtr first = manager().allBattlers.rows.at(0);
  EXPECT_EQ(manager().FindEnemy(first->name), first);
  EXPECT_EQ(manager().FindEnemy("没有这种怪"), nullptr);
  BattlerPtr prepared = manager().FindEnemy(first->name, 30);
  ASSERT_NE(prepared, nullptr);
  // Level 30 gives 6 + 3 = 9.
  EXPECT_EQ(prepared->lv, 30 / 5 + 30 / 10);
  EXPECT_EQ(manager().EnemyList().rows.size(), manager().allBattlers.rows.size());
}

TEST_F(GameManagerTest, WorkshopPreviewsLeaveTheirInputsAlone) {
  start();
  // Copies, so that setting fields below does not reach the catalog's own row.
  EquipItem a = *manager().allEquip.at(0);
  EquipItem b = *manager().allEquip.at(0);
  a.mix_num = 2;
  b.mix_num = 1;
  ItemPtr mixed = manager().mixture(a, b);
  ASSERT_NE(mixed, nullptr);
  // The counts of both inputs add up, and the mixing itself counts one more: 2 + 1 + 1 = 4.
  EXPECT_EQ(mixed->mix_num, 4);
  EXPECT_EQ(a.mix_num, 2);
  EquipItem material = a;
  // Changing pos alone is enough to turn a pair that mixed into one that is refused; a caller has
  // to expect null.
  material.pos = 5;
  EXPECT_EQ(manager().mixture(material, b), nullptr);
  ItemPtr forged = manager().forge(a, 3);
  ASSERT_NE(forged, nullptr);
  EXPECT_EQ(forged->mix_num, 3);
  EXPECT_TRUE(forged->name.empty());
}

TEST_F(GameManagerTest, DestoryItemRemovesEveryDisplayObjectAndKeepsTheList) {
  start();
  eng::Engine& e = host().engine();
  eng::Object* parent = e.createRoot("Book");
  // The list mixes live objects, a null and one destroyed beforehand; the last two must be passed
  // over. The entries stay, so the caller empties the list itself.
  std::vector<eng::ObjectRef> cells = {parent->addChild("cell1"), parent->addChild("cell2"),
                                       nullptr};
  eng::Object* gone = parent->addChild("cell3");
  cells.push_back(gone);
  gone->destroy();
  host().step();
  GameManager::DestoryItem(cells);
  host().step();
  EXPECT_EQ(cells.size(), 4u);
  EXPECT_EQ(parent->childCount(), 0u);

  // Raw pointers give no sign that an object is gone, so unlike the references above they must
  // still be live when passed.
  std::vector<eng::Object*> raw = {parent->addChild("cell4")};
  GameManager::DestoryItem(raw);
  host().step();
  EXPECT_EQ(parent->childCount(), 0u);
}

}  // namespace
}  // namespace bv
