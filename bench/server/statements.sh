#!/usr/bin/env bash
# Where a request's time goes on PostgreSQL: for each kind of request of the mixed run,
# the SQL statements the server runs for one request (count and database time, from
# pg_stat_statements) beside the request's whole time seen by the client. Each request
# follows a small write, and a read carries a query parameter the server has never seen
# (and ignores), so that no answer comes out of the server's answer cache.
# A measuring script, not a test.
#
#   bench/server/statements.sh [--no-build] [--repeat 5]
#
# Uses the optimised tree of run.sh (KELUMO_BENCH_BUILD_DIR, default build-bench-server)
# and a throw-away PostgreSQL cluster with pg_stat_statements loaded, removed at the end.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=${KELUMO_BENCH_BUILD_DIR:-$root/build-bench-server}
build=1
repeat=5
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --repeat) repeat=$2; shift ;;
    -h|--help) sed -n '2,/^set -euo/{/^set /d;p;}' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "statements.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

log() { printf '[statements %s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
die() { log "ERROR: $*"; exit 1; }

if [ "$build" -eq 1 ]; then
  [ -f "$build_dir/build.ninja" ] ||
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELUMO_BUILD_TESTS=OFF \
      -DKELUMO_BUILD_SERVER=ON >/dev/null
  cmake --build "$build_dir" --target kelumo-server kelumo_bench_seed >/dev/null
fi
SERVER=$build_dir/server/kelumo-server
SEED=$build_dir/bench/server/kelumo_bench_seed
[ -x "$SERVER" ] && [ -x "$SEED" ] || die "binaries missing in $build_dir"

tmp=$(mktemp -d /tmp/kelumo-statements.XXXXXX)
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$pg_bin" ] || die "PostgreSQL is not installed"
pg_dir=$tmp/pg
server_pid=""
# shellcheck source=common.sh
. "$here/common.sh"
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  stop_pid "$server_pid"
  drop_cluster "$pg_bin" "$pg_dir"
  rm -rf "$tmp"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

port=$(free_port)
mkdir -p "$pg_dir"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$pg_dir" "$tmp"
as_pg "$pg_bin/initdb -D $pg_dir --auth=trust --username=postgres -E UTF8 >/dev/null"
as_pg "$pg_bin/pg_ctl -D $pg_dir -l $pg_dir/server.log -o \"-p $port -k /tmp -c listen_addresses=127.0.0.1 \
  -c shared_preload_libraries=pg_stat_statements -c pg_stat_statements.track=all\" -w start >/dev/null"
pg=postgresql://postgres@127.0.0.1:$port
psql "$pg/postgres" -qAt -c "CREATE DATABASE kelumo_bench" >/dev/null
psql "$pg/kelumo_bench" -qAt -c "CREATE EXTENSION pg_stat_statements" >/dev/null

"$SEED" --db "$pg/kelumo_bench" >"$tmp/seed.env" || die "seeding failed"
# shellcheck disable=SC1091
. "$tmp/seed.env"
"$SERVER" --port 0 --bind 127.0.0.1 --data-dir "$tmp/data" --db "$pg/kelumo_bench" >"$tmp/server.out" \
  2>"$tmp/server.err" &
server_pid=$!
base=""
for _ in $(seq 100); do
  base=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$tmp/server.out" 2>/dev/null | head -n 1 || true)
  [ -n "$base" ] && break
  sleep 0.1
done
[ -n "$base" ] || die "kelumo-server did not start"

sign_in() {
  curl -sS -X POST -H 'Content-Type: application/json' \
    --data-binary "$(printf '{"email":"%s","motDePasse":"%s"}' "$1" "$PASSWORD")" "$base/auth/login"
}
token_of() { sed -n 's/.*"token":"\([^"]*\)".*/\1/p'; }
id_of() { sed -n 's/.*"user":{"id":\([0-9]*\).*/\1/p'; }
admin=$(sign_in "$ADMIN_EMAIL" | token_of)
coach_answer=$(sign_in coach1@bench.kelumo.test)
coach=$(token_of <<<"$coach_answer")
coach_id=$(id_of <<<"$coach_answer")
member_answer=$(sign_in membre00001@bench.kelumo.test)
member=$(token_of <<<"$member_answer")
member_id=$(id_of <<<"$member_answer")
type_id=$(curl -sS -H "Authorization: Bearer $admin" "$base/typecours?societeId=$SOCIETE_ID" |
  grep -o '"id":[0-9]*' | head -n 1 | cut -d: -f2)
course=$(curl -sS -H "Authorization: Bearer $coach" "$base/cours?societeId=$SOCIETE_ID&coachId=$coach_id" |
  grep -o '"id":[0-9]*' | head -n 1 | cut -d: -f2)
reg=$(curl -sS -X POST -H "Authorization: Bearer $admin" -H 'Content-Type: application/json' \
  --data-binary "{\"societeId\":$SOCIETE_ID,\"coursId\":$course,\"clientId\":$((FIRST_MEMBER + 50))}" \
  "$base/courssparticipants" | grep -o '"id":[0-9]*' | head -n 1 | cut -d: -f2)
# The member has a few registrations, as in a club.
for i in 1 2 3 4 5; do
  curl -sS -o /dev/null -X POST -H "Authorization: Bearer $admin" -H 'Content-Type: application/json' \
    --data-binary "{\"societeId\":$SOCIETE_ID,\"coursId\":$((FIRST_COURS + i * 7)),\"clientId\":$member_id}" \
    "$base/courssparticipants"
done

sql() { psql "$pg/kelumo_bench" -qAt -c "$1"; }
# The write that empties the answer cache: a credit sale.
touch_data() {
  curl -sS -o /dev/null -X POST -H "Authorization: Bearer $admin" -H 'Content-Type: application/json' \
    --data-binary "{\"societeId\":$SOCIETE_ID,\"clientId\":$((FIRST_MEMBER + 60)),\"typeCoursId\":$type_id,\"quantite\":1}" \
    "$base/decomptes"
}

# measure <label> <token> <method> <path> [body]
n=0
measure() {
  local label=$1 token=$2 method=$3 path=$4 body=${5:-} i total=0 calls=0 dbms=0 args=()
  [ -n "$body" ] && args=(-H 'Content-Type: application/json' --data-binary "$body")
  for i in $(seq "$repeat"); do
    touch_data
    sql "SELECT pg_stat_statements_reset()" >/dev/null
    local t target=$path
    if [ "$method" = GET ]; then
      case "$path" in *\?*) target="$path&fresh=$n-$i" ;; *) target="$path?fresh=$n-$i" ;; esac
    fi
    t=$(curl -sS -o /dev/null -w '%{time_total}' -X "$method" -H "Authorization: Bearer $token" "${args[@]}" \
      "$base$target")
    total=$(awk -v a="$total" -v b="$t" 'BEGIN { print a + b * 1000 }')
    read -r c d < <(sql "SELECT COALESCE(SUM(calls), 0), COALESCE(SUM(total_exec_time), 0) FROM pg_stat_statements
      WHERE query NOT LIKE '%pg_stat_statements%'" | tr '|' ' ')
    calls=$((calls + c))
    dbms=$(awk -v a="$dbms" -v b="$d" 'BEGIN { print a + b }')
  done
  printf '%-52s %8.0f %10.2f %10.2f\n' "$label" "$(awk -v c="$calls" -v r="$repeat" 'BEGIN { print c / r }')" \
    "$(awk -v d="$dbms" -v r="$repeat" 'BEGIN { print d / r }')" \
    "$(awk -v t="$total" -v r="$repeat" 'BEGIN { print t / r }')"
  n=$((n + 1))
}

