/*
 * Keeps recent messages in memory, with errors also in a list of their own so that a flood of
 * information cannot push them out, then passes each message to the sink.
 */
#include "engine/log.h"

#include <cstdio>

namespace eng {

namespace {
constexpr size_t kKeep = 2000;
}

Log::Log() {
  sink_ = [](LogLevel level, const std::string& msg) {
    const char* tag = level == LogLevel::Error     ? "error"
                      : level == LogLevel::Warning ? "warning"
                                                   : "info";
    std::fprintf(stderr, "[%s] %s\n", tag, msg.c_str());
  };
}

void Log::write(LogLevel level, const std::string& msg) {
  // Dropping half at once keeps the costly shift rare: at 2000 lines the oldest 1000 go.
  if (lines_.size() >= kKeep) lines_.erase(lines_.begin(), lines_.begin() + kKeep / 2);
  lines_.push_back(msg);
  if (level == LogLevel::Error) {
    if (errors_.size() >= kKeep) errors_.erase(errors_.begin(), errors_.begin() + kKeep / 2);
    errors_.push_back(msg);
  }
  if (echo_ && sink_) sink_(level, msg);
}

void Log::clear() {
  lines_.clear();
  errors_.clear();
}

}  // namespace eng
