#!/usr/bin/env bash
# Compiles, as far as a machine without the Android NDK or Xcode can, what only the phone
# builds use:
#  - the Android-only C++ (the JNI video bridge and analytics, the Android start-up and asset
#    unpacking) and the iOS start-up, with the host compiler, __ANDROID__ (or BV_IOS) defined,
#    against a JDK's jni.h: syntax and types only (-fsyntax-only);
#  - the Java activity with javac, against android.jar when the machine has one (ANDROID_JAR,
#    or Debian's android-sdk-platform-23), else against the small stand-ins of the Android and
#    SDL classes it uses (tools/phone_check/java).
# Installs the JDK when javac or jni.h is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v javac >/dev/null || ! ls /usr/lib/jvm/*/include/jni.h >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends default-jdk-headless </dev/null
fi
jdk=$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")
[ -f "$jdk/include/jni.h" ] || jdk=$(dirname "$(dirname "$(ls /usr/lib/jvm/*/include/jni.h | head -1)")")

cxx=${CXX:-g++}
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter -I. -Itools/phone_check/include
       -I"$jdk/include" -I"$jdk/include/linux" $(pkg-config --cflags sdl2 SDL2_ttf nlohmann_json))
android_sources=(platform/android_activity.cpp platform/android_video_bridge.cpp platform/android_analytics.cpp
                 backends/sdl2/android_support.cpp backends/sdl2/safe_area.cpp backends/sdl2/sdl_platform.cpp
                 app/main.cpp)
echo "== Android-only C++ (syntax and types, __ANDROID__) =="
for f in "${android_sources[@]}"; do
  "$cxx" "${flags[@]}" -D__ANDROID__ "$f"
  echo "  ok $f"
done
"$cxx" "${flags[@]}" -D__ANDROID__ -DBV_NO_FONTCONFIG backends/sdl2/font.cpp
echo "  ok backends/sdl2/font.cpp (no fontconfig)"
echo "== iOS start-up (syntax and types, BV_IOS) =="
"$cxx" "${flags[@]}" -DBV_IOS app/main.cpp
echo "  ok app/main.cpp"

echo "== Java activity =="
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
jar=${ANDROID_JAR:-/usr/lib/android-sdk/platforms/android-23/android.jar}
activity=app/android/app/src/main/java/com/kq/brightvale/BrightvaleActivity.java
if [ -f "$jar" ]; then
  # The real Android classes; SDL's activity is still the stand-in (its sources come with SDL).
  javac -d "$out" -source 8 -target 8 -Xlint:-options -classpath "$jar" \
    tools/phone_check/java/org/libsdl/app/SDLActivity.java "$activity"
  echo "  ok against $jar"
else
  javac -d "$out" -source 8 -target 8 -Xlint:-options $(find tools/phone_check/java -name '*.java') "$activity"
  echo "  ok against the stand-ins of tools/phone_check/java (no android.jar on this machine)"
fi
