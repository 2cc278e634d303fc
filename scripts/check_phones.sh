#!/usr/bin/env bash
# Checks, on a machine without the Android NDK, the Android SDK or Xcode, what the phone builds
# will meet there (the README's "Phones" says what this does not reach):
#  - the phone files: one CMake minimum that Gradle's CMake meets and no newer CMake in use,
#    the Android manifest and resources, the Gradle settings, the JNI names and signatures
#    against the Java, Info.plist (tools/phone_check/phone_files.py, which first shows on a
#    broken copy that it reports each kind of fault);
#  - the Android-only and iOS-only C++ (the SDL backend, the platform bridges, the start-up)
#    compiled by clang for 64-bit ARM against LLVM's libc++, as the phones have it, with
#    __ANDROID__ (or BV_IOS) defined and Android's own jni.h and log.h: syntax and types only,
#    since neither bionic nor Apple's C library is here;
#  - the self-tests of the checks that scripts/test.sh runs on the ARM and libc++ builds (no
#    fused multiply-add: tools/phone_check/fma_check.sh; nothing iOS 13's libc++ lacks:
#    tools/phone_check/libcxx_symbols.sh).
# The game's libraries themselves are built against libc++ and for ARM by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

echo "== phone files =="
python3 tools/phone_check/phone_files.py --self-test
python3 tools/phone_check/phone_files.py

echo "== phone-only C++ (clang, arm64, libc++) =="
shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT
# Debian's SDL headers read their configuration from the host's multiarch folder; only that
# folder's SDL files are lent, so that no other x86 header comes before the ARM ones, and the
# x86 intrinsics that configuration names are kept out.
mkdir -p "$shim/SDL2"
ln -s "/usr/include/$(gcc -print-multiarch)/SDL2/"* "$shim/SDL2/"
flags=(--target=aarch64-linux-gnu -stdlib=libc++ -std=c++20 -fsyntax-only
       -ffp-contract=off -Wall -Wextra -Wno-unused-parameter
       -I. -I/usr/include/SDL2 -I"$shim" -I/usr/include/android -I/usr/include/android/nativehelper
       -DSDL_DISABLE_IMMINTRIN_H -DBV_NO_FONTCONFIG -DBV_MIXER_LINKED)
if [[ "${CI:-}" == "true" ]]; then flags+=(-Werror); fi
export BV_FLAGS="${flags[*]}"
compile() {  # compile <defines> <file>...: prints what fails, then how many passed
  local defines=$1; shift
  printf '%s\n' "$@" | xargs -P "$(bv_jobs)" -I{} sh -c 'clang++ $BV_FLAGS '"$defines"' {}'
  echo "  ok $# files"
}
android=(backends/sdl2/*.cpp platform/*.cpp app/main.cpp)
echo "-- Android (__ANDROID__, API 21)"
compile "-D__ANDROID__ -D__ANDROID_API__=21" "${android[@]}"
echo "-- iOS (BV_IOS)"
# A file that reads Apple's own headers on iOS cannot be compiled here; it is named, not hidden.
ios=()
for f in backends/sdl2/*.cpp app/main.cpp; do
  if grep -qE '^\s*#\s*(include|import)\s*<(objc|UIKit|Foundation|CoreFoundation|TargetConditionals)[/.]' "$f"; then
    echo "  not checked here: $f (reads Apple's headers)"
  else
    ios+=("$f")
  fi
done
compile "-DBV_IOS" "${ios[@]}"

echo "== the checks of the ARM and libc++ builds, on small fixtures =="
tools/phone_check/fma_check.sh --self-test
tools/phone_check/libcxx_symbols.sh --self-test
