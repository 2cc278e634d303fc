#pragma once
// What the Android start needs from SDL: the Java VM the game's JNI calls go through.
#ifdef __ANDROID__
#include <jni.h>

namespace eng {

// The Java VM of the app; valid on the thread SDL runs the game on (a Java thread, so the
// app's own classes are found from it).
JavaVM* androidJavaVM();

}  // namespace eng
#endif
