#!/bin/sh
# SPDX-License-Identifier: MIT
# The board's load bench: velno-board on 127.0.0.1 with SQLite and with
# PostgreSQL (a throwaway cluster, as 'nobody' when run as root), one and
# two server processes; verified runs a second with 1, 8 and 64 clients
# sending the built-in player's games, and board reads a second.
#
#   bench/board/run.sh [BUILD] [SECONDS]     (`make bench-board`)
set -eu
build=${1:-build}
seconds=${2:-5}
board=$build/server/velno-board
load=$build/bench/board/board_load
[ -x "$board" ] && [ -x "$load" ] || { echo "run.sh: build velno-board and board_load first" >&2; exit 1; }

tmp=$(mktemp -d /tmp/velno-board-bench-XXXXXX)
pids=""
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
as_pg=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  for p in $pids; do wait "$p" 2>/dev/null || true; done
  if [ -n "$pgbin" ] && [ -f "$tmp/pg/postmaster.pid" ]; then
    $as_pg "$pgbin/pg_ctl" -D "$tmp/pg" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

# start_server DB LOG [FLAGS...]: starts velno-board, prints its port.
start_server() {
  db=$1 log=$2; shift 2
  "$board" --listen 127.0.0.1:0 --db "$db" --runs-per-minute 0 "$@" >"$log" 2>&1 &
  pids="$pids $!"
  i=0
  while ! grep -q 'listening on' "$log" 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 500 ] || { cat "$log" >&2; exit 1; }
    sleep 0.01
  done
  sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$log"
}

stop_servers() {
  for p in $pids; do kill -TERM "$p" 2>/dev/null || true; done
  for p in $pids; do wait "$p" 2>/dev/null || true; done
  pids=""
}

bench() {  # bench LABEL DB SERVERS
  echo "== $1, $3 server process(es)"
  ports=""
  for n in $(seq 1 "$3"); do
    port=$(start_server "$2" "$tmp/server-$1-$3-$n.log")
    ports="${ports:+$ports,}$port"
  done
  for clients in 1 8 64; do
    "$load" --ports "$ports" --clients $clients --seconds "$seconds" --mode submit --tag "${1%${1#??}}$3c$clients"
  done
  for clients in 8 64; do
    "$load" --ports "$ports" --clients $clients --seconds "$seconds" --mode read
  done
  stop_servers
  # The boards' queries themselves (of the boards the runs above made): no answer reused.
  [ "$3" = 1 ] || return 0
  echo "== $1, 1 server process, board answers not reused (--board-cache-ms 0)"
  port=$(start_server "$2" "$tmp/server-$1-nocache.log" --board-cache-ms 0)
  for clients in 8 64; do
    "$load" --ports "$port" --clients $clients --seconds "$seconds" --mode read
  done
  stop_servers
}

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
bench sqlite "sqlite:$tmp/board.db" 1
bench sqlite "sqlite:$tmp/board.db" 2

if [ -z "$pgbin" ]; then
  echo "PostgreSQL is not installed: its part is skipped (make deps-board)"
  exit 0
fi
if [ "$(id -u)" = 0 ]; then
  chown nobody "$tmp"
  as_pg="runuser -u nobody --"
fi
$as_pg "$pgbin/initdb" -D "$tmp/pg" -A trust -U postgres --no-sync -E UTF8 --locale=C.UTF-8 >/dev/null
# fsync stays on: a commit is on the disk before the run is acknowledged.
$as_pg "$pgbin/pg_ctl" -D "$tmp/pg" -w -l "$tmp/pg/server.log" \
  -o "-k $tmp -c listen_addresses= -p 5432 -c max_connections=200" start >/dev/null
url="postgresql:///postgres?host=$tmp&port=5432&user=postgres"
bench postgresql "$url" 1
bench postgresql "$url" 2
