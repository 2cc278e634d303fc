#pragma once
// Label tables per language, with named tokens whose values the code sets ("{price}").
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/file_source.h"

namespace eng {

class Localization {
 public:
  // Loads "assets/locale/<lang>.json": an object of token -> text.
  bool loadFile(const std::string& lang, const std::string& path,
                const FileSource& files = plainFiles());
  void set(const std::string& lang, const std::string& key, const std::string& text);
  void setLanguage(const std::string& lang);
  const std::string& language() const { return language_; }
  // The label for key in the current language, else in the game's own language (Chinese),
  // else the key itself.
  std::string text(const std::string& key) const;
  // Whether the current language itself has a label for key.
  bool has(const std::string& key) const;
  static const std::string kFallback;
  // Fills {name} placeholders from args.
  static std::string format(const std::string& pattern,
                            const std::map<std::string, std::string>& args);
  // Called after every language change (the engine refreshes localized texts).
  void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }
  // Counts changes of the tables and of the language: a label read before is still the one
  // text() gives while the count is the same.
  uint64_t epoch() const { return epoch_; }

 private:
  std::map<std::string, std::map<std::string, std::string>> tables_;
  std::string language_ = "zh";
  std::function<void()> onChange_;
  uint64_t epoch_ = 1;
};

}  // namespace eng
