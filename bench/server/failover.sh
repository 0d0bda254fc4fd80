#!/usr/bin/env bash
# Fail-over of kelumo-server behind nginx: several server processes on two ports,
# standing in for two hosts, all on one PostgreSQL database, behind an nginx configured
# with the file the server package ships (packaging/nginx/kelumo.conf). During the mixed
# run, one process is killed with SIGKILL. A measuring script, not a test: nothing runs
# it in CI.
#
#   bench/server/failover.sh [--no-build] [--duration 40] [--kill-after 20] [--servers 2]
#                            [--connections 32] [--threads 2] [--writers 6] [--keep]
#
# What it does:
#   1. installs wrk and nginx when missing (scripts/install-deps.sh --bench);
#   2. builds kelumo-server, the seeder, the soak's book check and the fail-over writers
#      in the optimised tree (build-bench-server; KELUMO_BENCH_BUILD_DIR to change it);
#   3. starts a throw-away PostgreSQL cluster and fills it with the benchmark seeder
#      (one company, 1,500 courses, 2,100 members);
#   4. starts --servers processes on port A and as many on port B (--reuse-port), each
#      port with a data folder of its own, all with one signing key given through
#      KELUMO_SERVER_SECRET, the way separate hosts share it;
#   5. starts nginx (foreground, current user) with the shipped configuration, the two
#      ports filled in for the two hosts, and an access log of every request's method,
#      status, time and upstream attempts;
#   6. signs the mixed run's users in on port B only, and checks that port A accepts
#      their tokens (the shared key);
#   7. for --duration seconds, through nginx: wrk with mixed.lua on the first 500
#      courses and 2,000 members, and beside it the soak's writers (purchases,
#      registrations, attendance validations, invoices) on the other courses and
#      members, each acknowledged write kept in a ledger. After --kill-after seconds the
#      writers' program kills the first process of port A with SIGKILL;
#   8. checks the database's books against the ledger (every acknowledged write is
#      there) and with kelumo_soak --check (nothing half-written);
#   9. prints reads sent and failed, writes acknowledged and lost, p99 before and after
#      the kill, as wrk and as nginx's access log see them.
#
# Run it on the cores kept for benchmarks:
#   flock /tmp/kelumo-bench.lock taskset -c 9-14 bench/server/failover.sh --no-build
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

build=1
keep=0
duration=40
kill_after=20
servers=2
connections=32
threads=2
writers=6
jobs=${KELUMO_BENCH_JOBS:-2}
build_dir=${KELUMO_BENCH_BUILD_DIR:-$root/build-bench-server}
# The mixed run works on the first courses and members, the writers on the rest. The
# writers validate the attendance of about 20 courses a second, each course then closed
# to them: 1,000 keep them registering and validating for the whole run.
mixed_courses=500
mixed_members=2000
seed_courses=1500
seed_members=2100

usage() { sed -n '2,/^set -euo/{/^set /d;p;}' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --keep) keep=1 ;;
    --duration) duration=$2; shift ;;
    --kill-after) kill_after=$2; shift ;;
    --servers) servers=$2; shift ;;
    --connections) connections=$2; shift ;;
    --threads) threads=$2; shift ;;
    --writers) writers=$2; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "failover.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done
for v in duration kill_after servers connections threads writers; do
  case "${!v}" in '' | *[!0-9]* | 0) echo "failover.sh: --${v//_/-} takes a positive count" >&2; exit 2 ;; esac
done
[ "$kill_after" -lt "$duration" ] || { echo "failover.sh: --kill-after must be below --duration" >&2; exit 2; }

