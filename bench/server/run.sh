#!/usr/bin/env bash
# HTTP benchmark of kelumo-server, on SQLite and on PostgreSQL, against nginx serving
# the very same response bytes as a ceiling. A measuring script, not a test: nothing
# runs it in CI.
#
#   bench/server/run.sh [--no-build] [--backends "sqlite postgresql"] [--duration 10s]
#                       [--connections 32] [--threads 2] [--keep]
#                       [--mixed-duration 60s] [--no-mixed] [--servers 1] [--pg-tcp]
#                       [--server-cpus 11-12 --load-cpus 9-10] [--server-args "..."]
#
# What it does:
#   1. installs wrk and nginx when missing (scripts/install-deps.sh --bench);
#   2. builds kelumo-server and the seeder in an optimised tree (build-bench-server,
#      Release, no tests; KELUMO_BENCH_BUILD_DIR to change it);
#   3. per backend: fills a fresh database (one company, a week of 500 courses,
#      2,000 members), starts the server on a free loopback port and signs in;
#   4. loads four endpoints with wrk: the sign-in, the company's course list, the
#      company's member list and a course registration (a new member/course pair on
#      every request);
#   5. then a mixed run (--mixed-duration, 60s by default): the administrator, two
#      coaches and ten members signed in at once, each request with its user's token
#      (mixed.lua): lists, registrations, credit sales, attendance marks, the members'
#      open courses, calendar, credits and place requests;
#   6. captures each answer once and has nginx serve the identical bytes, status and
#      Content-Type, then loads it the same way: the ceiling;
#   7. prints requests/s and p99 latency for both, and the server/nginx ratio.
#
# --server-cpus LIST pins the server side (kelumo-server, the throw-away PostgreSQL
# cluster, nginx) to those CPUs, and --load-cpus LIST pins wrk and curl to others, as
# `taskset -c` reads them: the figures of a small machine (2 cores for the server) on a
# bigger one, without the load generator taking the server's cores.
#
# --server-args "..." adds options to every kelumo-server started (--max-connections 1024, ...).
#
# --servers N starts N server processes on one port (--reuse-port), all on the same
# PostgreSQL database. 1 by default. SQLite always gets one process: its writers take
# turns on the file's lock, so more processes only add waiting.
#
# PostgreSQL: a throw-away cluster started with scripts/start-test-postgres.sh on a free
# port (run as the postgres user when this script runs as root), removed at the end. The
# servers reach it through its socket folder (?host=/tmp), as a server installed on the
# database's machine would; --pg-tcp makes them use loopback TCP instead.
# KELUMO_BENCH_PG=postgresql://user@host:port uses an existing server instead; its
# database kelumo_bench is dropped and created again.
#
# The sign-in verifies an argon2id hash (19 MiB, 2 passes) on every request: it is slow
# on purpose and measured apart, without a target.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

build=1
keep=0
backends="sqlite postgresql"
duration=10s
connections=32
threads=2
jobs=${KELUMO_BENCH_JOBS:-2}
build_dir=${KELUMO_BENCH_BUILD_DIR:-$root/build-bench-server}
mixed_duration=60s
mixed=1
servers=1
pg_tcp=0
server_cpus=""
load_cpus=""
server_args=""

usage() { sed -n '2,/^set -euo/{/^set /d;p;}' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --keep) keep=1 ;;
    --backends) backends=$2; shift ;;
    --duration) duration=$2; shift ;;
    --connections) connections=$2; shift ;;
    --threads) threads=$2; shift ;;
    --mixed-duration) mixed_duration=$2; shift ;;
    --no-mixed) mixed=0 ;;
    --servers) servers=$2; shift ;;
    --pg-tcp) pg_tcp=1 ;;
    --server-cpus) server_cpus=$2; shift ;;
    --load-cpus) load_cpus=$2; shift ;;
    --server-args) server_args=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done
for b in $backends; do
  case "$b" in sqlite|postgresql) ;; *) echo "run.sh: unknown backend $b" >&2; exit 2 ;; esac
done
case "$servers" in '' | *[!0-9]* | 0) echo "run.sh: --servers takes a positive count" >&2; exit 2 ;; esac

# Command prefixes pinning the server side and the load when asked (taskset execs the
# command: a process started in the background keeps its own pid in $!).
on_server_cpus=()
on_load_cpus=()
[ -z "$server_cpus" ] || on_server_cpus=(taskset -c "$server_cpus")
[ -z "$load_cpus" ] || on_load_cpus=(taskset -c "$load_cpus")
for cpus in "$server_cpus" "$load_cpus"; do
  [ -z "$cpus" ] || taskset -c "$cpus" true 2>/dev/null || { echo "run.sh: CPU list $cpus refused" >&2; exit 2; }
