// Reads every #include of the sources and fails on one that runs against the layer order:
//   engine -> equipment -> battle rules -> core -> platform -> battle scene -> screens -> app
// A file may include its own layer and the layers before it. The sound synthesiser sits beside
// the engine and reads only the engine; the backends read only the engine and the synthesiser;
// SDL appears only in backends/sdl2. Tests, benchmarks and tools may include anything, and no
// game code includes them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers, lowest first.
const char* const kLayers[] = {"engine",   "equipment",    "battle_rules", "core",
                               "platform", "battle_scene", "screens",      "app"};

// Layer is the one kind that has a rank to compare; the rest follow rules of their own in
// wrongWay. Unknown is the starting value of a Place, so a folder that nobody listed is reported
// instead of passing unnoticed.
enum class Kind { Layer, Synth, Backend, Free, Unknown };

// The answer of placeOf. The folder is filled in for an Unknown place too, because wrongWay puts
// it into its message, and two backends are told apart by it alone.
struct Place {
  Kind kind = Kind::Unknown;
  int rank = -1;       // position in kLayers, for Kind::Layer
  std::string folder;  // the layer, the backend ("backends/sdl2") or the top folder
};

// Where a source path (relative to the repository, with '/' separators) belongs.
Place placeOf(const std::string& path) {
  // A path without a slash is a file in the repository's own root. Its top stays empty, no folder
  // rule matches, and it ends as Unknown with the whole path as its folder.
  const size_t slash = path.find('/');
  const std::string top = slash == std::string::npos ? "" : path.substr(0, slash);
  if (top == "tests" || top == "bench" || top == "tools") return {Kind::Free, -1, top};
  if (top == "synth") return {Kind::Synth, -1, top};
  if (top == "backends") {
    // The second slash ends the backend's name: "backends/sdl2/font.h" gives "backends/sdl2". A
    // file lying directly in backends/ belongs to no backend and so has no place.
    const size_t next = path.find('/', slash + 1);
    if (next == std::string::npos) return {Kind::Unknown, -1, path};
    return {Kind::Backend, -1, path.substr(0, next)};
  }
  // The layer folder that holds the path (the longest, should one layer ever sit in another).
  Place best;
  for (int i = 0; i < static_cast<int>(std::size(kLayers)); ++i) {
    const std::string f = kLayers[i];
    // The added "/" makes the match cover a whole folder name, so a folder such as "core_extra"
    // would not count as "core".
    if (path.rfind(f + "/", 0) == 0 && f.size() > best.folder.size()) best = {Kind::Layer, i, f};
  }
  if (best.kind == Kind::Unknown) best.folder = top.empty() ? path : top;
  return best;
}

// Why `from` may not include `to`, or nothing when it may.
std::optional<std::string> wrongWay(const std::string& from, const std::string& to) {
  const Place a = placeOf(from);
  const Place b = placeOf(to);
  // The order of these four checks matters. An includer without a place is reported whatever it
  // includes, and a test, benchmark or tool passes before its target is looked at, so it may even
  // include a file without a place. After them both ends are a layer, the synthesiser or a
  // backend.
  if (a.kind == Kind::Unknown) return a.folder + " has no place in the layer order";
  if (a.kind == Kind::Free) return std::nullopt;
  if (b.kind == Kind::Unknown) return b.folder + " has no place in the layer order";
  if (b.kind == Kind::Free) return "game code includes " + b.folder + "/";
  const bool engine = b.kind == Kind::Layer && b.rank == 0;
  switch (a.kind) {
    case Kind::Synth:
      if (engine || b.kind == Kind::Synth) return std::nullopt;
      return "the synthesiser reads only the engine";
    case Kind::Backend:
      // Comparing the folders lets a backend include its own files and keeps it from another's:
      // backends/sdl2 may not include backends/headless, although both are of the same kind.
      if (engine || b.kind == Kind::Synth || (b.kind == Kind::Backend && b.folder == a.folder))
        return std::nullopt;
      return "a backend reads only the engine and the synthesiser";
    case Kind::Layer:
      // Backends and the synthesiser carry rank -1, which is below every layer's rank. They must
      // be settled before the rank comparison further down, or it would allow them to every layer.
      if (b.kind == Kind::Backend) {
        if (a.folder == "app") return std::nullopt;
        return "only the app chooses a backend";
      }
      if (b.kind == Kind::Synth) {
        // Rank 0 is the engine, so each layer above it may use the synthesiser.
        if (a.rank > 0) return std::nullopt;
        return "the engine reads nothing but itself";
      }
      // An equal rank is the layer's own folder. battle_rules (2) may include equipment (1), but
      // not core (3), which gives "battle_rules sits below core".
      if (b.rank <= a.rank) return std::nullopt;
      return a.folder + " sits below " + b.folder;
    default:
      return std::nullopt;
  }
}

// <SDL.h>, <SDL_ttf.h>, <SDL2/SDL.h> and the like.
bool isSdlHeader(const std::string& name) {
  // Compares the start of the name and minds the case, so "backends/sdl2/font.h" is not taken for
  // an SDL header.
  return name.rfind("SDL", 0) == 0;
}

