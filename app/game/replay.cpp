/*
 * Turns a session into a log and plays that log again to see whether it ends the same way.
 * ReplayRecorder hooks the engine's random source, clock and observers to fill a ReplayLog, which
 * toJson and fromJson carry through a file. playReplay then gives a new headless engine the logged
 * seed, save and clock readings and feeds it the frames and inputs. Both sides must number frames
 * alike: 0 is the time before the first frame, and the hash for frame n is taken just before frame
 * n + 1 runs.
 */
#include "app/game/replay.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/game/start.h"
#include "backends/headless/headless.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "platform/desktop_video_shell.h"

namespace bv {

namespace {

// A session of a few hours at 60 frames a second; past that nothing more is kept.
constexpr size_t kMaxFrames = 2'000'000;

// These words are part of the file format, so changing one makes existing logs unreadable. A value
// outside the enum gives "?", which typeFromName does not know, so fromJson refuses a log that
// holds it.
const char* typeName(eng::InputEvent::Type t) {
  using T = eng::InputEvent::Type;
  switch (t) {
    case T::PointerDown:
      return "down";
    case T::PointerMove:
      return "move";
    case T::PointerUp:
      return "up";
    case T::Back:
      return "back";
    case T::Text:
      return "text";
    case T::Backspace:
      return "backspace";
    case T::Submit:
      return "submit";
  }
  return "?";
}

// Searches by calling typeName, so the spelling lives in one place. A new event type needs a case
// there and an entry in this list. When nothing matches, t keeps its value.
bool typeFromName(const std::string& s, eng::InputEvent::Type& t) {
  using T = eng::InputEvent::Type;
  for (T c :
       {T::PointerDown, T::PointerMove, T::PointerUp, T::Back, T::Text, T::Backspace, T::Submit})
    if (s == typeName(c)) {
      t = c;
      return true;
    }
  return false;
}

// The bytes are taken as unsigned char because a byte of 0x80 or more, read as a signed char,
// would widen with its high bits set and give another hash on another platform. The xor comes
// before the multiplication, as FNV-1a defines it.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// A missing file and an empty one both give an empty string; found tells them apart, which the
// recorder needs to know a new player from an empty save.
std::string readFile(const std::filesystem::path& p, bool& found) {
  std::ifstream in(p, std::ios::binary);
  found = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// ---- the log and its file ----

nlohmann::json ReplayLog::toJson() const {
  nlohmann::json j;
  j["format"] = kFormat;
  j["version"] = kVersion;
  j["seed"] = seed;
  // No save becomes null, which fromJson turns back into an empty optional. A save that exists but
  // has no bytes stays an empty string.
  j["startSave"] = startSave ? nlohmann::json(*startSave) : nlohmann::json();
  j["frames"] = frames;
  nlohmann::json in = nlohmann::json::array();
  for (const Input& i : inputs) {
    // An entry is an array whose length depends on its type, for example [12, "down", 100.0,
    // 40.0], [15, "text", "abc"] or [20, "back"].
    nlohmann::json e = {i.frame, typeName(i.event.type)};
    if (i.event.type == eng::InputEvent::Type::PointerDown ||
        i.event.type == eng::InputEvent::Type::PointerMove ||
        i.event.type == eng::InputEvent::Type::PointerUp) {
      e.push_back(i.event.pos.x);
      e.push_back(i.event.pos.y);
    }
    if (i.event.type == eng::InputEvent::Type::Text) e.push_back(i.event.text);
    in.push_back(std::move(e));
  }
  j["inputs"] = std::move(in);
  nlohmann::json clk = nlohmann::json::array();
  for (const Reading& r : clock) clk.push_back({r.frame, r.text});
  j["clock"] = std::move(clk);
  nlohmann::json hs = nlohmann::json::array();
  char hex[20];
  for (const Hash& h : hashes) {
    // Written as 16 hex digits, because JSON readers that keep numbers as doubles lose bits above
    // 2^53. The value 255 becomes 00000000000000ff.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h.value));
    hs.push_back({h.frame, hex});
  }
  j["hashes"] = std::move(hs);
  j["finalSave"] = finalSave;
  return j;
}

std::optional<ReplayLog> ReplayLog::fromJson(const nlohmann::json& j, std::string& error) {
  // at and get throw on a missing key or a wrong type, and stoull on text without hex digits. The
  // catch below turns that into a message, so a caller gets a complete log or none.
  try {
    if (!j.is_object() || j.value("format", "") != kFormat) {
      error = "not a replay of this game";
      return std::nullopt;
    }
    if (j.value("version", 0) != kVersion) {
      error = "a replay of another version (" + j.value("version", nlohmann::json()).dump() + ")";
      return std::nullopt;
    }
    ReplayLog log;
    log.seed = j.at("seed").get<uint64_t>();
    if (!j.at("startSave").is_null()) log.startSave = j.at("startSave").get<std::string>();
    log.frames = j.at("frames").get<std::vector<double>>();
    for (const auto& e : j.at("inputs")) {
      Input i;
      i.frame = e.at(0).get<uint64_t>();
      if (!typeFromName(e.at(1).get<std::string>(), i.event.type)) {
        error = "an input of an unknown kind: " + e.dump();
        return std::nullopt;
      }
      if (e.size() >= 4) i.event.pos = {e.at(2).get<float>(), e.at(3).get<float>()};
      if (i.event.type == eng::InputEvent::Type::Text) i.event.text = e.at(2).get<std::string>();
      log.inputs.push_back(std::move(i));
    }
    for (const auto& r : j.at("clock"))
      log.clock.push_back({r.at(0).get<uint64_t>(), r.at(1).get<std::string>()});
    for (const auto& h : j.at("hashes"))
      log.hashes.push_back(
          {h.at(0).get<uint64_t>(), std::stoull(h.at(1).get<std::string>(), nullptr, 16)});
    log.finalSave = j.at("finalSave").get<std::string>();
    return log;
  } catch (const std::exception& e) {
    error = std::string("a damaged replay: ") + e.what();
    return std::nullopt;
  }
}

bool ReplayLog::write(const std::filesystem::path& file, std::string& error) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << toJson().dump() << '\n';
  // One check is enough: if opening or writing failed, the stream stays in its failed state and
  // the flush reports it.
  if (!out.flush()) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

std::optional<ReplayLog> ReplayLog::read(const std::filesystem::path& file, std::string& error) {
  bool found = false;
  const std::string text = readFile(file, found);
  if (!found) {
    error = "no replay at " + file.string();
    return std::nullopt;
  }
  // The last argument turns exceptions off, so text that is not JSON comes back as a discarded
  // value and gets its own message.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not a replay (no JSON): " + file.string();
    return std::nullopt;
  }
  return fromJson(j, error);
}

std::string replayStateBytes() {
  return GameData::file ? GameData::file->serialize() : std::string();
}

uint64_t replayStateHash() {
  return fnv1a(replayStateBytes());
}

// ---- recording ----

// The device clock as the session saw it: every reading is kept with its frame.
class ReplayRecorder::RecordingClock final : public eng::Clock {
 public:
  RecordingClock(eng::Clock& inner, ReplayRecorder& rec) : inner_(inner), rec_(rec) {}
  eng::DateTime now() override {
    eng::DateTime t = inner_.now();
    // frame_ is still 0 for readings made while the game is being installed; playReplay starts its
    // own frame count at 0 to match them.
    if (!rec_.overflowed_) rec_.log_.clock.push_back({rec_.frame_, t.toText()});
    return t;
  }

