/*
 * Produces random numbers in two ways: computed from a 64-bit state, or answered from a prepared
 * list. The seeded generator sends int and float draws through one 32-bit step, so the order of
 * calls decides what each returns. The scripted one compares a draw with the front of its queue
 * and removes that entry only on a match.
 */
#include "engine/random.h"

#include <sstream>

namespace eng {

SeededRandom::SeededRandom(uint64_t s) {
  seed(s);
}

void SeededRandom::seed(uint64_t s) {
  state_ = 0;
  // The increment must be odd for the state to run through its full period, hence the forced low
  // bit.
  inc_ = (s << 1u) | 1u;
  nextU32();
  state_ += s;
  nextU32();
}

uint32_t SeededRandom::nextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // With rot 0 the plain left shift would be 32, which is undefined for a 32-bit value; the mask
  // turns it into 0.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int SeededRandom::nextInt(int a, int b) {
  if (a >= b) return a;
  // Widened first, since b - a can overflow an int.
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  // Rejection keeps the draw unbiased.
  uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
  // With span 10 the limit is 4294967290, so the six values from there up are drawn again; one
  // call may use several generator steps.
  uint32_t x;
  do {
    x = nextU32();
  } while (x >= limit);
  return static_cast<int>(static_cast<int64_t>(a) + x % span);
}

float SeededRandom::nextFloat(float a, float b) {
  // 24 random bits over [0, 2^24 - 1], divided by 2^24 - 1: both ends reachable.
  float u = static_cast<float>(nextU32() >> 8) / 16777215.0f;
  return a + (b - a) * u;
}

ScriptedRandom& ScriptedRandom::expectInt(int a, int b, int result) {
  script_.push_back(
      {true, static_cast<float>(a), static_cast<float>(b), static_cast<float>(result)});
  return *this;
}

ScriptedRandom& ScriptedRandom::expectFloat(float a, float b, float result) {
  script_.push_back({false, a, b, result});
  return *this;
}

ScriptedRandom& ScriptedRandom::chances(std::initializer_list<float> results) {
  for (float r : results) expectChance(r);
  return *this;
}

void ScriptedRandom::fail(const std::string& what) {
  // Recorded before the throw, so the message outlives a caught exception.
  errors_.push_back(what);
  throw ScriptedRandomError(what);
}

int ScriptedRandom::nextInt(int a, int b) {
  std::ostringstream os;
  if (script_.empty()) {
    os << "draw " << taken_ + 1 << ": unexpected nextInt(" << a << ", " << b
       << ") past the end of the script";
    fail(os.str());
  }
  Draw d = script_.front();
  if (!d.isInt || d.a != static_cast<float>(a) || d.b != static_cast<float>(b)) {
    os << "draw " << taken_ + 1 << ": code drew nextInt(" << a << ", " << b
       << ") but the script expected " << (d.isInt ? "nextInt(" : "nextFloat(") << d.a << ", "
       << d.b << ")";
    fail(os.str());
  }
  script_.pop_front();
  ++taken_;
  return static_cast<int>(d.result);
}

float ScriptedRandom::nextFloat(float a, float b) {
  std::ostringstream os;
  if (script_.empty()) {
    os << "draw " << taken_ + 1 << ": unexpected nextFloat(" << a << ", " << b
       << ") past the end of the script";
    fail(os.str());
  }
  Draw d = script_.front();
  if (d.isInt || d.a != a || d.b != b) {
    os << "draw " << taken_ + 1 << ": code drew nextFloat(" << a << ", " << b
       << ") but the script expected " << (d.isInt ? "nextInt(" : "nextFloat(") << d.a << ", "
       << d.b << ")";
    fail(os.str());
  }
  script_.pop_front();
  ++taken_;
  return d.result;
}

}  // namespace eng
