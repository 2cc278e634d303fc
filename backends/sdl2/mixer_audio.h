#pragma once
// Sound through SDL2_mixer: every named source plays its clip on a mixer channel of its own,
// so each can be paused, resumed and stopped alone. Clips are assets/<clip>.ogg, .wav or .mp3;
// a clip without a file is synthesised from assets/synth (effects when first played, music
// tracks in the background from the start, so the first frame never waits for them); a clip
// with neither (or no sound device) is silence, reported once per clip.
#include <SDL_mixer.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/services.h"
#include "synth/library.h"

namespace eng {

class MixerAudio final : public AudioDevice {
 public:
  // Without `openDevice` (offscreen screenshot runs) no sound device is opened and nothing is
  // synthesised; sources keep their state as they do without a device.
  // Clip files and sound data are read through `files`.
  MixerAudio(std::string assetsDir, Log& log, bool openDevice = true,
             const FileSource& files = plainFiles());
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void play(const std::string& source, const std::string& clip, bool loop) override;
  void pause(const std::string& source) override;
  void resume(const std::string& source) override;
  void stop(const std::string& source) override;
  bool isPlaying(const std::string& source) const override;

  // A synthesised sound made ready for the mixer (see prepare() in the source).
  struct Prepared {
    std::vector<uint8_t> bytes;
    bool raw = false;  // the device's own samples, else a WAV file to convert on loading
  };

  bool deviceOpen() const { return open_; }
  struct Calls;
  // The file a clip resolves to, or empty when there is none.
  std::string clipFile(const std::string& clip) const;
  // Whether a clip without a file is synthesised.
  bool synthesises(const std::string& clip) const;

  // Starts the sources that were asked to play while their track was still being rendered,
  // and from the second frame on, the background render of the tracks. The host calls it
  // after every frame.
  void update();
  // Starts the background render now if it has not started, and waits until it is done
  // (tools and tests).
  void waitForRenders();
  bool rendersStarted() const { return rendersStarted_; }
  // When the phone runs short of memory: frees every synthesised sound that no channel is
  // playing (or holds paused); each is made again when next wanted. Returns the bytes freed.
  size_t dropUnusedSynthesised();

 private:
  // A source without sound (missing clip, no device) still keeps its state, so the game's
  // "is the right track already playing" checks read the same as with sound: a looping clip
  // plays until stopped, a one-shot one ends at once.
  struct Source {
    std::string clip;
    int channel = -1;
    bool loop = false;
    bool paused = false;
    bool silentPlaying = false;
    bool waiting = false;  // its track is still being rendered; update() starts it
  };
  Mix_Chunk* chunk(const std::string& clip);
  Mix_Chunk* synthChunk(const std::string& clip);
  bool renderPending(const std::string& clip) const;
  void startRenders();
  void startChannel(const std::string& name, Source& s, Mix_Chunk* c);
  bool ownsChannel(const std::string& name, const Source& s) const;

  std::string assetsDir_;
  const FileSource& files_;
  Log& log_;
  const Calls* mix_ = nullptr;  // the mixer, once a device is asked for
  bool open_ = false;
  std::map<std::string, Source> sources_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<int, std::string> channelOwner_;
  std::set<std::string> reported_;
  synth::Library synth_;
  std::atomic<bool> cancel_{false};
  // Tracks to render in the background, those rendered and not yet taken, the thread that
  // renders them, then the samples of every raw synthesised chunk.
  std::set<std::string> queued_;
  mutable std::mutex doneMutex_;
  std::map<std::string, Prepared> done_;
  std::future<void> worker_;
  bool rendersStarted_ = false;
  int updates_ = 0;
  std::map<std::string, std::vector<uint8_t>> synthData_;
};

}  // namespace eng
