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

// A tall plain panel (a screen's background, a bar) is the same on every row between its round
// corners, so it is kept as a short picture: its top `margin` rows, `tile` rows of its middle
// and its bottom `margin` rows; drawing repeats the middle rows as often as the panel needs.
// A full-screen panel then costs a third of a megabyte instead of three and a half.
struct PlaceholderRows {
  int margin = 0;
  int tile = 0;  // 0: the picture is kept whole
  int keptHeight() const { return 2 * margin + tile; }
  // The row of the whole picture (of height h) that row `kept` of the short one shows; a
  // middle row stands for every middle row.
  int wholeRow(int kept, int h) const {
    return kept < margin + tile ? kept : kept + h - keptHeight();
  }
};
// How the stand-in for a path at w x h is kept: short when it is a tall plain panel.
PlaceholderRows placeholderRows(std::string_view spritePath, int w, int h);

// Draws the placeholder into a new ARGB surface of w x h; `numberFont` (may be null) writes
// the picture's number on it. With `rows` of a short picture (see placeholderRows), only those
// rows are drawn: the surface is w x rows.keptHeight(). The caller frees the surface.
SDL_Surface* makePlaceholder(std::string_view spritePath, int w, int h, TTF_Font* numberFont,
                             PlaceholderRows rows = {});

// The same in steps, so that many stand-ins can be drawn side by side on other threads while
// the caller goes on: the font serves one caller at a time and is used only by
// placeholderLabel, and SDL's surfaces are made and freed only by the caller.
//
// The number a stand-in carries, written in white over a dark shadow; empty for pictures
// without one (and for short pictures, which are plain panels).
class PlaceholderLabel {
 public:
  PlaceholderLabel() = default;
  ~PlaceholderLabel();
  PlaceholderLabel(PlaceholderLabel&& o) noexcept;
  PlaceholderLabel& operator=(PlaceholderLabel&& o) noexcept;
  PlaceholderLabel(const PlaceholderLabel&) = delete;
  PlaceholderLabel& operator=(const PlaceholderLabel&) = delete;
  bool empty() const { return !text_ || !shadow_; }

 private:
  friend PlaceholderLabel placeholderLabel(std::string_view, TTF_Font*, PlaceholderRows);
  friend bool writePlaceholderLabel(SDL_Surface*, const PlaceholderLabel&,
                                    void (*)(uint32_t*, const uint32_t*, int));
  SDL_Surface* text_ = nullptr;
  SDL_Surface* shadow_ = nullptr;
  bool bottomRight_ = true;
  bool plain_ = false;  // plain ARGB pictures, their alpha in each pixel, blended as they are
};
// Renders the label of the stand-in for a path with `numberFont` (may be null: no label).
PlaceholderLabel placeholderLabel(std::string_view spritePath, TTF_Font* numberFont,
                                  PlaceholderRows rows = {});
// A new, unfilled surface of the size the stand-in for w x h (kept as `rows`) needs; null when
// it cannot be made.
SDL_Surface* newPlaceholderSurface(int w, int h, PlaceholderRows rows = {});
// Draws the stand-in (without its label) on a surface from newPlaceholderSurface for the same
// w, h and rows. It calls nothing of SDL's, so stand-ins on surfaces of their own may be drawn
// on several threads at once.
void drawPlaceholder(std::string_view spritePath, int w, int h, PlaceholderRows rows,
                     SDL_Surface* into);
// Writes a label on the stand-in drawn on `s`: with SDL's blit (one caller at a time), or with
// `blendRow` (which blends a row of pixels over another as that blit does) without calling SDL.
// False when given `blendRow` for pictures it cannot blend that way: nothing is written then,
// and the label is left to the blit.
bool writePlaceholderLabel(SDL_Surface* s, const PlaceholderLabel& label,
                           void (*blendRow)(uint32_t* dst, const uint32_t* src, int n) = nullptr);

}  // namespace eng
