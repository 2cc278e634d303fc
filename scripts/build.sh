#!/usr/bin/env bash
# Configures and builds one build folder:
#   scripts/build.sh <dir> [cmake options...] [-- target...]
# Without targets it builds everything the configuration holds. Parallel jobs: the machine's
# cores, or BV_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
jobs=$(bv_jobs)
dir=$1; shift
options=()
targets=()
while (($#)); do
  if [[ "$1" == "--" ]]; then shift; targets=("$@"); break; fi
  options+=("$1"); shift
done
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
if ((${#targets[@]})); then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
