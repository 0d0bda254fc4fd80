#!/usr/bin/env bash
# Peak resident memory of kelumo-server while a client pushes a very large body (2 GB by
# default) at an upload route, for the server as it is and for the one before its own
# HTTP layer (Qt HttpServer, which reads every body whole before the route sees it).
# A measuring script, not a test.
#
#   bench/server/big_body.sh [AFTER_BINARY [BEFORE_BINARY]]
#
#   AFTER_BINARY   default: build/server/kelumo-server (built when missing)
#   BEFORE_BINARY  default: kelumo-server built from BEFORE_REF, exported with git archive
#                  into BEFORE_DIR and built there with KELUMO_BUILD_TYPE/KELUMO_SANITIZE
#   BEFORE_REF     default: the parent of the commit that took Qt HttpServer out of
#                  server/core/server.cpp
#   SIZE           body size given to truncate (2G)
#
# The body is sent with a Content-Length and without "Expect: 100-continue", so both
# servers receive it as fast as they take it; curl's answer status is printed too.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
size=${SIZE:-2G}
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

after=${1:-$root/build/server/kelumo-server}
if [[ ! -x $after ]]; then
  KELUMO_BUILD_DIR=$root/build "$root/scripts/build.sh" --target kelumo-server >/dev/null
fi

before=${2:-}
if [[ -z $before ]]; then
  ref=${BEFORE_REF:-$(git -C "$root" log -1 --format=%H -S'QAbstractHttpServer' -- server/core/server.cpp)^}
  dir=${BEFORE_DIR:-$work/before}
  mkdir -p "$dir/src"
  git -C "$root" archive "$ref" | tar -x -C "$dir/src"
  KELUMO_BUILD_DIR=$dir/src/build "$dir/src/scripts/build.sh" --target kelumo-server >/dev/null
  before=$dir/src/build/server/kelumo-server
fi

truncate -s "$size" "$work/body.bin"

# Prints the peak resident set of the server (MiB) and curl's status for one run.
measure() {
  local bin=$1 port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  rm -rf "$work/data" && mkdir -p "$work/data"
  KELUMO_SERVER_SECRET=big-body-benchmark-secret-0123456789abcdef \
    "$bin" --port "$port" --data-dir "$work/data" --db "$work/data/bench.sqlite" >"$work/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    curl -sf "http://127.0.0.1:$port/health" >/dev/null && break
    sleep 0.1
  done
  local status
  status=$(curl -s -o /dev/null -w '%{http_code}' -X POST -T "$work/body.bin" -H 'Expect:' \
    -H 'Content-Type: multipart/form-data; boundary=x' "http://127.0.0.1:$port/societes/1/logo" || true)
  local peak
  peak=$(awk '/VmHWM/ {print int($2/1024)}' "/proc/$pid/status")
  kill "$pid" && wait "$pid" 2>/dev/null || true
  pid=
  echo "$peak $status"
}

read -r before_peak before_status < <(measure "$before")
read -r after_peak after_status < <(measure "$after")
echo "body $size to POST /societes/1/logo"
echo "before (Qt HttpServer): peak RSS ${before_peak} MiB, answer ${before_status}"
echo "after (own HTTP layer): peak RSS ${after_peak} MiB, answer ${after_status}"
awk -v b="$before_peak" -v a="$after_peak" 'BEGIN { if (a > 0) printf "before/after: %.1f\n", b / a }'
