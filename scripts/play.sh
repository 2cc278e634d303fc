#!/usr/bin/env bash
# Installs what playing needs when it is missing, fetches the icon set, builds the game alone
# (no tests, benchmarks or demo) with its pictures, and starts it in a window.
# Extra arguments go to the game (for example --save-dir DIR). BV_JOBS caps the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
tools/art/fetch.sh build
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBV_WITH_TESTS=OFF -DBV_WITH_BENCH=OFF \
  -- brightvale
# The pictures are drawn only when the icon set was fetched.
if cmake --build build --target help | grep -q '^art:'; then
  source scripts/jobs.sh
  cmake --build build -j "$(bv_jobs)" --target art
fi
exec build/app/brightvale "$@"
