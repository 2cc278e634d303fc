#pragma once
// Stand-in pictures for sprites whose PNG is not in the assets: generated from the path so a
// player can still tell items, ranks, monsters and portraits apart.
#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng {

enum class PlaceholderKind {
  Weapon,
  Shield,
  Armour,
  Accessory,
  Carried,
  Material,
  RankFrame,
  EmptySlot,
  Monster,
  Boss,
  Portrait,
  Panel,
};

// What a sprite path stands for: its kind and the number it carries (picture number, rank
// of a frame, monster number).
struct PlaceholderInfo {
  PlaceholderKind kind = PlaceholderKind::Panel;
  int number = 0;
  bool bossItem = false;  // "UI/Item/Boss/ItemB…"
  friend bool operator==(const PlaceholderInfo&, const PlaceholderInfo&) = default;
};

PlaceholderInfo classifyPlaceholder(std::string_view spritePath);
const char* placeholderKindName(PlaceholderKind k);
// Whether the picture keeps a square shape (items, frames, faces) or stretches to its rect.
bool placeholderIsSquare(PlaceholderKind k);
// A stable colour per path (FNV-1a of the path to a hue).
uint32_t placeholderHash(std::string_view s);

// Draws the placeholder into a new ARGB surface of w x h; `numberFont` (may be null) writes
// the picture's number on it. The caller frees the surface.
SDL_Surface* makePlaceholder(std::string_view spritePath, int w, int h, TTF_Font* numberFont);

}  // namespace eng
