// A recorded session played again headless is the same session: a fight, a purchase, a
// synthesis and a video, through the real scene, end in the same save; a record that was
// changed on the way is caught at the first frame where the state went its own way.
#include "app/game/replay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "app/game/start.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "platform/desktop_video_shell.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "screens/town/synthetic_panel.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// The fixture holds one live world and, in the tests that record by hand, a recorder on its
// engine. A test drives the world through the UI, takes the log as a value, then ends the world
// with endRecording before playReplay builds the session again.
class Replays : public ::testing::Test {
 protected:
  eng::HeadlessHost& h() { return world->host(); }
  // The game's shared objects are one per process: the recorded world ends before a replay.
  std::string endRecording() {
    // The assets path is copied out first because it is read through the engine that the reset
    // below destroys. The recorder goes before the world, since it was built on that world's
    // engine.
    const std::string assets = world->engine().resources().assetsDir();
    recorder.reset();
    world.reset();
    return assets;
  }
  // A failed ASSERT here returns from tapOk only, so the caller carries on with its next tap.
  // Tests that need a whole session check HasFailure afterwards.
  void tapOk(const std::string& path) {
    ASSERT_TRUE(h().visible(path)) << path;
    ASSERT_TRUE(h().tap(path)) << path << " is covered";
    h().frames(3, 1.0 / 30.0);
  }
  bool shown(const std::string& path) { return h().visible(path); }

  // Plays and records a session of the desktop game from its splash.
  ReplayLog recordSession() {
    {
      // The seed save is synced and its store closed before the game opens the same folder. The
      // guide keys are set so that no first-visit guide covers the buttons tapped later.
      SaveStore s;
      s.open(world->folder());
      s.SaveString(Const::GUIDE, "PASS");
      s.SaveInt(Const::GUIDE + "GAME", 1);
      s.SaveInt(Const::GUIDE + "BUY", 1);
      s.SaveInt(Const::GUIDE + "SYNTHETIC", 1);
      s.SaveString(Const::NAME + "1", "回放勇者");
      s.SaveString(Const::HEAD + "1", "Head1");
      s.SaveInt(Const::ALLLEVEL, 10);
      s.SaveLong(Const::COIN, 100000);
      testing::storeBag(s, {testing::item("短剑", 1, 1), testing::item("短剑", 1, 1)}, {});
      // EXPECT, not ASSERT: ASSERT returns without a value, which does not compile in a function
      // that returns a ReplayLog.
      EXPECT_TRUE(s.Sync());
    }
    eng::Engine& e = world->engine();
    // The recorder is attached before startGame, so the log covers the session from its first
    // frame, splash included.
    recorder = std::make_unique<ReplayRecorder>(e, 4242, world->folder());
    shell.bind(e);
    PlatformServices services;
    services.saveFolder = world->folder();
    services.video = &shell;
    startGame(e, services);
    EXPECT_TRUE(h().runUntil([&] { return shown("MenuPanel"); }, 10, 1.0 / 30.0));

    // A purchase in the shop.
    const int64_t coin0 = GameData::coin();
    tapOk("MenuPanel/btnEquipment");
    tapOk("EquipmentPanel/initial/btnBuy");
    tapOk("BuyPanel/btnBuy25");
    EXPECT_LT(GameData::coin(), coin0);
    tapOk("BuyPanel/btnClose");

    // A synthesis of the two swords.
    tapOk("EquipmentPanel/initial/btnSynthetic");
    SyntheticPanel& syn = *UIManager::instance->Synthetic;
    for (int slot = 0; slot < 2; ++slot) {
      ltemBorder* from = nullptr;
      // Both swords have the same name, so they are told apart by item pointer: slot 0 takes the
      // last match in the grid, slot 1 the last match that is not already in mixList[0].
      for (ltemBorder* c : syn.items)
        if (c->item && c->item->name == "短剑" && (slot == 0 || c->item != syn.mixList[0]))
          from = c;
      // Stops before the null pointer is used. The recorded failure makes the calling test give up
      // at its HasFailure check.
      if (!from) {
        ADD_FAILURE() << "no sword in the grid for slot " << slot;
        break;
      }
      h().drag(from->imgHead->object(), syn.syntheticList[slot]->object());
      h().frames(2, 1.0 / 60.0);
    }
    // Two swords go in and one item comes out, so a synthesis that worked leaves the bag exactly
    // one smaller.
    const size_t bagBefore = GameData::instance->items.size();
    tapOk("SyntheticPanel/btnSynthetic");
    EXPECT_EQ(GameData::instance->items.size(), bagBefore - 1) << "no synthesis happened";
    tapOk("SyntheticPanel/btnClose");
    tapOk("EquipmentPanel/btnClose");

    // A video for free gold: the stand-in plays its fifteen seconds of real time.
    const int64_t coin1 = GameData::coin();
    tapOk("MenuPanel/topBar/btnAddCoin");
    tapOk("FreeCoinPanel/frame/btnGetCoin");
    // The clock and the frames are moved separately: the clock jumps 16 seconds, just past the
    // fifteen of the video, and then 160 frames of a tenth of a second let the game notice the end
    // and pay out.
    h().clock.advance(16);
    h().run(16.0, 1.0 / 10.0);
    EXPECT_GT(GameData::coin(), coin1) << "the video granted nothing";
    // The panel may or may not still be open after the grant; both are accepted, but it has to be
    // gone before the menu's fight button can be tapped.
    if (shown("FreeCoinPanel")) tapOk("FreeCoinPanel/frame/btnClose");

    // A fight, given up after a while.
    tapOk("MenuPanel/btnFighting");
    h().run(12.0, 1.0 / 20.0);
    const int floorReached = GameData::LoadInt(Const::LEVEL);
    EXPECT_GE(floorReached, 1);
    // The hero may already have died within the 12 seconds. Only a run still going is given up by
    // hand; both ways lead to the century check below.
    if (!shown("DeadPanel")) {
      tapOk("GamePanel/bottomBar/btnKillOneself");
      EXPECT_TRUE(shown("DeadOneslfPanel"))
          << "GamePanel " << shown("GamePanel") << " floor " << floorReached;
      tapOk("DeadOneslfPanel/frame/btnBackMenu");
    }
    h().frames(3);
    if (shown("DeadPanel")) tapOk("DeadPanel/btnClose");
    EXPECT_EQ(GameData::century(), 2) << "the run did not end";
    return recorder->snapshot();
  }

