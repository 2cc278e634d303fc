#pragma once
// Puts one picture together from an icon's silhouette: the background that tells the item's
// element or kind (or the monster's nature), a dark outline and a shadow so the shape still
// reads at the bag's cell size, and the marks of a boss or a treasure.
#include <string>

#include "backends/sdl2/image_files.h"

namespace bv::art {

struct Rgb {
  float r = 1, g = 1, b = 1;  // 0 to 1
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
// "#rrggbb"; returns false (and leaves `out`) for anything else.
bool parseColour(const std::string& text, Rgb& out);

enum class Style {
  Item,      // on a rounded square of its element's or kind's colour
  Treasure,  // an item a boss carries: the same, with a gold inner ring
  Monster,   // on a dark rounded square lit in its element's colour
  Boss,      // on crimson with a gold border and a crown over the top edge
  Portrait,  // a hero's face on a round backdrop
  Plain,     // the icon alone on transparency (coin, bag)
};

// How large the icon sits in its picture, as a share of the side.
float iconShare(Style s);

// The picture of side `size`: `icon` is the icon's silhouette drawn at
// round(size * iconShare(style)) pixels (only its alpha is used); `crown` (bosses only, may be
// null) is the crown's silhouette at round(size * 0.3). `bold` thickens the icon's strokes by
// that many pixels of a 96-pixel picture (for icons drawn in thin lines), 0 for none.
eng::RgbaImage compose(Style style, int size, const eng::RgbaImage& icon, Rgb tint, Rgb background,
                       const eng::RgbaImage* crown, float bold = 0.0f);

}  // namespace bv::art