 private:
  eng::Clock& inner_;
  ReplayRecorder& rec_;
};

ReplayRecorder* ReplayRecorder::current = nullptr;

ReplayRecorder::ReplayRecorder(eng::Engine& engine, uint64_t seed,
                               const std::filesystem::path& saveFolder)
    : engine_(engine), random_(seed) {
  log_.seed = seed;
  bool found = false;
  std::string bytes = readFile(saveFolder / SaveStore::kMainName, found);
  if (found) log_.startSave = std::move(bytes);
  engine_.setRandom(&random_);
  clock_ = std::make_unique<RecordingClock>(engine_.clock(), *this);
  engine_.setClock(clock_.get());
  engine_.setFrameObserver([this](uint64_t frame, double dt) {
    if (overflowed_) return;
    // The state the previous frame left, every so often.
    if (frame_ > 0 && frame_ % ReplayLog::kHashEvery == 0)
      log_.hashes.push_back({frame_, replayStateHash()});
    // Set after the hash above, which belongs to the previous frame: in the call for frame 61,
    // frame_ is still 60, so the state is stored as that of frame 60.
    frame_ = frame;
    log_.frames.push_back(dt);
    if (log_.frames.size() >= kMaxFrames) overflowed_ = true;
  });
  engine_.setInputObserver([this](uint64_t frame, const eng::InputEvent& e) {
    if (!overflowed_) log_.inputs.push_back({frame, e});
  });
  current = this;
}

ReplayRecorder::~ReplayRecorder() {
  engine_.setFrameObserver(nullptr);
  engine_.setInputObserver(nullptr);
  // A recorder made later has already put itself here and must keep its place.
  if (current == this) current = nullptr;
}

// Works on a copy of the log, so recording goes on and a snapshot can be taken more than once in a
// session.
ReplayLog ReplayRecorder::snapshot() const {
  ReplayLog out = log_;
  out.finalSave = replayStateBytes();
  return out;
}

// ---- playing ----

namespace {

// The device clock as recorded: each reading gives the recorded time, and a reading the
// session did not make (or made in another frame) marks where the replay went its own way.
class ReplayClock final : public eng::Clock {
 public:
  ReplayClock(const std::vector<ReplayLog::Reading>& readings, const uint64_t& frame)
      : readings_(readings), frame_(frame) {}
  eng::DateTime now() override {
    // A stray reading does not advance next_, so the recorded readings still wait for their
    // frames. If the next one belongs to frame 30, a call in frame 25 marks 25 and answers with
    // that reading's time, and the call in frame 30 still finds it.
    if (next_ >= readings_.size() || readings_[next_].frame != frame_) {
      if (!strayAt_) strayAt_ = frame_;
      // Keep the game going with the nearest recorded time.
      const size_t k = std::min(next_, readings_.empty() ? 0 : readings_.size() - 1);
      return readings_.empty() ? eng::DateTime{}
                               : eng::DateTime::parse(readings_[k].text).value_or(eng::DateTime{});
    }
    return eng::DateTime::parse(readings_[next_++].text).value_or(eng::DateTime{});
  }
  uint64_t strayAt() const { return strayAt_; }
  bool allRead() const { return next_ == readings_.size(); }

