#pragma once
// The icon set the pictures are drawn from: one JSON file of SVG bodies on a shared square
// view box, with aliases that name another icon.
#include <map>
#include <optional>
#include <string>

namespace bv::art {

class IconSet {
 public:
  // Reads the set; returns an error text, empty on success.
  std::string load(const std::string& path);
  // Parses the set from JSON text; returns an error text, empty on success.
  std::string parse(const std::string& jsonText);

  bool has(const std::string& name) const { return resolve(name).has_value(); }
  // A complete SVG document of the icon with every shape filled in `fill` (#rrggbb), or none
  // when the set holds no icon (nor alias) of that name.
  std::optional<std::string> svg(const std::string& name, const std::string& fill) const;
  size_t size() const { return bodies_.size(); }

 private:
  struct Body {
    std::string svgBody;
    int width = 0;
    int height = 0;
  };
  std::optional<Body> resolve(const std::string& name) const;

  std::map<std::string, Body> bodies_;
  std::map<std::string, std::string> aliases_;
};

}  // namespace bv::art
