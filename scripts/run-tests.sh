#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# client tests headless, server tests on SQLite and on a real PostgreSQL.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ -z "${KELUMO_TEST_PG:-}" ]; then
  KELUMO_TEST_PG=$("$root/scripts/start-test-postgres.sh") || { echo "PostgreSQL could not start" >&2; exit 1; }
  export KELUMO_TEST_PG
fi
export QT_QPA_PLATFORM=offscreen QTEST_DISABLE_STACK_TRACE=1
cd "${KELUMO_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"$(nproc)"
