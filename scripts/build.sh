#!/usr/bin/env bash
# Configures and builds the whole project into build/ (or $KELUMO_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELUMO_BUILD_DIR:-$root/build}
type=${KELUMO_BUILD_TYPE:-RelWithDebInfo}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKELUMO_BUILD_SERVER=ON >/dev/null
cmake --build "$build" -j"$(nproc)" "$@"
