#pragma once
#include <string>
#include <vector>

#include "core/music_control.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The one player of background music and sound effects. Effects are the AudioSource children
// of its object, each named after its effect; the music source is the child "audBg".
class AudioManager : public eng::Component, public MusicControl {
 public:
  static constexpr const char* kMenuClip = "Audio/bg_Menu";
  static constexpr const char* kMonsterClip = "Audio/bg_Monstor";
  static constexpr const char* kBossClip = "Audio/bg_Boss";

  // The first one created; cleared when that one goes.
  static AudioManager* instance;

  ~AudioManager() override;
  void onCreate() override;
  void onStart() override;

  void PlayAud(const std::string& name);
  void PlayBG();
  void MusicStop() override;
  void EffectStop();
  void MusicUnStop() override;
  // The app left the screen: the music pauses where it is. Back on screen it goes on, if the
  // player has music on and it was playing when the app left.
  void AppPaused();
  void AppResumed();

  // The floors that have boss music (not every boss floor: 30, 70 and 90 keep the monster
  // track).
  static bool isMusicBossFloor(int floor);

  // Off until the player starts and reads the saved settings: a screen shown while the scene
  // loads must not start music that the player switched off.
  bool isMusic = false;
  bool isEffect = false;
  eng::AudioSource* audBg = nullptr;
  std::vector<eng::AudioSource*> stopMusic;
  std::vector<eng::AudioSource*> audios;

 private:
  // The track of the stored floor: boss or monster music.
  static const char* floorClip();
  void playClip(const char* clip);
  int appListener_ = 0;
  bool pausedByApp_ = false;
};

// The effect every button that acts plays first; silent while no sound player exists.
inline void playClick() {
  if (AudioManager::instance) AudioManager::instance->PlayAud("click");
}

}  // namespace bv
