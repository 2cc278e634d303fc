/*
 * Runs the engine without a window, driven by the caller. HeadlessHost hands its own random
 * source, clock, platform, audio, analytics and video to an Engine, and frames run when a method
 * here or the caller asks for them. The input helpers queue an event and then run a frame, so its
 * effect can be read as soon as they return. RecordingAudio plays nothing: it keeps a list of
 * calls and the last clip and playing flag of each source.
 */
#include "backends/headless/headless.h"

#include <cstdlib>
#include <stdexcept>

namespace eng {

// The first call for a source adds a silent entry without a clip. isPlaying and clipOf search for
// themselves, so asking about an unknown source adds nothing.
RecordingAudio::State& RecordingAudio::state(const std::string& source) {
  for (auto& [name, st] : sources_)
    if (name == source) return st;
  sources_.push_back({source, State{}});
  return sources_.back().second;
}

void RecordingAudio::play(const std::string& source, const std::string& clip, bool) {
  events_.push_back({"play", source, clip});
  State& s = state(source);
  s.clip = clip;
  s.playing = true;
}

void RecordingAudio::pause(const std::string& source) {
  events_.push_back({"pause", source, state(source).clip});
  state(source).playing = false;
}

void RecordingAudio::resume(const std::string& source) {
  State& s = state(source);
  events_.push_back({"resume", source, s.clip});
  // A source without a clip has nothing to resume: the call is logged, but the source stays
  // silent.
  if (!s.clip.empty()) s.playing = true;
}

// Leaves the same state as pause, with the clip kept; the two differ in the event they log.
void RecordingAudio::stop(const std::string& source) {
  events_.push_back({"stop", source, state(source).clip});
  state(source).playing = false;
}

bool RecordingAudio::isPlaying(const std::string& source) const {
  for (auto& [name, st] : sources_)
    if (name == source) return st.playing;
  return false;
}

std::string RecordingAudio::clipOf(const std::string& source) const {
  for (auto& [name, st] : sources_)
    if (name == source) return st.clip;
  return {};
}

// Gives the clips in the order played, repeats included. A suffix "Music" takes the source
// "Audio/Music" and skips "Audio/Click"; an empty one takes every source. The length is compared
// first, so the subtraction cannot wrap.
std::vector<std::string> RecordingAudio::clipsPlayed(const std::string& suffix) const {
  std::vector<std::string> out;
  for (auto& e : events_) {
    if (e.op != "play") continue;
    if (!suffix.empty() &&
        (e.source.size() < suffix.size() ||
         e.source.compare(e.source.size() - suffix.size(), suffix.size(), suffix) != 0))
      continue;
    out.push_back(e.clip);
  }
  return out;
}

HeadlessHost::HeadlessHost(std::string assetsDir) {
  if (assetsDir.empty()) {
    const char* env = std::getenv("BV_ASSETS");
    assetsDir = env ? env : "assets";
  }
  random_ = &seeded;
  Services s;
  s.random = random_;
  s.clock = &clock;
  s.platform = &platform;
  s.audio = &audio;
  s.analytics = &analytics;
  s.video = &video;
  engine_ = std::make_unique<Engine>(s, assetsDir);
  engine_->log().setEcho(std::getenv("BV_LOG") != nullptr);
}

HeadlessHost::~HeadlessHost() = default;

// The host keeps a pointer to r, so r must live as long as it is in use.
void HeadlessHost::useRandom(Random& r) {
  random_ = &r;
  engine_->setRandom(&r);
}

void HeadlessHost::step(double dt) {
  engine_->frame(dt);
}

void HeadlessHost::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine_->frame(dt);
}

void HeadlessHost::run(double seconds, double dt) {
  // Count frames rather than sum deltas, so the number of frames is exact.
  long n = static_cast<long>(seconds / dt + 0.5);
  for (long i = 0; i < n; ++i) engine_->frame(dt);
}

// Tests pred before each frame and once more after the last, so a condition that already holds
// runs no frame. The 0.5 rounds to the nearest count: a quotient of 59.9999 gives 60 frames, not
// 59.
bool HeadlessHost::runUntil(const std::function<bool()>& pred, double maxSeconds, double dt) {
  long n = static_cast<long>(maxSeconds / dt + 0.5);
  for (long i = 0; i < n; ++i) {
    if (pred()) return true;
    engine_->frame(dt);
  }
  return pred();
}

