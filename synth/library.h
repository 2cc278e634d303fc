#pragma once
// The game's synthesised sounds, loaded from data: an effect table (effects.json, effects by
// name) and one note file per music track (music/*.json, each naming its clip path).
#include <atomic>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/file_source.h"
#include "synth/sound.h"

namespace synth {

class Library {
 public:
  // Reads <dir>/effects.json and every <dir>/music/*.json. Returns one line per problem
  // (a file that does not read, a record with a bad field); what did load stays usable.
  std::vector<std::string> load(const std::string& dir,
                                const eng::FileSource& files = eng::plainFiles());

  // Adds the effects of one table, or one track; `source` names it in the error returned
  // (empty when it loaded). A table with an error adds nothing.
  std::string addEffects(const nlohmann::json& table, const std::string& source);
  std::string addSong(const nlohmann::json& track, const std::string& source);

  bool has(const std::string& clip) const { return isEffect(clip) || isMusic(clip); }
  bool isEffect(const std::string& clip) const { return effects_.count(clip) != 0; }
  bool isMusic(const std::string& clip) const { return songs_.count(clip) != 0; }
  bool empty() const { return effects_.empty() && songs_.empty(); }

  // The sound of a clip: an effect by its name, a track by its clip path ("Audio/bg_Menu").
  // Empty for an unknown clip or a cancelled render.
  std::vector<float> render(const std::string& clip,
                            const std::atomic<bool>* cancel = nullptr) const;

  std::vector<std::string> effectNames() const;
  std::vector<std::string> musicClips() const;
  const Song* song(const std::string& clip) const;
  const Effect* effect(const std::string& name) const;

 private:
  std::map<std::string, Effect> effects_;
  std::map<std::string, Song> songs_;
};

// Frequency of a note name such as "A4", "C#5" or "Bb2"; false if it is not one.
bool noteFrequency(const std::string& name, float& hz);

}  // namespace synth
