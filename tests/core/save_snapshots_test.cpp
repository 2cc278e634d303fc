// The snapshots of the save kept to roll back to: the rotation rule, the keeper that takes
// them as the game's clock moves, what a listing skips, and a restore that can be undone.
#include "core/rollback/save_snapshots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "backends/headless/headless.h"
#include "core/app_settings.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/rollback/snapshot_keeper.h"
#include "core/save_store.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using snapshots::keepRule;

constexpr int64_t kMin = 60, kHour = 3600, kDay = 86400, kWeek = 7 * kDay;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SnapshotRule, KeepsOneSnapshotPerBandTheOneThatKeepsEveryBandFilled) {
  struct Case {
    const char* what;
    std::vector<int64_t> ages;  // seconds before now
    std::vector<bool> keep;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"one fresh", {0}, {true}},
      {"fresh and ten minutes", {0, 10 * kMin}, {true, true}},
      {"two in the hour band: the older stays, about to move on",
       {0, 20 * kMin, 50 * kMin},
       {true, false, true}},
      {"two in the day band: the older stays", {2 * kHour, 23 * kHour}, {false, true}},
      {"two in the week band: the older stays", {2 * kDay, 6 * kDay}, {false, true}},
      {"two past a week: the newer stays", {8 * kDay, 30 * kDay}, {true, false}},
      {"two under ten minutes: the newer stays", {9 * kMin, 1 * kMin}, {false, true}},
      {"band edges: exactly 10 min, 1 h, 1 day, 1 week are the older band",
       {10 * kMin, kHour, kDay, kWeek, 0},
       {true, true, true, true, true}},
      {"from the future counts as fresh and beats an older fresh one",
       {-kHour, 5 * kMin},
       {true, false}},
  };
  const int64_t now = 1'000'000'000;
  for (const Case& c : cases) {
    std::vector<int64_t> taken;
    for (int64_t age : c.ages) taken.push_back(now - age);
    EXPECT_EQ(keepRule(taken, now), c.keep) << c.what;
  }
}

TEST(SnapshotNames, StampsParseBackAndOtherFilesAreNotSnapshots) {
  const eng::DateTime t{2027, 1, 3, 21, 5, 9};
  EXPECT_EQ(snapshots::fileName(t), "SaveData.snapshot-20270103-210509.json");
  auto info = snapshots::parseName(snapshots::fileName(t));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->taken, t);
  EXPECT_FALSE(info->undo);
  info = snapshots::parseName(snapshots::fileName(t, true));
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->undo);
  for (const char* other :
       {"SaveData.json", "SaveData.bak", "SaveData.snapshot.tmp", "SaveData.snapshot-2027.json",
        "SaveData.snapshot-20271303-210509.json", "SaveData.snapshot-20270103-210509.json.tmp",
        "SaveData.before-import-20270103-210509.json"})
    EXPECT_FALSE(snapshots::parseName(other)) << other;
}

// A game's save folder with GameData and the keeper on one object, as the scene has them.
class SnapshotWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    folder_ =
        fs::temp_directory_path() / ("bv-snap-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(folder_);
    savedEvery_ = SnapshotKeeper::checkEveryFrames;
    SnapshotKeeper::checkEveryFrames = 1;
    durable_ = AppSettings::durableSaves;
    AppSettings::durableSaves = false;
  }
  void TearDown() override {
    host_.reset();
    SnapshotKeeper::checkEveryFrames = savedEvery_;
    AppSettings::durableSaves = durable_;
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  void start() {
    AppSettings::saveFolder = folder_;
    host_ = std::make_unique<eng::HeadlessHost>();
    host_->clock.set({2027, 1, 3, 12, 0, 0});
    eng::Engine& e = host_->engine();
    e.beginBuild();
    eng::Object* o = e.createRoot("GameData");
    o->add<GameData>();
    keeper_ = o->add<SnapshotKeeper>();
    e.endBuild();
    host_->step();
    keeper_->drain();
  }
  // Gold changes and is flushed, as a player's action does; then one frame and the keeper's
  // thread finishes.
  void play(int64_t coin) {
    GameData::file->SaveLong(Const::COIN, coin);
    ASSERT_TRUE(GameData::file->Sync());
    GameData::file->wait();
    host_->step();
    keeper_->drain();
  }
  std::vector<snapshots::Entry> listed() {
    std::vector<std::string> skipped;
    auto out = snapshots::list(folder_, host_->clock.now(), skipped);
    EXPECT_TRUE(skipped.empty()) << skipped.front();
    return out;
  }

  fs::path folder_;
  std::unique_ptr<eng::HeadlessHost> host_;
  SnapshotKeeper* keeper_ = nullptr;
  uint64_t savedEvery_ = 0;
  bool durable_ = true;
};

