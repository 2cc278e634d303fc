#ifdef __ANDROID__
#include "platform/android_video_bridge.h"

#include <android/log.h>

#include <atomic>

#include "core/game_manager.h"

namespace bv {

namespace {

std::atomic<eng::Engine*> g_engine{nullptr};

void logError(const char* what) {
  __android_log_print(ANDROID_LOG_ERROR, "brightvale", "video bridge: %s", what);
}

// A pending Java exception would abort the process at the next JNI call; report and clear it.
bool failed(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  logError(what);
  return true;
}

// AttachCurrentThread takes JNIEnv** in the NDK's jni.h and void** in a JDK's; this converts
// to whichever the header at hand asks for, so the bridge builds (and is checked) with both.
struct EnvOut {
  JNIEnv** env;
  operator JNIEnv**() const { return env; }
  operator void**() const { return reinterpret_cast<void**>(env); }
};

}  // namespace

AndroidVideoShell::AndroidVideoShell(JavaVM* vm) : vm_(vm) {
  JNIEnv* e = env();
  if (!e) return;
  jclass local = e->FindClass(kActivityClass);
  if (failed(e, "activity class not found") || !local) return;
  activity_ = static_cast<jclass>(e->NewGlobalRef(local));
  e->DeleteLocalRef(local);
}

AndroidVideoShell::~AndroidVideoShell() {
  if (JNIEnv* e = env(); e && activity_) e->DeleteGlobalRef(activity_);
}

void AndroidVideoShell::bind(eng::Engine* engine) {
  g_engine.store(engine);
}

JNIEnv* AndroidVideoShell::env() const {
  if (!vm_) return nullptr;
  JNIEnv* e = nullptr;
  jint rc = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
  if (rc == JNI_EDETACHED && vm_->AttachCurrentThread(EnvOut{&e}, nullptr) != JNI_OK) return nullptr;
  return rc == JNI_OK || rc == JNI_EDETACHED ? e : nullptr;
}

void AndroidVideoShell::showVideo() {
  JNIEnv* e = env();
  if (!e || !activity_) {
    logError("no activity to ask for a video");
    return;
  }
  // The running activity; without one there is nobody to play the video.
  jfieldID field =
      e->GetStaticFieldID(activity_, "_instance", "Lcom/kq/brightvale/BrightvaleActivity;");
  if (failed(e, "no field _instance") || !field) return;
  jobject running = e->GetStaticObjectField(activity_, field);
  if (failed(e, "reading _instance failed") || !running) return;
  e->DeleteLocalRef(running);
  jmethodID show = e->GetStaticMethodID(activity_, "showVideoAD", "()V");
  if (failed(e, "no static method showVideoAD()") || !show) return;
  e->CallStaticVoidMethod(activity_, show);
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
