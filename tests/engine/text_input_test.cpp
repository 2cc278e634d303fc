/*
 * Drives a text input by direct calls and by queued engine events, and checks its text, its label
 * child, the engine's focus and the texts handed to its change and end-edit handlers. The fixture
 * builds one field with a label and a button, and records both kinds of callback in lists that the
 * tests compare whole, so a repeated or lost call shows up. Events given to pushInput are followed
 * by host.step() before their effect is checked. The placeholder test builds its own host, because
 * it needs label tables in two languages.
 */
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::button;
using enginetest::place;
using Texts = std::vector<std::string>;

// A name field with its label child, and a button elsewhere on the screen.
class TextInputTest : public ::testing::Test {
 protected:
  // The label child is in place before the input is added to the field. The placeholder is set
  // while the test still owns the component; addComponent then takes ownership, and input is a
  // borrowed pointer that lasts as long as the field does.
  void SetUp() override {
    eng::Object* ui = eng.createRoot("UI");
    eng::Object* field = place(ui, "inputName", {100, 100, 400, 60});
    place(field, "Text", {0, 0, 400, 60})->add<eng::Text>();
    auto in = std::make_unique<eng::TextInput>();
    in->placeholder = "请输入名字";
    input = static_cast<eng::TextInput*>(field->addComponent(std::move(in)));
    input->addChange([this](const std::string& t) { changes.push_back(t); });
    input->addEndEdit([this](const std::string& t) { ends.push_back(t); });
    button(ui, "btnOk", {100, 600, 200, 80});
    host.step();
  }
  std::string label() { return host.text("UI/inputName/Text"); }

  // The host must stay above eng: members are initialised in declaration order, and the reference
  // is bound through host.engine().
  eng::HeadlessHost host;
  eng::Engine& eng = host.engine();
  eng::TextInput* input = nullptr;
  Texts changes;
  Texts ends;
};

TEST_F(TextInputTest, TypingChangesTheTextAndTheLabel) {
  EXPECT_EQ(label(), "请输入名字");
  // Without a third argument typeInto also closes the edit, hence the one entry in ends and the
  // cleared focus. Passing false leaves the edit open.
  host.typeInto("UI/inputName", "张三");
  EXPECT_EQ(input->text(), "张三");
  EXPECT_EQ(label(), "张三");
  EXPECT_EQ(changes, (Texts{"张三"}));
  EXPECT_EQ(ends, (Texts{"张三"}));
  EXPECT_FALSE(input->editing());
  EXPECT_EQ(eng.focused(), nullptr);
}

TEST_F(TextInputTest, ChangeFiresOnlyWhenTheTextReallyChanges) {
  input->setText("abc");
  input->setText("abc");
  // Typing nothing is no change. The backspace then turns "abc" into "ab" and is told once, so the
  // setText("ab") after it finds the same text and stays silent.
  input->type("");
  input->backspace();
  input->setText("ab");
  EXPECT_EQ(changes, (Texts{"abc", "ab"}));
  // Clearing is a real change and is told as an empty string, after which the label goes back to
  // the placeholder.
  input->setText("");
  input->backspace();  // nothing left to remove
  EXPECT_EQ(changes, (Texts{"abc", "ab", ""}));
  EXPECT_EQ(label(), "请输入名字");
}

TEST_F(TextInputTest, HandlerMayReplaceTheTextAndEachChangeIsToldOnce) {
  // Trims trailing spaces; setting the trimmed text again is no change and does not recurse.
  eng::TextInput* in = nullptr;
  int trims = 0;
  struct Case {
    const char* what;
    bool trimFirst;
    Texts recorded;
  };
  // With the trimmer first, it sets "ab" while "ab  " is still being handed round, and the
  // recorder hears just "ab": a replaced text is not passed on to later handlers. With the
  // recorder first, it hears "ab  " before the trimmer runs, then "ab".
  const Case cases[] = {
      {"trim before the recorder", true, {"ab"}},
      {"trim after the recorder", false, {"ab  ", "ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host per case gives an input with no handlers yet, so the order of the two can be
    // chosen, and a log of its own for the error check.
    eng::HeadlessHost h;
    eng::Object* o = h.engine().createRoot("inputName");
    in = o->add<eng::TextInput>();
    Texts recorded;
    auto record = [&recorded](const std::string& t) { recorded.push_back(t); };
    trims = 0;
    auto trimHere = [&in, &trims](const std::string& t) {
      ++trims;
      std::string s = t;
      while (!s.empty() && s.back() == ' ') s.pop_back();
      in->setText(s);
    };
    if (c.trimFirst) {
      in->addChange(trimHere);
      in->addChange(record);
    } else {
      in->addChange(record);
      in->addChange(trimHere);
    }
    in->type("ab  ");
    EXPECT_EQ(in->text(), "ab");
    EXPECT_EQ(recorded, c.recorded);
    EXPECT_EQ(trims, 2);  // the typed text, then the trimmed text (which it leaves alone)
    EXPECT_TRUE(h.engine().log().errors().empty());
  }
}

TEST_F(TextInputTest, HandlerThatNeverSettlesIsStoppedAndLogged) {
  eng::TextInput* in = input;
  // Each call sets a longer text, which is again a real change, so comparing old and new text can
  // never end this loop. A limit on the rounds has to.
  input->addChange([in](const std::string& t) { in->setText(t + "x"); });
  input->setText("a");
  // rfind with position 0 tests for a prefix. The text must start with "axxx", so at least three
  // rounds ran, and stay under 20 characters, so the limit came soon. The exact limit is left
  // open.
  EXPECT_EQ(input->text().rfind("axxx", 0), 0u);
  EXPECT_LT(input->text().size(), 20u);
  ASSERT_FALSE(eng.log().errors().empty());
  // The logged error must carry the object's path, so that the offending input can be found.
  EXPECT_NE(eng.log().errors()[0].find("UI/inputName"), std::string::npos);
}

// The text is UTF-8, where 张 takes three bytes and 😀 four. Removing a single byte would leave a
// broken sequence behind.
TEST_F(TextInputTest, BackspaceRemovesAWholeCharacter) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"张三", "张"}, {"a😀", "a"}, {"😀", ""}, {"ab", "a"}, {"é", ""}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    input->setText(c.before);
    input->backspace();
    EXPECT_EQ(input->text(), c.after);
  }
  // The same through the keyboard of the focused input.
  host.typeInto("UI/inputName", "李四😀", false);
  // The edit was left open above, so the focused input receives these events. The first takes 😀
  // and the second 四, which leaves 李.
  eng.pushInput({eng::InputEvent::Type::Backspace, {}, {}});
  host.step();
  eng.pushInput({eng::InputEvent::Type::Backspace, {}, {}});
  host.step();
  EXPECT_EQ(input->text(), "李");
}

