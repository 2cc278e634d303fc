#!/usr/bin/env bash
# Runs one build folder's tests and keeps the console short: a line for each test that did
# not pass, with its output, and CTest's summary. The whole log (every test's line) goes to
# build-logs/<name>.log, which stays in the clone after the run.
#   scripts/ctest_summary.sh <build-dir> <name> [ctest options...]
set -uo pipefail
cd "$(dirname "$0")/.."
dir=$1 name=$2; shift 2
mkdir -p build-logs
log="build-logs/$name.log"
ctest --test-dir "$dir" --output-on-failure "$@" >"$log" 2>&1
rc=$?
# A status line is "  N/M Test #K: Name ....... Result  T sec"; the output of a test that did not
# pass follows its line. The dots that pad every name to the longest one are dropped.
awk '
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ {
    shown = ($0 !~ / Passed +[0-9.]+ sec$/ && $0 !~ /Skipped/)
    if (shown) { line = $0; gsub(/ \.\.\.+/, " ", line); sub(/^ +/, "", line); print line }
    next
  }
  /^ +Start +[0-9]+: / { next }
  /tests passed, [0-9]+ tests? failed out of/ { summary = 1; shown = 0 }
  summary || shown { print }
' "$log"
echo "(the whole log: $log)"
exit $rc
