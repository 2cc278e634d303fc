/*
 * Asks the Android activity to play a video and carries its end back into the game. The request
 * runs through JNI on the caller's thread. The answer arrives on the activity's thread in the
 * exported native function, which only posts a task to the bound engine; that task calls
 * GameManager::AdvCallBack.
 */
#ifdef __ANDROID__
#include "platform/android_video_bridge.h"

#include <android/log.h>

#include <atomic>

#include "core/game_manager.h"

namespace bv {

namespace {

// Atomic because the activity's thread reads it while bind may store from another.
std::atomic<eng::Engine*> g_engine{nullptr};

void logError(const char* what) {
  __android_log_print(ANDROID_LOG_ERROR, "brightvale", "video bridge: %s", what);
}

bool failed(JNIEnv* env, const char* what) {
  return AndroidActivity::failed(env, what);
}

}  // namespace

void AndroidVideoShell::bind(eng::Engine* engine) {
  g_engine.store(engine);
}

void AndroidVideoShell::showVideo() {
  JNIEnv* e = activity_.env();
  jclass type = activity_.type();
  if (!e || !type) {
    logError("no activity to ask for a video");
    return;
  }
  // The running activity; without one there is nobody to play the video.
  jfieldID field = e->GetStaticFieldID(type, "_instance", "Lcom/kq/brightvale/BrightvaleActivity;");
  if (failed(e, "no field _instance") || !field) return;
  jobject running = e->GetStaticObjectField(type, field);
  if (failed(e, "reading _instance failed") || !running) return;
  // Only the null test was needed: showVideoAD is static and takes no instance.
  e->DeleteLocalRef(running);
  jmethodID show = e->GetStaticMethodID(type, "showVideoAD", "()V");
  if (failed(e, "no static method showVideoAD()") || !show) return;
  e->CallStaticVoidMethod(type, show);
  failed(e, "showVideoAD() threw");
}

}  // namespace bv

// Called by the activity (on its own thread) when the video has ended.
extern "C" JNIEXPORT void JNICALL
Java_com_kq_brightvale_BrightvaleActivity_nativeVideoEnded(JNIEnv*, jclass) {
  eng::Engine* engine = bv::g_engine.load();
  if (!engine) return;
  engine->post([] {
    if (bv::GameManager::instance) bv::GameManager::instance->AdvCallBack();
  });
}
#endif
