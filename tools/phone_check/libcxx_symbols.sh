#!/usr/bin/env bash
# Fails when code built against LLVM's libc++ calls into a part of that library that the
# oldest phones the game runs on do not have: iOS 13 (the deployment target) ships a libc++
# without these, so the app would not start there. The calls show as undefined symbols.
#   libcxx_symbols.sh FILE...      object files or static libraries built with -stdlib=libc++
#   libcxx_symbols.sh --self-test  shows that the check finds such calls and lets others pass
set -euo pipefail
nm=$(command -v llvm-nm || command -v llvm-nm-14)
# What is missing before which iOS: a demangled-name pattern and what it is.
missing=(
  'std::__1::to_chars\(char\*, char\*, (float|double|long double)|floating std::to_chars (iOS 16.3)'
  'std::__1::from_chars\(char const\*, char const\*, (float|double|long double)|floating std::from_chars'
  '__libcpp_atomic_wait|__cxx_atomic_notify_(one|all)|__libcpp_atomic_monitor|atomic wait and notify, barrier, latch, semaphore (iOS 14)'
  'std::__1::pmr::|std::pmr memory resources (iOS 17)'
  'std::__1::chrono::(tzdb|get_tzdb|current_zone|locate_zone)|time zones'
  'std::__1::__libcpp_verbose_abort|libc++ verbose abort (iOS 16.3)'
)

check() {
  local bad=0 f syms entry pattern what hits
  for f in "$@"; do
    syms=$("$nm" -C -u "$f" 2>/dev/null || true)
    for entry in "${missing[@]}"; do
      pattern=${entry%|*}
      what=${entry##*|}
      hits=$(grep -E "$pattern" <<<"$syms" | sed 's/^ *U //' | sort -u || true)
      if [[ -n "$hits" ]]; then
        echo "$f calls $what:"
        sed 's/^/    /' <<<"$hits"
        bad=1
      fi
    done
  done
  return "$bad"
}

if [[ "${1:-}" == "--self-test" ]]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  cat >"$dir/new.cpp" <<'CPP'
#include <atomic>
#include <charconv>
char* text(char* b, char* e, float v) { return std::to_chars(b, e, v).ptr; }
void wait(std::atomic<int>& a) { a.wait(0); }
CPP
  cat >"$dir/old.cpp" <<'CPP'
#include <charconv>
#include <string>
char* text(char* b, char* e, int v) { return std::to_chars(b, e, v).ptr; }
std::string name(int v) { return std::to_string(v); }
CPP
  for n in new old; do clang++ -stdlib=libc++ -std=c++20 -O2 -c "$dir/$n.cpp" -o "$dir/$n.o"; done
  out=$(check "$dir/new.o" || true)
  if ! grep -q 'floating std::to_chars' <<<"$out" || ! grep -q 'atomic wait' <<<"$out"; then
    echo "self-test: the check missed a floating to_chars or an atomic wait" >&2
    exit 1
  fi
  if ! check "$dir/old.o"; then
    echo "self-test: the check refused what iOS 13 has" >&2
    exit 1
  fi
  echo "  ok the check finds calls that iOS 13's libc++ lacks and passes the others"
  exit 0
fi
(($#)) || { echo "usage: libcxx_symbols.sh FILE... | --self-test" >&2; exit 2; }
check "$@"
