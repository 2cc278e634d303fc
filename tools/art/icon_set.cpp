/*
 * Loads an icon set from JSON into two maps, one of drawable bodies and one of aliases, and builds
 * SVG documents from them. load() reads the file and hands its text to parse(), which fills the
 * maps; svg() looks names up through resolve(), so the set has to be parsed before it is asked for
 * anything.
 */
#include "tools/art/icon_set.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace bv::art {

std::string IconSet::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no icon set at " + path;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err = parse(ss.str());
  return err.empty() ? err : path + ": " + err;
}

std::string IconSet::parse(const std::string& jsonText) {
  // A new parse replaces the old set. After an error the maps may be empty or partly filled, so
  // the set should not be used then.
  bodies_.clear();
  aliases_.clear();
  nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "not a JSON object";
  if (!doc.contains("icons") || !doc["icons"].is_object()) return "no \"icons\" table";
  // These apply to icons that give no size of their own.
  int w = doc.value("width", 16), h = doc.value("height", 16);
  for (auto& [name, icon] : doc["icons"].items()) {
    if (!icon.is_object() || !icon.contains("body") || !icon["body"].is_string())
      return "icon \"" + name + "\" has no body";
    bodies_[name] = {icon["body"].get<std::string>(), icon.value("width", w),
                     icon.value("height", h)};
  }
  if (doc.contains("aliases") && doc["aliases"].is_object())
    for (auto& [name, alias] : doc["aliases"].items())
      if (alias.is_object() && alias.contains("parent") && alias["parent"].is_string())
        aliases_[name] = alias["parent"].get<std::string>();
  return {};
}

std::optional<IconSet::Body> IconSet::resolve(const std::string& name) const {
  std::string at = name;
  // Aliases may chain; a loop in a broken set ends after a few steps.
  for (int step = 0; step < 8; ++step) {
    // A real icon wins over an alias of the same name. Eight lookups allow for seven alias steps.
    if (auto it = bodies_.find(at); it != bodies_.end()) return it->second;
    auto al = aliases_.find(at);
    if (al == aliases_.end()) return std::nullopt;
    at = al->second;
  }
  return std::nullopt;
}

std::optional<std::string> IconSet::svg(const std::string& name, const std::string& fill) const {
  std::optional<Body> b = resolve(name);
  if (!b) return std::nullopt;
  // The set's shapes are painted in "currentColor", which a plain SVG renderer does not know.
  std::string body = b->svgBody;
  const std::string cur = "currentColor";
  // The search resumes after the inserted fill, so replaced text is not scanned again and the loop
  // is sure to end.
  for (size_t at = body.find(cur); at != std::string::npos; at = body.find(cur, at + fill.size()))
    body.replace(at, cur.size(), fill);
  std::string w = std::to_string(b->width), h = std::to_string(b->height);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\">" + body + "</svg>";
}

}  // namespace bv::art
