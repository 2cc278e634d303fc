#!/usr/bin/env bash
# Plays new saves in the offscreen SDL2 build and writes screenshots of
# the guide, the menu, the hero sheet, a fight, a death and the next generation.
#   tools/shots/take_shots.sh [BUILD_DIR] [OUT_DIR]
# The pictures go to BUILD_DIR/shots unless OUT_DIR is given: inside the build folder, which
# git ignores, so no picture ends up in a commit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
out="$(mkdir -p "${2:-$build/shots}" && cd "${2:-$build/shots}" && pwd)"
app="$build/app/brightvale"
[[ -x "$app" ]] || { echo "no $app: build the target brightvale first" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# Each road starts on a save of its own.
for road in road long_road; do
  mkdir -p "$tmp/$road"
  sed "s|OUT/|$out/|" "$here/$road.txt" > "$tmp/$road.txt"
  SDL_VIDEODRIVER=offscreen "$app" --offscreen --assets "$root/assets" --save-dir "$tmp/$road" \
    --script "$tmp/$road.txt"
done
ls -1 "$out"/*.png
