#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# client tests headless, server tests on SQLite and on a real PostgreSQL, then
# the Windows layer of the host under wine.
# The test build is a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, so that every run is also a memory-safety run;
# it lives in build-tests/ beside the optimised build/ of the demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if [ -z "${KELUMO_BUILD_DIR:-}" ]; then
  # ccache's keys hold the absolute paths of the sources and of the build
  # folder, and a precompiled header made under one path cannot serve another.
  # The test tree is therefore built through one stable path, a link to this
  # checkout, so that a clone in another folder reuses what an earlier one
  # compiled. The lock keeps two checkouts from swapping the link under each
  # other's build or tests.
  stable=${KELUMO_STABLE_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/checkout}
  mkdir -p "$(dirname "$stable")"
  exec 9>"$stable.lock"
  flock 9
  ln -sfn "$root" "$stable"
  root=$stable
  export KELUMO_BUILD_DIR=$stable/build-tests
fi
# One sanitized tree with its precompiled headers is several gigabytes in the
# cache; ccache's default of 5 GB would evict it before a second clone reads it.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-15G}
KELUMO_BUILD_TYPE=${KELUMO_BUILD_TYPE:-Debug} KELUMO_SANITIZE=${KELUMO_SANITIZE:-ON} "$root/scripts/build.sh"
# Leaks in Qt's and the system's own libraries are not ours to chase; every
# other finding fails the test that made it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -z "${KELUMO_TEST_PG:-}" ]; then
  KELUMO_TEST_PG=$("$root/scripts/start-test-postgres.sh") || { echo "PostgreSQL could not start" >&2; exit 1; }
  export KELUMO_TEST_PG
fi
export QT_QPA_PLATFORM=offscreen QTEST_DISABLE_STACK_TRACE=1
cd "$KELUMO_BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
# The Windows layer of the host, cross-built with mingw-w64 and run under wine.
"$root/scripts/win32-tests.sh"