log() { printf '[failover %s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
die() { log "ERROR: $*"; exit 1; }

# --- tools ------------------------------------------------------------------------
have_nginx() { command -v nginx >/dev/null || [ -x /usr/sbin/nginx ]; }
if ! command -v wrk >/dev/null || ! have_nginx; then
  log "installing wrk and nginx"
  "$root/scripts/install-deps.sh" --bench
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
for tool in wrk curl psql "$NGINX"; do command -v "$tool" >/dev/null || die "$tool not found"; done

# --- build ------------------------------------------------------------------------
targets="kelumo-server kelumo_bench_seed kelumo_soak kelumo_failover_writers"
if [ "$build" -eq 1 ]; then
  if [ ! -f "$build_dir/build.ninja" ] ||
    ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build_dir/CMakeCache.txt" ||
    ! grep -q '^KELUMO_BUILD_SERVER:BOOL=ON$' "$build_dir/CMakeCache.txt"; then
    log "configuring $build_dir"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELUMO_BUILD_TESTS=OFF \
      -DKELUMO_BUILD_SERVER=ON >/dev/null
  fi
  log "building $targets (-j$jobs)"
  # shellcheck disable=SC2086
  cmake --build "$build_dir" --target $targets -j"$jobs" >/dev/null
fi
SERVER=$build_dir/server/kelumo-server
SEED=$build_dir/bench/server/kelumo_bench_seed
SOAK=$build_dir/bench/soak/kelumo_soak
WRITERS=$build_dir/bench/soak/kelumo_failover_writers
for b in "$SERVER" "$SEED" "$SOAK" "$WRITERS"; do
  [ -x "$b" ] || die "$b missing (run without --no-build)"
done

# --- processes and cleanup --------------------------------------------------------
tmp=$(mktemp -d /tmp/kelumo-failover.XXXXXX)
server_pids=()
nginx_pid=""
writers_pid=""
pg_dir=""
pg_bin=""

# shellcheck source=common.sh
. "$here/common.sh"

cleanup() {
  local rc=$? pid
  trap - EXIT INT TERM
  stop_pid "$writers_pid"
  for pid in "${server_pids[@]}"; do stop_pid "$pid"; done
  stop_pid "$nginx_pid"
  drop_cluster "$pg_bin" "$pg_dir"
  if [ "$keep" -eq 1 ]; then log "files kept in $tmp"; else rm -rf "$tmp"; fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- PostgreSQL and the data --------------------------------------------------------
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$pg_bin" ] || die "PostgreSQL is not installed"
pg_port=$(free_port)
pg_dir=$(mktemp -d /tmp/kelumo-failover-pg.XXXXXX)
log "PostgreSQL: throw-away cluster on port $pg_port"
pg_url=$(KELUMO_TEST_PG_PORT=$pg_port KELUMO_TEST_PG_DIR=$pg_dir "$root/scripts/start-test-postgres.sh")
pg_base=${pg_url%/*}
psql "$pg_base/postgres" -qAt -v ON_ERROR_STOP=1 -c "CREATE DATABASE kelumo_failover" >/dev/null
# Loopback TCP, as the servers of other hosts reach the database's host.
spec=$pg_base/kelumo_failover

log "seeding ($seed_courses courses, $seed_members members)"
"$SEED" --db "$spec" --courses "$seed_courses" --members "$seed_members" >"$tmp/seed.env" 2>"$tmp/seed.log" ||
  die "seeding failed: $(cat "$tmp/seed.log")"
SOCIETE_ID="" ADMIN_EMAIL="" PASSWORD="" FIRST_COURS="" FIRST_MEMBER=""
while IFS='=' read -r k v; do
  case "$k" in SOCIETE_ID | ADMIN_EMAIL | PASSWORD | FIRST_COURS | FIRST_MEMBER) printf -v "$k" '%s' "$v" ;; esac
done <"$tmp/seed.env"
[ -n "$SOCIETE_ID" ] && [ -n "$PASSWORD" ] || die "seeder output incomplete"

# --- the servers: two "hosts" --------------------------------------------------------
# One signing key for every process, from the environment as an operator would set it
# on each host; each host keeps its own data folder.
KELUMO_SERVER_SECRET=$(od -An -N32 -tx1 /dev/urandom | tr -d ' \n')
export KELUMO_SERVER_SECRET
port_a=$(free_port)
port_b=$(free_port)
while [ "$port_b" = "$port_a" ]; do port_b=$(free_port); done

# start_host <name> <port>: --servers processes sharing <port>.
start_host() {
  local name=$1 port=$2 i out
  mkdir -p "$tmp/$name"
  for i in $(seq "$servers"); do
    out=$tmp/$name/server$i
    # Behind nginx every client arrives from nginx's address: the per-address caps are
    # nginx's business (packaging/nginx/kelumo.conf), the processes keep their total cap
    # and the per-account login limit.
    "$SERVER" --bind 127.0.0.1 --port "$port" --reuse-port --data-dir "$tmp/$name/data" --db "$spec" \
      --max-connections-per-address 512 --login-failures-address 1000000 >"$out.out" 2>"$out.err" &
    server_pids+=($!)
    echo "$!" >"$out.pid"
    # Out of the job table: its SIGKILL is the point, not a message to print.
    disown "$!"
    for _ in $(seq 300); do
      grep -q "127\.0\.0\.1:$port" "$out.out" 2>/dev/null && break
      kill -0 "$!" 2>/dev/null || die "kelumo-server stopped: $(cat "$out.err")"
      sleep 0.1
    done
    grep -q "127\.0\.0\.1:$port" "$out.out" || die "kelumo-server did not start listening on $port"
  done
}
log "starting $servers kelumo-server process(es) on port $port_a (host A) and $servers on $port_b (host B)"
start_host hostA "$port_a"
start_host hostB "$port_b"
victim=$(cat "$tmp/hostA/server1.pid")

# --- nginx with the shipped configuration -----------------------------------------
shipped=$root/packaging/nginx/kelumo.conf
ndir=$tmp/nginx
mkdir -p "$ndir/tmp"
nginx_port=""
start_nginx() {
  local attempt
  for attempt in 1 2 3 4 5; do
    nginx_port=$(free_port)
    # The two example hosts become the two ports, the public listen lines this
    # machine's loopback; the access log gets the fields counted below.
    sed -e "s/10\.0\.0\.11:3000/127.0.0.1:$port_a/" -e "s/10\.0\.0\.12:3000/127.0.0.1:$port_b/" \
      -e "s/^\( *\)listen 80;/\1listen 127.0.0.1:$nginx_port;/" -e '/^ *listen \[::\]:80;/d' \
      -e "s#^\( *\)access_log .*#\1access_log $ndir/access.log failover;#" \
      "$shipped" >"$ndir/kelumo.conf"
    for want in "127.0.0.1:$port_a " "127.0.0.1:$port_b " "listen 127.0.0.1:$nginx_port;" \
      "access_log $ndir/access.log failover;"; do
      grep -qF "$want" "$ndir/kelumo.conf" || die "the shipped configuration changed: no '$want' after filling it in"
    done
    {
      if [ "$(id -u)" -eq 0 ]; then echo "user root;"; fi
      cat <<EOF
worker_processes 2;
pid $ndir/nginx.pid;
error_log $ndir/error.log warn;
events { worker_connections 1024; }
http {
  server_tokens off;
  client_body_temp_path $ndir/tmp/body;
  proxy_temp_path $ndir/tmp/proxy;
  fastcgi_temp_path $ndir/tmp/fastcgi;
  uwsgi_temp_path $ndir/tmp/uwsgi;
  scgi_temp_path $ndir/tmp/scgi;
  log_format failover '\$msec \$request_method \$status \$request_time \$uri "\$http_user_agent" '
                      '"\$upstream_status" "\$upstream_bytes_sent" "\$upstream_addr"';
  include $ndir/kelumo.conf;
}
EOF
    } >"$ndir/nginx.conf"
    "$NGINX" -p "$ndir" -c "$ndir/nginx.conf" -e "$ndir/error.log" -g 'daemon off;' >"$ndir/stdout.log" 2>&1 &
    nginx_pid=$!
    for _ in $(seq 100); do
      kill -0 "$nginx_pid" 2>/dev/null || break
      [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$nginx_port/health")" = 200 ] && return 0
      sleep 0.1
    done
    stop_pid "$nginx_pid"
    nginx_pid=""
    log "nginx could not start on port $nginx_port (attempt $attempt)"
  done
  die "nginx did not start: $(cat "$ndir/error.log" "$ndir/stdout.log" 2>/dev/null)"
}
start_nginx
proxy=http://127.0.0.1:$nginx_port
log "nginx on $nginx_port in front of 127.0.0.1:$port_a and 127.0.0.1:$port_b"

# --- the mixed run's users ------------------------------------------------------------
# Signed in on host B directly (nginx lets a client address sign in 10 times at once
# only); their tokens then serve through nginx on either host.
direct=http://127.0.0.1:$port_b
users=$tmp/mixed-users.txt
: >"$users"
sign_in() { # sets $id and $t for <email>
  local answer
  answer=$(curl -sS -X POST -H 'Content-Type: application/json' \
    --data-binary "$(printf '{"email":"%s","motDePasse":"%s"}' "$1" "$PASSWORD")" "$direct/auth/login")
  t=$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' <<<"$answer")
  id=$(sed -n 's/.*"user":{"id":\([0-9]*\).*/\1/p' <<<"$answer")
  [ -n "$t" ] && [ -n "$id" ] || die "sign-in of $1 refused: $answer"
}
first_id() { grep -o '"id":[0-9]*' | sed -n '1s/.*://p' || true; }
log "signing in the administrator, 2 coaches and 10 members"
sign_in "$ADMIN_EMAIL"
token=$t
echo "admin $id $t" >>"$users"
code=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" \
  "http://127.0.0.1:$port_a/typecours?societeId=$SOCIETE_ID")
[ "$code" = 200 ] || die "host A refuses a token signed on host B ($code): the signing key is not shared"
type_id=$(curl -sS -H "Authorization: Bearer $token" "$proxy/typecours?societeId=$SOCIETE_ID" | first_id)
[ -n "$type_id" ] || die "no course type"
for k in 1 2; do
  sign_in "coach$k@bench.kelumo.test"
  course=$(curl -sS -H "Authorization: Bearer $t" "$proxy/cours?societeId=$SOCIETE_ID&coachId=$id" | first_id)
  [ -n "$course" ] || die "coach$k has no course"
  [ "$course" -lt $((FIRST_COURS + mixed_courses)) ] || die "coach$k's first course is beyond the mixed run's"
  regs=()
  for i in $(seq 20); do
    reg=$(curl -sS -X POST -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
      --data-binary "$(printf '{"societeId":%d,"coursId":%d,"clientId":%d}' "$SOCIETE_ID" "$course" \
        $((FIRST_MEMBER + 1900 + k * 20 + i)))" "$proxy/courssparticipants" | first_id)
    [ -n "$reg" ] || die "registration for coach$k refused"
    regs+=("$reg")
  done
  echo "coach $id $t $(IFS=,; echo "${regs[*]}") $course" >>"$users"
done
for k in $(seq 10); do
  sign_in "$(printf 'membre%05d@bench.kelumo.test' "$k")"
  echo "member $id $t" >>"$users"
done

# --- the run ----------------------------------------------------------------------------
: >"$ndir/access.log" # nginx appends: only the run's requests are left to count
log "mixed run through nginx for ${duration}s (wrk -t$threads -c$connections) and $writers writers;" \
  "SIGKILL to process $victim (host A) after ${kill_after}s"
"$WRITERS" --base "$proxy" --db "$spec" --seed-env "$tmp/seed.env" --course-offset "$mixed_courses" \
  --member-offset "$mixed_members" --writers "$writers" --duration-ms $((duration * 1000)) \
  --kill-pid "$victim" --kill-after-ms $((kill_after * 1000)) >"$tmp/writers.out" 2>"$tmp/writers.err" &
writers_pid=$!
wrk_rc=0
wrk -t"$threads" -c"$connections" -d"${duration}s" --timeout 10s --latency -s "$here/mixed.lua" "$proxy/" -- \
  "$users" "$SOCIETE_ID" "$FIRST_COURS" "$mixed_courses" "$FIRST_MEMBER" "$mixed_members" "$type_id" \
  "$threads" >"$tmp/wrk.txt" 2>&1 || wrk_rc=$?
[ "$wrk_rc" -eq 0 ] || die "wrk failed: $(tail -n 5 "$tmp/wrk.txt")"
writers_rc=0
wait "$writers_pid" || writers_rc=$?
writers_pid=""
[ "$writers_rc" -le 1 ] || die "the writers failed: $(cat "$tmp/writers.err")"
out_value() { sed -n "s/^$1=//p" "$tmp/writers.out" | head -n 1; }
kill_at=$(out_value KILL_AT_MS)
[ -n "$kill_at" ] || die "the writers did not kill process $victim: $(cat "$tmp/writers.err")"
kill -0 "$victim" 2>/dev/null && die "process $victim is still running after its SIGKILL"
survivors=0
for pid in "${server_pids[@]}"; do
  [ "$pid" = "$victim" ] && continue
  kill -0 "$pid" 2>/dev/null && survivors=$((survivors + 1))
done

# --- the books -------------------------------------------------------------------------
log "checking the books (kelumo_soak --check)"
check_rc=0
"$SOAK" --check "$spec" --societe "$SOCIETE_ID" >"$tmp/check.txt" 2>&1 || check_rc=$?
check_anomalies=$(sed -n 's/^ *anomalies \([0-9]*\).*/\1/p' "$tmp/check.txt" | head -n 1)
[ -n "$check_anomalies" ] || check_anomalies="? (exit $check_rc)"

# --- report -----------------------------------------------------------------------------
# nginx's access log, split at the kill: wrk's requests carry no User-Agent, the
# writers' do. A read fails with any answer but a 2xx; a write of the mixed run fails
# with a 5xx (4xx are the expected refusals: a place asked for again).
nginx_figures() {
  awk -v kill="$kill_at" '
    {
      t = $1 * 1000; method = $2; status = $3
      wrk = ($6 == "\"-\"")
      read = (method == "GET" || method == "HEAD")
      # Quoted: the user agent, then per server tried its status ("502, 200") and the
      # bytes sent to it ("0, 312": refused before the request went out).
      split($0, q, "\"")
      tries = split(q[4], statuses, ", ")
      n = split(q[6], sentBytes, ", ")
      reached = 0
      for (i = 1; i <= n; i++) if (sentBytes[i] + 0 > 0) reached++
      if (wrk && status != 499) {
        # Requests per second: before the kill, its first 5 s, the rest.
        if (first == "" || t < first) first = t
        if (t > last) last = t
        if (t < kill) w0++; else if (t < kill + 5000) w1++; else w2++
      }
      if (status == 499) {
        # The client gave up: wrk closing its connections at the end of the run.
        cut++
      } else if (wrk && read) {
        reads++
        if (status !~ /^2/) readFailed++
        if (tries > 1) readRetried++
        if (t < kill) nb++; else na++
      } else if (wrk) {
        writes++
        if (status ~ /^5/) writeFailed++
        if (reached > 1 && method == "POST") postTwice++
      } else {
        wreq++
        if (status ~ /^5/) wFailed++
        if (reached > 1 && method == "POST") postTwice++
      }
      if (tries > 1 && method == "POST" && reached <= 1) postElsewhere++
    }
    END {
      printf "reads=%d\nreadFailed=%d\nreadRetried=%d\n", reads, readFailed, readRetried
      printf "writes=%d\nwriteFailed=%d\nwriterRequests=%d\nwriterFailed=%d\npostTwice=%d\n",
        writes, writeFailed, wreq, wFailed, postTwice
      printf "before=%d\nafter=%d\ncut=%d\npostElsewhere=%d\n", nb, na, cut, postElsewhere
      printf "rateBefore=%.0f\nrateFirst5=%.0f\nrateLater=%.0f\n", (kill > first ? w0 * 1000 / (kill - first) : 0),
        w1 / 5, (last > kill + 5000 ? w2 * 1000 / (last - kill - 5000) : 0)
    }' "$ndir/access.log"
  # p99 of wrk's reads, in ms, between two times (ms since the epoch).
  local name from to
  for name in p99Before p99After p99Soon; do
    case "$name" in
      p99Before) from=0 to=$kill_at ;;
      p99After) from=$kill_at to=99999999999999 ;;
      p99Soon) from=$kill_at to=$((kill_at + 2000)) ;;
    esac
    printf '%s=%s\n' "$name" "$(awk -v from="$from" -v to="$to" '
      $6 == "\"-\"" && $3 != 499 && ($2 == "GET" || $2 == "HEAD") && $1 * 1000 >= from && $1 * 1000 < to { print $4 }' \
      "$ndir/access.log" | sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "-"; exit }
        i = int(NR * 0.99); if (i < NR * 0.99) i++; if (i < 1) i = 1
        printf "%.0f", v[i] * 1000 }')"
  done
}
declare -A ng
while IFS='=' read -r k v; do ng[$k]=$v; done < <(nginx_figures)