echo
echo "One request of each kind after a write (no cached answer), mean of $repeat, PostgreSQL on loopback"
printf '%-52s %8s %10s %10s\n' "request" "SQL" "SQL ms" "total ms"
printf '%s\n' "$(printf '%.0s-' $(seq 84))"
measure "admin GET /cours?societeId (500 courses)" "$admin" GET "/cours?societeId=$SOCIETE_ID"
measure "admin GET /users?societeId (2,000 members)" "$admin" GET "/users?societeId=$SOCIETE_ID"
measure "admin GET /courssparticipants?coursId" "$admin" GET "/courssparticipants?coursId=$course"
measure "admin POST /courssparticipants" "$admin" POST /courssparticipants \
  "{\"societeId\":$SOCIETE_ID,\"coursId\":$((FIRST_COURS + 3)),\"clientId\":$((FIRST_MEMBER + 70))}"
measure "admin POST /decomptes" "$admin" POST /decomptes \
  "{\"societeId\":$SOCIETE_ID,\"clientId\":$((FIRST_MEMBER + 1)),\"typeCoursId\":$type_id,\"quantite\":5,\"montant\":45}"
measure "coach GET /cours?coachId" "$coach" GET "/cours?societeId=$SOCIETE_ID&coachId=$coach_id"
measure "coach GET /courssparticipants?status=approved" "$coach" GET \
  "/courssparticipants?coursId=$course&status=approved"
measure "coach PUT /courssparticipants/{id}" "$coach" PUT "/courssparticipants/$reg" '{"present":false}'
measure "member GET /cours/available" "$member" GET /cours/available
measure "member GET /calendar/mine" "$member" GET /calendar/mine
measure "member GET /decomptes?clientId" "$member" GET "/decomptes?societeId=$SOCIETE_ID&clientId=$member_id"
measure "member POST /courssparticipants (place request)" "$member" POST /courssparticipants \
  "{\"societeId\":$SOCIETE_ID,\"coursId\":$((FIRST_COURS + 100)),\"clientId\":$member_id}"
echo
# What one member's list of open courses runs, statement by statement.
touch_data
sql "SELECT pg_stat_statements_reset()" >/dev/null
curl -sS -o /dev/null -H "Authorization: Bearer $member" "$base/cours/available?fresh=last"
echo "GET /cours/available, statement by statement (calls, ms, statement):"
sql "SELECT calls, round(total_exec_time::numeric, 2), left(regexp_replace(query, '\s+', ' ', 'g'), 100)
     FROM pg_stat_statements WHERE query NOT LIKE '%pg_stat_statements%' ORDER BY calls DESC LIMIT 10" |
  sed 's/^/  /'
