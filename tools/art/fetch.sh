#!/usr/bin/env bash
# Fetches the icon set the pictures are drawn from, with npm and the lock file beside this
# script (version and integrity pinned), into BUILD_DIR/art-npm. Never fails: without the set
# the game shows its stand-in pictures, and this says so in one line.
#   tools/art/fetch.sh BUILD_DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: tools/art/fetch.sh BUILD_DIR}"
dest="$build/art-npm"
set_json="$dest/node_modules/@iconify-json/game-icons/icons.json"

# Already fetched for this lock file: nothing to do, no network.
if [[ -f "$set_json" ]] && cmp -s "$here/package-lock.json" "$dest/package-lock.json"; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "Pictures: npm is not installed, so the icon set is not fetched; the game shows its stand-in pictures."
  exit 0
fi
mkdir -p "$dest"
cp "$here/package.json" "$here/package-lock.json" "$dest/"
if ! (cd "$dest" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >npm.log 2>&1) ||
   [[ ! -f "$set_json" ]]; then
  rm -rf "$dest/node_modules"
  echo "Pictures: the icon set could not be fetched (see $dest/npm.log); the game shows its stand-in pictures."
  exit 0
fi
echo "Pictures: icon set fetched into $dest."
