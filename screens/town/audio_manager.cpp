/*
 * Plays the background track and the sound effects through the audio sources among this object's
 * children. onStart reads the two stored switches, and PlayBG then picks the track by game model
 * and floor. Two kinds of pause are kept apart: MusicStop lists the effects it paused in stopMusic
 * for MusicUnStop, while leaving the app uses pausedByApp_ and touches just the background track.
 */
#include "screens/town/audio_manager.h"

#include <algorithm>
#include <array>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"

namespace bv {

AudioManager* AudioManager::instance = nullptr;

namespace {
// Not simply the multiples of ten: 30, 70 and 90 are absent, while 98 and 99 are present.
constexpr std::array<int, 9> kBossMusicFloors = {10, 20, 40, 50, 60, 80, 98, 99, 100};
}  // namespace

AudioManager::~AudioManager() {
  // The listener captures `this`, so it must be gone before the object is.
  if (appListener_) engine().removeAppListener(appListener_);
  if (instance == this) {
    instance = nullptr;
    music::uninstall(this);
  }
}

bool AudioManager::isMusicBossFloor(int floor) {
  return std::find(kBossMusicFloors.begin(), kBossMusicFloors.end(), floor) !=
         kBossMusicFloors.end();
}

const char* AudioManager::floorClip() {
  return isMusicBossFloor(GameData::LoadInt(Const::LEVEL)) ? kBossClip : kMonsterClip;
}

void AudioManager::onCreate() {
  if (!instance) {
    instance = this;
    music::install(this);
    appListener_ = engine().addAppListener([this](eng::AppEvent e) {
      if (e == eng::AppEvent::EnterBackground) AppPaused();
      if (e == eng::AppEvent::EnterForeground) AppResumed();
    });
  }
  // Emptied first so that a repeated call does not list a source twice.
  stopMusic.clear();
  audios.clear();
  for (size_t i = 0; i < object().childCount(); ++i) {
    eng::Object* child = object().child(i);
    auto* source = child->get<eng::AudioSource>();
    if (!source) continue;
    if (child->name() == "audBg")
      audBg = source;
    else
      audios.push_back(source);
  }
}

void AudioManager::onStart() {
  // A stored 1 means switched off, here and for effects; any other value means on.
  if (GameData::LoadInt(Const::MUSIC) == 1) {
    isMusic = false;
  } else {
    isMusic = true;
    if (audBg) {
      if (GameData::LoadInt(Const::LEVEL) > 1) audBg->clip = floorClip();
      audBg->play();
    }
  }
  isEffect = GameData::LoadInt(Const::EFFECT) != 1;
}

void AudioManager::PlayAud(const std::string& name) {
  if (!isEffect) return;
  for (eng::AudioSource* a : audios)
    if (a->object().name() == name) a->play();
}

// Needs audBg, which both callers check first.
void AudioManager::playClip(const char* clip) {
  audBg->clip = clip;
  audBg->play();
}

void AudioManager::PlayBG() {
  if (!isMusic || !audBg) return;
  switch (GameManager::currentModel) {
    case GameModel::game:
      if (isMusicBossFloor(GameData::LoadInt(Const::LEVEL))) {
        // Every boss enemy restarts its track.
        playClip(kBossClip);
      } else if (audBg->clip != kMonsterClip || !audBg->isPlaying()) {
        playClip(kMonsterClip);
      }
      break;
    case GameModel::pause:
      audBg->stop();
      break;
    case GameModel::menu:
      if (audBg->clip != kMenuClip)
        playClip(kMenuClip);
      else if (!audBg->isPlaying())
        audBg->play();
      break;
  }
}

void AudioManager::MusicStop() {
  EffectStop();
  if (audBg) audBg->pause();
}

void AudioManager::AppPaused() {
  // Remembers whether the track was playing, so music that was already silent stays so on return.
  pausedByApp_ = audBg && audBg->isPlaying();
  if (pausedByApp_) audBg->pause();
}

void AudioManager::AppResumed() {
  if (pausedByApp_ && isMusic && audBg) audBg->resume();
  pausedByApp_ = false;
}

void AudioManager::EffectStop() {
  stopMusic.clear();
  for (eng::AudioSource* a : audios) {
    // Leaves silent effects off the list, so that resuming does not start them.
    if (!a->isPlaying()) continue;
    a->pause();
    stopMusic.push_back(a);
  }
}

void AudioManager::MusicUnStop() {
  if (!stopMusic.empty() && isEffect) {
    for (eng::AudioSource* a : stopMusic) a->resume();
    // Each paused effect is resumed once; a later resume must not wake a finished sound.
    stopMusic.clear();
  }
  if (!isMusic || !audBg) return;
  switch (GameManager::currentModel) {
    case GameModel::game:
      // Starts the track anew instead of resuming it, since the floor or model may have changed
      // during the pause: floor 40 gets the boss clip, 41 the monster clip.
      playClip(floorClip());
      break;
    case GameModel::menu:
      playClip(kMenuClip);
      break;
    case GameModel::pause:
      audBg->stop();
      break;
  }
}

}  // namespace bv