done

log() { printf '[bench %s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
die() { log "ERROR: $*"; exit 1; }

started=$(date +%s)

# --- tools ------------------------------------------------------------------------
have_nginx() { command -v nginx >/dev/null || [ -x /usr/sbin/nginx ]; }
if ! command -v wrk >/dev/null || ! have_nginx; then
  log "installing wrk and nginx"
  "$root/scripts/install-deps.sh" --bench
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
for tool in wrk curl "$NGINX"; do command -v "$tool" >/dev/null || die "$tool not found"; done

# --- build ------------------------------------------------------------------------
if [ "$build" -eq 1 ]; then
  if [ ! -f "$build_dir/build.ninja" ] ||
    ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build_dir/CMakeCache.txt" ||
    ! grep -q '^KELUMO_BUILD_SERVER:BOOL=ON$' "$build_dir/CMakeCache.txt"; then
    log "configuring $build_dir"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELUMO_BUILD_TESTS=OFF \
      -DKELUMO_BUILD_SERVER=ON >/dev/null
  fi
  log "building kelumo-server and kelumo_bench_seed (-j$jobs)"
  cmake --build "$build_dir" --target kelumo-server kelumo_bench_seed -j"$jobs" >/dev/null
fi
SERVER=$build_dir/server/kelumo-server
SEED=$build_dir/bench/server/kelumo_bench_seed
[ -x "$SERVER" ] && [ -x "$SEED" ] || die "binaries missing in $build_dir (run without --no-build)"

# --- processes and cleanup --------------------------------------------------------
tmp=$(mktemp -d /tmp/kelumo-bench.XXXXXX)
server_pids=()
nginx_pid=""
pg_dir=""
pg_bin=""

# shellcheck source=common.sh
. "$here/common.sh"

stop_servers() {
  local pid
  for pid in "${server_pids[@]}"; do stop_pid "$pid"; done
  server_pids=()
}

cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  stop_servers
  stop_pid "$nginx_pid"
  drop_cluster "$pg_bin" "$pg_dir"
  if [ "$keep" -eq 1 ]; then log "files kept in $tmp"; else rm -rf "$tmp"; fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- PostgreSQL -------------------------------------------------------------------
pg_base=""
start_postgres() {
  if [ -n "${KELUMO_BENCH_PG:-}" ]; then
    pg_base=${KELUMO_BENCH_PG%/}
    log "PostgreSQL: using $pg_base"
  else
    pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -n "$pg_bin" ] || die "PostgreSQL is not installed"
    local port
    port=$(free_port)
    pg_dir=$(mktemp -d /tmp/kelumo-bench-pg.XXXXXX)
    log "PostgreSQL: throw-away cluster on port $port"
    local url
    url=$(KELUMO_TEST_PG_PORT=$port KELUMO_TEST_PG_DIR=$pg_dir "${on_server_cpus[@]}" "$root/scripts/start-test-postgres.sh")
    pg_base=${url%/*}
  fi
  psql "$pg_base/postgres" -qAt -v ON_ERROR_STOP=1 -c "DROP DATABASE IF EXISTS kelumo_bench" >/dev/null
  psql "$pg_base/postgres" -qAt -v ON_ERROR_STOP=1 -c "CREATE DATABASE kelumo_bench" >/dev/null
}

# --- wrk --------------------------------------------------------------------------
results=$tmp/results.tsv
: >"$results"

# Requests/s, p99 (ms), failed answers and socket errors out of a wrk report.
parse_wrk() {
  awk '
    function ms(v) {
      if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
      if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
      if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000
      if (v ~ /m$/) return substr(v, 1, length(v) - 1) * 60000
      return v + 0
    }
    /^Requests\/sec:/ { rps = $2 }
    $1 == "99%" { p99 = ms($2) }
    /Non-2xx or 3xx responses:/ { bad = $NF }
    /Socket errors:/ { errs = $0; sub(/.*Socket errors: /, "", errs); gsub(/ /, "", errs) }
    # No latency line when no request completed within the run: p99 is then -1.
    END { printf "%s\t%.2f\t%d\t%s\n", (rps == "" ? 0 : rps), (p99 == "" ? -1 : p99), bad,
          (errs == "" ? "-" : errs) }'
}

# load <backend> <target> <endpoint-key> <url> <token> [wrk script args...]
load() {
  local backend=$1 target=$2 key=$3 url=$4 token=$5
  shift 5
  local out=$tmp/$backend/wrk-$target-$key.txt
  local auth=()
  [ -n "$token" ] && auth=(-H "Authorization: Bearer $token")
  case "$key" in
    login) "${on_load_cpus[@]}" wrk -t"$threads" -c"$connections" -d"$duration" --timeout 10s --latency "${auth[@]}" \
      -s "$here/post.lua" "$url" -- "$@" >"$out" 2>&1 ;;
    register) "${on_load_cpus[@]}" wrk -t"$threads" -c"$connections" -d"$duration" --timeout 10s --latency "${auth[@]}" \
      -s "$here/register.lua" "$url" -- "$@" "$threads" >"$out" 2>&1 ;;
    mixed) "${on_load_cpus[@]}" wrk -t"$threads" -c"$connections" -d"$mixed_duration" --timeout 10s --latency \
      -s "$here/mixed.lua" "$url" -- "$@" "$threads" >"$out" 2>&1 ;;
    *) "${on_load_cpus[@]}" wrk -t"$threads" -c"$connections" -d"$duration" --timeout 10s --latency "${auth[@]}" \
      "$url" >"$out" 2>&1 ;;
  esac || die "wrk failed, see $out"
  # wrk leaves up to one request per connection in the server's queue; let it drain so
  # that the next run starts on an idle server.
  curl -s -o /dev/null -m 120 "$(sed -E 's#^(http://[^/]+).*#\1#' <<<"$url")/health" || true
  local statuses
  statuses=$(grep '^status ' "$out" | sed 's/^status //; s/: /×/' | sort | paste -sd, - || true)
  printf '%s\t%s\t%s\t%s\t%s\n' "$backend" "$key" "$target" "$(parse_wrk <"$out")" \
    "${statuses:--}" >>"$results"
  log "$target $key: $(parse_wrk <"$out" | cut -f1,2 | sed 's/\t/ req\/s, p99 /') ms"
}

# --- servers ----------------------------------------------------------------------
# start_servers <dir> <database> <count>: <count> processes on one loopback port, set in
# $server_port. A single process takes a free port of its own choosing; several share
# one port (--reuse-port), the kernel spreading the connections among them.
server_port=""
start_servers() {
  local dir=$1 spec=$2 count=$3 i
  local args=(--bind 127.0.0.1 --data-dir "$dir/data" --db "$spec")
  # Split on spaces on purpose: several options in one string.
  # shellcheck disable=SC2206
  [ -z "$server_args" ] || args+=($server_args)
  # The load signs the same account in from one address thousands of times a second:
  # the login throttle would answer most of it 429 and could still hold the next run's
  # sign-ins, so it is set out of reach here.
  if "$SERVER" --help 2>&1 | grep -q -- '--login-failures-account'; then
    args+=(--login-failures-account 1000000 --login-failures-address 1000000)
  fi
  if [ "$count" -gt 1 ]; then
    "$SERVER" --help 2>&1 | grep -q -- '--reuse-port' ||
      die "--servers $count: this kelumo-server has no --reuse-port option"
    args+=(--port "$(free_port)" --reuse-port)
  else
    args+=(--port 0)
  fi
  server_port=""
  for i in $(seq "$count"); do
    "${on_server_cpus[@]}" "$SERVER" "${args[@]}" >"$dir/server$i.out" 2>"$dir/server$i.err" &
    server_pids+=($!)
    local port=""
    for _ in $(seq 300); do
      port=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$dir/server$i.out" 2>/dev/null | head -n 1 | sed 's/.*://' || true)
      [ -n "$port" ] && break
      kill -0 "${server_pids[-1]}" 2>/dev/null || die "kelumo-server stopped: $(cat "$dir/server$i.err")"
      sleep 0.1
    done
    [ -n "$port" ] || die "kelumo-server did not start listening"
    server_port=$port
  done
}

# --- nginx ------------------------------------------------------------------------
# The start of nginx's configuration: one worker in the foreground, files in <ndir>
# (made by the caller, with its tmp/ folder), serving <www>; the caller adds its
# locations and closes the two blocks.
nginx_conf_head() {
  local ndir=$1 www=$2
  # Workers run as the user that can read the captured files.
  if [ "$(id -u)" -eq 0 ]; then echo "user root;"; fi
  cat <<EOF
worker_processes 1;
pid $ndir/nginx.pid;
error_log $ndir/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  server_tokens off;
  keepalive_requests 1000000;
  client_body_temp_path $ndir/tmp/body;
  proxy_temp_path $ndir/tmp/proxy;
  fastcgi_temp_path $ndir/tmp/fastcgi;
  uwsgi_temp_path $ndir/tmp/uwsgi;
  scgi_temp_path $ndir/tmp/scgi;
  server {
    listen 127.0.0.1:@PORT@;
    root $www;
EOF
}

# The internal location serving one captured answer: /_answer/<key>.body.
nginx_answer() {
  local www=$1 key=$2
  echo "    location = /_answer/$key.body { internal; alias $www/$key.body;" \
    "types { } default_type \"$(cat "$www/$key.type")\"; }"
}

# start_nginx <ndir> <probe path> <expected body>: starts nginx on a free port with
# <ndir>/nginx.conf.in and waits until the probe answers the expected bytes; sets
# $nginx_pid and $nginx_base.
nginx_base=""
start_nginx() {
  local ndir=$1 probe=$2 expected=$3 up=0 attempt nport
  # A port found free may still be taken before nginx binds it: another one then.
  for attempt in 1 2 3 4 5; do
    nport=$(free_port)
    sed "s/@PORT@/$nport/" "$ndir/nginx.conf.in" >"$ndir/nginx.conf"
    "${on_server_cpus[@]}" "$NGINX" -p "$ndir" -c "$ndir/nginx.conf" -e "$ndir/error.log" -g 'daemon off;' \
      >"$ndir/stdout.log" 2>&1 &
    nginx_pid=$!
    nginx_base=http://127.0.0.1:$nport
    for _ in $(seq 100); do
      kill -0 "$nginx_pid" 2>/dev/null || break
      curl -s -o "$ndir/probe" "$nginx_base$probe" && cmp -s "$ndir/probe" "$expected" &&
        { up=1; break; }
      sleep 0.1
    done
    [ "$up" -eq 1 ] && return 0
    stop_pid "$nginx_pid"
    nginx_pid=""
    log "nginx could not start on port $nport (attempt $attempt)"
  done
  die "nginx did not start: $(cat "$ndir/error.log" "$ndir/stdout.log" 2>/dev/null)"
}

# check_nginx <ndir> <key> <method> <path> <body>: nginx answers the captured status and
# bytes of <key> (files in $www).
check_nginx() {
  local ndir=$1 key=$2 method=$3 path=$4 body=$5 got args=()
  [ -n "$body" ] && args=(--data-binary "$body")
  got=$(curl -sS -X "$method" "${args[@]}" -o "$ndir/check.body" -w '%{http_code}' "$nginx_base$path")
  [ "$got" = "$(cat "$www/$key.status")" ] && cmp -s "$ndir/check.body" "$www/$key.body" ||
    die "nginx does not answer $key like the server (status $got)"
}

# --- mixed run --------------------------------------------------------------------
# Signs in the administrator, two coaches and ten members, gives each coach twenty
# registrations on one of his courses and writes the users file of mixed.lua; then
# captures one answer of each kind for nginx. Called from run_backend, whose variables
# (PASSWORD, ADMIN_EMAIL, www, capture) it uses.
MIXED_TYPE=""
MIXED_COACH=""
MIXED_REG=""
MIXED_MEMBER=""
MIXED_KINDS="cours users participants register purchase coachCours approved attendance available calendar credits"
mixed_setup() {
  local backend=$1 dir=$2 base=$3 token=$4 societe=$5 first_cours=$6 first_member=$7
  local users=$dir/mixed-users.txt answer id t k i
  : >"$users"
  sign_in() { # sets $id and $t for <email>
    answer=$(curl -sS -X POST -H 'Content-Type: application/json' \
      --data-binary "$(printf '{"email":"%s","motDePasse":"%s"}' "$1" "$PASSWORD")" "$base/auth/login")
    t=$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' <<<"$answer")
    id=$(sed -n 's/.*"user":{"id":\([0-9]*\).*/\1/p' <<<"$answer")
    [ -n "$t" ] && [ -n "$id" ] || die "sign-in of $1 refused: $answer"
  }
  # Reads its whole input and never fails, so that a missing id reaches the die below.
  first_id() { grep -o '"id":[0-9]*' | sed -n '1s/.*://p' || true; }
  log "$backend: mixed run: signing in 13 users"
  sign_in "$ADMIN_EMAIL"
  echo "admin $id $t" >>"$users"
  MIXED_TYPE=$(curl -sS -H "Authorization: Bearer $token" "$base/typecours?societeId=$societe" | first_id)
  [ -n "$MIXED_TYPE" ] || die "no course type"
  local coach_token="" coach_course=""
  for k in 1 2; do
    sign_in "coach$k@bench.kelumo.test"
    local course regs=() reg
    course=$(curl -sS -H "Authorization: Bearer $t" "$base/cours?societeId=$societe&coachId=$id" | first_id)
    [ -n "$course" ] || die "coach$k has no course"
    for i in $(seq 20); do
      reg=$(curl -sS -X POST -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
        --data-binary "$(printf '{"societeId":%d,"coursId":%d,"clientId":%d}' "$societe" "$course" \
          $((first_member + 1900 + k * 20 + i)))" "$base/courssparticipants" | first_id)
      [ -n "$reg" ] || die "registration for coach$k refused"
      regs+=("$reg")
    done
    echo "coach $id $t $(IFS=,; echo "${regs[*]}") $course" >>"$users"
    if [ "$k" -eq 1 ]; then coach_token=$t; coach_course=$course; MIXED_COACH=$id; MIXED_REG=${regs[0]}; fi
  done
  local member_token=""
  for k in $(seq 10); do
    sign_in "$(printf 'membre%05d@bench.kelumo.test' "$k")"
    echo "member $id $t" >>"$users"
    if [ "$k" -eq 1 ]; then member_token=$t; MIXED_MEMBER=$id; fi
  done

  # One answer of each kind, for nginx.
  capture mixed-cours GET "/cours?societeId=$societe" "$token"
  capture mixed-users GET "/users?societeId=$societe" "$token"
  capture mixed-participants GET "/courssparticipants?coursId=$first_cours" "$token"
  # A pair that neither the registration run (the first members, course after course)
  # nor the coaches' registrations above reach.
  capture mixed-register POST /courssparticipants "$token" \
    "$(printf '{"societeId":%d,"coursId":%d,"clientId":%d}' "$societe" "$first_cours" $((first_member + 1990)))"
  capture mixed-purchase POST /decomptes "$token" \
    "$(printf '{"societeId":%d,"clientId":%d,"typeCoursId":%d,"quantite":5,"montant":45}' "$societe" \
      "$first_member" "$MIXED_TYPE")"
  capture mixed-coachCours GET "/cours?societeId=$societe&coachId=$MIXED_COACH" "$coach_token"
  capture mixed-approved GET "/courssparticipants?coursId=$coach_course&status=approved" "$coach_token"
  capture mixed-attendance PUT "/courssparticipants/$MIXED_REG" "$coach_token" \
    '{"present":true,"decompte":false}'
  capture mixed-available GET /cours/available "$member_token"
  capture mixed-calendar GET /calendar/mine "$member_token"
  capture mixed-credits GET "/decomptes?societeId=$societe&clientId=$MIXED_MEMBER" "$member_token"
  for k in $MIXED_KINDS; do
    case "$(cat "$www/mixed-$k.status")" in
      2*) ;;
      *) die "mixed $k answered $(cat "$www/mixed-$k.status"): $(head -c 300 "$www/mixed-$k.body")" ;;
    esac
    printf '%s\t%s\t%s\t%s\n' "$backend" "mixed-$k" "$(cat "$www/mixed-$k.status")" \
      "$(stat -c %s "$www/mixed-$k.body")"
  done >>"$tmp/answers.tsv"
}

