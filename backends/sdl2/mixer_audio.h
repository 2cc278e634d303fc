#pragma once
// Sound through SDL2_mixer: every named source plays its clip on a mixer channel of its own,
// so each can be paused, resumed and stopped alone. Clips are assets/<clip>.ogg, .wav or .mp3;
// a missing clip (or no sound device) is silence, reported once per clip.
#include <SDL_mixer.h>

#include <map>
#include <set>
#include <string>

#include "engine/log.h"
#include "engine/services.h"

namespace eng {

class MixerAudio final : public AudioDevice {
 public:
  MixerAudio(std::string assetsDir, Log& log);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void play(const std::string& source, const std::string& clip, bool loop) override;
  void pause(const std::string& source) override;
  void resume(const std::string& source) override;
  void stop(const std::string& source) override;
  bool isPlaying(const std::string& source) const override;

  bool deviceOpen() const { return open_; }
  // The file a clip resolves to, or empty when there is none.
  std::string clipFile(const std::string& clip) const;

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
  };
  Mix_Chunk* chunk(const std::string& clip);
  bool ownsChannel(const std::string& name, const Source& s) const;

  std::string assetsDir_;
  Log& log_;
  bool open_ = false;
  std::map<std::string, Source> sources_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<int, std::string> channelOwner_;
  std::set<std::string> reported_;
};

}  // namespace eng
