/*
 * Turns layout data and game calls into the state that screens draw, and routes pointer, typing,
 * frame and sound events to the game's handlers. Values read by `configure` are written straight
 * into the fields, and the `onCreate` methods then pass some of them on to the owning object.
 * Setters that change what is drawn compare first and mark the object dirty only on a real change,
 * so calling them repeatedly is cheap. Localized labels and text inputs both end in a `Text`,
 * which works out its size, short form and page on request. Tweens are advanced once a frame and
 * reported to the engine as a balanced count.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/engine.h"

namespace eng {

namespace {
// The length check counts the '#', so 7 characters mean an opaque colour and 9 carry alpha.
// "#ff8000" gives 255, 128, 0 with alpha 255. Any other length throws, as does a pair that
// `std::stoi` cannot start to read as hex.
Color parseColor(const nlohmann::json& v) {
  // "#rrggbb" or "#rrggbbaa"
  std::string s = v.get<std::string>();
  if (s.size() != 7 && s.size() != 9)
    throw std::runtime_error("colour \"" + s + "\" is not #rrggbb[aa]");
  auto hex = [&](size_t i) {
    return static_cast<unsigned char>(std::stoi(s.substr(i, 2), nullptr, 16));
  };
  Color c{hex(1), hex(3), hex(5), 255};
  if (s.size() == 9) c.a = hex(7);
  return c;
}

// Continuation bytes in UTF-8 have the form 10xxxxxx, so the walk goes back over them until it
// meets a lead byte or plain ASCII. For "a亿" (one byte, then three) it passes offsets 3 and 2 and
// returns 1. An empty string gives 0.
size_t lastCharStart(const std::string& s) {
  size_t i = s.size();
  while (i > 0) {
    --i;
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  }
  return 0;
}
}  // namespace

// ---- Image

void Image::onCreate() {
  // `raycast` is copied here once, so the layout must have been read before creation; writing the
  // field later does not reach the object.
  object().pointerTarget = raycast;
}

void Image::configure(const nlohmann::json& d) {
  if (d.contains("sprite")) sprite_ = d["sprite"].get<std::string>();
  if (d.contains("material")) material_ = d["material"].get<std::string>();
  if (d.contains("fill")) fill_ = d["fill"].get<float>();
  if (d.contains("color")) color_ = parseColor(d["color"]);
  if (d.contains("raycast")) raycast = d["raycast"].get<bool>();
}

void Image::setSprite(const std::string& s) {
  if (s == sprite_) return;
  sprite_ = s;
  object().markDirty();
}

void Image::setMaterial(const std::string& m) {
  if (m == material_) return;
  material_ = m;
  object().markDirty();
}

void Image::setFillAmount(float f) {
  // Clamped before the comparison, so a bar already full stays clean when it is given 1.2.
  f = std::clamp(f, 0.0f, 1.0f);
  if (f == fill_) return;
  fill_ = f;
  object().markDirty();
}

void Image::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  object().markDirty();
}

void Image::setNativeSize() {
  // A picture that is not in the assets has no size of its own: the layout's size stays, so
  // a stand-in never shrinks a button out from under the finger pressing it.
  if (!engine().resources().spriteExists(sprite_)) return;
  Vec2 s = engine().resources().spriteSize(sprite_);
  object().rect.w = s.x;
  object().rect.h = s.y;
  object().markDirty();
}

// ---- Text

void Text::configure(const nlohmann::json& d) {
  if (d.contains("text")) text_ = d["text"].get<std::string>();
  if (d.contains("size")) size = d["size"].get<int>();
  if (d.contains("color")) color = parseColor(d["color"]);
  if (d.contains("wrap")) wrap = d["wrap"].get<bool>();
  if (d.contains("outline")) outline = std::max(0, d["outline"].get<int>());
  if (d.contains("outlineColor")) outlineColor = parseColor(d["outlineColor"]);
  // The mere presence of "fit" is recorded, even when it is false: that is how a layout opts out
  // of the automatic fitting in `onCreate`.
  if (d.contains("fit")) {
    bestFit = d["fit"].get<bool>();
    fitFromLayout_ = true;
  }
  if (d.contains("short")) shortNumbers = d["short"].get<bool>();
  if (d.contains("linesPerPage")) linesPerPage = std::max(0, d["linesPerPage"].get<int>());
  if (d.contains("minSize")) minSize = std::max(1, d["minSize"].get<int>());
  if (d.contains("align")) {
    std::string a = d["align"].get<std::string>();
    // Any word other than "left" or "right" centres the text.
    align = a == "left" ? Align::Left : a == "right" ? Align::Right : Align::Center;
  }
}

void Text::onCreate() {
  if (fitFromLayout_) return;
  const Object& o = object();
  const bool title = o.name() == "txtTitle" || o.name() == "txtTile";
  const Object* p = o.parent();
  // A button's label may sit on the button itself or on its direct child; deeper descendants are
  // not treated as labels.
  const bool label = o.get<Button>() || (p && p->get<Button>());
  if (!title && !label) return;
  bestFit = true;
  // Adding 0.5 before the cast rounds to the nearest pixel. Size 28 gives 17.3, so 17; size 20
  // gives 12.5, cut to 12 and lifted to 16. The floor is taken from `size` as it is now and does
  // not follow later changes to it. It also replaces a "minSize" from a layout that gave no "fit".
  minSize = std::max(16, static_cast<int>(static_cast<float>(size) * 0.6f + 0.5f));
}

std::string Text::shownText() const {
  if (!shortNumbers || text_.empty()) return text_;
  // The width is tested at the smallest size the text may reach, so shrinking is tried before
  // shortening. `std::min` covers a `size` already below the floor.
  const int smallest = bestFit ? std::min(size, minSize) : size;
  if (engine().measureText(text_, smallest) <= object().rect.w) return text_;
  return shortNumber(text_, engine().localization().text("number.units"));
}

// With units "8:亿,4:万", "9876543210" has ten digits: the head is "98", two more digits bring it to
// four, and the result is "98.76亿". With "3:K", "12000" gives head "12" and fraction "00", which
// is stripped to leave "12K". Working on the string avoids any overflow or floating-point
// rounding.
std::string Text::shortNumber(const std::string& digits, const std::string& units) {
  size_t start = (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) ? 1 : 0;
  // A lone sign, more than 19 digits or any non-digit returns the input unchanged, so ordinary
  // words pass through harmlessly.
  if (start >= digits.size() || digits.size() - start > 19 ||
      digits.find_first_not_of("0123456789", start) != std::string::npos)
    return digits;
  const std::string whole = digits.substr(start);
  // Units are "power:name" pairs, largest first.
  size_t at = 0;
  while (at < units.size()) {
    size_t comma = units.find(',', at);
    if (comma == std::string::npos) comma = units.size();
    const std::string unit = units.substr(at, comma - at);
    at = comma + 1;
    const size_t colon = unit.find(':');
    // An entry without a colon, or with nothing before it, is skipped rather than ending the
    // search.
    if (colon == std::string::npos || colon == 0) continue;
    const size_t power = static_cast<size_t>(std::atoi(unit.c_str()));
    // The number needs more digits than the power so that at least one is left in front: "1000"
    // takes a unit of power 3, "999" does not. The first unit that fits wins, which is why the
    // list must run from largest to smallest.
    if (power == 0 || whole.size() <= power) continue;
    // Truncated, never rounded up: a purse is never shown as more than it holds.
    const std::string head = whole.substr(0, whole.size() - power);
    std::string out = digits.substr(0, start) + head;
    if (head.size() < 4) {
      std::string frac = whole.substr(head.size(), 4 - head.size());
      while (!frac.empty() && frac.back() == '0') frac.pop_back();
      if (!frac.empty()) out += "." + frac;
    }
    return out + unit.substr(colon + 1);
  }
  return digits;
}

int Text::shownSize() const {
  if (!bestFit || text_.empty()) return size;
  const std::string shown = shownText();
  const float room = object().rect.w;
  const Engine& e = engine();
  // Steps down one pixel at a time, measuring the same string that will be drawn. The result may
  // still be too wide at `minSize`; `singleLine` then reports false for a wrapping text. A `size`
  // already below `minSize` is returned as it is.
  int s = size;
  while (s > minSize && e.measureText(shown, s) > room) --s;
  return s;
}

bool Text::singleLine() const {
  if (!wrap) return true;
  if (!bestFit) return false;
  return text_.empty() || engine().measureText(shownText(), shownSize()) <= object().rect.w;
}

// Rounds up: 7 lines at 3 per page make (7 + 2) / 3 = 3 pages. An empty text still has one page,
// so the clamp in `setPage` has a valid range.
int Text::pageCount() const {
  if (linesPerPage <= 0) return 1;
  int lines = 1;
  for (char c : text_) lines += c == '\n';
  // A closing line break starts no line of its own.
  if (!text_.empty() && text_.back() == '\n') --lines;
  return std::max(1, (lines + linesPerPage - 1) / linesPerPage);
}

void Text::setPage(int p) {
  p = std::clamp(p, 0, pageCount() - 1);
  if (p == page_) return;
  page_ = p;
  object().markDirty();
}

// Skips the lines of earlier pages, then takes up to `linesPerPage` more. With two lines per page,
// page 1 of "a\nb\nc\nd\n" starts at offset 4 and ends before the break at 7, giving "c\nd".
std::string Text::pageText() const {
  if (linesPerPage <= 0) return text_;
  const int first = page_ * linesPerPage;
  int line = 0;
  size_t from = 0;
  while (line < first && from != std::string::npos) {
    from = text_.find('\n', from);
    if (from != std::string::npos) ++from;
    ++line;
  }
  if (from == std::string::npos || from >= text_.size()) return {};
  size_t to = from;
  for (int n = 0; n < linesPerPage && to != std::string::npos; ++n) {
    to = text_.find('\n', to);
    // Steps over a break only between lines of this page; after the last one `to` stays on the
    // break, which leaves it out of the result.
    if (to != std::string::npos && n + 1 < linesPerPage) ++to;
  }
  std::string out = text_.substr(from, to == std::string::npos ? std::string::npos : to - from);
  // A final page with fewer lines than it could hold runs to the end of the text, so its closing
  // break is removed here.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void Text::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  // The page is kept where possible, but a shorter text may have fewer pages. `text_` must be
  // assigned first because `pageCount` counts its lines.
  page_ = std::clamp(page_, 0, pageCount() - 1);
  object().markDirty();
}

// ---- Button

void Button::onCreate() {
  object().pointerTarget = true;
  object().minHitSize = hitSize_;
}

void Button::setHitSize(Vec2 s) {
  hitSize_ = s;
  // Before creation the size is only stored, and `onCreate` hands it to the object.
  if (isCreated()) object().minHitSize = s;
}

void Button::configure(const nlohmann::json& d) {
  if (d.contains("interactable")) interactable = d["interactable"].get<bool>();
  // "hit": [w, h], the least touch area around a picture drawn smaller than a fingertip.
  if (d.contains("hit")) {
    const auto& h = d["hit"];
    if (!h.is_array() || h.size() != 2 || !h[0].is_number() || !h[1].is_number())
      throw std::runtime_error("field \"hit\" must be [w, h]");
    hitSize_ = {h[0].get<float>(), h[1].get<float>()};
  }
}

void Button::onPointerDown() {
  pressed_ = true;
  object().markDirty();
}

void Button::onPointerUp() {
  pressed_ = false;
  object().markDirty();
}

void Button::onPointerExit() {
  if (pressed_) {
    pressed_ = false;
    object().markDirty();
  }
}

void Button::setHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  object().markDirty();
}

void Button::onPointerClick() {
  click();
}

void Button::click() {
  if (!interactable || !object().visible()) return;
  // Handlers run in order; one that fails does not stop the next.
  std::vector<Handler> handlers = handlers_;
  // A handler may destroy the button's own object. The reference reveals that, and the loop must
  // then stop before it touches `this` again.
  ObjectRef self(&object());
  for (auto& h : handlers) {
    engine().guard(&object(), "click", h);
    if (!self) break;
  }
}

// ---- TextInput

void TextInput::onCreate() {
  object().pointerTarget = true;
  refreshLabel();
}

void TextInput::configure(const nlohmann::json& d) {
  // Set without calling the change handlers; the label picks it up in `onCreate`.
  if (d.contains("text")) text_ = d["text"].get<std::string>();
  if (d.contains("placeholder")) placeholder = d["placeholder"].get<std::string>();
  if (d.contains("placeholderKey")) placeholderKey = d["placeholderKey"].get<std::string>();
}

void TextInput::onHide() {
  // Only its own focus is given up, so hiding one input leaves another that is being edited alone.
  if (engine().focused() == this) engine().focus(nullptr);
}

void TextInput::onPointerClick() {
  editing_ = true;
  engine().focus(this);
  object().markDirty();
}

void TextInput::setText(const std::string& t) {
  if (t == text_) return;
  // A handler that calls `setText` nests inside this call. Nine nested changes are allowed, at
  // depths 0 to 8; the next one throws, which ends handlers that keep overwriting each other's
  // text.
  if (changeDepth_ > 8)
    throw std::runtime_error("text input change handlers keep replacing the text");
  // Keeps the text this change announces, because a handler may alter `text_`; the comparison in
  // the loop relies on it.
  const std::string value = t;
  text_ = value;
  refreshLabel();
  ++changeDepth_;
  std::vector<Handler> handlers = onChange_;
  for (auto& h : handlers) {
    engine().guard(&object(), "text change", [&] { h(value); });
    // A handler replaced the text: that newer change has already told every handler, so
    // the rest must not hear of this stale one.
    if (text_ != value) break;
  }
  --changeDepth_;
}

void TextInput::type(const std::string& utf8) {
  setText(text_ + utf8);
}

void TextInput::backspace() {
  if (text_.empty()) return;
  setText(text_.substr(0, lastCharStart(text_)));
}

void TextInput::endEdit() {
  // The flag is cleared before the focus is dropped and before handlers run, so a nested `endEdit`
  // finds nothing to finish and the end is reported once per edit.
  bool was = editing_;
  editing_ = false;
  if (engine().focused() == this) engine().focus(nullptr);
  if (!was) return;
  object().markDirty();
  std::vector<Handler> handlers = onEndEdit_;
  for (auto& h : handlers) engine().guard(&object(), "end edit", [&] { h(text_); });
}

void TextInput::refreshLabel() {
  // The input shows its text through a Text on a child named "Text" when there is one.
  if (Object* label = object().find("Text"))
    if (auto* t = label->get<Text>()) {
      std::string hint = placeholder;
      if (!placeholderKey.empty() && engine().localization().has(placeholderKey))
        hint = engine().localization().text(placeholderKey);
      t->setText(text_.empty() ? hint : text_);
    }
  object().markDirty();
}

// ---- LocalizedText

void LocalizedText::onCreate() {
  refresh();
}

void LocalizedText::onDestroy() {}

void LocalizedText::configure(const nlohmann::json& d) {
  if (d.contains("key")) key_ = d["key"].get<std::string>();
}

void LocalizedText::setKey(const std::string& k) {
  key_ = k;
  refresh();
}

void LocalizedText::setToken(const std::string& name, const std::string& value) {
  tokens_[name] = value;
  refresh();
}

void LocalizedText::refresh() {
  if (key_.empty()) return;
  auto* t = object().get<Text>();
  if (!t) return;
  const Localization& loc = engine().localization();
  // The label is read again only when the tables' epoch or the key has changed. Tokens are filled
  // in on each call, so `setToken` works from the cached label.
  if (labelEpoch_ != loc.epoch() || labelKey_ != key_) {
    label_ = loc.text(key_);
    labelKey_ = key_;
    labelEpoch_ = loc.epoch();
  }
  t->setText(Localization::format(label_, tokens_));
}

// ---- Animator

namespace {
// Holds only how long a state lasts, in seconds; its motion is chosen by name in
// `Animator::onFrame`. A name added to the table without a branch there gets the default scale
// pulse.
struct Tween {
  const char* name;
  double duration;
};
// The animation states the scene plays; each is a short tween in game time.
constexpr Tween kTweens[] = {
    {"PlayerATK", 0.25}, {"BeATK", 0.3}, {"txtEnemyChange", 0.6}, {"GetItem", 0.5}, {"Pop", 0.3},
};
const Tween* findTween(const std::string& n) {
  for (auto& t : kTweens)
    if (n == t.name) return &t;
  return nullptr;
}
}  // namespace

void Animator::play(const std::string& state) {
  played_.push_back(state);
  // Bounds the history: on reaching 257 entries the oldest 128 go, leaving 129. Indices into
  // `played()` therefore shift.
  if (played_.size() > 256) played_.erase(played_.begin(), played_.begin() + 128);
  current_ = state;
  t_ = 0.0;
  // `running_` guards the engine's count, so restarting or switching a tween under way adds
  // nothing. A state without a tween leaves `running_` alone; if one was running, the next
  // `onFrame` finds no match and stops it.
  if (!running_ && findTween(state)) {
    running_ = true;
    engine().noteAnimating(+1);
  }
  object().markDirty();
}

void Animator::playFrom(const std::string& state, double elapsed) {
  play(state);
  // Must follow `play`, which resets the time to zero.
  t_ = std::max(0.0, elapsed);
}

// Returns the object to its neutral look and gives back the count taken in `play`. `current_` is
// kept, and `onFrame` still reads it afterwards.
void Animator::stopTween() {
  if (running_) {
    running_ = false;
    engine().noteAnimating(-1);
  }
  object().animOffset = {};
  object().animScale = 1.0f;
  object().animAlpha = 1.0f;
}

Animator::~Animator() {
  // Covers an animator destroyed in mid-tween, whose +1 would otherwise stay in the engine's
  // count.
  if (running_) engine().noteAnimating(-1);
}

void Animator::onHide() {
  stopTween();
}

void Animator::onFrame() {
  if (!running_) return;
  const Tween* tw = findTween(current_);
  if (!tw) {
    stopTween();
    return;
  }
  const bool calm = engine().reducedMotion();
  // A floating text belongs to the fight: it lives on game time in every mode, so at a high
  // speed the texts leave as fast as new ones come. What moves only for show (a flinch, a
  // pulse) runs on real time on the calmer screen, where it is still anyway.
  const bool fightTime = !calm || current_ == "txtEnemyChange";
  t_ += fightTime ? engine().deltaTime() : engine().unscaledDeltaTime();
  double k = std::min(1.0, t_ / tw->duration);
  Object& o = object();
  // A triangle wave from 0 to 1 and back: k = 0.25 gives 0.5, so "PlayerATK" is then 9 units up on
  // its way to 18.
  float s = static_cast<float>(k < 0.5 ? k * 2 : (1 - k) * 2);  // up and back
  if (calm) {
    // Nothing moves: a floating text only fades where it appeared.
    if (current_ == "txtEnemyChange")
      o.animAlpha = static_cast<float>(k < 0.7 ? 1.0 : (1 - k) / 0.3);
  } else if (current_ == "PlayerATK") {
    o.animOffset = {0.0f, -18.0f * s};
  } else if (current_ == "BeATK") {
    // Swaps sides at each eighth of the tween while the swing shrinks from 10 to 0. At k = 0.5 the
    // step is 4, which is even, so the offset is -5.
    o.animOffset = {static_cast<float>((static_cast<int>(k * 8) % 2 ? 1 : -1) * 10.0 * (1 - k)),
                    0.0f};
  } else if (current_ == "txtEnemyChange") {
    o.animOffset = {0.0f, static_cast<float>(-60.0 * k)};
    // Opaque for the first 70 percent, then a linear fade: k = 0.85 gives 0.15 / 0.3 = 0.5. The
    // scale below reaches 1.3 at k = 0.2 and holds there.
    o.animAlpha = static_cast<float>(k < 0.7 ? 1.0 : (1 - k) / 0.3);
    o.animScale = static_cast<float>(1.0 + 0.3 * (k < 0.2 ? k / 0.2 : 1.0));
  } else {
    o.animScale = 1.0f + 0.25f * s;
  }
  o.markDirty();
  if (k >= 1.0) {
    // `stopTween` sets the alpha back to 1, so the floating text has to be made invisible after
    // it; the other order would flash the text back at full strength.
    stopTween();
    // A floating text fades out at the end of its state.
    if (current_ == "txtEnemyChange") o.animAlpha = 0.0f;
  }
}

// ---- DropZone

DropZone::~DropZone() {
  // Only a created zone is registered; a zone that never joined an object (the probe that
  // layout "set" compares types with) has no engine to leave.
  if (isCreated()) engine().removeDropZone(this);
}

void DropZone::onCreate() {
  // The engine receives a plain pointer to this zone, so the zone must be taken off again before
  // it dies.
  engine().addDropZone(this);
}

void DropZone::onDestroy() {
  engine().removeDropZone(this);
}

// ---- AudioSource

void AudioSource::configure(const nlohmann::json& d) {
  if (d.contains("clip")) clip = d["clip"].get<std::string>();
  if (d.contains("loop")) loop = d["loop"].get<bool>();
}

const std::string& AudioSource::sourceName() const {
  const uint64_t epoch = engine().namingEpoch();
  // The empty-name test forces the first read even if the engine's epoch equals the initial 0.
  if (nameEpoch_ != epoch || name_.empty()) {
    name_ = object().path();
    nameEpoch_ = epoch;
  }
  return name_;
}

void AudioSource::play() {
  // `clip` and `loop` are read at this moment; setting them later takes effect with the next
  // `play`.
  engine().audio().play(sourceName(), clip, loop);
}
void AudioSource::pause() {
  engine().audio().pause(sourceName());
}
void AudioSource::resume() {
  engine().audio().resume(sourceName());
}
void AudioSource::stop() {
  engine().audio().stop(sourceName());
}
bool AudioSource::isPlaying() const {
  return engine().audio().isPlaying(sourceName());
}

}  // namespace eng
