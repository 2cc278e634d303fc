/*
 * Asks SDL for the calling thread's JNI environment and gets the Java VM from it, null on failure.
 */
#ifdef __ANDROID__
#include "backends/sdl2/android_support.h"

#include <SDL.h>
#include <SDL_system.h>

namespace eng {

JavaVM* androidJavaVM() {
  auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
  if (!env) return nullptr;
  JavaVM* vm = nullptr;
  return env->GetJavaVM(&vm) == JNI_OK ? vm : nullptr;
}

}  // namespace eng
#endif