wrk_requests=$(awk '/requests in/ { print $1 }' "$tmp/wrk.txt")
wrk_rps=$(awk '/^Requests\/sec:/ { print $2 }' "$tmp/wrk.txt")
wrk_p99=$(awk '$1 == "99%" { print $2 }' "$tmp/wrk.txt")
wrk_statuses=$(grep '^status ' "$tmp/wrk.txt" | sed 's/^status //; s/: /×/' | sort | paste -sd, - || true)
wrk_socket=$(sed -n 's/.*Socket errors: //p' "$tmp/wrk.txt")
upstream_errors=$(grep -c 'upstream' "$ndir/error.log" 2>/dev/null || true)

echo
echo "kelumo-server fail-over behind nginx: $servers process(es) on each of 2 ports (hosts A and B)," \
  "one PostgreSQL, $(nproc) CPUs; nginx configured from packaging/nginx/kelumo.conf"
echo "SIGKILL to one process of host A after ${kill_after}s of ${duration}s; $survivors process(es) still running after it"
echo
echo "Mixed run (wrk -t$threads -c$connections, mixed.lua):"
printf '  wrk:   %s requests, %s req/s, p99 %s over the whole run, statuses %s%s\n' "$wrk_requests" "$wrk_rps" \
  "$wrk_p99" "${wrk_statuses:--}" "${wrk_socket:+, socket errors $wrk_socket}"
