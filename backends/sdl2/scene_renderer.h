#pragma once
// Draws what the engine holds with an SDL renderer: images (sprite or placeholder, tint,
// material, fill), texts in the CJK font, the pressed look of buttons and the caret of the
// input being edited, all through the animators' offsets, scales and fades.
//
// A phone's battery pays for every blended pixel, so the drawing keeps them few: a picture's
// tint is baked into its cached texture, opaque pictures are copied without blending (a
// picture opaque but for its round corners blends only the corners), stand-ins are made at
// the size they are shown at, whatever lies under a fully opaque screen is drawn only where
// that screen's round corners let it show, and a picture is left out wherever the opaque
// middle of a later one hides it.
//
// A screen's first pass makes a dozen or two stand-ins: they are drawn by a small pool of
// helper threads, kept from pass to pass, while the pass goes on placing the rest, and only
// their textures are made on the caller's.
//
// On an output that keeps its pixels between passes (the software renderer on a surface of its
// own), a pass redraws only where something looks different from the last one: what moved,
// changed, appeared or went away; and pictures and texts copied pixel for pixel are put on that
// surface directly, blended four pixels at a time with the renderer's own arithmetic.
#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backends/sdl2/font.h"
#include "backends/sdl2/picture_search.h"
#include "backends/sdl2/placeholder.h"
#include "backends/sdl2/viewport.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace eng {

// How a material changes a picture: greyed, and/or multiplied by a tint.
struct Material {
  bool gray = false;
  Color tint;
};

// The material table, read from assets/materials.json ({"Materical/Red": {"tint": "#ff4b3c"}}).
class MaterialTable {
 public:
  // Returns an error text, or empty when the file was read (a missing file is an error too).
  std::string load(const std::string& path, const FileSource& files = plainFiles());
  void set(const std::string& name, Material m) { table_[name] = m; }
  const Material* find(const std::string& name) const;
  size_t size() const { return table_.size(); }

 private:
  std::map<std::string, Material> table_;
};

// The scene drawer for one SDL renderer; it owns the textures it made for that renderer.
class SceneRenderer {
 public:
  // Pictures are looked for in `assetsDir`, then in `artDir` (the build's drawn pictures; may
  // be empty), through `files`.
  SceneRenderer(SDL_Renderer* renderer, FontSet& fonts, const MaterialTable& materials,
                std::string assetsDir, Log& log, std::string artDir = {},
                const FileSource& files = plainFiles());
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears the output, fills the reference screen with the backdrop colour and draws every
  // visible object, parents before children.
  void draw(const Engine& engine, const Viewport& vp);
  // Whether the output keeps what was drawn on it until the next pass, so that a pass may
  // redraw only what changed. Off by default: a window's renderer may hand back any buffer.
  void keepFrameBetweenDraws(bool keep);
  // The next pass redraws the whole output (something else drew on it).
  void redrawAll() { prevValid_ = false; }
  // The surface a software renderer draws on (its whole output, no viewport). Pictures copied
  // pixel for pixel without a press or a fade are then put on it directly: the same pixels as
  // the renderer's copy, several at a time. Null leaves every copy to the renderer.
  void drawDirectlyOn(SDL_Surface* target);
  // The parts of the output the last pass drew (none when nothing had changed).
  const std::vector<SDL_Rect>& lastRedrawn() const { return damage_; }
  // Forgets every texture it made (the phone is short of memory); they are made again when
  // next drawn.
  void dropCaches();
  size_t cachedTexts() const { return texts_.size(); }
  size_t cachedSprites() const { return sprites_.size(); }
  // The bytes the cached textures hold.
  size_t cachedBytes() const;
  // How many threads draw the stand-ins first seen in one pass, the caller's included (1: all
  // on the caller's); by default as many as the processor runs at once, at most
  // kStandInThreads: a screen's first pass has a dozen or two, and more threads than four
  // only cost their start.
  void makeStandInsOn(unsigned threads) { standInThreads_ = std::max(1u, threads); }
  static constexpr unsigned kStandInThreads = 4;
  // From this size on, a texture not drawn in the latest pass is let go at its end.
  static constexpr size_t kLargeTextureBytes = 256 * 1024;

  static constexpr Color kBackdrop{26, 24, 30, 255};
  static constexpr Color kBars{0, 0, 0, 255};

