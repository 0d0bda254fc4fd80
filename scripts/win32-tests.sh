#!/usr/bin/env bash
# Builds the Windows layer of the kelumo executable (host/win32) and its test
# program with mingw-w64 into build-win32/ (or $KELUMO_WIN32_BUILD_DIR), then
# runs the tests under wine, headless, in a throwaway wine prefix.
# When the cross compiler or wine is missing it tries to install them; only
# when that fails too does it print "skipped: ..." and exit 0, except under
# CI=true, where a run that tested nothing must not pass: it fails then.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELUMO_WIN32_BUILD_DIR:-$root/build-win32}
packages=(g++-mingw-w64-x86-64-posix wine64)

# Debian's wine64 package alone puts the loader and the server in
# /usr/lib/wine; the wine package adds wrappers to the PATH.
find_wine() {
  command -v wine64 || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; } || command -v wine
}
find_wineserver() {
  command -v wineserver || { [ -x /usr/lib/wine/wineserver64 ] && echo /usr/lib/wine/wineserver64; }
}
tools_present() {
  command -v x86_64-w64-mingw32-g++-posix && command -v x86_64-w64-mingw32-windres && find_wine && find_wineserver
} >/dev/null 2>&1

if ! tools_present && command -v apt-get >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo -n"; fi
  echo "win32-tests: installing ${packages[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null 2>&1 ||
    { $SUDO apt-get update -qq >/dev/null 2>&1 &&
      $SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null 2>&1; } || true
fi
if ! tools_present; then
  if [ "${CI:-}" = true ]; then
    echo "win32-tests: FAILED: the mingw-w64 cross compiler (x86_64-w64-mingw32-g++-posix, windres) or wine64" \
         "is not installed and could not be installed (${packages[*]}); CI=true does not allow a skip" >&2
    exit 1
  fi
  echo "win32-tests: skipped: the mingw-w64 cross compiler (x86_64-w64-mingw32-g++-posix, windres) or wine64" \
       "is not installed and could not be installed (${packages[*]})"
  exit 0
fi
wine=$(find_wine)
wineserver=$(find_wineserver)

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
nice -n 10 cmake -S "$root/host/win32" -B "$build" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
nice -n 10 cmake --build "$build"

# A fresh prefix for every run: the tests write to its registry. No display:
# the tests are console programs.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelumo-wine.XXXXXX")
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
echo "win32-tests: preparing a wine prefix"
"$wine" wineboot --init >/dev/null 2>&1 || true
# Wine's null display driver: real windows can be created and shown
# without a display. It applies to the processes of a fresh wine server.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || true
"$wineserver" -k >/dev/null 2>&1 || true

cd "$build"
nice -n 10 ctest --output-on-failure --timeout 300
