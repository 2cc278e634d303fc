#pragma once
// The audio focus Android hands the app: the activity's focus listener passes each change to
// the game, which holds, quietens or frees its sound on its own thread. The mapping is plain
// code, checked on any machine; only the JNI entry is Android's.
#include <optional>

#include "engine/engine.h"

namespace bv {

// Android's AudioManager.AUDIOFOCUS_* values, as the listener receives them.
enum AndroidFocusChange : int {
  kFocusGain = 1,
  kFocusGainTransient = 2,
  kFocusGainTransientMayDuck = 3,
  kFocusGainTransientExclusive = 4,
  kFocusLoss = -1,
  kFocusLossTransient = -2,
  kFocusLossTransientCanDuck = -3,
};

// What a change means for the game's sound; nothing for a value Android does not send.
std::optional<eng::AudioFocus> audioFocusOf(int androidChange);

// Hands a change to the engine's thread (the listener runs on Android's main thread, not the
// game's), where the sound device takes it at the next frame.
void postAudioFocus(eng::Engine& engine, int androidChange);

// The engine the JNI entry posts to (null: changes are dropped, as before the game starts).
void bindAudioFocus(eng::Engine* engine);

}  // namespace bv
