#pragma once
// The UI elements the screens are made of: images, texts, buttons, a single-line text input,
// localized texts, animators, drop zones, colliders and audio sources.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/object.h"

namespace eng {

inline constexpr const char* kGrayMaterial = "Materical/Gray";

// A picture: a sprite by resource path, an optional material (grey, damage tints), a tint
// colour and a horizontal fill amount for bars.
class Image : public Component {
 public:
  void onCreate() override;
  void configure(const nlohmann::json& data) override;
  const std::string& sprite() const { return sprite_; }
  void setSprite(const std::string& s);
  const std::string& material() const { return material_; }
  void setMaterial(const std::string& m);
  float fillAmount() const { return fill_; }
  void setFillAmount(float f);
  Color color() const { return color_; }
  void setColor(Color c);
  // Resizes the object to the sprite's own size.
  void setNativeSize();
  bool raycast = true;

 private:
  std::string sprite_;
  std::string material_;
  float fill_ = 1.0f;
  Color color_;
};

enum class Align { Left, Center, Right };

// A line or block of text, drawn with the game's CJK font.
class Text : public Component {
 public:
  void configure(const nlohmann::json& data) override;
  // A title (an object named "txtTitle" or "txtTile") and the label of a button fit
  // themselves unless their layout says otherwise ("fit": false): they shrink to fit their
  // rectangle down to a floor of 0.6 of their size (16 at the least), then break into lines.
  void onCreate() override;
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  int size = 28;
  Color color{40, 30, 20, 255};
  Align align = Align::Center;
  bool wrap = true;
  // A dark rim of this many pixels around every glyph (0: none), so the text reads over
  // pictures of any colour; the glyphs keep their own colour inside it.
  int outline = 0;
  Color outlineColor{16, 12, 10, 255};
  // Best fit: the text's size goes down (to `minSize` at the least) until it fits the
  // rectangle's width on one line. A wrapping text that is still too wide at its floor breaks
  // into lines there instead of running out of its rectangle.
  bool bestFit = false;
  int minSize = 16;
  // The size the text is drawn at: `size`, or with best fit the largest size from `size`
  // down to `minSize` at which it fits its rectangle on one line.
  int shownSize() const;
  // Whether the text is drawn on one line: without wrapping, or with best fit while it fits.
  bool singleLine() const;
  // Short numbers (layout "short": true): a whole number that would have to shrink below
  // `minSize` to fit is shown with the units of the player's language instead, truncated to
  // four digits ("98.76亿", "9.876B"), so a purse never turns into tiny print.
  bool shortNumbers = false;
  // What is drawn: the text itself, or its short form.
  std::string shownText() const;
  // A whole number (digits with an optional sign) in the units of `units`, largest first:
  // "8:亿,4:万" or "9:B,6:M,3:K". The number itself when no unit applies or it is no number.
  static std::string shortNumber(const std::string& digits, const std::string& units);
  // Paging of a long block: with `linesPerPage` above 0 the text is drawn from its top, and
  // only lines `page * linesPerPage` onwards, as many as a page holds (the text itself stays
  // whole). Lines are counted at line breaks.
  int linesPerPage = 0;
  int page() const { return page_; }
  int pageCount() const;
  void setPage(int p);
  // The lines the current page shows.
  std::string pageText() const;

 private:
  std::string text_;
  int page_ = 0;
  bool fitFromLayout_ = false;
};

// A button: click handlers run in the order they were added, only while interactable.
class Button : public Component {
 public:
  using Handler = std::function<void()>;
  void onCreate() override;
  void configure(const nlohmann::json& data) override;
  bool wantsPointer() const override { return true; }
  void onPointerDown() override;
  void onPointerUp() override;
  void onPointerClick() override;
  void onPointerExit() override;
  void addClick(Handler h) { handlers_.push_back(std::move(h)); }
  void removeAllClicks() { handlers_.clear(); }
  size_t clickCount() const { return handlers_.size(); }
  // Runs the click handlers as a tap would (used by the back key and by tools).
  void click();
  bool interactable = true;
  // The least touch area, centred on the picture (layout "hit": [w, h]); zero: the picture's
  // own rectangle.
  Vec2 hitSize() const { return hitSize_; }
  void setHitSize(Vec2 s);
  bool pressed() const { return pressed_; }
  // A toggle whose mode is on stays drawn pressed until it is released again.
  void setHeld(bool held);
  bool held() const { return held_; }

