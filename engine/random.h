#pragma once
// Random sources: the game's one interface for chance, a seeded generator for play,
// and a scripted double that checks every draw a test expects.
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

// Every random draw of the game goes through this interface.
class Random {
 public:
  virtual ~Random() = default;
  // A whole number from [a, b): b is never returned. Requires a < b; a >= b returns a.
  virtual int nextInt(int a, int b) = 0;
  // A float from [a, b]: both ends can be returned.
  virtual float nextFloat(float a, float b) = 0;
};

// A small, fast, seedable generator (PCG32) with the same sequence on every platform.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(uint64_t seed = 0x853c49e6748fea9bULL);
  void seed(uint64_t s);
  int nextInt(int a, int b) override;
  float nextFloat(float a, float b) override;
  uint32_t nextU32();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

// Raised by ScriptedRandom when the code draws differently from the script.
class ScriptedRandomError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A test double: the test lists the draws it expects, in order, with their kind and range.
// A draw of another kind, another range, or past the end of the script fails loudly: it
// throws and is remembered in errors(), so a failure inside a routine is not lost.
class ScriptedRandom final : public Random {
 public:
  // Expect nextInt(a, b) and answer `result`.
  ScriptedRandom& expectInt(int a, int b, int result);
  // Expect nextFloat(a, b) and answer `result`.
  ScriptedRandom& expectFloat(float a, float b, float result);
  // Expect a chance roll, nextFloat(0, 1), and answer `result`.
  ScriptedRandom& expectChance(float result) { return expectFloat(0.0f, 1.0f, result); }
  // Several chance rolls in a row.
  ScriptedRandom& chances(std::initializer_list<float> results);

  int nextInt(int a, int b) override;
  float nextFloat(float a, float b) override;

  bool exhausted() const { return script_.empty(); }
  size_t remaining() const { return script_.size(); }
  size_t drawsTaken() const { return taken_; }
  const std::vector<std::string>& errors() const { return errors_; }
  bool ok() const { return errors_.empty(); }

 private:
  struct Draw {
    bool isInt;
    float a, b;
    float result;
  };
  [[noreturn]] void fail(const std::string& what);
  std::deque<Draw> script_;
  std::vector<std::string> errors_;
  size_t taken_ = 0;
};

}  // namespace eng
