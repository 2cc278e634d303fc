#pragma once
// What the Android start needs from SDL: the Java VM the game's JNI calls go through, and the
// game's assets as plain files.
#ifdef __ANDROID__
#include <jni.h>

#include <string>

namespace eng {

// The Java VM of the app; valid on the thread SDL runs the game on (a Java thread, so the
// app's own classes are found from it).
JavaVM* androidJavaVM();

// The files packed in the APK cannot be opened as plain files, and the engine reads plain
// files. They are copied once per build into the app's internal storage, guided by the list
// "assets.list" that the build packs with them (first line: the build's stamp; then one path a
// line). Returns the folder to use as the assets folder, or an empty string with `error` set.
std::string unpackAndroidAssets(std::string& error);

}  // namespace eng
#endif
