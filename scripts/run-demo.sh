#!/usr/bin/env bash
# Builds Kelumo, starts the reference server on its embedded SQLite database
# (demo data on first start) and opens the client against it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target kelumo kelumo-server
build=${KELUMO_BUILD_DIR:-$root/build}
data=${KELUMO_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/Kelumo/kelumo-server}
port=3000

"$build/server/kelumo-server" --port "$port" --data-dir "$data" --seed-demo &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  curl -fs "http://127.0.0.1:$port/health" >/dev/null 2>&1 && break
  kill -0 $server 2>/dev/null || { echo "the server stopped" >&2; exit 1; }
  sleep 0.1
done

echo
echo "Comptes de démonstration (leur mot de passe est dans $data/demo-password.txt) :"
echo "  superadmin@kelumo.demo  admin@kelumo.demo  coach1@kelumo.demo  membre01@kelumo.demo"
echo

client=("$build/bin/kelumo")
# The session token lives in the desktop's keyring; give the client one when
# no desktop session provides it.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  client=(dbus-run-session -- sh -c 'echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$0"' "$build/bin/kelumo")
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  client=(xvfb-run -a -s "-screen 0 1280x800x24" "${client[@]}")
  echo "(pas d'écran : le client tourne dans un écran virtuel)"
fi
"${client[@]}"
