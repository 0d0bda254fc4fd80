#!/usr/bin/env bash
# Builds and runs the libFuzzer targets (fuzz/), each for a given time.
#
#   scripts/fuzz.sh [--time SECONDS] [--no-build] [--jobs N] [target...]
#
# Targets: fuzz_client_records (the client's record readers and token claims) and
# fuzz_server_bodies (the server's request body and query readers); both by default.
# The tree is build-fuzz/ (KELUMO_FUZZ_BUILD_DIR to change it), configured with
# clang++-14 and -DKELUMO_FUZZ=ON. Each target starts from its seed corpus in
# fuzz/corpus/<target>/ and adds what it finds to build-fuzz/corpus/<target>/; a crash
# is written to fuzz/crashes/ and the script then exits non-zero. Not run by CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KELUMO_FUZZ_BUILD_DIR:-$root/build-fuzz}
time=600
build=1
jobs=2
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) time=$2; shift ;;
    --no-build) build=0 ;;
    --jobs) jobs=$2; shift ;;
    -h|--help) sed -n '2,/^set -euo/{/^set /d;p;}' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_client_records fuzz_server_bodies)

if [ "$build" -eq 1 ]; then
  command -v clang++-14 >/dev/null || { echo "fuzz.sh: clang++-14 is missing" >&2; exit 1; }
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DKELUMO_FUZZ=ON -DKELUMO_BUILD_TESTS=OFF -DKELUMO_PCH=OFF \
    -DKELUMO_BUILD_SERVER=ON >/dev/null
  cmake --build "$build_dir" --target "${targets[@]}" -j"$jobs"
fi

mkdir -p "$root/fuzz/crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/${t#fuzz_}
  work=$build_dir/corpus/${t#fuzz_}
  mkdir -p "$work"
  log=$build_dir/$t.log
  echo "== $t: ${time}s, seeds $seeds, log $log"
  if ! "$build_dir/fuzz/$t" -max_total_time="$time" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$root/fuzz/crashes/$t-" "$work" "$seeds" >"$log" 2>&1; then
    status=1
    echo "!! $t stopped on a fault, see $log and fuzz/crashes/"
  fi
  grep -E '^#[0-9]+.*(DONE|INITED)' "$log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
done
exit "$status"