TEST_F(SnapshotWorld, SnapshotsAreSpacedByTheClockAndOnlyTakenAfterAFlush) {
  start();
  play(100);
  EXPECT_EQ(keeper_->taken(), 1u);  // the first flush of a folder without snapshots
  host_->clock.advance(9 * kMin);
  play(200);
  EXPECT_EQ(keeper_->taken(), 1u);  // the newest is not ten minutes old yet
  host_->clock.advance(1 * kMin);
  host_->step();
  keeper_->drain();
  EXPECT_EQ(keeper_->taken(), 2u);  // the flush at 9 minutes is kept once 10 have passed
  host_->clock.advance(kHour);
  host_->step();
  keeper_->drain();
  EXPECT_EQ(keeper_->taken(), 2u);  // no flush since: nothing new to keep
  const auto list = listed();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].summary.gold, 200);
  EXPECT_EQ(list[0].age, kHour);
  EXPECT_EQ(list[1].summary.gold, 100);
  EXPECT_EQ(list[1].age, kHour + 10 * kMin);
}

// Counts the readings of the clock it stands for.
class CountingClock final : public eng::Clock {
 public:
  explicit CountingClock(eng::Clock& inner) : inner_(inner) {}
  eng::DateTime now() override {
    ++reads;
    return inner_.now();
  }
  int reads = 0;

 private:
  eng::Clock& inner_;
};

TEST_F(SnapshotWorld, TheClockIsReadOnlyEveryFewFramesAndOnlyAfterAFlush) {
  // A replay gives the recorded readings frame by frame: the keeper must read the clock at
  // the same frames whatever its thread and the disk did meanwhile.
  SnapshotKeeper::checkEveryFrames = 5;
  start();
  CountingClock counting(host_->clock);
  host_->engine().setClock(&counting);
  for (int i = 0; i < 20; ++i) host_->step();
  EXPECT_EQ(counting.reads, 0);  // nothing flushed: nothing to keep, no reading
  GameData::file->SaveLong(Const::COIN, 5);
  ASSERT_TRUE(GameData::file->Sync());
  ASSERT_TRUE(GameData::file->wait());
  for (int i = 0; i < 3; ++i) host_->step();
  EXPECT_EQ(counting.reads, 0);  // frames 22 to 24: no look
  host_->step();
  EXPECT_EQ(counting.reads, 1);  // frame 25 looks, and hands the snapshot over
  for (int i = 0; i < 5; ++i) host_->step();
  EXPECT_EQ(counting.reads, 1);  // frame 30 looks at nothing new: no reading
  keeper_->drain();
  EXPECT_EQ(keeper_->taken(), 1u);
  for (int i = 0; i < 20; ++i) host_->step();
  EXPECT_EQ(counting.reads, 1);  // nothing new since
  host_->engine().setClock(&host_->clock);
}

TEST_F(SnapshotWorld, ASnapshotThatCannotBeTakenIsTriedAgainAtTheNextLook) {
  start();
  GameData::file->SaveLong(Const::COIN, 7);
  ASSERT_TRUE(GameData::file->Sync());
  ASSERT_TRUE(GameData::file->wait());
  // The save is not there when the keeper's thread looks for it (a first start's write
  // still on its way): nothing is kept, and a line says why.
  const fs::path main = folder_ / SaveStore::kMainName;
  fs::rename(main, folder_ / "away.json");
  host_->step();
  keeper_->drain();
  EXPECT_EQ(keeper_->taken(), 0u);
  fs::rename(folder_ / "away.json", main);
  // The next look takes it, without waiting ten minutes for a snapshot that never was.
  host_->step();
  keeper_->drain();
  EXPECT_EQ(keeper_->taken(), 1u);
  ASSERT_EQ(listed().size(), 1u);
  EXPECT_EQ(listed()[0].summary.gold, 7);
}

TEST_F(SnapshotWorld, EightDaysOfPlayLeaveOneSnapshotInEachBandAndNoMore) {
  start();
  int64_t coin = 0;
  for (int64_t t = 0; t <= 8 * kDay; t += 30 * kMin) {
    play(++coin);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder_))
      files += snapshots::parseName(e.path().filename().string()) ? 1 : 0;
    ASSERT_LE(files, snapshots::kMaxRotating) << "after " << t / kHour << " hours";
    host_->clock.advance(30 * kMin);
  }
  host_->clock.advance(-30 * kMin);
  const auto list = listed();
  ASSERT_EQ(list.size(), 5u);
  // Newest first: one under ten minutes, one under an hour, under a day, under a week, older.
  EXPECT_EQ(list[0].age, 0);
  EXPECT_EQ(list[1].age, 30 * kMin);
  EXPECT_GE(list[2].age, kHour);
  EXPECT_LT(list[2].age, kDay);
  EXPECT_GE(list[3].age, kDay);
  EXPECT_LT(list[3].age, kWeek);
  EXPECT_GE(list[4].age, kWeek);
  // Each is the save of its moment: gold counted one up per half hour.
  for (const auto& e : list) EXPECT_EQ(e.summary.gold, coin - e.age / (30 * kMin)) << e.age;
  EXPECT_FALSE(fs::exists(folder_ / snapshots::kTempName));
}