// One include as written: the line counts from 1, and the name is the text between the delimiters,
// not yet resolved to a file.
struct Include {
  int line = 0;
  bool angled = false;
  std::string name;
};

std::vector<Include> includesOf(std::istream& in) {
  // Group 1 is the opening delimiter and group 2 the name. The anchor at the line start leaves out
  // an include quoted in a trailing comment. The pattern is static so that it is compiled once and
  // not for each file read.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  std::string text;
  // The count goes up for lines without an include as well, so the number reported is the one an
  // editor shows.
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch m;
    if (std::regex_search(text, m, kInclude)) out.push_back({line, m[1] == "<", m[2]});
  }
  return out;
}

bool isSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".cc" || e == ".inl";
}

// Build folders, version control and the data folder hold no sources of the game.
bool skipped(const std::string& top) {
  // Takes the name of a folder directly under the root. The prefix test covers variants such as
  // "build-x" along with "build".
  return top.empty() || top[0] == '.' || top.rfind("build", 0) == 0 || top == "out" ||
         top == "assets";
}

std::string repoPath(const fs::path& p, const fs::path& root) {
  // Works on the text of the path: "backends/headless/../../core/store.h" becomes "core/store.h".
  // Without the normalising, placeOf would see the folder of the includer and not that of the
  // target. generic_string gives the '/' separators placeOf looks for.
  return p.lexically_normal().lexically_relative(root).generic_string();
}

// Every wrong-way include under `root`, one line each: "file:line: include — reason".
std::vector<std::string> wrongWayIncludes(const fs::path& root) {
  std::vector<std::string> found;
  std::vector<fs::path> files;
  // The top level is walked by itself so that a skipped folder is dropped before anything below it
  // is visited. Sources lying in the root itself are collected too.
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (top.is_regular_file() && isSource(top.path())) files.push_back(top.path());
    if (!top.is_directory() || skipped(name)) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path()))
      if (e.is_regular_file() && isSource(e.path())) files.push_back(e.path());
  }
  // Directory iteration comes in no fixed order. Sorting keeps the report the same from run to run
  // and lets the planted-fault test below expect its findings by position.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string from = repoPath(file, root);
    std::ifstream in(file);
    for (const Include& inc : includesOf(in)) {
      const std::string where = from + ":" + std::to_string(inc.line) + ": " + inc.name + " — ";
      // Must come before the lookup on disk: SDL headers are normally no files of the repository
      // and would be passed over there as library headers.
      if (isSdlHeader(inc.name)) {
        const Place p = placeOf(from);
        if (p.folder != "backends/sdl2" && p.kind != Kind::Free)
          found.push_back(where + "SDL appears only in backends/sdl2");
        continue;
      }
      // A name that is no file of the repository is a system or library header.
      fs::path target;
      // A quoted name is looked for beside the including file first and then from the root; an
      // angled one from the root alone. An angled include of a repository file is therefore held
      // to the layer order too.
      if (!inc.angled && fs::exists(file.parent_path() / inc.name))
        target = file.parent_path() / inc.name;
      else if (fs::exists(root / inc.name))
        target = root / inc.name;
      else
        continue;
      if (std::optional<std::string> why = wrongWay(from, repoPath(target, root)))
        found.push_back(where + *why);
    }
  }
  return found;
}

