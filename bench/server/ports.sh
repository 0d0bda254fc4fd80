# Free loopback ports for the bench scripts (sourced by run.sh, chain.sh and
# failover.sh; each defines `die`).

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
