#include "backends/sdl2/safe_area.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(__ANDROID__)
#include <SDL_system.h>
#include <jni.h>
#endif
#if defined(BV_IOS)
#include <objc/message.h>
#include <objc/runtime.h>
#endif

namespace eng {

#if defined(__ANDROID__)

namespace {

// Calls an object method of no arguments returning an object; null on any failure (the
// pending Java exception cleared).
jobject callObject(JNIEnv* env, jobject on, const char* name, const char* sig) {
  if (!on) return nullptr;
  jclass cls = env->GetObjectClass(on);
  jmethodID m = env->GetMethodID(cls, name, sig);
  jobject out = m ? env->CallObjectMethod(on, m) : nullptr;
  env->DeleteLocalRef(cls);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return nullptr;
  }
  return out;
}

int callInt(JNIEnv* env, jobject on, const char* name) {
  jclass cls = env->GetObjectClass(on);
  jmethodID m = env->GetMethodID(cls, name, "()I");
  int out = m ? env->CallIntMethod(on, m) : 0;
  env->DeleteLocalRef(cls);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return 0;
  }
  return out;
}

}  // namespace

// The display cut-out's safe insets (Android 9 and later), in pixels:
// activity.getWindow().getDecorView().getRootWindowInsets().getDisplayCutout().
Insets platformSafeArea(SDL_Window*) {
  Insets out;
  if (SDL_GetAndroidSDKVersion() < 28) return out;
  auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
  if (!env || env->PushLocalFrame(8) != 0) return out;
  jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
  jobject window = callObject(env, activity, "getWindow", "()Landroid/view/Window;");
  jobject decor = callObject(env, window, "getDecorView", "()Landroid/view/View;");
  jobject insets = callObject(env, decor, "getRootWindowInsets", "()Landroid/view/WindowInsets;");
  jobject cutout = callObject(env, insets, "getDisplayCutout", "()Landroid/view/DisplayCutout;");
  if (cutout)
    out = {static_cast<float>(callInt(env, cutout, "getSafeInsetTop")),
           static_cast<float>(callInt(env, cutout, "getSafeInsetBottom")),
           static_cast<float>(callInt(env, cutout, "getSafeInsetLeft")),
           static_cast<float>(callInt(env, cutout, "getSafeInsetRight"))};
  env->PopLocalFrame(nullptr);
  return out;
}

#elif defined(BV_IOS) && defined(SDL_VIDEO_DRIVER_UIKIT)

// UIWindow's safeAreaInsets (iOS 11 and later), in points, read through the Objective-C
// runtime so that this file stays C++. (SDL's window information has its UIKit window only in
// an SDL configured with the UIKit video driver; otherwise the last branch answers.)
Insets platformSafeArea(SDL_Window* window) {
  Insets out;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_UIKIT)
    return out;
  id uiWindow = reinterpret_cast<id>(info.info.uikit.window);
  SEL sel = sel_registerName("safeAreaInsets");
  if (!uiWindow || !class_respondsToSelector(object_getClass(uiWindow), sel)) return out;
  struct EdgeInsets {  // UIEdgeInsets
    double top, left, bottom, right;
  };
#if defined(__arm64__) || defined(__aarch64__)
  auto get = reinterpret_cast<EdgeInsets (*)(id, SEL)>(objc_msgSend);
  EdgeInsets e = get(uiWindow, sel);
#else
  EdgeInsets e{};
  reinterpret_cast<void (*)(EdgeInsets*, id, SEL)>(objc_msgSend_stret)(&e, uiWindow, sel);
#endif
  out = {static_cast<float>(e.top), static_cast<float>(e.bottom), static_cast<float>(e.left),
         static_cast<float>(e.right)};
  return out;
}

#else

Insets platformSafeArea(SDL_Window*) {
  return {};
}

#endif

}  // namespace eng
