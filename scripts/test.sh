#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: an optimised
# build, and a build under AddressSanitizer and UndefinedBehaviorSanitizer. Parallel jobs: the
# machine's cores, or BV_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
source scripts/jobs.sh
jobs=$(bv_jobs)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# CI fails on a new warning in the project's code; elsewhere a warning stays a warning.
werror=(-DBV_WERROR=OFF)
if [[ "${CI:-}" == "true" ]]; then werror=(-DBV_WERROR=ON); fi

echo "== phone-only sources (compile check) =="
scripts/check_phones.sh

echo "== sanitizer build (address, undefined) =="
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBV_SANITIZE=ON \
  -DBV_WITH_BENCH=OFF -DBV_WITH_TESTS=ON "${werror[@]}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp" \
  scripts/ctest_summary.sh build-asan asan -j "$jobs" --timeout 600

# The save's writer, the stand-in painters and the sound start threads of their own; a race
# among them fails here (tools/tsan.supp says what inside SDL is let through, and why).
echo "== thread sanitizer build =="
scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" \
  -DBV_SANITIZE_THREAD=ON -DBV_WITH_BENCH=OFF -DBV_WITH_TESTS=ON "${werror[@]}"
TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
  scripts/ctest_summary.sh build-tsan tsan -j "$jobs" --timeout 600

echo "== release build =="
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBV_WITH_TESTS=ON -DBV_WITH_BENCH=ON "${werror[@]}"
scripts/ctest_summary.sh build release -j "$jobs" --timeout 600
