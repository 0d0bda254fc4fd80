#!/usr/bin/env bash
# The list answers of kelumo-server at the size of a chain of studios, on PostgreSQL:
# 50 companies, 100,000 members, 200 coaches, 200,000 courses over two years,
# 2,000,000 credit movements and 20,000 invoices. A measuring script, not a test:
# nothing runs it in CI.
#
#   bench/server/chain.sh [--no-build] [--keep] [--duration 10s] [--connections 32]
#                         [--threads 2] [--answers DIR] [--seed-args "..."]
#
# What it does:
#   1. installs wrk when missing (scripts/install-deps.sh --bench);
#   2. builds kelumo-server, kelumo_chain_seed and kelumo_soak in the optimised tree
#      (build-bench-server, Release, no tests; KELUMO_BENCH_BUILD_DIR to change it), on
#      the build cores (KELUMO_BUILD_CPUS, 0-8 by default);
#   3. takes the benchmark lock (KELUMO_BENCH_LOCK, /tmp/kelumo-bench.lock) and moves to
#      the benchmark cores (KELUMO_BENCH_CPUS, 9-14 by default): everything measured,
#      the database included, runs there;
#   4. starts a throw-away PostgreSQL cluster (scripts/start-test-postgres.sh on a free
#      port) or uses KELUMO_BENCH_PG=postgresql://user@host:port (its database
#      kelumo_chain is dropped and created again), seeds it with kelumo_chain_seed and
#      prints the seeding time;
#   5. checks the books of the measured company with `kelumo_soak --check`;
#   6. starts kelumo-server on a free loopback port, signs in a super-administrator, the
#      administrator of the largest company, its busiest coach and its member with the
#      most credit movements;
#   7. for every list route the client asks for, as the role that asks for it: captures
#      the answer once with curl (status, bytes, rows, time) into --answers DIR, then
#      loads it with wrk (--connections, --duration) for requests/s and p99;
#   8. prints the table, and the path of the largest answer (the super-administrator's
#      GET /users: every account of the chain).
#
# --keep leaves the database (and the throw-away cluster running) and says how to reach
# and stop it; otherwise everything started is stopped and removed, including on Ctrl-C.
# --seed-args passes options to kelumo_chain_seed (e.g. "--members 10000" for a quick run).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

build=1
keep=0
duration=10s
connections=32
threads=2
answers=/tmp/kelumo-chain-answers
seed_args=""
jobs=${KELUMO_BENCH_JOBS:-4}
build_dir=${KELUMO_BENCH_BUILD_DIR:-$root/build-bench-server}
build_cpus=${KELUMO_BUILD_CPUS:-0-8}
bench_cpus=${KELUMO_BENCH_CPUS:-9-14}
bench_lock=${KELUMO_BENCH_LOCK:-/tmp/kelumo-bench.lock}

usage() { sed -n '2,/^set -euo/{/^set /d;p;}' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --keep) keep=1 ;;
    --duration) duration=$2; shift ;;
    --connections) connections=$2; shift ;;
    --threads) threads=$2; shift ;;
    --answers) answers=$2; shift ;;
    --seed-args) seed_args=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "chain.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