 private:
  struct SpriteTex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t id = 0;  // never reused, unlike the texture's address
    bool placeholder = false;
    bool square = false;
    int opaqueCorner = -1;      // see opaqueCorner() below
    SDL_Rect core{0, 0, 0, 0};  // see opaqueCore() below
    PlaceholderRows rows;       // a tall panel kept short (w x h is the whole picture's size)
    size_t bytes = 0;           // what the texture holds
    uint64_t lastUsed = 0;
  };
  // How an image is drawn this pass: its texture, its colour after material and press, its
  // fade, and where the texture lands.
  struct ImageLook {
    const SpriteTex* st = nullptr;
    Color c;
    bool pressed = false;
    unsigned char a = 0;     // the colour's alpha through the fades: 0 draws nothing
    unsigned char fade = 0;  // the fades alone (the colour's alpha is in the texture)
    SDL_FRect dst{};
    SDL_Rect src{};
    bool oneToOne = false;  // copied pixel for pixel, without scaling
  };
  struct TextTex;
  // How a text is drawn this pass: its texture, where it lands, its alpha, and the caret.
  struct TextLook {
    const TextTex* tt = nullptr;
    SDL_FRect dst{};
    unsigned char a = 0;  // 0 draws no glyphs
    bool caret = false;
    SDL_FRect caretAt{};
    Color caretColor;
  };
  // One thing to draw, placed on the output.
  struct Drawn {
    Object* o;
    const Image* img;
    const Text* txt;
    float alpha, scale;
    SDL_FRect r;
    ImageLook look;
    TextLook text;
    SDL_Rect box;  // every output pixel it may touch
    bool exact;    // copied pixel for pixel, so drawing it in parts gives the same pixels
  };
  // What a drawn thing put on the output, kept from one pass to the next to find what changed.
  struct Mark {
    uint64_t image = 0, text = 0;  // texture ids, 0 for none
    SDL_FRect dst{}, textDst{}, caretAt{};
    SDL_Rect src{};
    uint32_t caretColor = 0;
    float fill = 1.0f;
    unsigned char press = 0, fade = 0, textAlpha = 0;
    bool caret = false;
    SDL_Rect box{};
    bool operator==(const Mark& o) const;
    size_t hash() const;
  };
  struct TextTex {
    uint64_t id = 0;
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    int lastLineWidth = 0;
    int lastLineTop = 0;
    int lineHeight = 0;
    uint64_t lastUsed = 0;
    size_t bytes() const { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
  };
  using TextKey = std::tuple<std::string, int, uint32_t, int, int, int, uint32_t>;
  // A stand-in first seen in this pass: its size and how it is kept are known at once (what
  // placing it needs); its pixels are drawn on a helper thread while the pass goes on.
  struct StandIn {
    SpriteTex* st = nullptr;
    std::string path;
    int w = 0, h = 0;
    PlaceholderRows rows;
    bool gray = false;
    Color tint;
    PlaceholderLabel label;  // rendered when it was asked for: the font serves one at a time
    SDL_Surface* surf = nullptr;
    // Where the software renderer keeps its pixels, the stand-in is drawn straight into its
    // texture, locked meanwhile (`surf` then shows the texture's pixels); `spare` is the copy
    // of the last column that uploadPicture adds.
    SDL_Texture* tex = nullptr;
    bool spare = false;
    // Drawn: all but the label, which is left to SDL's blit on the caller's thread.
    enum class State { Waiting, Drawn, Made, Failed } state = State::Waiting;
    int opaqueCorner = -1;
    SDL_Rect core{0, 0, 0, 0};
  };

  ImageLook look(Object& o, const Image& img, const SDL_FRect& r, float alpha, float scale);
  void drawImage(const Image& img, const ImageLook& l);
  // Copies the part `src` (in the whole picture's pixels) of a picture to `dst`; a `plain` one
  // (no press, no fade) copied pixel for pixel goes on the target surface directly.
  void copyPicture(const SpriteTex& st, const SDL_Rect& src, const SDL_FRect& dst,
                   SDL_BlendMode mode, bool plain);
  // Copies `part` of a picture to (x, y) of the target surface, blended or not, inside the
  // clip; false when it must be left to the renderer.
  bool copyDirect(SDL_Texture* tex, const SDL_Rect& part, float x, float y, bool blend);
  void setClip(const SDL_Rect* clip);
  void drawOne(const Drawn& d);
  static Mark mark(const Drawn& d);
  // Where this pass must draw, given the last one's marks: disjoint rectangles of the output.
  void findDamage(const SDL_Rect& out);
  struct Shown;
  Shown shownParts(size_t i) const;
  // Draws every visible thing inside `area` of the output.
  void drawArea(const SDL_Rect& area, const SDL_Rect& clip, size_t first,
                const std::vector<SDL_Rect>& holes);
  // The parts of the output a fully opaque screen drawn as `d` leaves uncovered (its round
  // corners), or nothing when `d` is not such a screen.
  bool coversScreen(const Drawn& d, const SDL_FRect& screen, std::vector<SDL_Rect>& holes);
  TextLook textLook(Object& o, const Text& t, const SDL_FRect& r, float alpha, float scale,
                    const Viewport& vp);
  void drawText(const TextLook& l);
  // Where `d` draws an opaque core on the output (empty when it does not).
  static SDL_Rect opaqueOnOutput(const Drawn& d);
  const SpriteTex& sprite(const std::string& path, bool gray, Color tint, int pxW, int pxH);
  // A plain colour of that size (alpha included), for images without a picture.
  const SpriteTex& solid(Color c, int pxW, int pxH);
  const TextTex& text(const std::string& s, int px, Color c, int wrapPx, Align a, int rimPx,
                      Color rim);
  // sprite()'s two ends: a picture file loaded, greyed and tinted into `st` (false when it does
  // not load), or a stand-in queued for the pool, its size known at once.
  bool loadPicture(const std::string& file, bool gray, Color tint, int standH, SpriteTex& st);
  const SpriteTex& standIn(const std::string& path, const std::string& key, bool gray, Color tint,
                           bool square, int standW, int standH, SpriteTex st);
  // Hands a stand-in to the pool; from the second of a pass on, the pool grows as needed.
  void queueStandIn(StandIn job);
  // Waits for the stand-ins of this pass (drawing those still waiting) and makes their
  // textures, in the order they were asked for.
  void makeStandIns();
  void evictTexts();
  void evictSprites();
  void dropUnshownLarge();

  SDL_Renderer* r_;
  FontSet& fonts_;
  const MaterialTable& materials_;
  std::string assetsDir_;
  Log& log_;
  std::map<std::string, SpriteTex> sprites_;
  PictureSearch pictures_;
  std::map<TextKey, TextTex> texts_;
  std::vector<Drawn> drawn_;
  struct StandInBatch;
  std::unique_ptr<StandInBatch> standIns_;
  unsigned standInThreads_;
  uint64_t pass_ = 0;
  uint64_t nextId_ = 0;
  // The last pass, for drawing only what changed since.
  bool keepFrame_ = false;
  bool prevValid_ = false;
  std::vector<Mark> prev_;
  SDL_Rect prevOut_{0, 0, 0, 0};
  Viewport prevVp_;
  Viewport vp_;
  SDL_Surface* target_ = nullptr;
  bool clipped_ = false;
  SDL_Rect clip_{0, 0, 0, 0};
  std::vector<SDL_Rect> damage_;
  // Per drawn thing: where it shows between the opaque middles of later ones.
  struct Shown {
    bool whole = true;
    std::vector<SDL_Rect> parts;
  };
  std::vector<Shown> shown_;
};