TEST_F(SnapshotWorld, ASnapshotIsTheSaveByteForByteAndADamagedOneIsSkippedWithALine) {
  start();
  play(1234);
  const auto list = listed();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(readAll(list[0].path), readAll(folder_ / SaveStore::kMainName));
  // It opens on its own, as a save.
  fs::create_directories(folder_ / "alone");
  fs::copy_file(list[0].path, folder_ / "alone" / SaveStore::kMainName);
  SaveStore alone([](const std::string&) {});
  EXPECT_EQ(alone.open(folder_ / "alone").source, SaveStore::Source::Main);
  EXPECT_EQ(alone.LoadLong(Const::COIN), 1234);

  // A torn copy and one changed by hand are skipped, each with one line naming it.
  std::string bytes = readAll(list[0].path);
  const std::string torn = snapshots::fileName({2027, 1, 2, 8, 0, 0});
  const std::string edited = snapshots::fileName({2027, 1, 1, 8, 0, 0});
  std::ofstream(folder_ / torn, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::string changed = bytes;
  changed.replace(changed.find("1234"), 4, "9999");
  std::ofstream(folder_ / edited, std::ios::binary) << changed;
  std::vector<std::string> skipped;
  const auto after = snapshots::list(folder_, host_->clock.now(), skipped);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].path, list[0].path);
  ASSERT_EQ(skipped.size(), 2u);
  const std::string lines = skipped[0] + "\n" + skipped[1];
  EXPECT_NE(lines.find(torn), std::string::npos) << lines;
  EXPECT_NE(lines.find(edited), std::string::npos) << lines;
}

TEST_F(SnapshotWorld, ARestoreTakesTheSnapshotByteForByteAndCanBeUndone) {
  start();
  GameData::file->SaveInt(Const::CENTURY, 3);
  GameData::file->SaveInt(Const::ALLLEVEL + "1", 45);
  play(500);
  const fs::path early = listed().at(0).path;
  const std::string earlyBytes = readAll(early);
  host_->clock.advance(2 * kHour);
  GameData::file->SaveInt(Const::CENTURY, 7);
  play(90000);
  const std::string lateBytes = readAll(folder_ / SaveStore::kMainName);

  std::string problem;
  ASSERT_TRUE(snapshots::restore(*GameData::file, early, host_->clock.now(), problem)) << problem;
  EXPECT_EQ(readAll(folder_ / SaveStore::kMainName), earlyBytes);
  EXPECT_EQ(GameData::file->LoadLong(Const::COIN), 500);
  // The save of a moment ago is the undo copy, listed first with its own numbers.
  auto list = listed();
  ASSERT_FALSE(list.empty());
  ASSERT_TRUE(list[0].undo);
  EXPECT_EQ(readAll(list[0].path), lateBytes);
  EXPECT_EQ(list[0].summary.generation, 7);
  EXPECT_EQ(list[0].summary.gold, 90000);
  for (const auto& e : fs::directory_iterator(folder_))
    EXPECT_EQ(e.path().filename().string().find("before-import"), std::string::npos);

  // Undoing is restoring the undo copy: the late save is back, and the early one is the undo.
  host_->clock.advance(5);
  ASSERT_TRUE(snapshots::restore(*GameData::file, list[0].path, host_->clock.now(), problem));
  EXPECT_EQ(readAll(folder_ / SaveStore::kMainName), lateBytes);
  list = listed();
  ASSERT_TRUE(list[0].undo);
  EXPECT_EQ(readAll(list[0].path), earlyBytes);
  EXPECT_EQ(list[0].summary.deepest, 45);
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [](auto& e) { return e.undo; }), 1);

  // A snapshot that does not open changes nothing.
  std::ofstream(folder_ / "bad.json") << "{\"format\":\"brightvale-save\"";
  EXPECT_FALSE(
      snapshots::restore(*GameData::file, folder_ / "bad.json", host_->clock.now(), problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(readAll(folder_ / SaveStore::kMainName), lateBytes);
}

}  // namespace
}  // namespace bv
