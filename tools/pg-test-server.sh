#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, in a folder of its own:
#   tools/pg-test-server.sh start DIR   prints the connection string
#   tools/pg-test-server.sh stop DIR
# It listens on 127.0.0.1 on a free port and a socket in DIR, trusts local
# connections (nothing else can reach it) and keeps nothing after stop.
set -euo pipefail
action="$1"
dir="$2"
bin=/usr/lib/postgresql/15/bin

# PostgreSQL refuses to run as root: root runs it as the postgres user the
# package made.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$action" in
start)
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
  as_owner "$bin/initdb" -D "$dir/data" -U quendo -A trust --locale=C --encoding=UTF8 >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 1
  }
  port=""
  for candidate in $(shuf -i 20000-60000 -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
      port=$candidate
      break
    fi
  done
  [ -n "$port" ] || { echo "Kein freier Port für den Testserver" >&2; exit 1; }
  # The tests kill stations and crash on purpose; durability on disk is not
  # what they test, so the server does not wait for it.
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bin/createdb" -h 127.0.0.1 -p "$port" -U quendo quendo_test
  echo "host=127.0.0.1 port=$port user=quendo dbname=quendo_test"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "Aufruf: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
