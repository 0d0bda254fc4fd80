#!/usr/bin/env bash
# Configures and builds the whole project into build/ (or $KELUMO_BUILD_DIR).
#   KELUMO_BUILD_TYPE  CMake build type (RelWithDebInfo)
#   KELUMO_SANITIZE    ON builds with AddressSanitizer + UndefinedBehaviorSanitizer (OFF)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELUMO_BUILD_DIR:-$root/build}
type=${KELUMO_BUILD_TYPE:-RelWithDebInfo}
sanitize=${KELUMO_SANITIZE:-OFF}
# A tree configured under another path (before the test tree was built through
# its stable link) is configured anew; its objects come back from ccache.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qxF "CMAKE_CACHEFILE_DIR:INTERNAL=$build" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKELUMO_SANITIZE="$sanitize" \
  -DKELUMO_BUILD_SERVER=ON >/dev/null
# Built from inside the folder as named here, so that the compiler and ccache see
# that name (through $PWD) rather than where a link to it leads: a tree reached
# through a stable link then compiles alike from any checkout.
(cd "$build" && cmake --build . -j"$(nproc)" "$@")
if command -v ccache >/dev/null; then ccache --show-stats 2>/dev/null | grep -E "Hits|Misses" | head -3 || true; fi
