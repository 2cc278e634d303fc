#!/usr/bin/env bash
# Records the replay corpus again: plays every input script of tools/replays/ offscreen with
# --record and writes tests/replays/<script>.replay.json, which CTest replays to the same save.
#   tools/replays/record.sh [BUILD_DIR] [NAME...]
# A change that moves a random draw or a saved value makes the corpus diverge: run this,
# check that the new recordings still do what their scripts say, and say why in the commit.
#
# The first lines of a script say where it starts:
#   # start: new      a first start (the guide)
#   # start: NAME     tests/replays/starts/NAME.json as the save
#   # offer: NAME     tests/replays/starts/NAME.json as the export file an import finds
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
shift || true
app="$build/app/brightvale"
[[ -x "$app" ]] || { echo "no $app: build the target brightvale first" >&2; exit 1; }
out="$root/tests/replays"
starts="$out/starts"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for s in "$here"/*.txt; do names+=("$(basename "$s" .txt)"); done
fi
for name in "${names[@]}"; do
  script="$here/$name.txt"
  [[ -f "$script" ]] || { echo "no script $script" >&2; exit 1; }
  dir="$tmp/$name/save" home="$tmp/$name/home"
  mkdir -p "$dir" "$home/Documents"
  start="$(sed -n 's/^# start: *//p' "$script" | head -1)"
  offer="$(sed -n 's/^# offer: *//p' "$script" | head -1)"
  [[ -n "$start" && "$start" != new ]] && cp "$starts/$start.json" "$dir/SaveData.json"
  [[ -n "$offer" ]] && cp "$starts/$offer.json" "$home/Documents/Brightvale-save.json"
  # The same seed and the same folders each time, so that a recording changes only when the
  # game does. The clock is the machine's; the recording keeps every reading.
  HOME="$home" XDG_CONFIG_HOME="$home/.config" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 BV_SEED=20270103 \
    SDL_VIDEODRIVER=offscreen "$app" --offscreen --assets "$root/assets" --save-dir "$dir" \
    --record "$out/$name.replay.json" --script "$script" >"$tmp/$name.log" 2>&1 ||
    { cat "$tmp/$name.log" >&2; echo "recording $name failed" >&2; exit 1; }
  # Each recording must replay before it is kept.
  "$app" --assets "$root/assets" --replay "$out/$name.replay.json"
  printf '%s: %s bytes\n' "$name" "$(wc -c <"$out/$name.replay.json")"
done