# nginx serving the mixed run's captured answers, each path (and, where one path serves
# several kinds, the method or the query) to its answer; then the same mixed load.
mixed_ceiling() {
  local backend=$1 dir=$2
  local www=$dir/www ndir=$dir/nginx-mixed k
  mkdir -p "$ndir/tmp"
  {
    nginx_conf_head "$ndir" "$www"
    cat <<EOF
    location = /cours {
      if (\$arg_coachId) { rewrite ^ /_get/mixed-coachCours last; }
      rewrite ^ /_get/mixed-cours last;
    }
    location = /users { rewrite ^ /_get/mixed-users last; }
    location = /courssparticipants {
      if (\$request_method = POST) { rewrite ^ /_post/mixed-register last; }
      if (\$arg_status) { rewrite ^ /_get/mixed-approved last; }
      rewrite ^ /_get/mixed-participants last;
    }
    location ~ ^/courssparticipants/[0-9]+\$ { rewrite ^ /_post/mixed-attendance last; }
    location = /decomptes {
      if (\$request_method = POST) { rewrite ^ /_post/mixed-purchase last; }
      rewrite ^ /_get/mixed-credits last;
    }
    location = /cours/available { rewrite ^ /_get/mixed-available last; }
    location = /calendar/mine { rewrite ^ /_get/mixed-calendar last; }
EOF
    for k in $MIXED_KINDS; do
      cat <<EOF
    location = /_get/mixed-$k {
      internal;
      alias $www/mixed-$k.body;
      types { } default_type "$(cat "$www/mixed-$k.type")";
    }
    location = /_post/mixed-$k {
      internal;
      alias $www/mixed-$k.body;
      error_page 405 =$(cat "$www/mixed-$k.status") /_answer/mixed-$k.body;
    }
EOF
      nginx_answer "$www" "mixed-$k"
    done
    echo "  }"
    echo "}"
  } >"$ndir/nginx.conf.in"
  start_nginx "$ndir" /cours/available "$www/mixed-available.body"
  check_nginx "$ndir" mixed-coachCours GET "/cours?societeId=$SOCIETE_ID&coachId=$MIXED_COACH" ""
  check_nginx "$ndir" mixed-register POST /courssparticipants '{}'
  check_nginx "$ndir" mixed-attendance PUT "/courssparticipants/$MIXED_REG" '{}'
  log "$backend: loading nginx with the mixed run (ceiling)"
  load "$backend" nginx mixed "$nginx_base/" "" "$dir/mixed-users.txt" "$SOCIETE_ID" "$FIRST_COURS" \
    "$COURS_COUNT" "$FIRST_MEMBER" "$MEMBER_COUNT" "$MIXED_TYPE"
  stop_pid "$nginx_pid"
  nginx_pid=""
}

