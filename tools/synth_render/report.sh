#!/bin/sh
# Renders every synthesised sound to WAV and measures each file with sox: length, peak and RMS.
#   tools/synth_render/report.sh [BUILD_DIR] [OUT_DIR]
set -eu
build=${1:-build}
out=${2:-$build/sounds}
cd "$(dirname "$0")/../.."
cmake --build "$build" --target synth_render >/dev/null
# The tool prints a header, one line per sound it wrote and a closing count.
names=$("$build/tools/synth_render/synth_render" --assets assets --out "$out" |
  awk 'NR > 1 && NF == 5 { n = $1; sub(/.*\//, "", n); print n }')
if ! command -v sox >/dev/null 2>&1; then
  echo "the WAV files are in $out; install sox (apt-get install sox) to measure them" >&2
  exit 0
fi
printf '%-12s %8s %8s %8s\n' sound seconds 'peak dB' 'RMS dB'
for name in $names; do
  sox "$out/$name.wav" -n stats 2>&1 | awk -v name="$name" '
    /^Pk lev dB/  { peak = $4 }
    /^RMS lev dB/ { rms = $4 }
    /^Length s/   { len = $3 }
    END { printf "%-12s %8.3f %8.1f %8.1f\n", name, len, peak, rms }'
done
