#ifdef __ANDROID__
#include "platform/android_activity.h"

#include <android/log.h>

namespace bv {

namespace {

// AttachCurrentThread takes JNIEnv** in the NDK's jni.h and void** in a JDK's; this converts
// to whichever the header at hand asks for, so the bridge builds (and is checked) with both.
struct EnvOut {
  JNIEnv** env;
  operator JNIEnv**() const { return env; }
  operator void**() const { return reinterpret_cast<void**>(env); }
};

}  // namespace

AndroidActivity::AndroidActivity(JavaVM* vm) : vm_(vm) {
  JNIEnv* e = env();
  if (!e) return;
  jclass local = e->FindClass(kClass);
  if (failed(e, "activity class not found") || !local) return;
  class_ = static_cast<jclass>(e->NewGlobalRef(local));
  e->DeleteLocalRef(local);
}

AndroidActivity::~AndroidActivity() {
  if (JNIEnv* e = env(); e && class_) e->DeleteGlobalRef(class_);
}

JNIEnv* AndroidActivity::env() const {
  if (!vm_) return nullptr;
  JNIEnv* e = nullptr;
  jint rc = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
  if (rc == JNI_EDETACHED && vm_->AttachCurrentThread(EnvOut{&e}, nullptr) != JNI_OK)
    return nullptr;
  return rc == JNI_OK || rc == JNI_EDETACHED ? e : nullptr;
}

bool AndroidActivity::failed(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  __android_log_print(ANDROID_LOG_ERROR, "brightvale", "activity: %s", what);
  return true;
}

}  // namespace bv
#endif