printf '  nginx: reads sent %s, failed %s (sent again to another server: %s)\n' "${ng[reads]}" \
  "${ng[readFailed]}" "${ng[readRetried]}"
printf '         writes sent %s, failed with a 5xx %s\n' "${ng[writes]}" "${ng[writeFailed]}"
printf '         %s requests cut by wrk closing its connections at the end (499)\n' "${ng[cut]}"
printf '         requests/s before the kill %s, in the 5 s after it %s, then %s\n' "${ng[rateBefore]}" \
  "${ng[rateFirst5]}" "${ng[rateLater]}"
printf '         read p99 before the kill %s ms (%s reads), after %s ms (%s reads), first 2 s after %s ms\n' \
  "${ng[p99Before]}" "${ng[before]}" "${ng[p99After]}" "${ng[after]}" "${ng[p99Soon]}"
echo
echo "Writers (the soak's, through nginx):"
printf '  sent %s, acknowledged %s (purchases %s, registrations %s, validations %s, invoices %s),\n' \
  "$(out_value SENT)" "$(out_value ACKNOWLEDGED)" "$(out_value PURCHASES)" "$(out_value REGISTRATIONS)" \
  "$(out_value VALIDATIONS)" "$(out_value INVOICES)"
printf '  refused (409) %s, out at the kill and unanswered (502) %s; nginx saw %s requests, %s with a 5xx\n' \
  "$(out_value REFUSED)" "$(out_value LOST_IN_KILL)" "${ng[writerRequests]}" "${ng[writerFailed]}"
