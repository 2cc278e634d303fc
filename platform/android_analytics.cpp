#ifdef __ANDROID__
#include "platform/android_analytics.h"

#include <android/log.h>

#include "platform/android_video_bridge.h"

namespace bv {

namespace {

bool failed(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  __android_log_print(ANDROID_LOG_ERROR, "brightvale", "analytics: %s", what);
  return true;
}

}  // namespace

AndroidAnalytics::AndroidAnalytics(JavaVM* vm) : vm_(vm) {
  JNIEnv* e = env();
  if (!e) return;
  jclass local = e->FindClass(AndroidVideoShell::kActivityClass);
  if (failed(e, "activity class not found") || !local) return;
  activity_ = static_cast<jclass>(e->NewGlobalRef(local));
  e->DeleteLocalRef(local);
}

AndroidAnalytics::~AndroidAnalytics() {
  if (JNIEnv* e = env(); e && activity_) e->DeleteGlobalRef(activity_);
}

JNIEnv* AndroidAnalytics::env() const {
  if (!vm_) return nullptr;
  JNIEnv* e = nullptr;
  return vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK ? e : nullptr;
}

void AndroidAnalytics::start(const std::string& appKey, const std::string& channel) {
  JNIEnv* e = env();
  if (!e || !activity_) return;
  jmethodID start =
      e->GetStaticMethodID(activity_, "startAnalytics", "(Ljava/lang/String;Ljava/lang/String;)V");
  if (failed(e, "no static method startAnalytics(String, String)") || !start) return;
  jstring key = e->NewStringUTF(appKey.c_str());
  jstring chan = e->NewStringUTF(channel.c_str());
  e->CallStaticVoidMethod(activity_, start, key, chan);
  failed(e, "startAnalytics threw");
  e->DeleteLocalRef(key);
  e->DeleteLocalRef(chan);
}

}  // namespace bv
#endif
