#!/usr/bin/env bash
# Makes sure the packages a build needs are there, with the system's own package manager: apt-get
# (Debian, Ubuntu), Homebrew (macOS) or pkg (FreeBSD). Installs what is missing when it may (apt and
# pkg as root or through sudo, Homebrew as the user); otherwise says what to install and stops.
# Usage: scripts/prerequisites.sh build|test|bench|web|fuzz|package|screenshot
set -euo pipefail
purpose="${1:-build}"

if command -v apt-get >/dev/null 2>&1; then
  manager=apt
elif command -v brew >/dev/null 2>&1; then
  manager=brew
elif [ "$(uname -s)" = FreeBSD ] && command -v pkg >/dev/null 2>&1; then
  manager=pkg
else
  manager=none
fi

# What each purpose needs, by manager. The test suite builds with GCC, under the sanitizers, with
# clang and libc++ (GoogleTest from source, as Debian's is built for libstdc++), and for Windows
# with mingw-w64, run under wine. macOS and FreeBSD have clang with libc++ as the system compiler;
# the Windows build and the benchmarks are made on Linux only.
packages=()
case "$manager:$purpose" in
  # libseccomp-dev: the program's system-call filter on Linux (its static archive too, for the
  # fully static release). unicode-data: the folding table's regeneration test reads its
  # UnicodeData.txt.
  apt:*) packages=(cmake ninja-build g++ make libseccomp-dev unicode-data) ;;
  brew:*) packages=(cmake ninja) ;;
  pkg:*) packages=(cmake ninja) ;;
esac
case "$manager:$purpose" in
  apt:test)
    # bsdutils: script(1), the pseudo-terminal that wine's console runs in for the Windows tests.
    packages+=(libgtest-dev libvterm-dev pkg-config libpng-dev groff-base man-db clang libc++-dev libc++abi-dev googletest mingw-w64 wine wine64 bsdutils)
    # clang-format-14: the formatter scripts/check-format holds the tree to, by its version.
    packages+=(clang-format-14)
    # locales: the sources localedef builds the Latin-1 and Latin-2 locales of the terminal tests from.
    packages+=(locales)
    # The hosting recipes' tests run the real login services and clients: OpenSSH, inetutils'
    # telnetd and telnet, openbsd-inetd, and systemd-socket-activate from systemd.
    packages+=(openssh-server openssh-client inetutils-telnetd inetutils-telnet openbsd-inetd systemd)
    # tmux: the program in a real tmux pane, one row short of its window.
    packages+=(tmux) ;;
  # docs/windows/make-screenshot.sh: the Windows build under wine on a virtual X display.
  apt:screenshot) packages+=(mingw-w64 wine wine64 xvfb x11-apps netpbm) ;;
  # scripts/bench-callers calls the program through sshd with OpenSSH's client.
  apt:bench) packages+=(libncurses-dev pkg-config binutils ncurses-bin openssh-server openssh-client) ;;
  # The browser build and its tests: the default build (for the picture compiler and the title
  # the tests compare with), Emscripten, Chromium, Node.js with npm (for xterm.js and
  # puppeteer-core), Python for scripts/serve-web. A Node.js from elsewhere brings its own npm.
  apt:web)
    packages+=(libgtest-dev libvterm-dev pkg-config libpng-dev emscripten chromium nodejs python3)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
  apt:fuzz) packages+=(clang libclang-rt-14-dev libpng-dev) ;;  # libpng: the tools are configured too
  apt:package) packages+=(dpkg-dev lintian man-db groff-base) ;;
  brew:test) packages+=(googletest libvterm pkg-config libpng tmux) ;;
  pkg:test) packages+=(googletest libvterm pkgconf png tmux) ;;
  brew:bench | pkg:bench)
    echo "The benchmarks run on Linux only (they use its pseudo-terminal and process interfaces)." >&2
    exit 1
    ;;
  brew:web | pkg:web | brew:fuzz | pkg:fuzz | brew:package | pkg:package | brew:screenshot | pkg:screenshot)
    echo "The browser, fuzz and Debian package builds and the Windows screenshot are made on Debian or Ubuntu, with their packages (emscripten, chromium, nodejs; clang's libFuzzer; dpkg-dev, lintian; wine, xvfb)." >&2
    exit 1
    ;;
esac

is_installed() {
  case "$manager" in
    apt) dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' ;;
    brew) brew list --versions "$1" >/dev/null 2>&1 ;;
    pkg) pkg info -e "$1" >/dev/null 2>&1 ;;
  esac
}

if [ "$manager" = none ]; then
  echo "No known package manager (apt-get, Homebrew, FreeBSD pkg) found. A build needs CMake 3.25 or later," >&2
  echo "Ninja and a C++20 compiler; the tests also GoogleTest, libvterm, libpng and pkg-config." >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  is_installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    return 1
  fi
}
case "$manager" in
  apt)
    as_root apt-get update -qq &&
      as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null && exit 0
    echo "Missing packages: ${missing[*]}. Install them with: apt-get install ${missing[*]}" >&2
    ;;
  brew)
    brew install "${missing[@]}" && exit 0
    echo "Missing packages: ${missing[*]}. Install them with: brew install ${missing[*]}" >&2
    ;;
  pkg)
    as_root pkg install -y "${missing[@]}" && exit 0
    echo "Missing packages: ${missing[*]}. Install them with: pkg install ${missing[*]}" >&2
    ;;
esac
exit 1