// Makes a grey copy of a picture in place (ARGB8888 surfaces), dimmed slightly.
void grayOut(SDL_Surface* s);
// Multiplies a picture's colours and alpha by a tint in place (ARGB8888 surfaces), as a
// colour- and alpha-modulated copy would.
void tintSurface(SDL_Surface* s, Color tint);
// How opaque a picture is (ARGB8888 surfaces): 0 when every pixel is opaque; k > 0 when every
// pixel that is not lies within the four k x k squares at its corners (round corners); -1
// otherwise, or when those squares would reach a quarter of the picture's shorter side.
int opaqueCorner(const SDL_Surface* s);
// The same for a picture kept short (see PlaceholderRows) whose whole height is `wholeH`: the
// answer is the whole picture's.
int opaqueCorner(const SDL_Surface* s, const PlaceholderRows& rows, int wholeH);
// The opaque core of a picture (ARGB8888 surfaces): the widest run of opaque pixels through
// the centre of its middle row, grown up and down while every pixel of the run stays opaque.
// Empty when the centre is not opaque.
SDL_Rect opaqueCore(const SDL_Surface* s);
SDL_Rect opaqueCore(const SDL_Surface* s, const PlaceholderRows& rows, int wholeH);
// Makes the texture of a picture (ARGB8888) for copies that name their source rectangle
// inside the picture's own size; blending on. A `readable` one can be locked to read its
// pixels (the software renderer hands out the picture itself).
SDL_Texture* uploadPicture(SDL_Renderer* r, SDL_Surface* s, bool readable = false);
// A readable picture's texture (as uploadPicture makes it) for a stand-in of w x h kept as
// `rows`, locked to be drawn into through `pixels`, a surface over its pixels (freed by the
// caller, after unlocking the texture). Null when it cannot be had.
SDL_Texture* lockedPicture(SDL_Renderer* r, int w, int h, const PlaceholderRows& rows,
                           SDL_Surface*& pixels, bool& spare);
// Blends `n` ARGB8888 pixels over `dst` with SDL's software blend for x86 (each channel
// s * a / 256 + d * (255 - a) / 256, truncated, the alpha s * 255 / 256 + d * (255 - a) / 256;
// an opaque pixel is copied, a clear one leaves it alone), four pixels at a time with SSE2.
// Whether this build blends that way.
void blendRow(uint32_t* dst, const uint32_t* src, int n);
bool blendsLikeTheRenderer();

}  // namespace eng
