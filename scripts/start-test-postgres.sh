#!/usr/bin/env bash
# Starts a throw-away PostgreSQL server for the server's test suite and prints
# the connection address to use as KELUMO_TEST_PG. PostgreSQL refuses to run
# as root, so the cluster belongs to the postgres user.
set -euo pipefail
port=${KELUMO_TEST_PG_PORT:-55432}
dir=${KELUMO_TEST_PG_DIR:-/tmp/kelumo-test-pg}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "PostgreSQL is not installed" >&2; exit 1; }

as_pg() { if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$*"; else sh -c "$*"; fi; }

if ! as_pg "$bin/pg_isready -q -h 127.0.0.1 -p $port" 2>/dev/null; then
  if [ ! -f "$dir/PG_VERSION" ]; then
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    as_pg "$bin/initdb -D $dir --auth=trust --username=postgres -E UTF8 >/dev/null"
  fi
  as_pg "$bin/pg_ctl -D $dir -l $dir/server.log -o \"-p $port -k /tmp -c listen_addresses=127.0.0.1\" -w start >/dev/null"
fi
as_pg "$bin/psql -h 127.0.0.1 -p $port -U postgres -tAc \"SELECT 1 FROM pg_database WHERE datname='kelumo_test'\"" | grep -q 1 ||
  as_pg "$bin/createdb -h 127.0.0.1 -p $port -U postgres kelumo_test"
echo "postgresql://postgres@127.0.0.1:$port/kelumo_test"
