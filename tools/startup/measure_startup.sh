#!/usr/bin/env bash
# Start-up and memory of the game against a bare SDL2 + SDL2_ttf program that shows one CJK
# line (bv_minimal_cjk), run in turns so all see the same machine:
#   - the splash: the first frame drawn, written to a PNG;
#   - the first menu frame of a player past the opening guide;
#   - the resident memory at its peak by the time a fight has run for five seconds.
# Every game run writes its 720x1280 frame to a PNG, so the bare program is weighed doing the
# same: its line drawn on a 720x1280 frame and that frame written with the same call ("bare
# program"). The first yardstick, which writes only the line's own small picture, is run and
# reported beside it ("line only"): against it the game also pays for encoding a full screen.
# Usage: tools/startup/measure_startup.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-7}"
app="$build/app/brightvale"
bare="$build/tools/startup/bv_minimal_cjk"
for exe in "$app" "$bare"; do
  [[ -x "$exe" ]] || { echo "no $exe (build the targets brightvale and bv_minimal_cjk)" >&2; exit 1; }
done
export SDL_VIDEODRIVER=offscreen BV_SEED=1

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# A player past the opening guide: the first steps of the screenshot road, played once.
sed -n '/^wait 2.2/,/^tap 360 1100/p' "$root/tools/shots/road.txt" | grep -v '^shot' > "$tmp/guide.txt"
"$app" --assets "$root/assets" --save-dir "$tmp/player" --script "$tmp/guide.txt" >/dev/null 2>&1
printf 'tap-name MenuPanel/btnFighting\nwait 5\nshot %s/fight.png\n' "$tmp" > "$tmp/fight.txt"

# Wall seconds and peak resident KiB of one run: "SECONDS KIB".
run() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$tmp/rss" "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(cat "$tmp/rss")"
}
fresh() { rm -rf "$tmp/save" && cp -r "$tmp/player" "$tmp/save"; }

: > "$tmp/results"
for ((i = 0; i < rounds; ++i)); do
  echo "bare $(run "$bare" "$tmp/bare.png")" >> "$tmp/results"
  echo "line $(run "$bare" --line-only "$tmp/line.png")" >> "$tmp/results"
  fresh
  echo "splash $(run "$app" --assets "$root/assets" --save-dir "$tmp/save" --frames 1 \
    --screenshot "$tmp/splash.png")" >> "$tmp/results"
  fresh
  echo "menu $(run "$app" --assets "$root/assets" --save-dir "$tmp/save" --frames 150 \
    --screenshot "$tmp/menu.png")" >> "$tmp/results"
  fresh
  echo "fight $(run "$app" --assets "$root/assets" --save-dir "$tmp/save" --frames 150 \
    --script "$tmp/fight.txt")" >> "$tmp/results"
done

# Medians of each kind, and each as a multiple of the bare program.
awk '
  { ++n[$1]; t[$1 SUBSEP n[$1]] = $2; m[$1 SUBSEP n[$1]] = $3 }
  function median(arr, kind,   k, i, j, x, a) {
    k = n[kind]
    for (i = 1; i <= k; ++i) a[i] = arr[kind SUBSEP i]
    for (i = 2; i <= k; ++i) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; --j) a[j + 1] = a[j]; a[j + 1] = x }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  END {
    bt = median(t, "bare"); bm = median(m, "bare")
    lt = median(t, "line"); lm = median(m, "line")
    printf "bare program:      %.1f ms, %.1f MiB resident (line only: %.1f ms, %.1f MiB)\n",
      1000 * bt, bm / 1024, 1000 * lt, lm / 1024
    st = median(t, "splash"); mt = median(t, "menu"); fm = median(m, "fight")
    printf "splash:            %.1f ms  = %.2fx the bare program (%.2fx line only)\n",
      1000 * st, st / bt, st / lt
    printf "first menu frame:  %.1f ms  = %.2fx the bare program (%.2fx line only)\n",
      1000 * mt, mt / bt, mt / lt
    printf "memory in a fight: %.1f MiB = %.2fx the bare program (%.2fx line only)\n",
      fm / 1024, fm / bm, fm / lm
  }' "$tmp/results"