Object& HeadlessHost::at(const std::string& path) {
  Object* o = engine_->find(path);
  if (!o) throw std::runtime_error("no object at \"" + path + "\"");
  return *o;
}

bool HeadlessHost::tap(const std::string& path) {
  return tap(at(path));
}

// Returns whether the topmost hit is the object or something inside it, judged before the press
// changes anything. The press and release are sent either way, in two frames, so false means the
// tap went elsewhere.
bool HeadlessHost::tap(Object& o) {
  Vec2 c = o.worldRect().center();
  Object* hit = engine_->pick(c);
  bool reaches = false;
  for (Object* h = hit; h; h = h->parent())
    if (h == &o) reaches = true;
  // Also fine when the tap lands on a child of the object (a label over a button).
  engine_->pushInput({InputEvent::Type::PointerDown, c, {}});
  step();
  engine_->pushInput({InputEvent::Type::PointerUp, c, {}});
  step();
  return reaches;
}

void HeadlessHost::pressAt(Vec2 p) {
  engine_->pushInput({InputEvent::Type::PointerDown, p, {}});
  step();
}

void HeadlessHost::moveTo(Vec2 p) {
  engine_->pushInput({InputEvent::Type::PointerMove, p, {}});
  step();
}

void HeadlessHost::releaseAt(Vec2 p) {
  engine_->pushInput({InputEvent::Type::PointerUp, p, {}});
  step();
}

// Both centres are taken before the press, so a target that moves meanwhile is not followed. From
// x 0 to 100 in 4 steps the pointer visits 25, 50, 75 and 100.
void HeadlessHost::drag(Object& from, Object& to, int steps) {
  Vec2 a = from.worldRect().center();
  Vec2 b = to.worldRect().center();
  pressAt(a);
  for (int i = 1; i <= steps; ++i) {
    float k = static_cast<float>(i) / static_cast<float>(steps);
    moveTo({a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
  }
  // One more frame at the target so zones see the picture there before the release.
  moveTo(b);
  releaseAt(b);
}

void HeadlessHost::back() {
  engine_->pushInput({InputEvent::Type::Back, {}, {}});
  step();
}

// The tap comes first to give the field the focus; its result is not checked.
void HeadlessHost::typeInto(const std::string& path, const std::string& utf8, bool submit) {
  tap(path);
  engine_->pushInput({InputEvent::Type::Text, {}, utf8});
  step();
  if (submit) {
    engine_->pushInput({InputEvent::Type::Submit, {}, {}});
    step();
  }
}

std::string HeadlessHost::text(const std::string& path) {
  Object& o = at(path);
  if (auto* t = o.get<Text>()) return t->text();
  if (auto* in = o.get<TextInput>()) return in->text();
  throw std::runtime_error("\"" + path + "\" has no text");
}

// A missing object counts as not visible, whereas the readers that go through at throw.
bool HeadlessHost::visible(const std::string& path) {
  Object* o = engine_->find(path);
  return o && o->visible();
}

std::string HeadlessHost::sprite(const std::string& path) {
  auto* img = at(path).get<Image>();
  if (!img) throw std::runtime_error("\"" + path + "\" has no image");
  return img->sprite();
}

std::string HeadlessHost::material(const std::string& path) {
  auto* img = at(path).get<Image>();
  if (!img) throw std::runtime_error("\"" + path + "\" has no image");
  return img->material();
}

float HeadlessHost::fill(const std::string& path) {
  auto* img = at(path).get<Image>();
  if (!img) throw std::runtime_error("\"" + path + "\" has no image");
  return img->fillAmount();
}

// Throws when the object or its animator is missing, so an empty list means that nothing was
// played.
std::vector<std::string> HeadlessHost::animations(const std::string& path) {
  auto* a = at(path).get<Animator>();
  if (!a) throw std::runtime_error("\"" + path + "\" has no animator");
  return a->played();
}

}  // namespace eng
