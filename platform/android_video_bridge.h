#pragma once
// The Android shell's rewarded video, reached over JNI: the request goes to the activity's
// static method "showVideoAD", and the activity's native method nativeVideoEnded brings the
// answer back to the engine's main thread.
#ifdef __ANDROID__
#include <jni.h>

#include "engine/engine.h"
#include "engine/services.h"
#include "platform/android_activity.h"

namespace bv {

// The video shell on Android. Make it on the engine's main thread (a Java-attached thread),
// so the activity class is found through the app's class loader and kept.
class AndroidVideoShell final : public eng::VideoShell {
 public:
  explicit AndroidVideoShell(JavaVM* vm) : activity_(vm) {}

  // Where the shell's answer is posted; unbound (nullptr) drops answers.
  static void bind(eng::Engine* engine);

  void showVideo() override;

 private:
  AndroidActivity activity_;
};

}  // namespace bv
#endif
