#!/usr/bin/env bash
# Makes sure the Debian/Ubuntu packages a build needs are there: installs them with apt-get when
# running as root (or through sudo), otherwise says what is missing and stops.
# Usage: scripts/prerequisites.sh build|test|bench|web|fuzz|package
set -euo pipefail

packages=(cmake ninja-build g++ make)
case "${1:-build}" in
  test) packages+=(libgtest-dev libvterm-dev pkg-config libpng-dev groff-base man-db) ;;
  bench) packages+=(libncurses-dev pkg-config binutils ncurses-bin) ;;
  # The browser build and its tests: the default build (for the picture compiler and the title
  # the tests compare with), Emscripten, Chromium, Node.js with npm (for xterm.js and
  # puppeteer-core), Python for scripts/serve-web. A Node.js from elsewhere brings its own npm.
  web)
    packages+=(libgtest-dev libvterm-dev pkg-config libpng-dev emscripten chromium nodejs python3)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
  fuzz) packages+=(clang libclang-rt-14-dev libpng-dev) ;;  # libpng: the tools are configured too
  package) packages+=(dpkg-dev lintian man-db groff-base) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing packages: ${missing[*]}. Install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
