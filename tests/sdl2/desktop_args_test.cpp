// The desktop command line's screen options: the size and the safe area's insets.
#include <gtest/gtest.h>

#include "backends/sdl2/sdl_main_support.h"

namespace eng {
namespace {

// The insets run top, bottom, left, right. With 720x1280, 700 + 600 = 1300 overruns the height,
// and 360 + 360 = 720 uses up the whole width, so a safe area of zero size is refused too.
TEST(DesktopArgsTest, SizeAndSafeAreaAreReadOrRefused) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    // Both stay 0 when --size is not given; the insets are then accepted with no size to check
    // them against.
    int w, h;
    Insets safe;
  };
  const Case cases[] = {
      {{"--size", "1170x2532", "--safe-area", "141,102,0,0"}, true, 1170, 2532, {141, 102, 0, 0}},
      {{"--safe-area", "0,0,30,30"}, true, 0, 0, {0, 0, 30, 30}},
      {{"--size", "1080x2400"}, true, 1080, 2400, {}},
      {{"--safe-area", "141,102,0"}, false, 0, 0, {}},
      {{"--safe-area", "141,102,0,0,5"}, false, 0, 0, {}},
      {{"--safe-area", "141,-1,0,0"}, false, 0, 0, {}},
      {{"--safe-area", "a,b,c,d"}, false, 0, 0, {}},
      {{"--safe-area", "141,,0,0"}, false, 0, 0, {}},
      {{"--safe-area"}, false, 0, 0, {}},
      {{"--size", "720x1280", "--safe-area", "700,600,0,0"}, false, 0, 0, {}},
      {{"--size", "720x1280", "--safe-area", "0,0,360,360"}, false, 0, 0, {}},
  };
  for (const auto& c : cases) {
    // Takes the place of the program's name, as main receives it, so the case's options start at
    // index 1.
    std::vector<const char*> argv = {"brightvale"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    const DesktopArgs a = parseDesktopArgs(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(a.error.empty(), c.ok) << a.error;
    // A refused line is judged by its error alone; its options are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(a.options.width, c.w);
    EXPECT_EQ(a.options.height, c.h);
    EXPECT_EQ(a.options.safeArea, c.safe);
  }
}

}  // namespace
}  // namespace eng
