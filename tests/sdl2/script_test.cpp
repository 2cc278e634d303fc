/*
 * Feeds short scripts to the parser as strings and compares what comes back. Well-formed text must
 * yield steps in source order with kind, numbers, text and line; malformed text must throw a
 * ScriptError containing a given fragment. Only the missing-file check goes through loadScript.
 */
#include "backends/sdl2/script.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

using K = ScriptStep::Kind;

TEST(ScriptTest, ReadsEveryCommand) {
  auto steps = parseScript(
      "# open the bag\n"
      "wait 1.5\n"
      "\n"
      "real-wait 12\n"
      "tap 360 640\n"
      "tap-name BagPanel/btnClose\n"
      "  drag 10 20 300.5 400\n"
      "back\n"
      "type 张三 李四\n"
      "backspace\n"
      "submit\n"
      "shot out dir/bag.png\r\n",
      "t.txt");
  struct Want {
    K kind;
    std::vector<float> numbers;
    std::string text;
    int line;
  };
  const Want want[] = {
      {K::Wait, {1.5f}, "", 2},
      {K::RealWait, {12}, "", 4},
      {K::Tap, {360, 640}, "", 5},
      {K::TapName, {}, "BagPanel/btnClose", 6},
      {K::Drag, {10, 20, 300.5f, 400}, "", 7},
      {K::Back, {}, "", 8},
      {K::Type, {}, "张三 李四", 9},
      {K::Backspace, {}, "", 10},
      {K::Submit, {}, "", 11},
      {K::Shot, {}, "out dir/bag.png", 12},
  };
  // Fatal on mismatch, because the loop indexes want by the step count and extra steps would read
  // past its end.
  ASSERT_EQ(steps.size(), std::size(want));
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].kind, want[i].kind);
    EXPECT_EQ(steps[i].numbers, want[i].numbers);
    EXPECT_EQ(steps[i].text, want[i].text);
    EXPECT_EQ(steps[i].line, want[i].line);
  }
}

TEST(ScriptTest, BadLinesNameTheLineAndTheProblem) {
  struct Case {
    const char* script;
    const char* inMessage;
  };
  // NaN needs its own case: it compares false with zero, so a negative check alone would accept
  // it.
  const Case cases[] = {
      {"wait 1\njump 3\n", "s.txt:2: unknown command \"jump\": \"jump 3\""},
      {"tap 360\n", "s.txt:1: \"tap\" takes 2 number(s)"},
      {"tap 360 640 5\n", "takes 2 number(s)"},
      {"wait soon\n", "\"soon\" is not a number"},
      {"drag 1 2 3 4x\n", "\"4x\" is not a number"},
      {"wait -1\n", "a wait cannot be negative"},
      {"real-wait -2\n", "a wait cannot be negative"},
      {"wait nan\n", "\"nan\" is not a number"},
      {"\n\ntap-name\n", "s.txt:3: \"tap-name\" needs an argument"},
      {"shot\n", "\"shot\" needs an argument"},
      {"back now\n", "\"now\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      parseScript(c.script, "s.txt");
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptTest, MissingFileIsAnError) {
  EXPECT_THROW(loadScript("/nonexistent/dir/script.txt"), ScriptError);
}

}  // namespace
}  // namespace eng
