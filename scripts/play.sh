#!/usr/bin/env bash
# Installs what is missing, fetches the icon set, builds the game and its pictures and starts
# it in a window.
# Extra arguments go to the game (for example --save-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
tools/art/fetch.sh build
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
exec build/app/brightvale "$@"