# --- one backend ------------------------------------------------------------------
declare -A label
run_backend() {
  local backend=$1 dir=$tmp/$1 spec
  mkdir -p "$dir"
  if [ "$backend" = sqlite ]; then
    spec=$dir/kelumo.sqlite
  else
    start_postgres
    spec=$pg_base/kelumo_bench
    if [ -n "$pg_dir" ] && [ "$pg_tcp" -eq 0 ]; then spec="$spec?host=/tmp"; fi
  fi

  log "$backend: seeding"
  local seed_start
  seed_start=$(date +%s%N)
  "$SEED" --db "$spec" >"$dir/seed.env" 2>"$dir/seed.log" || die "seeding failed: $(cat "$dir/seed.log")"
  local SOCIETE_ID="" ADMIN_EMAIL="" PASSWORD="" WEEK_START="" FIRST_COURS="" COURS_COUNT="" \
    FIRST_MEMBER="" MEMBER_COUNT="" k v
  while IFS='=' read -r k v; do
    case "$k" in
      SOCIETE_ID | ADMIN_EMAIL | PASSWORD | WEEK_START | FIRST_COURS | COURS_COUNT | FIRST_MEMBER | MEMBER_COUNT)
        printf -v "$k" '%s' "$v" ;;
    esac
  done <"$dir/seed.env"
  [ -n "$SOCIETE_ID" ] && [ -n "$PASSWORD" ] || die "seeder output incomplete"
  log "$backend: seeded in $((($(date +%s%N) - seed_start) / 1000000)) ms" \
    "($COURS_COUNT courses from $WEEK_START, $MEMBER_COUNT members)"

  local count=$servers
  [ "$backend" = sqlite ] && count=1
  log "$backend: starting kelumo-server ($count process(es))"
  start_servers "$dir" "$spec" "$count"
  local base=http://127.0.0.1:$server_port

  # Every answer once, kept byte for byte for nginx.
  local www=$dir/www
  mkdir -p "$www"
  local login_body
  login_body=$(printf '{"email":"%s","motDePasse":"%s"}' "$ADMIN_EMAIL" "$PASSWORD")
  local cours_path="/cours?societeId=$SOCIETE_ID"
  local users_path="/users?societeId=$SOCIETE_ID"
  local last_cours=$((FIRST_COURS + COURS_COUNT - 1)) last_member=$((FIRST_MEMBER + MEMBER_COUNT - 1))
  local register_body
  register_body=$(printf '{"societeId":%d,"coursId":%d,"clientId":%d}' "$SOCIETE_ID" "$last_cours" "$last_member")

  capture() { # capture <key> <method> <path> <token> [body]
    local key=$1 method=$2 path=$3 token=$4 body=${5:-}
    local args=(-sS -X "$method" -o "$www/$key.body" -D "$www/$key.headers" -w '%{http_code}')
    [ -n "$token" ] && args+=(-H "Authorization: Bearer $token")
    [ -n "$body" ] && args+=(-H 'Content-Type: application/json' --data-binary "$body")
    curl "${args[@]}" "$base$path" >"$www/$key.status"
    tr -d '\r' <"$www/$key.headers" | awk -F': ' 'tolower($1) == "content-type" { print $2 }' \
      >"$www/$key.type"
  }
  capture login POST /auth/login "" "$login_body"
  [ "$(cat "$www/login.status")" = 200 ] || die "sign-in refused: $(cat "$www/login.body")"
  local token
  token=$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' "$www/login.body")
  [ -n "$token" ] || die "no token in the sign-in answer"
  capture cours GET "$cours_path" "$token"
  capture users GET "$users_path" "$token"
  capture register POST /courssparticipants "$token" "$register_body"
  local key
  for key in cours users; do
    [ "$(cat "$www/$key.status")" = 200 ] || die "$key answered $(cat "$www/$key.status")"
  done
  [ "$(cat "$www/register.status")" = 201 ] ||
    log "WARNING: registration answered $(cat "$www/register.status"): $(cat "$www/register.body")"
  for key in login cours users register; do
    printf '%s\t%s\t%s\t%s\n' "$backend" "$key" "$(cat "$www/$key.status")" "$(stat -c %s "$www/$key.body")"
  done >>"$tmp/answers.tsv"
  label[cours]="GET $cours_path ($(grep -o '"id":' "$www/cours.body" | wc -l) courses)"
  label[users]="GET $users_path ($(grep -o '"typeuser":' "$www/users.body" | wc -l) users)"
  label[register]="POST /courssparticipants"
  label[login]="POST /auth/login (argon2id)"
  label[mixed]="mixed: admin, 2 coaches, 10 members ($mixed_duration)"
  local k
  for k in $MIXED_KINDS; do label[mixed-$k]="mixed: $k"; done

  log "$backend: loading kelumo-server ($threads threads, $connections connections, $duration per endpoint)"
  load "$backend" server login "$base/auth/login" "" "$login_body"
  load "$backend" server cours "$base$cours_path" "$token"
  load "$backend" server users "$base$users_path" "$token"
  load "$backend" server register "$base/courssparticipants" "$token" \
    "$SOCIETE_ID" "$FIRST_COURS" "$COURS_COUNT" "$FIRST_MEMBER" "$MEMBER_COUNT"
  if [ "$mixed" -eq 1 ]; then
    mixed_setup "$backend" "$dir" "$base" "$token" "$SOCIETE_ID" "$FIRST_COURS" "$FIRST_MEMBER"
    load "$backend" server mixed "$base/" "" "$dir/mixed-users.txt" "$SOCIETE_ID" "$FIRST_COURS" \
      "$COURS_COUNT" "$FIRST_MEMBER" "$MEMBER_COUNT" "$MIXED_TYPE"
  fi
  local pid
  for pid in "${server_pids[@]}"; do
    kill -0 "$pid" 2>/dev/null || die "kelumo-server died under load: $(tail -n 5 "$dir"/server*.err)"
  done
  stop_servers

  # The ceiling: nginx answering the captured bytes, status and Content-Type. A POST to
  # a static file is refused with 405, which error_page turns into the captured answer.
  local ndir=$dir/nginx
  mkdir -p "$ndir/tmp"
  {
    nginx_conf_head "$ndir" "$www"
    local key
    for key in login cours users register; do
      local path
      case "$key" in
        login) path=/auth/login ;;
        cours) path=/cours ;;
        users) path=/users ;;
        register) path=/courssparticipants ;;
      esac
      cat <<EOF
    location = $path {
      alias $www/$key.body;
      types { } default_type "$(cat "$www/$key.type")";
      error_page 405 =$(cat "$www/$key.status") /_answer/$key.body;
    }