TEST_F(TextInputTest, EditEndsOnSubmitTapElsewhereOrHiding) {
  struct Case {
    const char* what;
    void (*end)(eng::HeadlessHost&);
  };
  const Case cases[] = {
      {"submit",
       [](eng::HeadlessHost& h) {
         h.engine().pushInput({eng::InputEvent::Type::Submit, {}, {}});
         h.step();
       }},
      {"tap elsewhere", [](eng::HeadlessHost& h) { h.tap("UI/btnOk"); }},
      {"hidden", [](eng::HeadlessHost& h) { h.at("UI/inputName").setActive(false); }},
      {"screen hidden", [](eng::HeadlessHost& h) { h.at("UI").setActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two cases leave the field or the whole screen inactive, so both are switched on
    // again before typing. The text and the recorded ends are cleared too, or the next 王 would be
    // appended to the last one.
    host.at("UI").setActive(true);
    host.at("UI/inputName").setActive(true);
    input->setText("");
    ends.clear();
    host.typeInto("UI/inputName", "王", false);
    EXPECT_EQ(eng.focused(), input);
    c.end(host);
    // The two hiding cases run no step of their own, so the focus must be gone and the end told by
    // the time setActive returns.
    EXPECT_EQ(eng.focused(), nullptr);
    EXPECT_EQ(ends, (Texts{"王"}));
    // Typing now reaches nobody.
    eng.pushInput({eng::InputEvent::Type::Text, {}, "五"});
    host.step();
    EXPECT_EQ(input->text(), "王");
  }
}

}  // namespace

namespace {

TEST_F(TextInputTest, DestroyingTheFocusedInputEndsItsEditOnce) {
  host.typeInto("UI/inputName", "赵", false);
  ASSERT_EQ(eng.focused(), input);
  // The edit must end inside destroy(), before any step. The step further down checks that later
  // processing does not tell the end again. The input pointer is not used after this line.
  host.at("UI/inputName").destroy();
  EXPECT_EQ(eng.focused(), nullptr);
  EXPECT_EQ(ends, (Texts{"赵"}));
  host.step();
  EXPECT_EQ(ends, (Texts{"赵"}));
}

}  // namespace

namespace {

// A placeholder from the label tables follows the language; typed text is never replaced.
TEST(TextInputPlaceholderTest, FollowsTheLanguageUntilSomethingIsTyped) {
  eng::HeadlessHost host;
  eng::Engine& e = host.engine();
  e.localization().set("zh", "hint", "输入名字");
  e.localization().set("ja", "hint", "名前を入力");
  eng::Object* field = enginetest::place(e.createRoot("UI"), "inputName", {100, 100, 400, 60});
  enginetest::place(field, "Text", {0, 0, 400, 60})->add<eng::Text>();
  auto in = std::make_unique<eng::TextInput>();
  in->placeholder = "fallback";
  // The key takes precedence over the plain placeholder: "fallback" never appears in the expected
  // labels, since both languages have a text for "hint".
  in->placeholderKey = "hint";
  auto* input = static_cast<eng::TextInput*>(field->addComponent(std::move(in)));
  host.step();
  struct Step {
    const char* lang;
    const char* typed;  // nullptr: nothing typed yet
    const char* want;
  };
  const Step steps[] = {
      {"zh", nullptr, "输入名字"},
      {"ja", nullptr, "名前を入力"},
      {"ja", "阿福", "阿福"},
      {"zh", nullptr, "阿福"},
  };
  // The steps build on each other. What the third one types is still there in the fourth, so
  // switching back to zh must leave the label at 阿福.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.lang);
    e.localization().setLanguage(s.lang);
    if (s.typed) host.typeInto("UI/inputName", s.typed);
    host.step();
    EXPECT_EQ(host.text("UI/inputName/Text"), s.want);
  }
  EXPECT_EQ(input->text(), "阿福");
}

}  // namespace
