#!/usr/bin/env bash
# How much of one core the game itself uses offscreen in its idle loop: first on the menu, where
# nothing moves, then during a fight at speed 1. Each case starts on a save of its own, made by
# playing the opening guide (and, for the fight, the fight button) with an input script first.
#   tools/measure_idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-5}"
app="$build/app/brightvale"
[[ -x "$app" ]] || { echo "no game at $app (build the target brightvale)" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

tmp="$(mktemp -d)"
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT

guide='wait 2.2
tap-name GuidelinesPanel/imgHeadBorder/guidelines1/inputName
type 勇者
submit
wait 0.2
tap-name GuidelinesPanel/imgHeadBorder/guidelines1/btnSetName
wait 0.2
tap-name GuidelinesPanel/imgHeadBorder/fuidelines2/btnHead2
wait 0.2
tap-name GuidelinesPanel/imgHeadBorder/fuidelines2/btnSetHead
wait 0.2
tap 360 1100
wait 0.5'
# The fight button, then the tap that closes the in-run guide: the run is saved as in progress,
# so the next start goes straight back into the fight.
fight='tap-name MenuPanel/btnFighting
wait 0.5
tap 360 640
wait 1'

ticks() {  # user + system clock ticks of the process (fields 14 and 15 of /proc/PID/stat)
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"
}

# measure NAME SCRIPT_TEXT: prepares a save with the script, then runs the idle loop on it.
measure() {
  local name=$1 script=$2 save="$tmp/$1"
  mkdir -p "$save"
  printf '%s\n' "$script" > "$tmp/$name.txt"
  "$app" --offscreen --assets "$root/assets" --save-dir "$save" --script "$tmp/$name.txt" >/dev/null
  "$app" --offscreen --assets "$root/assets" --save-dir "$save" --seconds $((seconds + 3)) \
    >/dev/null 2>&1 &
  pid=$!
  sleep 1.5  # start-up (fonts, the first drawing) is not idle time
  local t0 s0 t1 s1
  t0=$(ticks); s0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(ticks); s1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  awk -v n="$name" -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { cpu = (b - a) / hz; wall = e - s;
             printf "%-16s %6.2f%% of one core (%.2f s CPU over %.2f s)\n", n ":", 100 * cpu / wall, cpu, wall }'
}

measure menu "$guide"
measure fight-speed-1 "$guide
$fight"
