/*
 * Records a game session as a log, stores that log as JSON, and plays it back headless to see
 * whether the same save comes out. ReplayRecorder hooks the engine's clock, random source and
 * observers and stamps what it sees with a frame number; playReplay feeds the same data back at
 * the same numbers. Both sides count alike: 0 is the time before the first frame, and frames[k] is
 * the step of frame k + 1. Both compare states through replayStateBytes, which serializes the one
 * open save of the process, so a replay cannot run beside a game.
 */
#include "app/game/replay.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/game/start.h"
#include "backends/headless/headless.h"
#include "core/game_data.h"
#include "core/save_files.h"
#include "core/save_format.h"
#include "core/save_store.h"
#include "platform/desktop_video_shell.h"
#include "screens/town/data_panel.h"

namespace bv {

namespace {

// A session of a few hours at 60 frames a second; past that nothing more is kept.
constexpr size_t kMaxFrames = 2'000'000;

// These words are the file format for input kinds, and typeFromName reads them back through this
// same function. A new event type needs a case here and an entry in that function's list; with
// neither it is written as "?" and the replay is refused on reading.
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

// Sets t only when a name matches; on false the caller's value is untouched.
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

// 64-bit FNV-1a: XOR the byte in, then multiply, wrapping modulo 2^64. Recorded files hold these
// values, so any change to the constants or the order makes existing replays diverge. Empty input
// gives the starting constant.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Bytes that may not be UTF-8 (a clipboard's text) as JSON: a string when they are UTF-8, else
// {"hex": "..."}.
nlohmann::json bytesJson(const std::string& bytes) {
  // The JSON library throws when it dumps a string that is not UTF-8, so other bytes are spelled
  // out: the single byte 0xE9 becomes {"hex": "e9"}.
  if (save_format::validUtf8(bytes)) return bytes;
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return nlohmann::json{{"hex", hex}};
}

// The reverse of bytesJson. A value that is neither a string nor an object with "hex" makes at()
// throw, which fromJson turns into an error text.
std::string bytesFromJson(const nlohmann::json& j) {
  if (j.is_string()) return j.get<std::string>();
  const std::string hex = j.at("hex").get<std::string>();
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Fixed width with leading zeros, so 255 gives 00000000000000ff: 16 digits and the terminator,
// which fit the buffer of 20. fromJson reads it back with stoull in base 16.
std::string hexOf(uint64_t v) {
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(v));
  return hex;
}

// The hash of each key's line in the current state.
std::map<std::string, uint64_t> lineHashes() {
  // Stays empty when no save is open. The map sorts by key, which the merge in firstKeyDiffering
  // depends on.
  std::map<std::string, uint64_t> out;
  if (GameData::file)
    GameData::file->forEachLine(
        [&](const std::string& key, std::string_view line) { out.emplace(key, fnv1a(line)); });
  return out;
}

// The first key, in the file's order, whose line differs between two states; empty when none.
std::string firstKeyDiffering(const std::map<std::string, uint64_t>& recorded,
                              const std::map<std::string, uint64_t>& replayed, std::string& how) {
  // Walks both sorted maps in step, so the smaller of the two current keys is one the other side
  // lacks. With recorded {a, c} and replayed {a, b, c}, a matches, then b < c returns b as "not in
  // the recorded save".
  auto a = recorded.begin(), b = replayed.begin();
  while (a != recorded.end() || b != replayed.end()) {
    if (b == replayed.end() || (a != recorded.end() && a->first < b->first)) {
      how = "missing";
      return a->first;
    }
    if (a == recorded.end() || b->first < a->first) {
      how = "not in the recorded save";
      return b->first;
    }
    if (a->second != b->second) {
      how = "holds another value";
      return a->first;
    }
    ++a;
    ++b;
  }
  return {};
}

}  // namespace

// ---- the log and its file ----

nlohmann::json ReplayLog::toJson() const {
  nlohmann::json j;
  j["format"] = kFormat;
  j["version"] = kVersion;
  j["seed"] = seed;
  // Null stands for a session that began with no save, which differs from a save file of zero
  // bytes.
  j["startSave"] = startSave ? nlohmann::json(*startSave) : nlohmann::json();
  j["frames"] = frames;
  nlohmann::json in = nlohmann::json::array();
  for (const Input& i : inputs) {
    // The length of an entry depends on its kind: [12, "down", 100.0, 50.0] for a pointer event,
    // [12, "text", "abc"] for text, and two elements for the rest. fromJson relies on these
    // positions.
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
  for (const Hash& h : hashes) {
    nlohmann::json changes = nlohmann::json::array();
    for (const KeyChange& c : h.changes)
      changes.push_back({bytesJson(c.key), c.line ? nlohmann::json(hexOf(*c.line)) : nullptr});
    hs.push_back({h.frame, hexOf(h.value), std::move(changes)});
  }
  j["hashes"] = std::move(hs);
  nlohmann::json im = nlohmann::json::array();
  for (const Import& i : imports)
    im.push_back({{"frame", i.frame},
                  {"clipboard", bytesJson(i.clipboard)},
                  {"file", bytesJson(i.file)},
                  {"fileProblem", i.fileProblem}});
  j["imports"] = std::move(im);
  j["finalSave"] = finalSave;
  return j;
}

// Format and version are checked before any field is read, so a foreign file gets a plain refusal
// instead of a complaint about a missing field.
std::optional<ReplayLog> ReplayLog::fromJson(const nlohmann::json& j, std::string& error) {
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
    for (const auto& h : j.at("hashes")) {
      Hash hash{h.at(0).get<uint64_t>(), std::stoull(h.at(1).get<std::string>(), nullptr, 16), {}};
      // The list of changes may be absent from an entry; the hash alone is still enough to check
      // the state, though not to name a key.
      if (h.size() > 2)
        for (const auto& c : h.at(2)) {
          KeyChange change{bytesFromJson(c.at(0)), std::nullopt};
          if (!c.at(1).is_null())
            change.line = std::stoull(c.at(1).get<std::string>(), nullptr, 16);
          hash.changes.push_back(std::move(change));
        }
      log.hashes.push_back(std::move(hash));
    }
    if (j.contains("imports"))
      for (const auto& i : j.at("imports"))
        log.imports.push_back({i.at("frame").get<uint64_t>(), bytesFromJson(i.at("clipboard")),
                               bytesFromJson(i.at("file")), i.at("fileProblem").get<int>()});
    log.finalSave = j.at("finalSave").get<std::string>();
    return log;
  } catch (const std::exception& e) {
    // Missing fields, wrong types and numbers that stoull rejects all arrive here as exceptions,
    // so the caller sees nullopt with a reason.
    error = std::string("a damaged replay: ") + e.what();
    return std::nullopt;
  }
}

bool ReplayLog::write(const std::filesystem::path& file, std::string& error,
                      const std::filesystem::path& saveFolder) const {
  // Checked before anything is written. With an empty saveFolder, which is the default, there is
  // nothing to compare with and the check is skipped.
  if (!saveFolder.empty() && save_files::isSaveFile(saveFolder, file)) {
    error = file.string() + " is one of the save's own files; a replay never goes there";
    return false;
  }
  return save_files::writeFileAtomically(file, toJson().dump() + "\n", error);
}

std::optional<ReplayLog> ReplayLog::read(const std::filesystem::path& file, std::string& error) {
  std::string text, problem;
  switch (save_files::readWholeFile(file, kMaxFileBytes, text, problem)) {
    case save_files::ReadResult::Ok:
      break;
    case save_files::ReadResult::Missing:
      error = "no replay at " + file.string();
      return std::nullopt;
    case save_files::ReadResult::NotRegular:
    case save_files::ReadResult::TooLarge:
      error = "not a replay: " + problem + "; it was not read";
      return std::nullopt;
    case save_files::ReadResult::Unreadable:
      error = "cannot read the replay: " + problem;
      return std::nullopt;
  }
  // The last argument turns parse exceptions off; bad JSON comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not a replay (no JSON): " + file.string();
    return std::nullopt;
  }
  // Tested ahead of fromJson, which would refuse a save too but could not say that it is one.
  if (j.is_object() && j.value("format", nlohmann::json()) == save_format::kFormatName) {
    error = file.string() + " is a save of the game, not a replay";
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
    // The reading is filed under the recorder's current frame; those made while the game is being
    // installed, before the first frame, carry 0.
    eng::DateTime t = inner_.now();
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
  std::string bytes, problem;
  if (save_files::readWholeFile(saveFolder / SaveStore::kMainName, SaveStore::kMaxFileBytes, bytes,
                                problem) == save_files::ReadResult::Ok)
    log_.startSave = std::move(bytes);
  engine_.setRandom(&random_);
  // The wrapper has to take the engine's clock before setClock replaces it, or now() would end up
  // calling itself.
  clock_ = std::make_unique<RecordingClock>(engine_.clock(), *this);
  engine_.setClock(clock_.get());
  engine_.setFrameObserver([this](uint64_t frame, double dt) {
    if (overflowed_) return;
    // The state the previous frame left, every so often.
    if (frame_ > 0 && frame_ % ReplayLog::kHashEvery == 0) {
      // Runs before frame_ moves on: when frame 61 is announced, frame_ is still 60 and the hash
      // is filed under 60. playReplay makes its check at the same point.
      ReplayLog::Hash h{frame_, replayStateHash(), {}};
      std::map<std::string, uint64_t> now = lineHashes();
      // At the first check lastLines_ is empty, so every key counts as changed. Later checks list
      // just the differences, and playReplay has to add them up in order.
      for (const auto& [key, line] : now) {
        auto was = lastLines_.find(key);
        if (was == lastLines_.end() || was->second != line) h.changes.push_back({key, line});
      }
      for (const auto& [key, line] : lastLines_)
        if (!now.count(key)) h.changes.push_back({key, std::nullopt});
      lastLines_ = std::move(now);
      log_.hashes.push_back(std::move(h));
    }
    // From here on, clock readings and imports belong to the new frame.
    frame_ = frame;
    log_.frames.push_back(dt);
    // The frame that reaches the limit is still kept. At 60 frames a second, 2,000,000 frames last
    // about 9.3 hours.
    if (log_.frames.size() >= kMaxFrames) overflowed_ = true;
  });
  // Takes the frame number handed in, not frame_, because an input is filed under the frame that
  // handles it.
  engine_.setInputObserver([this](uint64_t frame, const eng::InputEvent& e) {
    if (!overflowed_) log_.inputs.push_back({frame, e});
  });
  // What an import was offered goes into the replay, so that the replay imports it too; a
  // session whose offers would take the replay past what a replay may hold stops recording.
  DataPanel::offerTaken = [this](const DataPanel::ImportOffer& offer) {
    if (overflowed_) return;
    // The budget is 96 MiB less 8 MiB for everything else, so 88 MiB must hold the starting save,
    // all imports so far and one final save of the largest size. An offer that breaks it is not
    // logged, and recording ends there.
    importBytes_ += offer.clipboard.size() + offer.file.size();
    const std::size_t start = log_.startSave ? log_.startSave->size() : 0;
    if (start + importBytes_ + SaveStore::kMaxFileBytes > ReplayLog::kMaxFileBytes - (8u << 20)) {
      overflowed_ = true;
      return;
    }
    log_.imports.push_back(
        {frame_, offer.clipboard, offer.file, static_cast<int>(offer.fileProblem)});
  };
  current = this;
}

ReplayRecorder::~ReplayRecorder() {
  // The three callbacks capture this, so they must not outlive the recorder.
  engine_.setFrameObserver(nullptr);
  engine_.setInputObserver(nullptr);
  DataPanel::offerTaken = nullptr;
  if (current == this) current = nullptr;
}

// Works on a copy, so recording goes on and a later snapshot can be taken. The final save is read
// at the moment of the call, to match the frames logged so far.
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
  // Both arguments are kept by reference: the clock follows playReplay's frame variable as it
  // advances, and the readings must outlive it.
  ReplayClock(const std::vector<ReplayLog::Reading>& readings, const uint64_t& frame)
      : readings_(readings), frame_(frame) {}
  eng::DateTime now() override {
    // A stray reading uses up nothing, so next_ still points at the record's next entry. If the
    // replay skips a reading, that entry's frame is past and all later readings count as stray.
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
  // A random name keeps replays apart; the folder holds the recorded starting save, or nothing for
  // a new player.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("bv-replay-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(folder);
  if (log.startSave) {
    std::ofstream(folder / SaveStore::kMainName, std::ios::binary) << *log.startSave;
  }
  // The imports give back what the session's import button was offered, in order and frame.
  size_t nextImport = 0;
  uint64_t strayImportAt = 0;

  {
    // The host lives inside this block so that it is gone before the save folder is deleted below.
    eng::HeadlessHost host(assetsDir);
    eng::Engine& engine = host.engine();
    engine.log().setEcho(false);
    eng::SeededRandom random(log.seed);
    // Seed and clock must be in place before startGame, as they were while recording: installing
    // the game may already read the clock or draw random numbers.
    engine.setRandom(&random);
    uint64_t frame = 0;
    ReplayClock clock(log.clock, frame);
    engine.setClock(&clock);
    DesktopVideoShell video;
    video.bind(engine);
    PlatformServices services;
    services.saveFolder = folder;
    services.video = &video;
    DataPanel::offerSource = [&]() -> std::optional<DataPanel::ImportOffer> {
      // The next import must belong to the current frame. Otherwise the game gets no offer, and
      // the loop below reports the first such frame.
      if (nextImport >= log.imports.size() || log.imports[nextImport].frame != frame) {
        if (!strayImportAt) strayImportAt = frame;
        return std::nullopt;
      }
      const ReplayLog::Import& i = log.imports[nextImport++];
      return DataPanel::ImportOffer{i.clipboard, i.file, static_cast<ImportProblem>(i.fileProblem)};
    };
    startGame(engine, services);

    std::map<std::string, uint64_t> recordedLines;
    size_t nextInput = 0, nextHash = 0;
    for (size_t k = 0; k < log.frames.size() && !result.divergedAt; ++k) {
      const uint64_t number = k + 1;
      if (nextHash < log.hashes.size() && log.hashes[nextHash].frame == frame) {
        const ReplayLog::Hash& h = log.hashes[nextHash];
        // Applied even when the hash matches, since each later list builds on this one. A key
        // without a hash was removed from the save.
        for (const ReplayLog::KeyChange& c : h.changes) {
          if (c.line)
            recordedLines[c.key] = *c.line;
          else
            recordedLines.erase(c.key);
        }
        if (h.value != replayStateHash()) {
          result.divergedAt = frame;
          std::string how;
          // A record without the changes (an older one) can only name the frame.
          const std::string key = h.changes.empty() && nextHash > 0
                                      ? std::string()
                                      : firstKeyDiffering(recordedLines, lineHashes(), how);
          if (!key.empty()) result.detail = "key " + save_format::quoteKey(key) + " " + how;
        }
        ++nextHash;
      }
      // A stray reading shows up at the start of the following frame's turn. A state difference
      // found just above takes precedence.
      if (clock.strayAt() && !result.divergedAt) {
        result.divergedAt = clock.strayAt();
        result.detail = "the device clock was read where the session did not read it";
      }
      if (strayImportAt && !result.divergedAt) {
        result.divergedAt = strayImportAt;
        result.detail = "an import the session did not make";
      }
      if (result.divergedAt) break;
      // Inputs are queued before the frame that handles them runs, and frame is advanced before
      // engine.frame so that readings and imports made inside it match their recorded number.
      while (nextInput < log.inputs.size() && log.inputs[nextInput].frame == number)
        engine.pushInput(log.inputs[nextInput++].event);
      frame = number;
      engine.frame(log.frames[k]);
    }
    // The lambda refers to locals of this block and must not be called after it ends.
    DataPanel::offerSource = nullptr;
    const bool allImported = nextImport == log.imports.size();
    const bool sameEnd = !result.divergedAt && replayStateBytes() == log.finalSave;
    if (!result.divergedAt && (!sameEnd || !clock.allRead() || !allImported)) {
      // A difference after the last hash check is reported at the final frame: in a session of 150
      // frames the last check is at 120, so one arising in frame 130 is given as 150.
      result.divergedAt = frame;
      if (!sameEnd) {
        std::string how;
        // The recorded final save is loaded for its lines, because recordedLines reaches no
        // further than the last check.
        SaveStore recorded([](const std::string&) {});
        std::string error;
        std::map<std::string, uint64_t> lines;
        if (recorded.loadBytes(log.finalSave, error))
          recorded.forEachLine([&](const std::string& key, std::string_view line) {
            lines.emplace(key, fnv1a(line));
          });
        const std::string key = firstKeyDiffering(lines, lineHashes(), how);
        if (!key.empty()) result.detail = "key " + save_format::quoteKey(key) + " " + how;
      } else if (!allImported) {
        result.detail = "an import of the session was not made";
      } else {
        result.detail = "a reading of the device clock was not made";
      }
    }
    result.ok = sameEnd && clock.allRead() && allImported;
    if (result.ok) {
      result.message = "replay matches: " + std::to_string(log.frames.size()) +
                       " frames, the final save is identical";
    } else {
      result.message = "replay diverged at frame " + std::to_string(result.divergedAt) + " of " +
                       std::to_string(log.frames.size());
      // The input the replay handled last before the difference showed: where to look first.
      const ReplayLog::Input* last = nullptr;
      // Inputs are in frame order, so the last match wins: with inputs at 10, 40 and 70 and a
      // divergence at 60, the one at 40 is named.
      for (const ReplayLog::Input& i : log.inputs)
        if (i.frame <= result.divergedAt) last = &i;
      if (!result.detail.empty()) result.message += ": " + result.detail;
      if (last)
        result.message += "; the last input before it: frame " + std::to_string(last->frame) +
                          " (" + typeName(last->event.type) + " at " +
                          std::to_string(static_cast<int>(last->event.pos.x)) + "," +
                          std::to_string(static_cast<int>(last->event.pos.y)) + ")";
    }
  }
  std::error_code ec;
  // The error code overload keeps a failed deletion from throwing away the result.
  std::filesystem::remove_all(folder, ec);
  return result;
}

}  // namespace bv
