#pragma once
// The engine's log: every error that ends an operation is written here with the object's name.
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;
  Log();
  void info(const std::string& msg) { write(LogLevel::Info, msg); }
  void warning(const std::string& msg) { write(LogLevel::Warning, msg); }
  void error(const std::string& msg) { write(LogLevel::Error, msg); }
  void write(LogLevel level, const std::string& msg);
  // Replaces where messages go (stderr by default); the last messages are kept either way.
  void setSink(Sink sink) { sink_ = std::move(sink); }
  void setEcho(bool echo) { echo_ = echo; }
  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<std::string>& lines() const { return lines_; }
  void clear();

 private:
  Sink sink_;
  bool echo_ = true;
  std::vector<std::string> lines_;
  std::vector<std::string> errors_;
};

}  // namespace eng
