#pragma once
// What a player sees of the layout without the pictures' art: the colour behind each text,
// as the renderer composes panels and their stand-ins, the contrast of two colours, and the
// touch area of a button.
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/stand_in.h"
#include "engine/ui.h"

namespace bv::layout {

// Readable text for everyone (WCAG AA for normal text), and a fingertip on a 720 x 1280 phone.
inline constexpr double kMinContrast = 4.5;
inline constexpr float kMinTouch = 96.0f;

inline double channel(unsigned char c) {
  double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
inline double luminance(eng::Color c) {
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
inline double contrast(eng::Color a, eng::Color b) {
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}
// `top` drawn over an opaque `under`.
inline eng::Color over(eng::Color top, eng::Color under) {
  auto mix = [&](unsigned char t, unsigned char u) {
    return static_cast<unsigned char>((t * top.a + u * (255 - top.a) + 127) / 255);
  };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

struct Material {
  bool gray = false;
  eng::Color tint;
};
using Materials = std::map<std::string, Material>;

inline eng::Color hex(const std::string& s) {
  auto h = [&](size_t i) {
    return static_cast<unsigned char>(std::stoi(s.substr(i, 2), nullptr, 16));
  };
  eng::Color c{h(1), h(3), h(5), 255};
  if (s.size() == 9) c.a = h(7);
  return c;
}

inline Materials loadMaterials() {
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/assets/materials.json");
  nlohmann::json j = nlohmann::json::parse(in);
  Materials m;
  for (auto& [name, v] : j.items())
    m[name] = {v.value("gray", false), v.contains("tint") ? hex(v["tint"]) : eng::Color{}};
  return m;
}

inline const eng::Object* rootOf(const eng::Object& o) {
  const eng::Object* r = &o;
  while (r->parent()) r = r->parent();
  return r;
}

// Whether `o` is laid out to be shown whenever `with` is: every object between their common
// ancestor and `o` starts shown. Objects under different roots are different screens.
inline bool shownWith(const eng::Object& o, const eng::Object& with) {
  if (rootOf(o) != rootOf(with)) return false;
  for (const eng::Object* p = &o; p; p = p->parent()) {
    if (with.isDescendantOf(p) || &with == p) return true;
    if (!p->activeSelf()) return false;
  }
  return false;
}
inline bool shownTogether(const eng::Object& a, const eng::Object& b) {
  return shownWith(a, b) && shownWith(b, a);
}

inline eng::Rect hitArea(const eng::Object& o) {
  eng::Rect r = o.worldRect();
  if (const auto* b = o.get<eng::Button>()) {
    if (b->hitSize().x > r.w) r = {r.x - (b->hitSize().x - r.w) / 2, r.y, b->hitSize().x, r.h};
    if (b->hitSize().y > r.h) r = {r.x, r.y - (b->hitSize().y - r.h) / 2, r.w, b->hitSize().y};
  }
  return r;
}

// Every object of a scene in drawing order, and the colour each text is drawn on.
class Backdrops {
 public:
  explicit Backdrops(const Materials& m) : materials_(m) {}
  void collect(eng::Object& o) {
    order_.push_back(&o);
    if (o.get<eng::Text>()) texts_.push_back(&o);
    for (size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i));
  }
  const std::vector<eng::Object*>& texts() const { return texts_; }

  // The colour under the text's centre: the screen's backdrop, then every panel shown with
  // the text and drawn before it (its own picture included), in drawing order.
  eng::Color behind(const eng::Object& text) const {
    eng::Color c{26, 24, 30, 255};
    eng::Vec2 at = text.worldRect().center();
    for (const eng::Object* o : order_) {
      if (o == &text) {
        if (const auto* img = o->get<eng::Image>()) c = paint(*img, c);
        break;
      }
      const auto* img = o->get<eng::Image>();
      if (!img || !o->worldRect().contains(at) || !shownWith(*o, text)) continue;
      c = paint(*img, c);
    }
    return c;
  }

 private:
  eng::Color paint(const eng::Image& img, eng::Color under) const {
    eng::Color c = img.color();
    const Material* mat = nullptr;
    if (auto it = materials_.find(img.material()); it != materials_.end()) mat = &it->second;
    auto mul = [](unsigned char a, unsigned char b) {
      return static_cast<unsigned char>((a * b + 127) / 255);
    };
    if (mat) c = {mul(c.r, mat->tint.r), mul(c.g, mat->tint.g), mul(c.b, mat->tint.b), c.a};
    if (img.sprite().empty()) return over(c, under);
    // Art of its own, or a square stand-in (an item, a face): not a panel to read text on.
    if (img.object().engine().resources().spriteExists(img.sprite())) return under;
    if (!eng::standInStretches(img.sprite())) return under;
    eng::Color fill = eng::standInPanelFill(img.sprite());
    if (mat && mat->gray) {
      unsigned l = (fill.r * 77u + fill.g * 150u + fill.b * 29u) >> 8;
      l = l * 200 / 255;
      fill = {static_cast<unsigned char>(l), static_cast<unsigned char>(l),
              static_cast<unsigned char>(l), 255};
    }
    return over({mul(fill.r, c.r), mul(fill.g, c.g), mul(fill.b, c.b), c.a}, under);
  }
  const Materials& materials_;
  std::vector<eng::Object*> order_;
  std::vector<eng::Object*> texts_;
};

}  // namespace bv::layout
