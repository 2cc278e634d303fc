#pragma once
// The usage-analytics client on Android: the start goes to the activity's static method
// "startAnalytics" (key, channel), where the shell hands it to its analytics library.
#ifdef __ANDROID__
#include <jni.h>

#include "engine/services.h"
#include "platform/android_activity.h"

namespace bv {

class AndroidAnalytics final : public eng::Analytics {
 public:
  // Make it on the game's thread (a Java thread), like the video shell.
  explicit AndroidAnalytics(JavaVM* vm) : activity_(vm) {}

  void start(const std::string& appKey, const std::string& channel) override;

 private:
  AndroidActivity activity_;
};

}  // namespace bv
#endif
