#!/usr/bin/env bash
# Builds the Debian packages of the client and the server (cpack), checks them
# with lintian, installs both on this machine, starts the server the way its
# systemd unit does and asks it over HTTP, opens the installed client under
# Xvfb, then purges both and checks that nothing is left behind.
# Needs root (or sudo) for apt-get; slow, so not part of scripts/run-tests.sh.
#   KELUMO_BUILD_DIR  the build tree (build/, made by scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELUMO_BUILD_DIR:-$root/build}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() { printf 'package-check: FAILED: %s\n' "$*" >&2; exit 1; }

server_pid=""
work=$(mktemp -d)
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  if dpkg-query -W -f='${Status}' kelumo kelumo-server 2>/dev/null | grep -q installed; then
    echo "package-check: purging the packages after a failure" >&2
    $SUDO apt-get purge -y -qq kelumo kelumo-server >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step "build (${build#"$root"/})"
KELUMO_BUILD_DIR=$build nice -n 10 "$root/scripts/build.sh" --target kelumo kelumo-server kelumo_icons >/dev/null

step "cpack"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
client_deb=$(ls "$build"/packages/kelumo_*.deb)
server_deb=$(ls "$build"/packages/kelumo-server_*.deb)
for deb in "$client_deb" "$server_deb"; do
  echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done

step "lintian"
# Remaining tags are explained in the overrides shipped with each package
# (packaging/*/lintian-overrides); any other error or warning fails the check,
# information tags are shown only.
lintian --fail-on error,warning --display-info "$client_deb" "$server_deb" || fail "lintian"
echo "lintian: no error, no warning"

step "install"
if dpkg-query -W -f='${Status}' kelumo kelumo-server 2>/dev/null | grep -q installed; then
  $SUDO apt-get purge -y -qq kelumo kelumo-server >/dev/null
fi
$SUDO apt-get install -y -qq "$client_deb" "$server_deb" >/dev/null 2>"$work/apt.err" || { cat "$work/apt.err"; fail "apt-get install"; }
getent passwd kelumo-server >/dev/null || fail "no kelumo-server user"
[ "$(stat -c '%U %a' /var/lib/kelumo-server)" = "kelumo-server 700" ] || fail "data folder: $(stat -c '%U %a' /var/lib/kelumo-server)"
key=/var/lib/kelumo-server/token-signing.key
[ "$(stat -c '%U %a' "$key")" = "kelumo-server 600" ] || fail "key file: $(stat -c '%U %a' "$key")"
[ "$($SUDO wc -c <"$key")" -ge 33 ] || fail "key file too short"
echo "user kelumo-server, /var/lib/kelumo-server 0700, token-signing.key 0600"

step "server: the unit's command"
unit=/lib/systemd/system/kelumo-server.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
user=$(sed -n 's/^User=//p' "$unit")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The unit's optional settings file supplies KELUMO_SERVER_ARGS; here, the port.
command=${exec_start//\$KELUMO_SERVER_ARGS/--port $port}
echo "as $user: $command"
if [ -d /run/systemd/system ] && command -v systemd-run >/dev/null; then
  $SUDO systemd-run --unit=kelumo-server-check --uid="$user" -p UMask=0077 $command
else
  $SUDO runuser -u "$user" -- sh -c "umask 077; exec $command" >"$work/server.log" 2>&1 &
  server_pid=$!
fi
code=000
for _ in $(seq 50); do
  code=$(curl -s -o "$work/answer" -w '%{http_code}' -X POST -H 'Content-Type: application/json' \
              -d '{"email":"nobody@example.org","motDePasse":"wrong"}' "http://127.0.0.1:$port/auth/login" || true)
  [ "$code" != 000 ] && break
  sleep 0.2
done
[ -f "$work/server.log" ] && sed 's/^/  server: /' "$work/server.log"
case "$code" in
  4??) echo "POST /auth/login with a wrong password: HTTP $code $(head -c 200 "$work/answer")" ;;
  *) fail "server answered HTTP $code" ;;
esac
[ "$(stat -c '%U %a' /var/lib/kelumo-server/kelumo.sqlite)" = "kelumo-server 600" ] \
  || fail "database: $(stat -c '%U %a' /var/lib/kelumo-server/kelumo.sqlite)"
echo "database /var/lib/kelumo-server/kelumo.sqlite owned by $user, mode 0600"
if [ -n "$server_pid" ]; then
  kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""
else
  $SUDO systemctl stop kelumo-server-check
fi

step "client under Xvfb"
home=$work/home
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
  xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
    /usr/bin/kelumo >"$0/client.log" 2>&1 &
    pid=$!
    window=""
    for i in $(seq 40); do
      window=$(xdotool search --onlyvisible --name "^kelumo\$" 2>/dev/null | head -1)
      [ -n "$window" ] && break
      sleep 0.25
    done
    sleep 2
    if ! kill -0 $pid 2>/dev/null; then echo "client exited early"; exit 1; fi
    [ -n "$window" ] || { echo "no kelumo window mapped"; kill $pid; exit 1; }
    echo "window $window mapped: \"$(xdotool getwindowname $window)\", $(xdotool getwindowgeometry $window | tail -1 | sed "s/^ *//")"
    kill $pid; wait $pid 2>/dev/null
    exit 0' "$work" || { sed 's/^/  client: /' "$work/client.log"; fail "client"; }

step "purge"
$SUDO apt-get purge -y -qq kelumo kelumo-server >/dev/null 2>"$work/apt.err" || { cat "$work/apt.err"; fail "apt-get purge"; }
left=()
for path in /usr/bin/kelumo /usr/bin/kelumo-server /usr/lib/kelumo /usr/lib/*/kelumo /var/lib/kelumo-server \
            /lib/systemd/system/kelumo-server.service /usr/share/doc/kelumo /usr/share/doc/kelumo-server \
            /usr/share/applications/app.kelumo.kelumo.desktop /usr/share/metainfo/app.kelumo.kelumo.metainfo.xml \
            /usr/share/icons/hicolor/48x48/apps/kelumo.png /usr/share/icons/hicolor/scalable/apps/kelumo.svg; do
  [ -e "$path" ] && left+=("$path")
done
getent passwd kelumo-server >/dev/null && left+=("user kelumo-server")
getent group kelumo-server >/dev/null && left+=("group kelumo-server")
dpkg-query -W kelumo kelumo-server >/dev/null 2>&1 && left+=("dpkg database entry")
if ls /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked 2>/dev/null | grep -q kelumo; then
  left+=("deb-systemd-helper state")
fi
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
echo "purged: no file, user, group or unit state left"

echo
echo "package-check: OK"
