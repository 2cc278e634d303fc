#pragma once
// The game's one way to the Android activity over JNI: its class, found once on the game's
// thread (a Java thread, so the app's class loader finds it) and kept, the calling thread's
// JNIEnv, and the check that clears a pending Java exception.
#ifdef __ANDROID__
#include <jni.h>

namespace bv {

class AndroidActivity {
 public:
  static constexpr const char* kClass = "com/kq/brightvale/BrightvaleActivity";

  explicit AndroidActivity(JavaVM* vm);
  ~AndroidActivity();
  AndroidActivity(const AndroidActivity&) = delete;
  AndroidActivity& operator=(const AndroidActivity&) = delete;

  // The calling thread's environment (attached when it was not), or null.
  JNIEnv* env() const;
  // The activity's class (a global reference), or null when it was not found.
  jclass type() const { return class_; }
  // Whether the last call threw; a pending exception would abort the process at the next JNI
  // call, so it is described to the log and cleared.
  static bool failed(JNIEnv* env, const char* what);

 private:
  JavaVM* vm_;
  jclass class_ = nullptr;
};

}  // namespace bv
#endif