 private:
  std::vector<Handler> handlers_;
  bool pressed_ = false;
  Vec2 hitSize_;
  bool held_ = false;
};

// A single-line text input. Its change event fires only when the text really changes; a
// change handler may replace the text, which is a change of its own.
class TextInput : public Component {
 public:
  using Handler = std::function<void(const std::string&)>;
  void onCreate() override;
  void configure(const nlohmann::json& data) override;
  void onHide() override;
  bool wantsPointer() const override { return true; }
  void onPointerClick() override;
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  void addChange(Handler h) { onChange_.push_back(std::move(h)); }
  void addEndEdit(Handler h) { onEndEdit_.push_back(std::move(h)); }
  void type(const std::string& utf8);  // appends, as typing does
  void backspace();                    // removes the last character (never half of one)
  void endEdit();
  bool editing() const { return editing_; }
  std::string placeholder;
  // The placeholder from the label tables, in the current language (layout "placeholderKey");
  // it wins over `placeholder` while the tables hold it.
  std::string placeholderKey;
  // Shows the text, or the placeholder when empty (again after a change of language).
  void refreshLabel();

 private:
  std::string text_;
  std::vector<Handler> onChange_;
  std::vector<Handler> onEndEdit_;
  int changeDepth_ = 0;
  bool editing_ = false;
};

// A text whose content comes from the label tables, with named tokens set by the code.
class LocalizedText : public Component {
 public:
  void onCreate() override;
  void onDestroy() override;
  void configure(const nlohmann::json& data) override;
  const std::string& key() const { return key_; }
  void setKey(const std::string& k);
  void setToken(const std::string& name, const std::string& value);
  const std::map<std::string, std::string>& tokens() const { return tokens_; }
  void refresh();

 private:
  std::string key_;
  std::map<std::string, std::string> tokens_;
  // The label of `key_` as last read, and the tables' count it was read at: a floor label
  // rewritten every floor reads its tables once.
  std::string label_;
  std::string labelKey_;
  uint64_t labelEpoch_ = 0;
};

// Plays named animation states as short tweens of the object's offset, scale and alpha, in
// game time. Every state played is remembered for tests.
class Animator : public Component {
 public:
  ~Animator() override;
  void onFrame() override;
  void onHide() override;
  void play(const std::string& state);
  // Plays a state from `elapsed` seconds into it (a copy taking over a tween under way).
  void playFrom(const std::string& state, double elapsed);
  double elapsed() const { return t_; }
  const std::vector<std::string>& played() const { return played_; }
  const std::string& current() const { return current_; }
  bool running() const { return running_; }

 private:
  void stopTween();
  std::vector<std::string> played_;
  std::string current_;
  double t_ = 0.0;
  bool running_ = false;
};

// Marks an object as something drop zones can detect, by the object's tag.
class Collider : public Component {};

// A 2D area that reports when a tagged collider starts and stops overlapping it.
class DropZone : public Component {
 public:
  ~DropZone() override;
  void onCreate() override;
  void onDestroy() override;
  virtual void onEnter(Object& other) {}
  virtual void onLeave(Object& other) {}
  std::vector<ObjectRef> inside;  // colliders currently overlapping, kept by the engine
};

// A named sound source: the music source or one effect.
class AudioSource : public Component {
 public:
  void configure(const nlohmann::json& data) override;
  std::string clip;
  bool loop = false;
  void play();
  void pause();
  void resume();
  void stop();
  bool isPlaying() const;
  // The device-level name: the object's path, unique in the scene. Kept until an object is
  // renamed or moved, since every sound played and every "is it playing" asks for it.
  const std::string& sourceName() const;

 private:
  mutable std::string name_;
  mutable uint64_t nameEpoch_ = 0;
};

}  // namespace eng