  // Members are destroyed in reverse order, so a test that ends early still drops the recorder
  // first and the world last, as endRecording does.
  std::unique_ptr<GameWorld> world = std::make_unique<GameWorld>();
  DesktopVideoShell shell;
  std::unique_ptr<ReplayRecorder> recorder;
};

TEST_F(Replays, ARecordedSessionPlaysAgainToTheSameSave) {
  ReplayLog log = recordSession();
  ASSERT_FALSE(HasFailure());
  // A log with hardly any hashes would replay as equal with little compared, so the session must
  // be long enough to have more than five.
  ASSERT_GT(log.hashes.size(), 5u);
  ASSERT_FALSE(log.clock.empty());

  // Through its file, as a bug report carries it.
  const std::filesystem::path file =
      world->folder().parent_path() / (world->folder().filename().string() + ".replay.json");
  std::string error;
  ASSERT_TRUE(log.write(file, error)) << error;
  std::optional<ReplayLog> back = ReplayLog::read(file, error);
  std::filesystem::remove(file);
  ASSERT_TRUE(back) << error;

  // The argument is evaluated before playReplay runs, so the recorded world is already gone when
  // the replay starts its own.
  ReplayResult r = playReplay(*back, endRecording());
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.divergedAt, 0u);
}

TEST_F(Replays, AChangedRecordFailsAtTheFirstFrameThatDiffers) {
  ReplayLog log = recordSession();
  ASSERT_FALSE(HasFailure());
  // The purchase's press lands somewhere else: no item is bought.
  size_t press = 0;
  int downs = 0;
  // recordSession's first three presses are btnEquipment, btnBuy and btnBuy25, so the third
  // PointerDown is the purchase. With fewer than three, press stays 0 and the assertion below
  // stops the test.
  for (size_t k = 0; k < log.inputs.size(); ++k)
    if (log.inputs[k].event.type == eng::InputEvent::Type::PointerDown && ++downs == 3) press = k;
  ASSERT_GT(press, 0u);
  const uint64_t changedAt = log.inputs[press].frame;
  // The frame after the press is included so that a release arriving there moves too; otherwise
  // the tap would become a drag from the corner to the button.
  for (size_t k = press; k < log.inputs.size() && log.inputs[k].frame <= changedAt + 1; ++k)
    log.inputs[k].event.pos = {5, 1275};

  ReplayResult r = playReplay(log, endRecording());
  EXPECT_FALSE(r.ok);
  EXPECT_GE(r.divergedAt, changedAt);
  // The state is compared only at hashes, kHashEvery frames apart, so the difference may show up
  // to that many frames after the changed press, but not before it.
  EXPECT_LE(r.divergedAt, changedAt + ReplayLog::kHashEvery);
  EXPECT_NE(r.message.find("diverged at frame " + std::to_string(r.divergedAt)), std::string::npos)
      << r.message;
  // It says what differed first, and where the input that led there was.
  EXPECT_NE(r.message.find(": key \""), std::string::npos) << r.message;
  EXPECT_FALSE(r.detail.empty());
  EXPECT_NE(r.message.find("the last input before it: frame "), std::string::npos) << r.message;
}

