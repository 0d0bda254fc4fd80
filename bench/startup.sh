#!/usr/bin/env bash
# Runs bench_startup the way the client runs on a desktop: under Xvfb, with a
# session bus and an unlocked keyring (the client keeps its session token
# there and reads it at start-up).
#   bench/startup.sh [build dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-7}
# A home of its own: the keyring and the client's settings stay out of the user's.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- sh -c '
  echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  exec "$0" "$1"' "$build/bench/bench_startup" "$runs" 2> >(grep -v "Failed to set fd limit" >&2)
