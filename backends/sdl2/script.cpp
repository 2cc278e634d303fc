/*
 * Turns script text into a list of steps without running any of them. loadScript reads the whole
 * file and hands it to parseScript, which looks up each line's first word in a table whose row
 * decides how the rest is read. The first bad line throws, so a caller gets the full list or none
 * of it.
 */
#include "backends/sdl2/script.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

struct Command {
  const char* name;
  ScriptStep::Kind kind;
  int numbers;     // how many numbers follow
  bool wantsText;  // the rest of the line is one argument
};

constexpr Command kCommands[] = {
    {"wait", ScriptStep::Kind::Wait, 1, false},
    {"real-wait", ScriptStep::Kind::RealWait, 1, false},
    {"tap", ScriptStep::Kind::Tap, 2, false},
    {"tap-name", ScriptStep::Kind::TapName, 0, true},
    {"drag", ScriptStep::Kind::Drag, 4, false},
    {"back", ScriptStep::Kind::Back, 0, false},
    {"type", ScriptStep::Kind::Type, 0, true},
    {"backspace", ScriptStep::Kind::Backspace, 0, false},
    {"submit", ScriptStep::Kind::Submit, 0, false},
    {"shot", ScriptStep::Kind::Shot, 0, true},
};

// The "\r" matters for files with CRLF line ends, since getline removes only the "\n".
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

std::vector<ScriptStep> parseScript(const std::string& text, const std::string& source) {
  std::vector<ScriptStep> steps;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = trim(raw);
    // Skipped lines are already counted, so error messages keep the file's own numbering.
    if (line.empty() || line[0] == '#') continue;
    // Always throws, so the code after a failed check can rely on it, as with cmd below.
    auto fail = [&](const std::string& why) {
      throw ScriptError(source + ":" + std::to_string(lineNo) + ": " + why + ": \"" + line + "\"");
    };
    size_t sp = line.find_first_of(" \t");
    std::string word = line.substr(0, sp);
    // Without the npos check, substr would throw out_of_range for a bare word such as "back".
    std::string rest = sp == std::string::npos ? std::string() : trim(line.substr(sp));
    const Command* cmd = nullptr;
    for (const auto& c : kCommands)
      if (word == c.name) cmd = &c;
    if (!cmd) fail("unknown command \"" + word + "\"");

    ScriptStep step;
    step.kind = cmd->kind;
    step.line = lineNo;
    if (cmd->wantsText) {
      if (rest.empty()) fail("\"" + word + "\" needs an argument");
      step.text = rest;
    } else {
      std::istringstream args(rest);
      std::string tok;
      while (args >> tok) {
        size_t used = 0;
        float v = 0;
        try {
          v = std::stof(tok, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        // stof stops at the first bad character: "12px" gives 12 with used = 2 of 4, so it is
        // refused. "nan" and "inf" parse whole and need isfinite.
        if (used != tok.size() || !std::isfinite(v)) fail("\"" + tok + "\" is not a number");
        step.numbers.push_back(v);
      }
      // SdlHost::runScript indexes numbers without checking the size, so the exact count is
      // settled here.
      if (static_cast<int>(step.numbers.size()) != cmd->numbers)
        fail("\"" + word + "\" takes " + std::to_string(cmd->numbers) + " number(s)");
      if ((step.kind == ScriptStep::Kind::Wait || step.kind == ScriptStep::Kind::RealWait) &&
          step.numbers[0] < 0)
        fail("a wait cannot be negative");
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

std::vector<ScriptStep> loadScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw ScriptError("cannot read script " + path);
  std::stringstream ss;
  // An empty file sets ss's failbit, but str() is still empty and yields no steps.
  ss << in.rdbuf();
  return parseScript(ss.str(), path);
}

}  // namespace eng