TEST_F(Replays, ASessionThatImportedASaveReplaysWithTheImportedBytes) {
  // The save of another device, on the clipboard.
  std::string other;
  {
    const std::filesystem::path device =
        world->folder().parent_path() / (world->folder().filename().string() + "-other");
    SaveStore s([](const std::string&) {});
    s.open(device);
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveString(Const::NAME + "1", "远方的勇者");
    s.SaveLong(Const::COIN, 98765);
    // The text comes from the store's memory, without a Sync, so the other device's folder can be
    // removed right away.
    other = s.serialize();
    std::filesystem::remove_all(device);
  }
  {
    SaveStore s;
    s.open(world->folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    EXPECT_TRUE(s.Sync());
  }
  eng::Engine& e = world->engine();
  recorder = std::make_unique<ReplayRecorder>(e, 77, world->folder());
  PlatformServices services;
  services.saveFolder = world->folder();
  startGame(e, services);
  ASSERT_TRUE(h().runUntil([&] { return shown("MenuPanel"); }, 10, 1.0 / 30.0));
  h().platform.clipboard = other;
  tapOk("MenuPanel/topBar/btnSet");
  tapOk("SetPanel/frame/btnData");
  tapOk("DataPanel/frame/btnImport");
  tapOk("DataPanel/frame/importConfirm/btnImportYes");
  h().frames(90, 1.0 / 30.0);
  // This amount exists only in the other device's save, so seeing it proves that the import took
  // effect before the snapshot is taken.
  ASSERT_EQ(GameData::coin(), 98765);
  ReplayLog log = recorder->snapshot();
  ASSERT_EQ(log.imports.size(), 1u);
  EXPECT_EQ(log.imports[0].clipboard, other);

  // Through its file; the replay has no clipboard of its own.
  const std::filesystem::path file =
      world->folder().parent_path() / (world->folder().filename().string() + ".replay.json");
  std::string error;
  ASSERT_TRUE(log.write(file, error)) << error;
  std::optional<ReplayLog> back = ReplayLog::read(file, error);
  std::filesystem::remove(file);
  ASSERT_TRUE(back) << error;
  ReplayResult r = playReplay(*back, endRecording());
  EXPECT_TRUE(r.ok) << r.message;

  // Without its import the same record goes its own way, and says what differed first.
  back->imports.clear();
  // endRecording has already emptied world, so the path falls back to the source tree. Calling
  // endRecording a second time would dereference a null pointer.
  r = playReplay(*back, world ? world->engine().resources().assetsDir()
                              : std::string(BV_SOURCE_DIR "/assets"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("an import the session did not make"), std::string::npos) << r.message;
}

TEST_F(Replays, TheSettingsWriteTheSessionsReplayBesideTheSave) {
  {
    SaveStore s;
    s.open(world->folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    EXPECT_TRUE(s.Sync());
  }
  PlatformServices services;
  services.saveFolder = world->folder();
  // Here startGame is asked to do the recording, so the fixture's own recorder stays null and
  // resetting it later does nothing.
  services.recordSession = true;
  services.seed = 99;
  startGame(world->engine(), services);
  ASSERT_TRUE(h().runUntil([&] { return shown("MenuPanel"); }, 10, 1.0 / 30.0));
  tapOk("MenuPanel/topBar/btnSet");
  tapOk("SetPanel/frame/btnMusic");  // something of the session that reaches the save
  tapOk("SetPanel/frame/btnData");
  tapOk("DataPanel/frame/btnExportReplay");

  std::filesystem::path written;
  // Only the start of the exported file's name is known here, so the save folder is searched for
  // that prefix.
  for (const auto& e : std::filesystem::directory_iterator(world->folder()))
    if (e.path().filename().string().starts_with("Brightvale-replay-")) written = e.path();
  ASSERT_FALSE(written.empty()) << h().text("DataPanel/frame/txtResult");
  std::string error;
  std::optional<ReplayLog> log = ReplayLog::read(written, error);
  ASSERT_TRUE(log) << error;
  EXPECT_EQ(log->seed, 99u);
  // This looks for the exact compact JSON text, so it depends on the save's spacing and key order
  // as well as on the music setting having become 1.
  EXPECT_NE(log->finalSave.find("\"MUSIC\":{\"t\":\"int\",\"v\":1}"), std::string::npos);
  // The session is ended while its engine still exists; endRecording on the next line destroys the
  // world.
  ASSERT_TRUE(endSession(error)) << error;
  ReplayResult r = playReplay(*log, endRecording());
  EXPECT_TRUE(r.ok) << r.message;
}

TEST_F(Replays, WithoutARecordingTheSettingsSaySo) {
  {
    SaveStore s;
    s.open(world->folder());
    s.SaveString(Const::GUIDE, "PASS");
    EXPECT_TRUE(s.Sync());
  }
  world->start();
  tapOk("MenuPanel/topBar/btnSet");
  tapOk("SetPanel/frame/btnData");
  tapOk("DataPanel/frame/btnExportReplay");
  // Compared with the localized string, so the check holds in whichever language the game starts.
  EXPECT_EQ(h().text("DataPanel/frame/txtResult"),
            world->engine().localization().text("data.replay.none"));
}

TEST(ReplayFile, AReplayThatIsNotARegularFileOrIsTooLargeIsRefusedUnread) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/bv-replay-file-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  const std::filesystem::path fifo = dir / "fifo.json", sparse = dir / "huge.json",
                              save = dir / "SaveData.json";
  // Opening a FIFO for reading blocks until a writer comes, so a read that did not check the file
  // type first would hang the test here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    std::ofstream(sparse) << "";
    // The file is 2 GiB long, 2147483648 bytes against the limit of 100663296, but being sparse it
    // takes almost no disk space.
    std::filesystem::resize_file(sparse, std::uintmax_t{2} << 30);
    SaveStore s([](const std::string&) {});
    s.open(dir);
    s.SaveInt("GEN", 1);
    ASSERT_TRUE(s.Sync());
  }
  struct Case {
    std::filesystem::path file;
    const char* says;
  };
  const Case cases[] = {
      {fifo, "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {dir, "is not a regular file"},
      {sparse, "past the limit of 100663296"},
      {save, "is a save of the game, not a replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::string error;
    EXPECT_FALSE(ReplayLog::read(c.file, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // --record never writes over the save's own files, however they are named.
  std::filesystem::create_symlink(save, dir / "link.json");
  const std::string before = [&] {
    std::ifstream in(save, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ReplayLog log;
  // The same save is reached by its plain name, through a symlink and through a path with a dot in
  // it, so comparing path strings alone would not be enough to refuse them all.
  for (const std::filesystem::path& to :
       {save, dir / "SaveData.bak", dir / "link.json", dir / "." / "SaveData.json"}) {
    SCOPED_TRACE(to.string());
    std::string error;
    EXPECT_FALSE(log.write(to, error, dir));
    EXPECT_NE(error.find("one of the save's own files"), std::string::npos) << error;
  }
  std::ifstream in(save, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  // A write that renamed a new file into place would leave the save's bytes alone but turn the
  // link into a regular file, which the byte comparison above would miss.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
  std::string error;
  // An ordinary name in the same folder is accepted, so the refusals above depend on the file and
  // not on the folder.
  EXPECT_TRUE(log.write(dir / "session.replay.json", error, dir)) << error;
  std::filesystem::remove_all(dir);
}

TEST(ReplayFile, WhatIsNotAReplayIsRefusedWithAReason) {
  struct Case {
    const char* what;
    nlohmann::json j;
    const char* says;
  };
  // Two of the bad records are copies of this good one with a single change each, so a refusal can
  // only come from that change. The unchanged record is read back at the end to show that it is
  // accepted.
  ReplayLog good;
  good.seed = 7;
  nlohmann::json newer = good.toJson();
  newer["version"] = 99;
  nlohmann::json torn = good.toJson();
  torn.erase("frames");
  const Case cases[] = {
      {"a save file", nlohmann::json{{"format", "brightvale-save"}}, "not a replay"},
      {"another version", newer, "another version"},
      {"a record without its frames", torn, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(ReplayLog::fromJson(c.j, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  auto ok = ReplayLog::fromJson(good.toJson(), error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->seed, 7u);
}

}  // namespace
}  // namespace bv
