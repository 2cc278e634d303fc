#!/usr/bin/env bash
# What a player meets, measured the way a player meets it: the game in a real window (an Xvfb
# display of its own), drawn with SDL's software renderer, with a sound device open through
# SDL's dummy driver, every thread of the process counted. Each figure is taken in turns with
# its yardstick, on all cores and pinned to one core (taskset -c 0):
#   - a fight at speed 1 in a 405x720 and a 720x1280 window: the share of one core it uses,
#     against the same build's offscreen loop in the same fight;
#   - the menu presented after the splash: from the start of the process to the first frame
#     presented with the menu on it, less the splash's own 1.5 s, against bv_minimal_cjk
#     presenting one line of Chinese in a window of the same size;
#   - memory in a fight with sound: the peak resident size after 6 s of the fight, against
#     bv_minimal_cjk's window held up for as long, without sound and with a sound device opened
#     through SDL_mixer as the game's is (Debian's mixer maps some 60 libraries of decoders);
#     and the program's own memory (its anonymous resident pages).
# Needs Xvfb (apt-get install xvfb) and the targets brightvale and bv_minimal_cjk.
#   tools/measure_player.sh [BUILD_DIR] [ROUNDS] [SECONDS]
# BV_BARE=PATH takes another yardstick program (an older build's may lack --window).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-3}"
seconds="${3:-8}"
app="$build/app/brightvale"
bare="${BV_BARE:-$build/tools/startup/bv_minimal_cjk}"
for exe in "$app" "$bare"; do
  [[ -x "$exe" ]] || { echo "no $exe (build the targets brightvale and bv_minimal_cjk)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "no Xvfb (apt-get install xvfb)" >&2; exit 1; }

tmp="$(mktemp -d)"
xpid=""
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
# A display of our own, whatever else runs on this machine.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1600x1600x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy BV_SEED=1
hz=$(getconf CLK_TCK)

# Saves: a player past the opening guide on the menu, and one in a fight at speed 1 (a run in
# progress goes straight back into its fight at the next start).
sed -n '/^wait 2.2/,/^tap 360 1100/p' "$root/tools/shots/road.txt" | grep -v '^shot' > "$tmp/guide.txt"
SDL_VIDEODRIVER=offscreen "$app" --assets "$root/assets" --save-dir "$tmp/menu" \
  --script "$tmp/guide.txt" >/dev/null 2>&1
cp -r "$tmp/menu" "$tmp/fight"
printf 'wait 2.2\ntap-name MenuPanel/btnFighting\nwait 0.5\ntap 360 640\nwait 1\n' > "$tmp/fight.txt"
SDL_VIDEODRIVER=offscreen "$app" --assets "$root/assets" --save-dir "$tmp/fight" \
  --script "$tmp/fight.txt" >/dev/null 2>&1
fresh() { rm -rf "$tmp/save" && cp -r "$tmp/$1" "$tmp/save"; }

ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }

# cpu PIN LABEL COMMAND...: the share of one core the command uses from its third second on.
cpu() {
  local pin=$1 label=$2; shift 2
  fresh fight
  $pin "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 3
  local t0 s0 t1 s1
  t0=$(ticks); s0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(ticks); s1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  awk -v l="$label" -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" \
    'BEGIN { printf "%s %.3f\n", l, 100 * (b - a) / hz / (e - s) }' >> "$tmp/results"
}

# shown PIN LABEL SPLASH COMMAND...: seconds from the start to the "shown at" line, less SPLASH.
shown() {
  local pin=$1 label=$2 splash=$3; shift 3
  fresh menu
  local t0 out
  t0=$(date +%s%N)
  out=$($pin "$@" 2>/dev/null | sed -n 's/.*shown .*at \([0-9]*\) ns.*/\1/p')
  [[ -n "$out" ]] || { echo "$label: nothing was shown" >&2; return; }
  awk -v l="$label" -v a="$t0" -v b="$out" -v s="$splash" \
    'BEGIN { printf "%s %.4f\n", l, (b - a) / 1e9 - s }' >> "$tmp/results"
}

# memory PIN LABEL COMMAND...: the peak resident MiB after 6 s, and the anonymous MiB then.
memory() {
  local pin=$1 label=$2; shift 2
  fresh fight
  $pin "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 6
  awk -v l="$label" '/^VmHWM:/ { printf "%s %.2f\n", l, $2 / 1024 }
                     /^RssAnon:/ { printf "%s_anon %.2f\n", l, $2 / 1024 }' \
    "/proc/$pid/status" >> "$tmp/results"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

game=("$app" --assets "$root/assets" --save-dir "$tmp/save")
: > "$tmp/results"
for ((i = 0; i < rounds; ++i)); do
  for where in all one; do
    pin=""
    [[ $where == one ]] && pin="taskset -c 0"
    cpu "$pin" "fight405/$where" "${game[@]}" --size 405x720
    cpu "$pin" "offscreen/$where" "${game[@]}" --offscreen --seconds 100
    cpu "$pin" "fight720/$where" "${game[@]}" --size 720x1280
    shown "$pin" "menu/$where" 1.5 "${game[@]}" --size 405x720 --quit-when-shown MenuPanel
    shown "$pin" "bare/$where" 0 "$bare" --window 405x720
    memory "$pin" "rss/$where" "${game[@]}" --size 405x720
    memory "$pin" "bare_rss/$where" "$bare" --window 405x720 8
    memory "$pin" "bare_snd/$where" "$bare" --window 405x720 8 --sound
  done
done

# Medians of each kind, and each figure against its yardstick.
awk '
  { ++n[$1]; v[$1 SUBSEP n[$1]] = $2 }
  function median(kind,   k, i, j, x, a) {
    k = n[kind]
    for (i = 1; i <= k; ++i) a[i] = v[kind SUBSEP i]
    for (i = 2; i <= k; ++i) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; --j) a[j + 1] = a[j]; a[j + 1] = x }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  END {
    split("all one", where, " ")
    for (w = 1; w <= 2; ++w) {
      c = where[w]
      printf "%s:\n", c == "all" ? "all cores" : "one core (taskset -c 0)"
      printf "  fight at x1, 405x720 window:  %5.2f%% of a core (offscreen loop: %.2f%%)\n",
        median("fight405/" c), median("offscreen/" c)
      printf "  fight at x1, 720x1280 window: %5.2f%% of a core\n", median("fight720/" c)
      printf "  menu after the splash:        %5.3f s = %.2fx the bare window (%.3f s)\n",
        median("menu/" c), median("menu/" c) / median("bare/" c), median("bare/" c)
      printf "  memory in a fight with sound: %5.1f MiB = %.2fx the bare window (%.1f MiB) at peak,\n",
        median("rss/" c), median("rss/" c) / median("bare_rss/" c), median("bare_rss/" c)
      printf "                                           %.2fx the bare window with sound (%.1f MiB);\n",
        median("rss/" c) / median("bare_snd/" c), median("bare_snd/" c)
      printf "                 its own pages: %5.1f MiB = %.2fx the bare window (%.1f MiB)\n",
        median("rss/" c "_anon"), median("rss/" c "_anon") / median("bare_rss/" c "_anon"),
        median("bare_rss/" c "_anon")
    }
  }' "$tmp/results"
