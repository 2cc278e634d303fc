/*
 * Starts usage analytics by calling a static Java method on the activity class, and does nothing
 * when the environment, the class or the method is missing.
 */
#ifdef __ANDROID__
#include "platform/android_analytics.h"

namespace bv {

void AndroidAnalytics::start(const std::string& appKey, const std::string& channel) {
  JNIEnv* e = activity_.env();
  jclass type = activity_.type();
  if (!e || !type) return;
  jmethodID start =
      e->GetStaticMethodID(type, "startAnalytics", "(Ljava/lang/String;Ljava/lang/String;)V");
  if (AndroidActivity::failed(e, "no static method startAnalytics(String, String)") || !start)
    return;
  jstring key = e->NewStringUTF(appKey.c_str());
  jstring chan = e->NewStringUTF(channel.c_str());
  e->CallStaticVoidMethod(type, start, key, chan);
  // An exception left pending here would spill into the caller's next JNI call.
  AndroidActivity::failed(e, "startAnalytics threw");
  e->DeleteLocalRef(key);
  e->DeleteLocalRef(chan);
}

}  // namespace bv
#endif
