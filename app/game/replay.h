#pragma once
// Seeded replays, for bug reports that reproduce: a session records everything that can
// change its course (the random seed and the save it started from, each frame's time step,
// the pointer, key and text input, every reading of the device clock), and playing the record
// headless goes through exactly the same session. The in-memory save is hashed every
// kHashEvery frames, so a replay that goes its own way names the first frame where it did.
// Video answers need no record of their own on the desktop: the stand-in overlay answers
// from the input and the frames' real time, which are recorded.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/random.h"

namespace bv {

struct ReplayLog {
  static constexpr const char* kFormat = "brightvale-replay";
  static constexpr int kVersion = 1;
  static constexpr uint64_t kHashEvery = 60;
  // The largest replay file read: room for three saves at their largest (the start, one
  // import, the end) and a long session's frames. A larger file, or anything that is not a
  // regular file, is refused before a byte is read.
  static constexpr std::size_t kMaxFileBytes = 96u << 20;

  struct Input {
    uint64_t frame = 0;  // the frame that handles it
    eng::InputEvent event;
  };
  struct Reading {
    uint64_t frame = 0;  // the frame during which the clock was read
    std::string text;    // "yyyy-MM-dd HH:mm:ss"
  };
  // A key whose line changed since the check before, with the hash of its new line (none:
  // the key went).
  struct KeyChange {
    std::string key;
    std::optional<uint64_t> line;
  };
  struct Hash {
    uint64_t frame = 0;  // the state after this frame
    uint64_t value = 0;
    std::vector<KeyChange> changes;  // so that a replay can name the first key that differs
  };
  // What the import button was offered (see DataPanel::ImportOffer).
  struct Import {
    uint64_t frame = 0;
    std::string clipboard;
    std::string file;
    int fileProblem = 0;  // an ImportProblem
  };

  uint64_t seed = 0;
  std::optional<std::string> startSave;  // the save file's bytes at the start; none: new player
  std::vector<double> frames;            // frame k ran with frames[k - 1] seconds of real time
  std::vector<Input> inputs;
  std::vector<Reading> clock;
  std::vector<Hash> hashes;
  std::vector<Import> imports;
  std::string finalSave;  // the save's bytes at the end (what a Sync would write)

  nlohmann::json toJson() const;
  // The log a file holds, or nothing with `error` set.
  static std::optional<ReplayLog> fromJson(const nlohmann::json& j, std::string& error);
  // Writes the file atomically; never over one of the save's own files in `saveFolder`.
  bool write(const std::filesystem::path& file, std::string& error,
             const std::filesystem::path& saveFolder = {}) const;
  // Reads a replay file: refused with a line saying why when it is not a regular file, is past
  // kMaxFileBytes, or is a save rather than a replay.
  static std::optional<ReplayLog> read(const std::filesystem::path& file, std::string& error);
};

// The hash of the game's state that replays compare: the bytes a Sync would write now.
uint64_t replayStateHash();
// Those bytes, or empty when no save is open.
std::string replayStateBytes();

// Records a session of `engine` from now on. Make it before the game is installed: it takes
// over the random source (seeded with `seed`) and wraps the device clock; it reads the save
// the session starts from in `saveFolder`. The last one made is `current`.
class ReplayRecorder {
 public:
  ReplayRecorder(eng::Engine& engine, uint64_t seed, const std::filesystem::path& saveFolder);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  static ReplayRecorder* current;

  // The session so far, ending with the state of this moment.
  ReplayLog snapshot() const;
  // Whether the session outgrew what is recorded (then nothing more is kept).
  bool overflowed() const { return overflowed_; }

 private:
  class RecordingClock;
  eng::Engine& engine_;
  eng::SeededRandom random_;
  std::unique_ptr<RecordingClock> clock_;
  ReplayLog log_;
  uint64_t frame_ = 0;
  bool overflowed_ = false;
  std::size_t importBytes_ = 0;
  // Each key's line hash at the last check, to record what changed since.
  std::map<std::string, uint64_t> lastLines_;
};

// What playing a record found.
struct ReplayResult {
  bool ok = false;
  uint64_t divergedAt = 0;  // the first frame found different (0: none, or not reached)
  std::string detail;       // what differed first there: a key of the save, a clock reading...
  std::string message;      // one line for the player or the tester
};

// Plays a record headless in a temporary save folder with the assets in `assetsDir`, and
// checks the state hashes on the way and the final save at the end.
ReplayResult playReplay(const ReplayLog& log, const std::string& assetsDir);

}  // namespace bv
