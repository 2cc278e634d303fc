#pragma once
// The Android shell's rewarded video, reached over JNI: the request goes to the activity's
// static method "showVideoAD", and the activity's native method nativeVideoEnded brings the
// answer back to the engine's main thread.
#ifdef __ANDROID__
#include <jni.h>

#include "engine/engine.h"
#include "engine/services.h"

namespace bv {

// The video shell on Android. Make it on the engine's main thread (a Java-attached thread),
// so the activity class is found through the app's class loader and kept.
class AndroidVideoShell final : public eng::VideoShell {
 public:
  static constexpr const char* kActivityClass = "com/kq/brightvale/BrightvaleActivity";

  explicit AndroidVideoShell(JavaVM* vm);
  ~AndroidVideoShell() override;
  AndroidVideoShell(const AndroidVideoShell&) = delete;
  AndroidVideoShell& operator=(const AndroidVideoShell&) = delete;

  // Where the shell's answer is posted; unbound (nullptr) drops answers.
  static void bind(eng::Engine* engine);

  void showVideo() override;

 private:
  JNIEnv* env() const;
  JavaVM* vm_;
  jclass activity_ = nullptr;  // global reference
};

}  // namespace bv
#endif
