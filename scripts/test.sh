#!/usr/bin/env bash
# Installs what is missing, then checks what the phone builds will meet (scripts/check_phones.sh)
# and builds and runs the test suite:
#  - under AddressSanitizer and UndefinedBehaviorSanitizer, and under ThreadSanitizer;
#  - optimised, with the benchmarks built;
#  - with clang against LLVM's libc++, as the phones have it (no benchmarks: Debian's
#    benchmark library is built for GCC's C++ library), checked for calls that iOS 13's libc++
#    lacks;
#  - cross-built with clang for arm64 and armv7 and run under qemu: every suite that needs no
#    SDL (engine, equipment, battle rules, core with the save, synth, layers, screens with the
#    golden lineage); the ARM game libraries are checked for fused multiply-adds.
# Parallel jobs: the machine's cores, or BV_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
source scripts/jobs.sh
jobs=$(bv_jobs)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# CI fails on a new warning in the project's code; elsewhere a warning stays a warning.
werror=(-DBV_WERROR=OFF)
if [[ "${CI:-}" == "true" ]]; then werror=(-DBV_WERROR=ON); fi
# Each step's heading says when it starts, so that a slow step shows in CI's log.
step() { echo "== $* ($(date -u +%H:%M:%S), ${SECONDS}s in) =="; }

step "phone checks"
scripts/check_phones.sh

step "sanitizer build (address, undefined)"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBV_SANITIZE=ON \
  -DBV_WITH_BENCH=OFF -DBV_WITH_TESTS=ON "${werror[@]}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp" \
  scripts/ctest_summary.sh build-asan asan -j "$jobs" --timeout 600

# The save's writer, the stand-in painters and the sound start threads of their own; a race
# among them fails here (tools/tsan.supp says what inside SDL is let through, and why).
step "thread sanitizer build"
scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" \
  -DBV_SANITIZE_THREAD=ON -DBV_WITH_BENCH=OFF -DBV_WITH_TESTS=ON "${werror[@]}"
TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
  scripts/ctest_summary.sh build-tsan tsan -j "$jobs" --timeout 600

step "release build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBV_WITH_TESTS=ON -DBV_WITH_BENCH=ON "${werror[@]}"
scripts/ctest_summary.sh build release -j "$jobs" --timeout 600

step "libc++ build (clang, LLVM's C++ library)"
scripts/build.sh build-libcxx -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
  -DCMAKE_SHARED_LINKER_FLAGS=-stdlib=libc++ -DBV_GTEST_SOURCES=/usr/src/googletest \
  -DBV_WITH_BENCH=OFF -DBV_WITH_TESTS=ON "${werror[@]}"
scripts/ctest_summary.sh build-libcxx libcxx -j "$jobs" --timeout 600
echo "-- calls that iOS 13's libc++ lacks"
tools/phone_check/libcxx_symbols.sh $(find build-libcxx -name 'libbv_*.a' | sort)
echo "  ok none in the game's libraries"

for arch in arm64 armv7; do
  step "$arch cross build (clang, run under qemu)"
  scripts/build.sh "build-$arch" -DCMAKE_TOOLCHAIN_FILE="tools/phone_check/toolchains/$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBV_WITH_SDL=OFF -DBV_WITH_BENCH=OFF -DBV_WITH_TESTS=ON \
    -DBV_GTEST_SOURCES=/usr/src/googletest "${werror[@]}"
  scripts/ctest_summary.sh "build-$arch" "$arch" -j "$jobs" --timeout 600
  echo "-- fused multiply-adds in the $arch game libraries"
  tools/phone_check/fma_check.sh $(find "build-$arch" -name 'libbv_*.a' | sort)
  echo "  ok none"
done
step "done"
