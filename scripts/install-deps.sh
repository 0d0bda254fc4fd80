#!/usr/bin/env bash
# Installs every Debian package Kelumo needs to build, run and test.
# Idempotent: when everything is present it only checks and exits.
#   --bench  also installs the load generator and the static server used by
#            bench/server/run.sh (wrk, nginx) and the heap profiler (heaptrack);
#            never needed to build or test.
set -euo pipefail

with_bench=0
for arg in "$@"; do
  case "$arg" in
    --bench) with_bench=1 ;;
    -h|--help) sed -n "2,6p" "$0"; exit 0 ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
  esac
done

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang-format ccache
  # Qt 6 and friends
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n qt6-pdf-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6svg6
  qcoro-qt6-dev qtkeychain-qt6-dev nlohmann-json3-dev libargon2-dev
  # headless desktop: X server, fonts, a secret service for the keychain
  xvfb xauth fonts-dejavu-core fonts-noto-core dbus dbus-x11 gnome-keyring libsecret-tools
  # the accessibility bus and its Python client, for scripts/a11y_probe.py
  at-spi2-core python3-pyatspi
  # tools used by checks and benchmarks
  poppler-utils postgresql curl
  # an independent iCalendar reader that checks the exported calendars
  python3-icalendar
  # Debian packages: cpack's dpkg-shlibdeps, lintian, and the window probe of scripts/package-check.sh
  dpkg-dev lintian xdotool
  # the Windows layer of the host: cross compiler (with windres) and wine to run its tests
  g++-mingw-w64-x86-64-posix wine64
)
if [ "$with_bench" -eq 1 ]; then
  packages+=(wrk nginx heaptrack)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
