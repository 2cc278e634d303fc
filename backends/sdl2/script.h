#pragma once
// Input scripts for offscreen runs: one command a line, so anyone can drive a screen and take
// pictures of it on a machine without a display.
//
//   wait 1.5                 run frames for 1.5 s of real time
//   tap 360 640              press and release at a reference point
//   tap-name BagPanel/btnClose   tap the centre of the object at that path
//   drag x1 y1 x2 y2         press, move across in steps, release
//   back                     the back key
//   type 张三                 text typed into the focused input (the rest of the line)
//   backspace | submit       the two editing keys
//   shot out.png             write a screenshot
// Blank lines and lines starting with '#' are skipped.
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

struct ScriptStep {
  enum class Kind { Wait, RealWait, Tap, TapName, Drag, Back, Type, Backspace, Submit, Shot };
  Kind kind = Kind::Wait;
  std::vector<float> numbers;  // wait, real-wait: seconds; tap: x y; drag: x1 y1 x2 y2
  std::string text;            // tap-name: path; type: text; shot: file
  int line = 0;
};

// A script line that cannot be read; the message names the source, the line and the text.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a whole script; `source` names it in error messages.
std::vector<ScriptStep> parseScript(const std::string& text, const std::string& source);
std::vector<ScriptStep> loadScript(const std::string& path);

}  // namespace eng