EOF
      nginx_answer "$www" "$key"
    done
    echo "  }"
    echo "}"
  } >"$ndir/nginx.conf.in"
  start_nginx "$ndir" "$cours_path" "$www/cours.body"
  local nbase=$nginx_base
  # Same bytes and status as the server, for a GET and for a POST.
  check_nginx "$ndir" cours GET "$cours_path" ""
  check_nginx "$ndir" register POST /courssparticipants "$register_body"

  log "$backend: loading nginx (ceiling)"
  load "$backend" nginx login "$nbase/auth/login" "" "$login_body"
  load "$backend" nginx cours "$nbase$cours_path" "$token"
  load "$backend" nginx users "$nbase$users_path" "$token"
  load "$backend" nginx register "$nbase/courssparticipants" "$token" \
    "$SOCIETE_ID" "$FIRST_COURS" "$COURS_COUNT" "$FIRST_MEMBER" "$MEMBER_COUNT"
  stop_pid "$nginx_pid"
  nginx_pid=""
  if [ "$mixed" -eq 1 ]; then mixed_ceiling "$backend" "$dir"; fi
}

: >"$tmp/answers.tsv"
for b in $backends; do run_backend "$b"; done

# --- report -----------------------------------------------------------------------
echo
echo "kelumo-server benchmark: wrk -t$threads -c$connections -d$duration, loopback, $(nproc) CPUs," \
  "$servers server process(es) on PostgreSQL, 1 on SQLite"
