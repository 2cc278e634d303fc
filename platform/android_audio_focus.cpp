/*
 * Translates Android's audio focus numbers into the engine's three states and posts each
 * recognised change to the engine's audio device. The JNI entry works on whichever engine is bound
 * and drops changes while none is.
 */
#include "platform/android_audio_focus.h"

#include <atomic>

namespace bv {

namespace {
std::atomic<eng::Engine*> g_engine{nullptr};
}  // namespace

std::optional<eng::AudioFocus> audioFocusOf(int androidChange) {
  switch (androidChange) {
    case kFocusGain:
    case kFocusGainTransient:
    case kFocusGainTransientMayDuck:
    case kFocusGainTransientExclusive:
      return eng::AudioFocus::Full;
    case kFocusLossTransientCanDuck:
      return eng::AudioFocus::Ducked;
    case kFocusLoss:
    case kFocusLossTransient:
      return eng::AudioFocus::Lost;
    default:
      return std::nullopt;
  }
}

void postAudioFocus(eng::Engine& engine, int androidChange) {
  const std::optional<eng::AudioFocus> focus = audioFocusOf(androidChange);
  if (!focus) return;
  eng::Engine* e = &engine;
  // The lambda copies the focus but holds only a pointer to the engine, which must still exist
  // when the posted call runs.
  engine.post([e, f = *focus] { e->audio().setFocus(f); });
}

void bindAudioFocus(eng::Engine* engine) {
  g_engine.store(engine);
}

}  // namespace bv

#ifdef __ANDROID__
#include <jni.h>

// Called by the activity's focus listener, on Android's main thread.
extern "C" JNIEXPORT void JNICALL
Java_com_kq_brightvale_BrightvaleActivity_nativeAudioFocus(JNIEnv*, jclass, jint change) {
  if (eng::Engine* engine = bv::g_engine.load()) bv::postAudioFocus(*engine, change);
}
#endif
