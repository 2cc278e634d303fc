/*
 * Keeps a table of labels for each language and looks a key up in the chosen language first, then
 * in the fallback. Loading a file, setting one label and switching the language each raise the
 * epoch, so callers that cache a label know when to read it again. Filling in placeholders is a
 * separate step that uses no table.
 */
#include "engine/localization.h"

#include <nlohmann/json.hpp>

namespace eng {

const std::string Localization::kFallback = "zh";

bool Localization::loadFile(const std::string& lang, const std::string& path,
                            const FileSource& files) {
  std::string text;
  if (!files.read(path, text)) return false;
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the object
  // test below rejects.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  for (auto& [k, v] : j.items())
    if (v.is_string()) tables_[lang][k] = v.get<std::string>();
  ++epoch_;
  return true;
}

void Localization::set(const std::string& lang, const std::string& key, const std::string& text) {
  tables_[lang][key] = text;
  ++epoch_;
}

void Localization::setLanguage(const std::string& lang) {
  if (lang == language_) return;
  language_ = lang;
  ++epoch_;
  // Called after the new language and epoch are in place, so a listener that reads labels again
  // gets the new ones.
  if (onChange_) onChange_();
}

std::string Localization::text(const std::string& key) const {
  // A label not yet given in the chosen language shows in the game's own language rather
  // than as its bare key.
  for (const std::string* lang : {&language_, &kFallback}) {
    auto t = tables_.find(*lang);
    if (t == tables_.end()) continue;
    auto it = t->second.find(key);
    if (it != t->second.end()) return it->second;
  }
  return key;
}

bool Localization::has(const std::string& key) const {
  auto t = tables_.find(language_);
  return t != tables_.end() && t->second.count(key) != 0;
}

std::string Localization::format(const std::string& pattern,
                                 const std::map<std::string, std::string>& args) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      size_t close = pattern.find('}', i);
      if (close != std::string::npos) {
        auto it = args.find(pattern.substr(i + 1, close - i - 1));
        if (it != args.end()) {
          out += it->second;
          // Jumps to the closing brace, so with n = 5 "{n} gold" becomes "5 gold". The inserted
          // value is not scanned again, and an unknown name stays in the text with its braces.
          i = close;
          continue;
        }
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace eng