[ -z "$server_cpus$load_cpus" ] ||
  echo "Pinned: server side (kelumo-server, PostgreSQL, nginx) on CPUs ${server_cpus:-any}, wrk on ${load_cpus:-any}."
echo "nginx (1 worker) serves the server's captured answers: same bytes, status and Content-Type."
echo
echo "Answers captured (status, bytes):"
while IFS=$'\t' read -r backend key status bytes; do
  printf '  %-10s %-58s %s  %8s bytes\n' "$backend" "${label[$key]}" "$status" "$bytes"
done <"$tmp/answers.tsv"
echo
printf '%-10s %-46s %10s %10s %10s %9s %7s  %s\n' backend endpoint "server r/s" "p99 ms" \
  "nginx r/s" "p99 ms" ratio "targets (lists, mixed: p99 < 50 ms; ratio >= 0.20; mixed: 0 errors)"
printf '%s\n' "$(printf '%.0s-' $(seq 150))"
for b in $backends; do
  for key in cours users register login mixed; do
    s=$(awk -F'\t' -v b="$b" -v k="$key" '$1 == b && $2 == k && $3 == "server"' "$results")
    n=$(awk -F'\t' -v b="$b" -v k="$key" '$1 == b && $2 == k && $3 == "nginx"' "$results")
    [ -n "$s" ] && [ -n "$n" ] || continue
    IFS=$'\t' read -r _ _ _ srps sp99 sbad serr sstat <<<"$s"
    IFS=$'\t' read -r _ _ _ nrps np99 _ _ _ <<<"$n"
    ratio=$(awk -v a="$srps" -v b="$nrps" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')
    verdict=""
    case "$key" in
      cours | users)
        verdict=$(awk -v p="$sp99" -v r="$ratio" 'BEGIN {
          printf "p99 %s, ratio %s", (p >= 0 && p < 50 ? "met" : "MISSED"), (r >= 0.20 ? "met" : "MISSED") }') ;;
      register)
        verdict=$(awk -v r="$ratio" 'BEGIN { printf "ratio %s", (r >= 0.20 ? "met" : "MISSED") }') ;;
      login) verdict="argon2id per sign-in: no target" ;;
      mixed)
        # Errors: every answer but a 2xx and the 409 of a place asked for again.
        errors=$(tr ',' '\n' <<<"$sstat" | awk -F'×' '$1 !~ /^2/ && $1 != "409-already" && $1 != "-" { n += $2 }
          END { print n + 0 }')
        verdict=$(awk -v p="$sp99" -v r="$ratio" -v e="$errors" 'BEGIN {
          printf "p99 %s, ratio %s, errors %d %s", (p >= 0 && p < 50 ? "met" : "MISSED"),
            (r >= 0.20 ? "met" : "MISSED"), e, (e == 0 ? "met" : "MISSED") }') ;;
    esac
    extra=""
    [ "$sstat" != "-" ] && extra=" [statuses ${sstat}]"
    [ "$sbad" != "0" ] && [ "$key" != register ] && [ "$key" != mixed ] && extra="$extra [non-2xx $sbad]"
    [ "$serr" != "-" ] && extra="$extra [socket errors $serr]"
    display=${label[$key]}
    printf '%-10s %-46.46s %10.1f %10.2f %10.1f %9.2f %7s  %s%s\n' "$b" "$display" "$srps" "$sp99" \
      "$nrps" "$np99" "$ratio" "$verdict" "$extra"
  done
done
echo
echo "Total time: $(($(date +%s) - started)) s"
