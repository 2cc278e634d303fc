#!/usr/bin/env bash
# Fails when ARM machine code holds a fused multiply-add: the game's rules are exact
# single-precision arithmetic, and a fused a*b+c rounds once instead of twice, so a seeded
# run would no longer give the saves it gives on the desktop.
#   fma_check.sh FILE...      object files or static libraries (arm64 or armv7)
#   fma_check.sh --self-test  shows that the check finds a contracted a*b+c and passes it
#                             when it is not contracted
set -euo pipefail
objdump=$(command -v llvm-objdump || command -v llvm-objdump-14)
# The mnemonics: AArch64's scalar and vector forms (the f16/bf16 widening ones too), and
# ARMv7's VFP/NEON ones (vfma.f32 and so on).
fused='^(fn?madd|fn?msub|fmla|fmls|fmlal2?|fmlsl2?|bfmlal[bt]|vfn?ma|vfn?ms)([.].*)?$'

# Prints "function: count" for each function of the files that holds one, and fails if any does.
check() {
  local bad=0 f hits
  for f in "$@"; do
    hits=$("$objdump" -d -C --no-show-raw-insn "$f" | awk -v re="$fused" '
      /^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn); next }
      /^ *[0-9a-f]+:/ { sub(/^ *[0-9a-f]+:[ \t]*/, ""); if ($1 ~ re) n[fn]++ }
      END { for (k in n) printf "    %s: %d\n", k, n[k] }')
    if [[ -n "$hits" ]]; then
      echo "fused multiply-add in $f:"
      echo "$hits"
      bad=1
    fi
  done
  return "$bad"
}

if [[ "${1:-}" == "--self-test" ]]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  printf 'float f(float a, float b, float c) { return a * b + c; }\n' >"$dir/f.cpp"
  for target in aarch64-linux-gnu arm-linux-gnueabihf; do
    flags=(--target="$target" -O2 -c "$dir/f.cpp")
    [[ $target == arm-* ]] && flags+=(-mfpu=neon-vfpv4)
    clang++ "${flags[@]}" -ffp-contract=fast -o "$dir/fast.o"
    clang++ "${flags[@]}" -ffp-contract=off -o "$dir/off.o"
    if check "$dir/fast.o" >/dev/null; then
      echo "self-test: the check missed a contracted a*b+c ($target)" >&2
      exit 1
    fi
    if ! check "$dir/off.o"; then
      echo "self-test: the check refused an a*b+c that was not contracted ($target)" >&2
      exit 1
    fi
  done
  echo "  ok the check finds a contracted a*b+c on arm64 and armv7"
  exit 0
fi
(($#)) || { echo "usage: fma_check.sh FILE... | --self-test" >&2; exit 2; }
check "$@"
