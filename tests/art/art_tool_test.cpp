// The art step on fixtures of our own: one SVG drawn to a PNG, and a whole run of the tool
// over a tiny icon set with tables that cover the catalogs. No npm, no network, no real set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "backends/sdl2/image_files.h"
#include "battle_rules/monster_catalog.h"
#include "equipment/item_catalog.h"
#include "tools/art/art_plan.h"
#include "tools/art/icon_set.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(BV_SOURCE_DIR) + "/tests/art/fixtures";

fs::path freshFolder(const std::string& name) {
  // The process id keeps test processes running side by side out of each other's folders. Whatever
  // an earlier call left under the same name is removed, so a test never sees old output.
  fs::path p = fs::path(BV_BINARY_DIR) / ("art_test-" + std::to_string(::getpid())) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Runs the tool; returns its exit status and what it wrote to stderr.
int runTool(const std::string& args, std::string& errors, const fs::path& folder) {
  // The shell opens this file before the tool starts, so `folder` must already exist.
  fs::path err = folder / "stderr.txt";
  std::string cmd = std::string("\"") + BV_ART_TOOL + "\" " + args + " 2>\"" + err.string() + "\"";
  // The value is passed on as std::system gives it; on POSIX that is an encoded wait status, so
  // callers compare it with 0 and nothing else.
  int rc = std::system(cmd.c_str());
  std::ifstream in(err);
  std::stringstream ss;
  ss << in.rdbuf();
  errors = ss.str();
  return rc;
}

void writeJson(const fs::path& file, const nlohmann::json& j) {
  // The temporary stream closes at the end of the statement, so the file is complete before a tool
  // run reads it.
  std::ofstream(file) << j.dump(1);
}

TEST(ArtTool, DrawsAnSvgToAPngOpaqueOnTheShapesAndClearElsewhere) {
  fs::path dir = freshFolder("svg");
  fs::path out = dir / "bar_and_dot.png";
  std::string errors;
  ASSERT_EQ(runTool("--svg \"" + kFixtures + "/bar_and_dot.svg\" --size 64 --out \"" +
                        out.string() + "\"",
                    errors, dir),
            0)
      << errors;
  eng::RgbaImage img;
  // readPicture returns its error as text, and an empty string means the picture was read. Size is
  // asserted next because the probes below index pixels up to 61.
  ASSERT_EQ(eng::readPicture(out.string(), img), "");
  ASSERT_EQ(img.w, 64);
  ASSERT_EQ(img.h, 64);

  // The 32-unit drawing at 64 pixels: the bar covers x 16-48, y 16-32; the dot is centred
  // on (32, 48) with a radius of 8.
  struct Probe {
    const char* what;
    int x, y;
    bool opaque;
    uint8_t r, g, b;
  };
  // Points keep clear of the edges, where pixels are blended. For example (20, 36) lies 4 rows
  // under the bar and about 17 pixels from the dot's centre, well outside its radius of 8.
  const Probe probes[] = {
      {"bar, middle", 32, 24, true, 0x20, 0x60, 0xc0},
      {"bar, near its left end", 18, 18, true, 0x20, 0x60, 0xc0},
      {"dot, centre", 32, 48, true, 0xe0, 0x40, 0x20},
      {"top-left corner", 2, 2, false, 0, 0, 0},
      {"bottom-right corner", 61, 61, false, 0, 0, 0},
      {"left of the bar", 8, 24, false, 0, 0, 0},
      {"between bar and dot", 20, 36, false, 0, 0, 0},
      {"beside the dot", 48, 48, false, 0, 0, 0},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    const uint8_t* px = img.at(p.x, p.y);
    if (p.opaque) {
      // Slight slack in alpha and colour leaves room for rounding in the drawing, while clear
      // pixels must be exactly 0.
      EXPECT_GE(px[3], 250);
      EXPECT_NEAR(px[0], p.r, 3);
      EXPECT_NEAR(px[1], p.g, 3);
      EXPECT_NEAR(px[2], p.b, 3);
    } else {
      EXPECT_EQ(px[3], 0);
    }
  }
  // And the shapes hold about the area they should: 16x8 + pi*4^2 units, 4 pixels a unit.
  int covered = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) covered += img.at(x, y)[3] >= 128;
  // The bar is 512 pixels and the dot about 201, so some 713 are expected. An edge pixel counts
  // once it is at least half covered, and the margin of 40 takes up the rounding along the
  // outlines.
  EXPECT_NEAR(covered, (16 * 8 + 3.14159 * 16) * 4, 40);
}

