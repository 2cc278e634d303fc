#pragma once
// Sound through SDL2_mixer: every named source plays its clip on a mixer channel of its own,
// so each can be paused, resumed and stopped alone. Clips are assets/<clip>.ogg, .wav or .mp3;
// a clip without a file is synthesised from assets/synth: an effect when first played, a
// music track as it plays, a block at a time into the mixer's music stream, so no track is
// ever held whole. A clip with neither (or no sound device) is silence, reported once per clip.
// Nothing waits for sound: the device opens once the first frame is out, and a track's level
// is measured on a thread of its own once it is first asked for, while the screen that asked
// is already shown.
#include <SDL_mixer.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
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
  // Another app's sound: Lost holds the whole device, Ducked plays at a quarter of the volume.
  void setFocus(AudioFocus focus) override;
  AudioFocus focus() const { return focus_; }
  static constexpr int kDuckedVolume = MIX_MAX_VOLUME / 4;

  bool deviceOpen() const { return open_; }
  struct Calls;
  // The file a clip resolves to, or empty when there is none.
  std::string clipFile(const std::string& clip) const;
  // Whether a clip without a file is synthesised.
  bool synthesises(const std::string& clip) const;

  // The host calls it after every frame. The second call (the first frame is out) opens the
  // device and starts what was asked to play meanwhile; later calls start measuring the tracks
  // asked for since the call before, and start the sources whose track has been measured.
  void update();
  // Opens the device now if it is wanted and not open yet (tools and tests).
  void openDeviceNow();
  // Starts measuring every track asked for, and waits until all are done (tools and tests).
  void waitForRenders();
  bool rendersStarted() const { return rendersStarted_; }
  // Fills `len` bytes of the device's format with the music stream's next sound, as the
  // mixer's thread does (tools and tests); leaves the buffer as it is when there is none.
  void mixMusicInto(Uint8* stream, int len) { fillMusic(music_.get(), stream, len); }
  // Which source the music stream plays now (empty for none), and the samples it has played.
  std::string streamingSource() const;
  int64_t streamedSamples() const;
  // The bytes of synthesised sound held now (the effects' samples; music holds none).
  size_t synthesisedBytes() const;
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
    bool waiting = false;   // its track is still being measured, or the device not yet open
    bool streamed = false;  // it plays the music stream
  };
  // The music stream, filled on the mixer's thread from a synthesised track.
  struct Music;
  static void fillMusic(void* music, Uint8* stream, int len);

  void open();
  Mix_Chunk* chunk(const std::string& clip);
  Mix_Chunk* synthChunk(const std::string& clip);
  bool gainPending(const std::string& clip) const;
  void startMeasuring();
  void start(const std::string& name, Source& s);
  void startChannel(const std::string& name, Source& s, Mix_Chunk* c);
  void startStream(const std::string& name, Source& s, float gain);
  bool ownsChannel(const std::string& name, const Source& s) const;
  bool ownsStream(const std::string& name, const Source& s) const;

  std::string assetsDir_;
  const FileSource& files_;
  Log& log_;
  bool wanted_ = false;         // a device is to be opened
  const Calls* mix_ = nullptr;  // the mixer, once a device is asked for
  bool open_ = false;
  AudioFocus focus_ = AudioFocus::Full;
  std::map<std::string, Source> sources_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<int, std::string> channelOwner_;
  std::set<std::string> reported_;
  synth::Library synth_;
  std::atomic<bool> cancel_{false};
  // Tracks asked for and not yet measured (with the update at which they were asked), the
  // gains measured, the thread that measures them.
  std::map<std::string, int> asked_;
  mutable std::mutex gainsMutex_;
  std::map<std::string, float> gains_;
  std::future<void> worker_;
  bool rendersStarted_ = false;
  int updates_ = 0;
  std::unique_ptr<Music> music_;
  std::string streamOwner_;
  // The samples of every synthesised effect, as the mixer plays them.
  std::map<std::string, std::vector<uint8_t>> synthData_;
};

}  // namespace eng