 private:
  const std::vector<ReplayLog::Reading>& readings_;
  const uint64_t& frame_;
  size_t next_ = 0;
  uint64_t strayAt_ = 0;
};

}  // namespace

ReplayResult playReplay(const ReplayLog& log, const std::string& assetsDir) {
  ReplayResult result;
  // The game's shared objects are one per process; a replay beside a running game would play
  // on that game's save.
  if (GameData::instance) {
    result.message = "a replay cannot be played while a game runs in this program";
    return result;
  }
  std::random_device rd;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("bv-replay-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(folder);
  if (log.startSave) {
    std::ofstream(folder / SaveStore::kMainName, std::ios::binary) << *log.startSave;
  }

  {
    eng::HeadlessHost host(assetsDir);
    eng::Engine& engine = host.engine();
    engine.log().setEcho(false);
    eng::SeededRandom random(log.seed);
    engine.setRandom(&random);
    uint64_t frame = 0;
    ReplayClock clock(log.clock, frame);
    engine.setClock(&clock);
    DesktopVideoShell video;
    video.bind(engine);
    // recordSession stays false, so startGame makes no recorder, which would replace the random
    // source and the clock set above.
    PlatformServices services;
    services.saveFolder = folder;
    services.video = &video;
    startGame(engine, services);

    size_t nextInput = 0, nextHash = 0;
    for (size_t k = 0; k < log.frames.size() && !result.divergedAt; ++k) {
      const uint64_t number = k + 1;
      // Compared before the next frame runs, as it was recorded. A hash mismatch names the
      // checkpoint, not the frame that caused it: in a log of 200 frames, a state that goes wrong
      // in frame 70 is found at 120.
      if (nextHash < log.hashes.size() && log.hashes[nextHash].frame == frame) {
        if (log.hashes[nextHash].value != replayStateHash()) result.divergedAt = frame;
        ++nextHash;
      }
      if (clock.strayAt()) result.divergedAt = clock.strayAt();
      if (result.divergedAt) break;
      // An input carries the number of the frame that handles it, so it must be queued before that
      // frame runs. Several for one frame go in as recorded.
      while (nextInput < log.inputs.size() && log.inputs[nextInput].frame == number)
        engine.pushInput(log.inputs[nextInput++].event);
      frame = number;
      engine.frame(log.frames[k]);
    }
    const bool sameEnd = !result.divergedAt && replayStateBytes() == log.finalSave;
    // A different final save, or recorded readings that were not asked for, cannot be tied to an
    // earlier frame, so the last one played is named.
    if (!result.divergedAt && (!sameEnd || !clock.allRead())) result.divergedAt = frame;
    result.ok = sameEnd && clock.allRead();
    if (result.ok) {
      result.message = "replay matches: " + std::to_string(log.frames.size()) +
                       " frames, the final save is identical";
    } else {
      result.message = "replay diverged at frame " + std::to_string(result.divergedAt) + " of " +
                       std::to_string(log.frames.size());
    }
  }
  std::error_code ec;
  // The host and its engine ended with the block above, before their folder goes. With ec a failed
  // removal does not throw, so the result is still returned.
  std::filesystem::remove_all(folder, ec);
  return result;
}

}  // namespace bv