printf '  acknowledged writes missing from the database, and other anomalies of the ledger check: %s\n' \
  "$(out_value ANOMALIES)"
sed -n 's/^ANOMALY=/    - /p' "$tmp/writers.out"
printf '  kelumo_soak --check: %s anomalies\n' "$check_anomalies"
[ "$check_rc" -eq 0 ] || sed -n '/anomalies/,$p' "$tmp/check.txt" | sed 's/^/  /'
printf '  POSTs that reached two servers: %s; sent to another server after a refused connection: %s\n' \
  "${ng[postTwice]}" "${ng[postElsewhere]}"
echo
echo "nginx error log: $upstream_errors line(s) about the upstreams"
grep 'upstream' "$ndir/error.log" 2>/dev/null | sed -E 's/^[0-9/]+ [0-9:]+ \[[a-z]+\] [0-9#]+: \*[0-9]+ //; s/, client:.*//' |
  sort | uniq -c | sort -rn | head -n 5 | sed 's/^/  /'

failed=0
[ "${ng[readFailed]}" = 0 ] || failed=1
[ "$(out_value ANOMALIES)" = 0 ] || failed=1
[ "$check_rc" -eq 0 ] || failed=1
[ "${ng[postTwice]}" = 0 ] || failed=1
echo
if [ "$failed" -eq 0 ]; then
  echo "Targets met: no read failed, every acknowledged write is in the database, no POST sent twice."
else
  echo "Targets MISSED (see above)."
fi
exit "$failed"
