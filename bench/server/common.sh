# What the bench scripts share (sourced by run.sh, chain.sh, failover.sh and
# statements.sh; each defines `die`): free loopback ports, stopping a process, and
# the commands of a throw-away PostgreSQL cluster.

# A command as the postgres account when run as root (PostgreSQL refuses root).
as_pg() { if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$*"; else sh -c "$*"; fi; }

# Stops a process: TERM, five seconds to go, then KILL.
stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Stops a throw-away cluster (PG_BIN, DATA_DIR) and removes its files.
drop_cluster() {
  [ -n "$2" ] || return 0
  as_pg "$1/pg_ctl -D $2 -m fast -w stop" >/dev/null 2>&1 || true
  rm -rf "$2"
}

port_in_use() {
  local hex
  hex=$(printf ':%04X ' "$1")
  grep -qs "$hex" /proc/net/tcp /proc/net/tcp6
}

free_port() {
  local port
  for _ in $(seq 200); do
    # Below the usual ephemeral range (32768 and up), where client sockets come and go.
    port=$((20000 + RANDOM % 12000))
    port_in_use "$port" || { echo "$port"; return 0; }
  done
  die "no free port found"
}
