#!/usr/bin/env bash
# Plays the first minutes of a new save in the offscreen SDL2 build and writes a screenshot of
# the guide, the menu, the hero sheet and a fight.
#   tools/shots/take_shots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
out="$(mkdir -p "${2:-$root/shots}" && cd "${2:-$root/shots}" && pwd)"
app="$build/app/brightvale"
[[ -x "$app" ]] || { echo "no $app: build the target brightvale first" >&2; exit 1; }

save="$(mktemp -d)"
script="$(mktemp)"
trap 'rm -rf "$save" "$script"' EXIT
sed "s|OUT/|$out/|" "$here/road.txt" > "$script"
SDL_VIDEODRIVER=offscreen "$app" --offscreen --assets "$root/assets" --save-dir "$save" \
  --script "$script" --screenshot "$out/12_end.png"
ls -1 "$out"/*.png
