#!/usr/bin/env bash
# Installs the Debian 12 packages of one group, only when something is missing:
#   scripts/deps.sh play   what building and playing the game needs
#   scripts/deps.sh test   that, plus GoogleTest and Google Benchmark (the default)
set -euo pipefail
group=${1:-test}
PLAY=(build-essential cmake ninja-build pkg-config
      libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
      libfontconfig-dev libpng-dev fonts-noto-cjk nlohmann-json3-dev)
# The tests and the tools: the balance simulator writes its plots with stb's image writer;
# fonttools cuts the phones' font out of fonts-noto-cjk (tools/font), which a test checks.
# The phones' toolchain as far as Debian has it: clang with LLVM's C++ library (the suite is
# built against it as well), the ARM C and C++ libraries that the rules are cross-built
# against and run with under qemu (GoogleTest is built from its sources for those builds),
# and Android's own JNI and log headers for the Android-only sources.
TEST=(libgtest-dev libgmock-dev googletest libbenchmark-dev libstb-dev python3 python3-fonttools
      clang lld llvm libc++-dev libc++abi-dev qemu-user-static
      libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross
      libc6-dev-armhf-cross libstdc++-12-dev-armhf-cross
      android-libnativehelper-dev android-liblog-dev)
case "$group" in
  play) PKGS=("${PLAY[@]}") ;;
  test) PKGS=("${PLAY[@]}" "${TEST[@]}") ;;
  *) echo "usage: scripts/deps.sh [play|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches the icon set the pictures are drawn from (playing only: no test needs it); any
# npm already on the path will do.
if [[ $group == play ]] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