log() { printf '[chain %s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
die() { log "ERROR: $*"; exit 1; }

# Runs a command on the given cores when this machine has them, as it is otherwise.
on_cpus() {
  local cpus=$1
  shift
  if command -v taskset >/dev/null && taskset -c "$cpus" true 2>/dev/null; then
    taskset -c "$cpus" "$@"
  else
    "$@"
  fi
}

# --- tools ------------------------------------------------------------------------
if ! command -v wrk >/dev/null; then
  log "installing wrk"
  "$root/scripts/install-deps.sh" --bench
fi
for tool in wrk curl jq psql; do command -v "$tool" >/dev/null || die "$tool not found"; done

# --- build ------------------------------------------------------------------------
if [ "$build" -eq 1 ]; then
  if [ ! -f "$build_dir/build.ninja" ] ||
    ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build_dir/CMakeCache.txt" ||
    ! grep -q '^KELUMO_BUILD_SERVER:BOOL=ON$' "$build_dir/CMakeCache.txt"; then
    log "configuring $build_dir"
    on_cpus "$build_cpus" cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKELUMO_BUILD_TESTS=OFF -DKELUMO_BUILD_SERVER=ON >/dev/null
  fi
  log "building kelumo-server, kelumo_chain_seed and kelumo_soak (-j$jobs)"
  on_cpus "$build_cpus" cmake --build "$build_dir" --target kelumo-server kelumo_chain_seed kelumo_soak \
    -j"$jobs" >/dev/null
fi
SERVER=$build_dir/server/kelumo-server
SEED=$build_dir/bench/server/kelumo_chain_seed
SOAK=$build_dir/bench/soak/kelumo_soak
[ -x "$SERVER" ] && [ -x "$SEED" ] && [ -x "$SOAK" ] || die "binaries missing in $build_dir (run without --no-build)"

# --- the benchmark cores, one benchmark at a time ----------------------------------
exec 9>"$bench_lock"
if ! flock -n 9; then
  log "waiting for $bench_lock (another benchmark is running)"
  flock 9
fi
if command -v taskset >/dev/null && taskset -c "$bench_cpus" true 2>/dev/null; then
  taskset -pc "$bench_cpus" $$ >/dev/null
  log "measuring on cores $bench_cpus"
fi

# --- processes and cleanup --------------------------------------------------------
tmp=$(mktemp -d /tmp/kelumo-chain.XXXXXX)
server_pid=""
pg_dir=""
pg_bin=""
pg_base=""

# shellcheck source=common.sh
. "$here/common.sh"

cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  stop_pid "$server_pid"
  if [ "$keep" -eq 1 ] && [ -n "$pg_base" ]; then
    log "database kept: $pg_base/kelumo_chain"
    [ -n "$pg_dir" ] && log "stop it with: su postgres -s /bin/sh -c '$pg_bin/pg_ctl -D $pg_dir -m fast stop' && rm -rf $pg_dir"
    log "files kept in $tmp"
  else
    if [ -n "$pg_dir" ]; then
      drop_cluster "$pg_bin" "$pg_dir"
    elif [ -n "$pg_base" ]; then
      psql "$pg_base/postgres" -qAt -c "DROP DATABASE IF EXISTS kelumo_chain" >/dev/null 2>&1 || true
    fi
    rm -rf "$tmp"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- PostgreSQL and the seeding -----------------------------------------------------
if [ -n "${KELUMO_BENCH_PG:-}" ]; then
  pg_base=${KELUMO_BENCH_PG%/}
  log "PostgreSQL: using $pg_base"
else
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$pg_bin" ] || die "PostgreSQL is not installed"
  pg_port=$(free_port)
  pg_dir=$(mktemp -d /tmp/kelumo-chain-pg.XXXXXX)
  log "PostgreSQL: throw-away cluster on port $pg_port"
  url=$(KELUMO_TEST_PG_PORT=$pg_port KELUMO_TEST_PG_DIR=$pg_dir "$root/scripts/start-test-postgres.sh")
  pg_base=${url%/*}
fi
psql "$pg_base/postgres" -qAt -v ON_ERROR_STOP=1 -c "DROP DATABASE IF EXISTS kelumo_chain" >/dev/null
psql "$pg_base/postgres" -qAt -v ON_ERROR_STOP=1 -c "CREATE DATABASE kelumo_chain" >/dev/null
db=$pg_base/kelumo_chain

log "seeding the chain (kelumo_chain_seed $seed_args)"
# shellcheck disable=SC2086 # the seeder's options, split on purpose
"$SEED" --db "$db" $seed_args >"$tmp/seed.env" 2>"$tmp/seed.err" ||
  die "seeding failed: $(grep -v 'migration appliquée' "$tmp/seed.err" | tail -n 5)"
grep ' lignes' "$tmp/seed.err" | sed 's/^kelumo_chain_seed : /  /' >&2 || true
# shellcheck disable=SC1091
. "$tmp/seed.env"
log "seeded in $SEED_SECONDS s (rows generated in $GENERATE_SECONDS s, written in one transaction;" \
  "then VACUUM ANALYZE $ANALYSE_SECONDS s)"
log "  $USERS accounts, $COURSES courses, $REGISTRATIONS registrations, $MOVEMENTS movements" \
  "($PURCHASES purchases), $INVOICES invoices, $AUDIT_ROWS activity-log rows"

log "checking the books of company $SOCIETE_ID (kelumo_soak --check)"
"$SOAK" --check "$db" --societe "$SOCIETE_ID" >"$tmp/books.txt" 2>"$tmp/books.err" || true
sed 's/^/  /' "$tmp/books.txt" | grep -v '^  kelumo_soak' | head -n 12 >&2
grep -q 'anomalies 0' "$tmp/books.txt" || log "WARNING: the seeded books have anomalies (see above)"

# --- the server -------------------------------------------------------------------
mkdir -p "$tmp/data"
args=(--bind 127.0.0.1 --port 0 --data-dir "$tmp/data" --db "$db")
if "$SERVER" --help 2>&1 | grep -q -- '--login-failures-account'; then
  args+=(--login-failures-account 1000000 --login-failures-address 1000000)
fi
"$SERVER" "${args[@]}" >"$tmp/server.out" 2>"$tmp/server.err" &
server_pid=$!
port=""
for _ in $(seq 300); do
  port=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$tmp/server.out" 2>/dev/null | head -n 1 | sed 's/.*://' || true)
  [ -n "$port" ] && [ "$port" != 3000 ] && break
  kill -0 "$server_pid" 2>/dev/null || die "kelumo-server stopped: $(tail -n 5 "$tmp/server.err")"
  sleep 0.1
done
[ -n "$port" ] || die "kelumo-server did not start listening"
base=http://127.0.0.1:$port
log "kelumo-server on $base"

sign_in() { # <email>: prints the token
  local answer t
  answer=$(curl -sS -X POST -H 'Content-Type: application/json' \
    --data-binary "$(printf '{"email":"%s","motDePasse":"%s"}' "$1" "$PASSWORD")" "$base/auth/login")
  t=$(jq -r '.token // empty' <<<"$answer")
  [ -n "$t" ] || die "sign-in of $1 refused: $(head -c 300 <<<"$answer")"
  echo "$t"
}
declare -A token
token[super]=$(sign_in "$SUPER_EMAIL")
token[admin]=$(sign_in "$ADMIN_EMAIL")
token[coach]=$(sign_in "$COACH_EMAIL")
token[member]=$(sign_in "$MEMBER_EMAIL")
log "signed in: $SUPER_EMAIL, $ADMIN_EMAIL, $COACH_EMAIL ($COACH_COURSES courses)," \
  "$MEMBER_EMAIL ($MEMBER_MOVEMENTS movements)"

# --- the list routes ----------------------------------------------------------------
S=$SOCIETE_ID
C=$COACH_ID
M=$MEMBER_ID
K=$HELD_COURSE
T=$(date +%F)
# role <TAB> route <TAB> what asks for it
routes=$(
  cat <<EOF
super	/users	people, audit log filter, company members tab: every account
super	/users?typeuser=Coach	coach list, home
super	/societes	company list, home
super	/cours?date=$T	home: today's courses
super	/cours	course list of the whole chain
super	/salles	course list lookups
super	/typecours	course list lookups
super	/tarifs	price list, all companies
super	/subscription-plans	offers
super	/invoices?limit=200	invoice list
super	/audit-logs?page=1&limit=50	activity log, first page
admin	/users?societeId=$S	members, course form, participants
admin	/users?typeuser=Coach&societeId=$S	coach list, home
admin	/users	course list lookups (his companies' people)
admin	/societes/mine	company scope
admin	/cours?societeId=$S	course list: two years
admin	/cours?societeId=$S&date=$T	home: today's courses
admin	/salles	course list lookups
admin	/salles?societeId=$S	rooms
admin	/typecours?societeId=$S	course types
admin	/tarifs?societeId=$S	prices, credit sale
admin	/courssparticipants?coursId=$K	a course's registrations
admin	/courssparticipants?coursId=$K&status=approved	attendance
admin	/decomptes?societeId=$S&clientId=$M	credit sale: a member's movements
admin	/decomptes/ledger?societeId=$S&clientId=$M	a member's credit history
admin	/decomptes?societeId=$S	(not asked by the client) all movements of the company
admin	/invoices?limit=200&societeId=$S	invoice list
coach	/cours?societeId=$S&coachId=$C	his courses: two years
coach	/cours?societeId=$S&coachId=$C&date=$T	home: his courses today
coach	/users?societeId=$S	home, participants
coach	/courssparticipants?coursId=$K&status=approved	attendance of his course
coach	/invoices?limit=20&societeId=$S	home: last invoices
coach	/calendar/mine	his calendar
member	/cours/available	courses open to him
member	/calendar/mine	his calendar
member	/societes/mine	his companies
member	/cours?societeId=$S	credit history: course names
member	/decomptes?societeId=$S&clientId=$M	home, credit history
member	/decomptes/ledger?societeId=$S&clientId=$M	credit history
member	/invoices?limit=30&clientId=$M	home: his invoices
member	/invoices?limit=200&clientId=$M&societeId=$S	his invoices
member	/typecours?societeId=$S	credit history lookups
EOF
)

# Requests/s and p99 (ms) out of a wrk report.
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
    /Non-2xx or 3xx responses:/ { bad += $NF }
    # Requests still unanswered after --timeout count as failed: wrk keeps no latency for them.
    /Socket errors:/ { t = $0; sub(/.*timeout /, "", t); bad += t + 0 }
    END { printf "%s\t%.1f\t%d\n", (rps == "" ? 0 : rps), (p99 == "" ? -1 : p99), bad }'
}

mkdir -p "$answers"
results=$tmp/results.tsv
: >"$results"
n=0
while IFS=$'\t' read -r role route what; do
  [ -n "$role" ] || continue
  n=$((n + 1))
  file=$answers/$(printf '%02d' "$n")-$role-$(sed 's#^/##; s#[/?&=]#_#g' <<<"$route").json
  auth=(-H "Authorization: Bearer ${token[$role]}")
  read -r status bytes seconds < <(curl -sS -o "$file" -w '%{http_code} %{size_download} %{time_total}\n' \
    "${auth[@]}" "$base$route")
  rows=$(jq 'if type == "array" then length elif type == "object" and has("items") then (.items | length)
             else 1 end' "$file" 2>/dev/null || echo "?")
  ms=$(awk -v s="$seconds" 'BEGIN { printf "%.0f", s * 1000 }')
  rps=-; p99=-; bad=-; urps=-; up99=-; ubad=-
  if [ "${status:0:1}" = 2 ]; then
    # The same request again and again: answered from the server's answer cache after
    # the first, as long as nothing is written.
    wrk -t"$threads" -c"$connections" -d"$duration" --timeout 30s --latency "${auth[@]}" "$base$route" \
      >"$tmp/wrk-$n.txt" 2>&1 || die "wrk failed on $route: $(tail -n 3 "$tmp/wrk-$n.txt")"
    read -r rps p99 bad < <(parse_wrk <"$tmp/wrk-$n.txt")
    # wrk leaves requests in the server's queue: let them drain before the next run.
    curl -s -o /dev/null -m 300 "$base/health" || true
    # Every request its own query: each answer computed, as while others write.
    wrk -t"$threads" -c"$connections" -d"$duration" --timeout 30s --latency "${auth[@]}" \
      -s "$here/uncached.lua" "$base$route" >"$tmp/wrk-$n-uncached.txt" 2>&1 ||
      die "wrk failed on $route: $(tail -n 3 "$tmp/wrk-$n-uncached.txt")"
    read -r urps up99 ubad < <(parse_wrk <"$tmp/wrk-$n-uncached.txt")
    curl -s -o /dev/null -m 300 "$base/health" || true
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$role" "$route" "$status" "$rows" \
    "$bytes" "$ms" "$rps" "$p99" "$bad" "$urps" "$up99" "$ubad" "$what" >>"$results"
  log "$role $route: $status, $rows rows, $bytes bytes, ${ms} ms alone; cached $rps req/s, p99 $p99 ms;" \
    "computed $urps req/s, p99 $up99 ms"
done <<<"$routes"

largest=$answers/users-all-super.json
cp "$answers/01-super-users.json" "$largest"

# --- the table ----------------------------------------------------------------------
{
  echo
  echo "kelumo-server, a chain on PostgreSQL: $USERS accounts, $COURSES courses, $MOVEMENTS movements," \
    "$INVOICES invoices; seeded in $SEED_SECONDS s"
  echo "measured: company $S ($COMPANY_MEMBERS members, $COMPANY_COURSES courses), coach $C, member $M," \
    "course $K; wrk -t$threads -c$connections -d$duration"
  echo
  echo "1st ms: one request alone (computed); cached: the same request repeated (the answer cache serves it);"
  echo "computed: every request with a query of its own (uncached.lua), as while other people write."
  echo
  printf '%-7s %-50s %4s %7s %10s %6s %9s %8s %9s %8s\n' role route code rows bytes "1st ms" \
    "cached/s" "p99 ms" "comp./s" "p99 ms"
  while IFS=$'\t' read -r role route status rows bytes ms rps p99 bad urps up99 ubad what; do
    printf '%-7s %-50s %4s %7s %10s %6s %9s %8s %9s %8s' "$role" "$route" "$status" "$rows" "$bytes" "$ms" \
      "$rps" "$p99" "$urps" "$up99"
    [ "$bad" != "-" ] && [ "$bad" != 0 ] && printf '  (%s failed cached)' "$bad"
    [ "$ubad" != "-" ] && [ "$ubad" != 0 ] && printf '  (%s failed computed)' "$ubad"
    echo
  done <"$results"
  echo
  echo "answers in $answers; the largest (the super-administrator's GET /users): $largest" \
    "($(stat -c %s "$largest") bytes)"
} | tee "$answers/table.txt"
cp "$results" "$answers/results.tsv"
