#pragma once
// The device clock: local date and time, one fixed text form that parses back to the second.
#include <cstdint>
#include <optional>
#include <string>

namespace eng {

struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;

  // "yyyy-MM-dd HH:mm:ss", independent of any locale.
  std::string toText() const;
  // Parses exactly the form toText writes; anything else gives nothing.
  static std::optional<DateTime> parse(const std::string& text);
  // Seconds since 1970-01-01 00:00:00 of the same (local) calendar; no time zone involved.
  int64_t toSeconds() const;
  static DateTime fromSeconds(int64_t s);
  DateTime plusSeconds(int64_t s) const { return fromSeconds(toSeconds() + s); }
};

// Seconds from `from` to `to` (negative when the clock was set back).
inline int64_t secondsBetween(const DateTime& from, const DateTime& to) {
  return to.toSeconds() - from.toSeconds();
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  DateTime now() override;
};

// A clock a test sets and moves by hand.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(DateTime start = {2026, 1, 1, 12, 0, 0}) : now_(start) {}
  DateTime now() override { return now_; }
  void set(DateTime t) { now_ = t; }
  void advance(int64_t seconds) { now_ = now_.plusSeconds(seconds); }

 private:
  DateTime now_;
};

}  // namespace eng