TEST(IncludeOrder, LayerRulesAllowOnlyTheOneWay) {
  struct Case {
    const char* from;
    const char* to;
    bool allowed;
  };
  // Pairs of paths are judged by name alone, so none of these files needs to exist. The gadgets
  // rows put a folder without a place at either end.
  const Case cases[] = {
      {"engine/ui.cpp", "engine/object.h", true},
      {"engine/ui.cpp", "equipment/equip_item.h", false},
      {"equipment/workshop.cpp", "engine/random.h", true},
      {"equipment/workshop.cpp", "battle_rules/battler.h", false},
      {"battle_rules/battler.cpp", "equipment/rules.h", true},
      {"battle_rules/battler.cpp", "core/game_data.h", false},
      {"core/game_manager.cpp", "battle_rules/monster_catalog.h", true},
      {"core/game_manager.cpp", "platform/desktop_video_shell.h", false},
      {"core/game_manager.cpp", "battle_scene/battle.h", false},
      {"platform/android_video_bridge.cpp", "core/game_manager.h", true},
      {"battle_scene/battle.cpp", "core/game_data.h", true},
      {"battle_scene/battle.cpp", "battle_rules/battler.h", true},
      {"battle_scene/hud.cpp", "screens/run/game_panel.h", false},
      {"battle_scene/unit.cpp", "screens/run/ui_manager.h", false},
      {"battle_rules/enemy_generator.cpp", "battle_scene/battle.h", false},
      {"screens/run/ui_manager.cpp", "screens/town/menu_panel.h", true},
      {"screens/town/menu_panel.cpp", "battle_scene/battle.h", true},
      {"screens/run/game_panel.cpp", "app/game/game.h", false},
      {"app/main.cpp", "backends/sdl2/sdl_host.h", true},
      {"app/game/game.cpp", "screens/run/ui_manager.h", true},
      {"screens/run/game_panel.cpp", "backends/headless/headless.h", false},
      {"backends/headless/headless.cpp", "engine/engine.h", true},
      {"backends/headless/headless.cpp", "core/save_store.h", false},
      {"backends/sdl2/mixer_audio.cpp", "synth/wav.h", true},
      {"backends/sdl2/sdl_host.cpp", "backends/sdl2/font.h", true},
      {"backends/sdl2/sdl_host.cpp", "backends/headless/headless.h", false},
      {"synth/voice.cpp", "engine/random.h", true},
      {"synth/library.cpp", "synth/sound.h", true},
      {"synth/library.cpp", "equipment/rules.h", false},
      {"engine/audio.cpp", "synth/wav.h", false},
      {"screens/town/audio_manager.cpp", "synth/library.h", true},
      {"core/save_store.cpp", "tests/core/world_fixture.h", false},
      {"tests/screens/game_world.h", "backends/headless/headless.h", true},
      {"bench/game/run_bench.cpp", "app/game/game.h", true},
      {"tools/art/main.cpp", "screens/run/item_grid.h", true},
      {"gadgets/thing.cpp", "engine/object.h", false},
      {"engine/object.cpp", "gadgets/thing.h", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Compares the verdict and not the wording of the reason, so messages may be reworded freely.
    EXPECT_EQ(!wrongWay(c.from, c.to).has_value(), c.allowed);
  }
}

TEST(IncludeOrder, ReadsEveryFormOfInclude) {
  std::istringstream text(
      "#include \"engine/object.h\"\n"
      "  #  include <vector>\n"
      "int x;  // #include \"not/at/line/start.h\"\n"
      "#include<SDL.h>\n"
      "#define X 1\n");
  const std::vector<Include> got = includesOf(text);
  // ASSERT and not EXPECT: the lines below index three entries.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].line, 1);
  EXPECT_EQ(got[0].name, "engine/object.h");
  EXPECT_FALSE(got[0].angled);
  EXPECT_EQ(got[1].line, 2);
  EXPECT_EQ(got[1].name, "vector");
  EXPECT_TRUE(got[1].angled);
  EXPECT_EQ(got[2].line, 4);
  EXPECT_EQ(got[2].name, "SDL.h");
}

// A small tree with one planted fault of each kind: each is found and named by file and line.
TEST(IncludeOrder, FindsPlantedWrongWayIncludes) {
  std::string pattern = (fs::temp_directory_path() / "bv-layers-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so the root may be taken from the pattern only
  // after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  // The stream is a temporary, closed at the end of its statement, so the text is on disk before
  // the scan reads it.
  const auto write = [&](const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  };
  write("engine/object.h", "#pragma once\n");
  // The first include is allowed and the second is the fault. The target screens/run/ui.h has to
  // be written as well, since a name found nowhere in the tree counts as a library header.
  write("battle_scene/unit.cpp", "#include \"engine/object.h\"\n#include \"screens/run/ui.h\"\n");
  write("screens/run/ui.h", "#include \"battle_scene/unit.h\"\n");
  write("battle_scene/unit.h", "#pragma once\n");
  write("core/store.cpp", "#include <vector>\n#include <SDL.h>\n");
  // local.h is found beside the file and is the backend's own; the second name climbs out to core
  // and is the fault.
  write("backends/headless/host.cpp", "#include \"local.h\"\n#include \"../../core/store.h\"\n");
  write("backends/headless/local.h", "#pragma once\n");
  write("core/store.h", "#pragma once\n");
  write("tests/anything_test.cpp", "#include \"screens/run/ui.h\"\n#include <SDL.h>\n");
  write("build-x/screens/stale.cpp", "#include \"app/main.h\"\n");

  const std::vector<std::string> found = wrongWayIncludes(root);
  // The tree is removed before the checks, so a failed ASSERT leaves no folder behind.
  fs::remove_all(root);
  ASSERT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
  // Matches the beginning, "file:line: include", and leaves the reason open. The order of the
  // three follows the sorted paths: backends, battle_scene, core.
  EXPECT_EQ(found[0].rfind("backends/headless/host.cpp:2: ../../core/store.h", 0), 0u) << found[0];
  EXPECT_EQ(found[1].rfind("battle_scene/unit.cpp:2: screens/run/ui.h", 0), 0u) << found[1];
  EXPECT_EQ(found[2].rfind("core/store.cpp:2: SDL.h", 0), 0u) << found[2];
}

TEST(IncludeOrder, TheSourcesRunOneWay) {
  const std::vector<std::string> found = wrongWayIncludes(BV_SOURCE_DIR);
  // A failure for each finding, so a single run names them all.
  for (const std::string& f : found) ADD_FAILURE() << f;
  EXPECT_TRUE(found.empty());
}

}  // namespace