TEST(ArtTool, RefusesWhatItCannotDraw) {
  fs::path dir = freshFolder("bad");
  std::ofstream(dir / "broken.svg") << "<svg this is not";
  struct Case {
    const char* what;
    std::string args;
  };
  const Case cases[] = {
      {"no such file", "--svg \"" + (dir / "missing.svg").string() + "\" --size 32 --out x.png"},
      {"size zero", "--svg \"" + kFixtures + "/bar_and_dot.svg\" --size 0 --out x.png"},
      {"no output", "--svg \"" + kFixtures + "/bar_and_dot.svg\" --size 32"},
      {"unknown option", "--colour red"},
  };
  // A non-zero status is not enough: the tool must also write something to stderr.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string errors;
    EXPECT_NE(runTool(c.args, errors, dir), 0);
    EXPECT_FALSE(errors.empty());
  }
}

// Tables that give every catalog item and monster one of the fixture's icons.
struct Tables {
  nlohmann::json items = nlohmann::json::object();
  nlohmann::json monsters = nlohmann::json::object();
  nlohmann::json ui = nlohmann::json::object();
};
// The tables are complete, so a run over them succeeds as they stand and a failing case needs to
// break just one entry. They use both forms an entry may take, a bare icon name and an object with
// options.
Tables coveringTables() {
  Tables t;
  bv::ItemCatalog items = bv::ItemList();
  for (const auto& it : items.rows) t.items[it->name] = "block";
  for (const auto& m : bv::EnemyList(items).rows) t.monsters[m->name] = "ring";
  t.ui["crown"] = "wide";
  t.ui["UI/Icon/coin"] = {{"icon", "cube"}, {"style", "plain"}, {"size", 60}, {"tint", "#ffd24a"}};
  t.ui["UI/Head/Head0"] = {{"icon", "ring"}, {"style", "portrait"}, {"size", 120}};
  return t;
}

TEST(ArtTool, DrawsEveryPictureAtItsResourcePathAtOneAndTwoTimesItsSize) {
  fs::path dir = freshFolder("run");
  Tables t = coveringTables();
  writeJson(dir / "items.json", t.items);
  writeJson(dir / "monsters.json", t.monsters);
  writeJson(dir / "ui.json", t.ui);
  std::string errors;
  ASSERT_EQ(runTool("--icons \"" + kFixtures + "/icons.json\" --tables \"" + dir.string() +
                        "\" --out \"" + (dir / "art").string() + "\" --stamp \"" +
                        (dir / "art" / ".stamp").string() + "\"",
                    errors, dir),
            0)
      << errors;
  // The stamp is written on success; the failing runs further down check that it is absent.
  EXPECT_TRUE(fs::exists(dir / "art" / ".stamp"));

  struct Want {
    std::string path;
    int side;
    bool clearCorner;  // the coin sits on transparency; framed pictures fill their square
  };
  // UI pictures are listed by hand with the sizes coveringTables gives them, while items and
  // monsters take their paths from the catalogs and their sides from the tool's constants.
  std::vector<Want> wants = {{"UI/Icon/coin", 60, true}, {"UI/Head/Head0", 120, true}};
  bv::ItemCatalog items = bv::ItemList();
  for (const auto& it : items.rows) wants.push_back({it->image, bv::art::kItemSide, false});
  for (const auto& m : bv::EnemyList(items).rows)
    wants.push_back({m->image, bv::art::kMonsterSide, false});
  // Pins the catalogs at 107 items and 59 monsters, 168 pictures in all, so the loop cannot pass
  // by having little to look at. A catalog that grows or shrinks needs these numbers changed, here
  // and in the ArtTables test.
  ASSERT_EQ(wants.size(), 2u + 107u + 59u);
  for (const Want& w : wants) {
    SCOPED_TRACE(w.path);
    for (int scale : {1, 2}) {
      fs::path file = dir / "art" / (w.path + (scale == 2 ? "@2x.png" : ".png"));
      eng::RgbaImage img;
      ASSERT_EQ(eng::readPicture(file.string(), img), "");
      EXPECT_EQ(img.w, w.side * scale);
      EXPECT_EQ(img.h, w.side * scale);
      // The icon's middle is painted; a plain or round picture leaves its corner clear.
      EXPECT_GE(img.at(img.w / 2, img.h / 2)[3], 250);
      if (w.clearCorner) {
        EXPECT_EQ(img.at(0, 0)[3], 0);
      } else {
        // Checked at the middle of the top edge, one pixel down, because that shows the frame
        // reaching the border without relying on the corners.
        EXPECT_GE(img.at(img.w / 2, 1)[3], 250);
      }
    }
  }
}

