#!/usr/bin/env bash
# Plays new saves in the offscreen SDL2 build and writes screenshots of
# the guide, the menu, the hero sheet, a fight, a death and the next generation.
#   tools/shots/take_shots.sh [BUILD_DIR] [OUT_DIR]
# BV_SHOT_SIZE=WxH and BV_SHOT_SAFE=T,B,L,R take them on a screen of that size and safe area
# (pixels; the default is the 720x1280 reference screen), as --size and --safe-area do.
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
screen=()
[[ -n "${BV_SHOT_SIZE:-}" ]] && screen+=(--size "$BV_SHOT_SIZE")
[[ -n "${BV_SHOT_SAFE:-}" ]] && screen+=(--safe-area "$BV_SHOT_SAFE")
# Each road starts on a save of its own.
for road in road long_road; do
  mkdir -p "$tmp/$road"
  sed "s|OUT/|$out/|" "$here/$road.txt" > "$tmp/$road.txt"
  SDL_VIDEODRIVER=offscreen "$app" --offscreen --assets "$root/assets" --save-dir "$tmp/$road" \
    "${screen[@]}" --script "$tmp/$road.txt"
done
ls -1 "$out"/*.png
