/*
 * Checks how layout data becomes a tree of engine objects, and how pictures and localized texts on
 * such objects behave. Template data comes either from defineTemplate as JSON or from files under
 * the assets directory's layout folder; instantiate turns it into objects, and the headless host
 * then looks them up by slash-separated path. The fixture tests share two templates and one UI
 * root, built afresh for each test. The file-based tests write their assets first and only then
 * create a host on that directory. The localization tests fill the label tables themselves, so
 * they need no assets.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/engine_fixture.h"

namespace {

using nlohmann::json;

// A card template with a label and a picture, and a panel that nests two cards.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child txtName sits inside the card, so finding it under a renamed card later shows that
    // a nested template brings its whole subtree along.
    res.defineTemplate("T/Card", json::parse(R"({
      "name": "Card", "rect": [0, 0, 100, 140], "tag": "item",
      "components": [{"type": "Image", "sprite": "UI/Item/item001"}, {"type": "Collider"}],
      "children": [
        {"name": "txtName", "rect": [0, 100, 100, 40],
         "components": [{"type": "Text", "text": "Sword", "size": 20}]}
      ]})"));
    // Each nested entry refers to T/Card by name and lays its own fields over it. Right sits at
    // 200, 0 inside a panel at 10, 20, so its world position is 210, 20. It also starts inactive
    // and replaces only the sprite of its Image.
    res.defineTemplate("T/Panel", json::parse(R"({
      "name": "Panel", "rect": [10, 20, 700, 1000],
      "children": [
        {"prefab": "T/Card", "name": "Left", "rect": [0, 0, 100, 140]},
        {"prefab": "T/Card", "name": "Right", "rect": [200, 0, 100, 140], "active": false,
         "set": {"Image": {"sprite": "UI/Item/item002"}}},
        {"name": "btnClose", "rect": [600, 0, 80, 80],
         "components": [{"type": "Image"}, {"type": "Button"}]}
      ]})"));
    ui = eng.createRoot("UI");
  }
  // The declaration order matters: members are initialised top to bottom, so host must exist
  // before eng binds to its engine, and eng before res.
  eng::HeadlessHost host;
  eng::Engine& eng = host.engine();
  eng::Resources& res = eng.resources();
  eng::Object* ui = nullptr;
};

TEST_F(TemplateTest, InstantiateBuildsTheTreeWithComponentsAndSettings) {
  eng::Object* p = res.instantiate("T/Panel", ui);
  ASSERT_EQ(p, host.tryAt("UI/Panel"));
  EXPECT_EQ(p->rect, (eng::Rect{10, 20, 700, 1000}));
  // The panel's data holds no text of its own; "Sword" comes from the card's child, reached
  // through the name the panel gave that card.
  EXPECT_EQ(host.text("UI/Panel/Left/txtName"), "Sword");
  EXPECT_EQ(host.at("UI/Panel/Left/txtName").get<eng::Text>()->size, 20);
  EXPECT_EQ(host.sprite("UI/Panel/Left"), "UI/Item/item001");
  EXPECT_EQ(host.at("UI/Panel/Left").tag, "item");
  EXPECT_NE(host.at("UI/Panel/Left").get<eng::Collider>(), nullptr);
  EXPECT_TRUE(host.at("UI/Panel/btnClose").get<eng::Button>()->isShown());
  // Overrides of the nested template: name, place, shown state and a component setting.
  EXPECT_EQ(host.at("UI/Panel/Right").worldRect(), (eng::Rect{210, 20, 100, 140}));
  EXPECT_FALSE(host.visible("UI/Panel/Right"));
  // The Image still exists on the inactive object and can be read; it just isn't shown.
  EXPECT_FALSE(host.at("UI/Panel/Right").get<eng::Image>()->isShown());
  EXPECT_EQ(host.sprite("UI/Panel/Right"), "UI/Item/item002");
  EXPECT_EQ(host.sprite("UI/Panel/Left"), "UI/Item/item001");  // the template is untouched
  // The override name replaces the template's own, so no child called Card is left under the
  // panel.
  EXPECT_EQ(host.tryAt("UI/Panel/Card"), nullptr);
}

TEST_F(TemplateTest, EachInstanceIsItsOwn) {
  // Both instances are called Card under the same parent, so the test works through the returned
  // pointers; a path could not tell them apart.
  eng::Object* a = res.instantiate("T/Card", ui);
  eng::Object* b = res.instantiate("T/Card", ui);
  a->find("txtName")->get<eng::Text>()->setText("Axe");
  EXPECT_EQ(b->find("txtName")->get<eng::Text>()->text(), "Sword");
  EXPECT_EQ(ui->childCount(), 2u);
  // A null parent makes the instance a root, which is then found by its bare name.
  eng::Object* root = res.instantiate("T/Card", nullptr);
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(host.tryAt("Card"), root);
}

TEST_F(TemplateTest, BadDataThrowsNamingTheTemplateAndTheObjectAndLeavesNothing) {
  // One malformed template: a label for the trace, its JSON, and the pieces of text the error has
  // to contain so that a layout's author can find the faulty object.
  struct Case {
    const char* what;
    const char* data;
    std::vector<std::string> mentions;
  };
  // Every data string is valid JSON, so the parse succeeds and the error has to come from
  // instantiate. The last case expects the inner template's name, T/Broken, because the fault lies
  // there and not in the T/Bad that nests it.
  const Case cases[] = {
      {"unknown component",
       R"({"name": "Box", "components": [{"type": "Sparkle"}]})",
       {"T/Bad", "Box", "Sparkle"}},
      {"rect of three",
       R"({"name": "Box", "children": [{"name": "Lid", "rect": [0, 0, 5]}]})",
       {"T/Bad", "Lid", "rect"}},
      {"rect of text", R"({"name": "Box", "rect": ["a", 0, 5, 5]})", {"T/Bad", "Box", "rect"}},
      {"setting a missing component",
       R"({"name": "Box", "children": [{"prefab": "T/Card", "name": "Slot",
           "set": {"Button": {"interactable": false}}}]})",
       {"T/Bad", "Slot", "Button"}},
      {"bad rect on a nested template",
       R"({"name": "Box", "children": [{"prefab": "T/Card", "name": "Slot", "rect": [1]}]})",
       {"T/Bad", "Slot", "rect"}},
      {"wrong field type",
       R"({"name": "Box", "children": [{"name": "Lid", "active": "yes"}]})",
       {"T/Bad", "Lid", "boolean"}},
      {"template that includes itself",
       R"({"name": "Box", "children": [{"prefab": "T/Bad"}]})",
       {"T/Bad", "include itself"}},
      {"unknown component in a nested template",
       R"({"name": "Box", "children": [{"prefab": "T/Broken"}]})",
       {"T/Broken", "Inner", "Glow"}},
  };
  // Defined ahead of the loop because the last case nests it. A valid Image precedes the unknown
  // Glow, so the fault is not in the first component.
  res.defineTemplate("T/Broken", json::parse(R"({"name": "Inner", "components": [
      {"type": "Image"}, {"type": "Glow"}]})"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass defines T/Bad again, so the new data must replace the previous case's.
    res.defineTemplate("T/Bad", json::parse(c.data));
    // Stays empty unless a runtime_error is caught, which is how the check below tells that
    // nothing was thrown. An exception of another type escapes the catch and fails the test.
    std::string message;
    try {
      res.instantiate("T/Bad", ui);
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    ASSERT_FALSE(message.empty()) << "no error";
    for (auto& m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << message;
    // Nothing half-built stays in the scene.
    EXPECT_EQ(host.tryAt("UI/Box"), nullptr);
    // The lookup by path must fail at once, while the children are counted only after a step,
    // which leaves the engine that step to finish removing them. An empty parent also keeps the
    // next case independent of this one.
    host.step();
    EXPECT_EQ(ui->childCount(), 0u);
  }
}

TEST_F(TemplateTest, MissingLayoutThrowsNamingThePath) {
  try {
    res.instantiate("Prefab/NoSuchThing", ui);
    // Reached only if instantiate returns normally; without it a call that throws nothing would
    // skip the catch block and pass.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Prefab/NoSuchThing"), std::string::npos);
  }
}

TEST(TemplateFileTest, LayoutFilesUnderAssetsAreRead) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's directories.
  fs::path dir = fs::path(BV_BINARY_DIR) / ("engine_test_assets-" + std::to_string(::getpid()));
  fs::create_directories(dir / "layout" / "Prefab");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the host reads the file. The path layout/Prefab/Tile.json answers to the template name
  // Prefab/Tile.
  std::ofstream(dir / "layout" / "Prefab" / "Tile.json")
      << R"({"name": "Tile", "rect": [0, 0, 64, 64], "components": [{"type": "Image",
            "sprite": "UI/tile", "color": "#ff000080"}]})";
  eng::HeadlessHost host(dir.string());
  eng::Object* t = host.engine().resources().instantiate("Prefab/Tile", nullptr);
  EXPECT_EQ(t->name(), "Tile");
  EXPECT_EQ(t->get<eng::Image>()->sprite(), "UI/tile");
  // The colour is read as pairs of hex digits, red, green, blue, then alpha: ff is 255 and 80 is
  // 128.
  EXPECT_EQ(t->get<eng::Image>()->color(), (eng::Color{255, 0, 0, 128}));
}

// A scene's layout documents go once it is built; a template instantiated after that reads
// its file again and builds the same thing, and templates given as data stay.
TEST(TemplateFileTest, FileLayoutsGoOnceASceneIsBuiltAndAreReadAgainWhenWanted) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(BV_BINARY_DIR) / ("engine_test_forget-" + std::to_string(::getpid()));
  fs::create_directories(dir / "layout" / "Prefab");
  std::ofstream(dir / "layout" / "Prefab" / "Row.json")
      << R"({"name": "Row", "rect": [0, 0, 300, 40],
            "children": [{"name": "txt", "components": [{"type": "Text", "text": "勇者"}]}]})";
  // Screen nests Prefab/Row, so building the scene needs both files and leaves two file layouts to
  // be dropped.
  std::ofstream(dir / "layout" / "Screen.json")
      << R"({"name": "Screen", "children": [{"prefab": "Prefab/Row", "name": "first"}]})";
  eng::HeadlessHost host(dir.string());
  eng::Engine& e = host.engine();
  eng::Resources& res = e.resources();
  res.defineTemplate("T/Given", json::parse(R"({"name": "Given"})"));
  e.registerScene("Game", [](eng::Engine& en) { en.resources().instantiate("Screen", nullptr); });
  e.loadScene("Game");
  // The scene's objects and the number of kept layouts are looked at only after this step, not
  // straight after loadScene.
  host.step();
  ASSERT_NE(host.tryAt("Screen/first/txt"), nullptr);
  EXPECT_EQ(res.layoutsKept(), 1u) << "only the template given as data stays";

  // The row's document is gone by now, so this reads Row.json again; the directory therefore has
  // to stay until the end of the test.
  eng::Object* row = res.instantiate("Prefab/Row", e.find("Screen"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->find("txt")->get<eng::Text>()->text(), "勇者");
  EXPECT_EQ(row->rect, (eng::Rect{0, 0, 300, 40}));
  EXPECT_NE(res.instantiate("T/Given", nullptr), nullptr);
  // T/Given and the newly read Prefab/Row. Instantiating T/Given adds nothing, as its data was
  // kept all along.
  EXPECT_EQ(res.layoutsKept(), 2u);
  fs::remove_all(dir);
}

// A picture takes its own size from its file; one missing from the assets keeps the layout's
// size, so a stand-in never shrinks a pressed button away from the finger.
TEST(ImageNativeSizeTest, FileSizeWhenPresentLayoutSizeWhenMissing) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(BV_BINARY_DIR) / ("engine_test_sprites-" + std::to_string(::getpid()));
  fs::create_directories(dir / "UI");
  {
    // The PNG signature and the IHDR chunk are all the size reader looks at: 40 x 30.
    const unsigned char head[24] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    0,    40,   0, 0, 0, 30};
    // Binary mode keeps the 0x0d 0x0a bytes of the signature from being altered where text streams
    // translate line ends. The array stops right after the height, so there is no image data to
    // decode.
    std::ofstream(dir / "UI" / "tab.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(head), sizeof head);
  }
  eng::HeadlessHost host(dir.string());
  eng::Object* o = host.engine().createRoot("tab");
  o->rect = {0, 0, 280, 300};
  auto* img = o->add<eng::Image>();
  // The missing picture goes first, while the rect still holds the layout's 280 x 300; after
  // UI/tab it would be 40 x 30 and the check would mean something else.
  img->setSprite("UI/missing");
  img->setNativeSize();
  EXPECT_EQ(o->rect, (eng::Rect{0, 0, 280, 300}));
  img->setSprite("UI/tab");
  img->setNativeSize();
  EXPECT_EQ(o->rect, (eng::Rect{0, 0, 40, 30}));
}

// Localized texts read the label tables, fill tokens, and follow language changes.
TEST(LocalizedTextTest, TokensAndLanguageChanges) {
  eng::HeadlessHost host;
  eng::Engine& e = host.engine();
  e.localization().set("zh", "Price", "价格：{price}金");
  e.localization().set("en", "Price", "Price: {price} gold");
  e.localization().setLanguage("zh");
  eng::Object* o = e.createRoot("txtPrice");
  // The Text is added before the LocalizedText on the same object; it is the component whose
  // content the key and tokens end up filling.
  o->add<eng::Text>();
  auto* lt = o->add<eng::LocalizedText>();
  lt->setKey("Price");
  // A token with no value yet stays in the text with its braces.
  EXPECT_EQ(host.text("txtPrice"), "价格：{price}金");
  lt->setToken("price", "120");
  EXPECT_EQ(host.text("txtPrice"), "价格：120金");
  eng::Object* hidden = e.createRoot("txtHidden");
  hidden->add<eng::Text>();
  hidden->add<eng::LocalizedText>()->setKey("Price");
  // Made inactive before the language changes, to show that the change reaches hidden texts too
  // and they are not stale when shown again.
  hidden->setActive(false);
  e.localization().setLanguage("en");
  EXPECT_EQ(host.text("txtPrice"), "Price: 120 gold");
  EXPECT_EQ(host.text("txtHidden"), "Price: {price} gold");
  // A key without a label shows the key itself.
  lt->setKey("NoSuchKey");
  EXPECT_EQ(host.text("txtPrice"), "NoSuchKey");
  // A label read before is read again once the tables change, and a token set again fills
  // the new one.
  lt->setKey("Price");
  EXPECT_EQ(host.text("txtPrice"), "Price: 120 gold");
  e.localization().set("en", "Price", "Cost: {price}");
  lt->setToken("price", "121");
  EXPECT_EQ(host.text("txtPrice"), "Cost: 121");
  // This key was shown as itself earlier; giving it a label now must take effect, so the earlier
  // miss may not be remembered.
  e.localization().set("en", "NoSuchKey", "Found");
  lt->setKey("NoSuchKey");
  EXPECT_EQ(host.text("txtPrice"), "Found");
}

// A label the chosen language lacks shows in the game's own Chinese, not as its key; a key no
// table has shows as itself. Whether the chosen language has it is told apart.
TEST(LocalizationFallbackTest, AMissingLabelShowsInChineseThenAsItsKey) {
  eng::Localization loc;
  loc.set("zh", "both", "两者");
  loc.set("en", "both", "Both");
  loc.set("zh", "zhOnly", "只有中文");
  struct Case {
    const char* lang;
    const char* key;
    const char* text;
    bool has;
  };
  // No label is ever set for "ja", so it stands for a language without a table. For "en" and
  // zhOnly the text is found in Chinese yet has is false: the fallback does not count as having
  // the label.
  const Case cases[] = {{"en", "both", "Both", true},
                        {"en", "zhOnly", "只有中文", false},
                        {"en", "none", "none", false},
                        {"zh", "both", "两者", true},
                        {"ja", "zhOnly", "只有中文", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.key);
    loc.setLanguage(c.lang);
    EXPECT_EQ(loc.text(c.key), c.text);
    EXPECT_EQ(loc.has(c.key), c.has);
  }
}

TEST(LocalizationFormatTest, FillsKnownPlaceholdersOnly) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // A repeated placeholder is filled each time, an unknown one keeps its braces, and one that is
  // never closed is left as plain text.
  const Case cases[] = {
      {"{a}+{b}", "1+二"}, {"{a}{a}", "11"}, {"{c}", "{c}"}, {"{a", "{a"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(eng::Localization::format(c.pattern, {{"a", "1"}, {"b", "二"}}), c.expected);
  }
}

}  // namespace

namespace {

TEST_F(TemplateTest, TargetFalseLetsThePointerThroughAPicture) {
  res.defineTemplate("T/Glow", json::parse(R"({"name": "Glow", "rect": [0, 0, 100, 100],
      "target": false, "components": [{"type": "Image"}]})"));
  // Under and Glow cover the same square and Glow is added later, so the point 50, 50 lies in
  // both. Only the template's "target": false lets the pick pass Glow and land on Under.
  eng::Object* under = enginetest::image(ui, "Under", {0, 0, 100, 100});
  eng::Object* glow = res.instantiate("T/Glow", ui);
  EXPECT_FALSE(glow->pointerTarget);
  EXPECT_EQ(eng.pick({50, 50}), under);
}

}  // namespace