TEST(ArtTool, FailsAndNamesWhatIsWrongInTheTables) {
  struct Case {
    const char* what;
    void (*change)(Tables&);
    const char* says;
  };
  // Each change breaks one thing in otherwise complete tables, and `says` is the piece of the
  // message that points to it. The lambdas capture nothing, which lets them convert to plain
  // function pointers.
  const Case cases[] = {
      {"an item without a picture", [](Tables& t) { t.items.erase("短剑"); }, "短剑"},
      {"a monster without a picture", [](Tables& t) { t.monsters.erase("黑龙"); }, "黑龙"},
      {"a name that is no item", [](Tables& t) { t.items["木剑"] = "block"; }, "木剑"},
      {"an icon the set lacks", [](Tables& t) { t.items["弓"] = "bow"; }, "\"bow\""},
      {"a bad tint",
       [](Tables& t) {
         // Replaces the item's entry instead of removing it, so the item still has a picture and
         // the tint is all that can be wrong.
         t.items["弓"] = {{"icon", "block"}, {"tint", "red"}};
       },
       "tint"},
      {"too bold",
       [](Tables& t) {
         t.items["弓"] = {{"icon", "block"}, {"bold", 9}};
       },
       "bold"},
      {"a picture without a size",
       [](Tables& t) {
         t.ui["UI/Icon/bag"] = {{"icon", "block"}};
       },
       "size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for every case, so a stamp found at the end can only come from this run.
    fs::path dir = freshFolder("fail");
    Tables t = coveringTables();
    c.change(t);
    writeJson(dir / "items.json", t.items);
    writeJson(dir / "monsters.json", t.monsters);
    writeJson(dir / "ui.json", t.ui);
    std::string errors;
    EXPECT_NE(runTool("--icons \"" + kFixtures + "/icons.json\" --tables \"" + dir.string() +
                          "\" --out \"" + (dir / "art").string() + "\" --stamp \"" +
                          (dir / "stamp").string() + "\"",
                      errors, dir),
              0);
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(dir / "stamp"));
  }
}

TEST(ArtTables, GiveEveryItemAndMonsterAPictureOfItsOwn) {
  // Unlike the tests above, this one plans from the project's real tables, and it draws nothing.
  bv::art::Plan plan = bv::art::planPictures(std::string(BV_SOURCE_DIR) + "/assets/art");
  // Reports every planning error in one run and goes on, instead of stopping at the first.
  for (const std::string& e : plan.errors) ADD_FAILURE() << e;
  std::map<std::string, std::string> iconOwner;
  std::set<std::string> paths;
  int items = 0, monsters = 0;
  for (const auto& j : plan.jobs) {
    EXPECT_TRUE(paths.insert(j.path).second) << "two pictures at " << j.path;
    // emplace leaves an existing owner in place, so when an icon is used twice the message can
    // name both pictures. UI pictures are jobs too, so they may not share an icon with an item or
    // monster either.
    auto [at, fresh] = iconOwner.emplace(j.icon, j.what);
    EXPECT_TRUE(fresh) << j.what << " and " << at->second << " share the icon " << j.icon;
    // Each comparison adds 0 or 1. Treasures count among the items, and bosses, on the next line,
    // among the monsters.
    items += j.style == bv::art::Style::Item || j.style == bv::art::Style::Treasure;
    monsters += j.style == bv::art::Style::Monster || j.style == bv::art::Style::Boss;
  }
  EXPECT_EQ(items, 107);
  EXPECT_EQ(monsters, 59);
  EXPECT_FALSE(plan.crownIcon.empty());
  // Every hero portrait the game offers, and the one coin and bag.
  for (const char* p : {"UI/Head/Head0", "UI/Head/Head1", "UI/Head/Head2", "UI/Head/Head3",
                        "UI/Head/Head4", "UI/Head/Head5", "UI/Icon/coin", "UI/Icon/bag"})
    EXPECT_TRUE(paths.count(p)) << p;
}

TEST(IconSet, ResolvesAliasesAndPaintsInTheColourAsked) {
  bv::art::IconSet set;
  ASSERT_EQ(set.load(kFixtures + "/icons.json"), "");
  EXPECT_EQ(set.size(), 3u);
  struct Case {
    const char* name;
    bool found;
    const char* viewBox;
  };
  const Case cases[] = {{"block", true, "0 0 32 32"},
                        {"cube", true, "0 0 32 32"},
                        {"wide", true, "0 0 64 16"},
                        {"bow", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto svg = set.svg(c.name, "#123456");
    // For the missing name both sides are false, and the next line skips the checks that would
    // read its SVG.
    ASSERT_EQ(svg.has_value(), c.found);
    if (!svg) continue;
    EXPECT_NE(svg->find(std::string("viewBox=\"") + c.viewBox + "\""), std::string::npos);
    EXPECT_NE(svg->find("#123456"), std::string::npos);
    // The placeholder must be gone as well as the colour present, or part of the icon would still
    // be painted in whatever colour it inherits.
    EXPECT_EQ(svg->find("currentColor"), std::string::npos);
  }
  // One input is valid JSON of the wrong shape and the other is not JSON; both must come back as
  // an error text.
  EXPECT_NE(set.parse("{\"icons\": 3}"), "");
  EXPECT_NE(set.parse("not json"), "");
}

}  // namespace
