#!/usr/bin/env bash
# Runs the SDL2 demo offscreen in its idle loop and reports how much of one core it uses
# while nothing moves. Usage: tools/measure_idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build="${1:-build}"
seconds="${2:-5}"
demo="$build/tools/sdl_demo/bv_sdl_demo"
[[ -x "$demo" ]] || { echo "no demo at $demo (build the target bv_sdl_demo)" >&2; exit 1; }

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$demo" --seconds $((seconds + 3)) >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

ticks() {  # user + system clock ticks of the process (fields 14 and 15 of /proc/PID/stat)
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"
}
sleep 1  # start-up (font, first drawing) is not idle time
t0=$(ticks); s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks); s1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" \
  'BEGIN { cpu = (b - a) / hz; wall = e - s;
           printf "idle CPU: %.2f%% of one core (%.2f s CPU over %.2f s)\n", 100 * cpu / wall, cpu, wall }'
