#!/usr/bin/env bash
# Kills quendo-admin at random moments of its work (SIGKILL) and checks that
# every interrupted command left either the state before it or the whole
# result, and that the next run works. Prints one line per scenario:
#   <scenario> trials=N killed=K completed=C half=H
# and exits 1 when any trial found a half state.
#
#   bench/reliability/killtrials.sh [QUENDO_ADMIN] [TRIALS]
set -uo pipefail

ADMIN=${1:-build/src/admin/quendo-admin}
TRIALS=${2:-20}
ADMIN=$(readlink -f "$ADMIN")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/killtrials.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
CLIENT=1000
failures=0

say() { printf '%s\n' "$*" >&2; }
q() { sqlite3 -readonly "$1" "$2" 2>/dev/null; }

"$ADMIN" demo "$WORK/pristine" >/dev/null || { say "demo failed"; exit 2; }
REG=$("$ADMIN" register list --dir "$WORK/pristine" --client $CLIENT --mode BUCH | head -1 | cut -f1)
[ -n "$REG" ] || { say "no register to book into"; exit 2; }
YEAR=$(ls "$WORK/pristine/$CLIENT" | sed -n 's/^Kasse_Kassen\([0-9]\{4\}\)\.DB$/\1/p' | head -1)
# Lines are dated on the register's opening day (its number starts with YYMMDD).
DATE="${REG:4:2}.${REG:2:2}.20${REG:0:2}"

# 200 lines, every fifth split in two.
csv="$WORK/lines.csv"
{
  echo "Belegdatum;Belegnummer;EA;Brutto;MWSTSCHL;KTONR;KSTNR;KTR;Buchungstext"
  for i in $(seq 1 200); do
    if [ $((i % 5)) -eq 0 ]; then
      echo "$DATE;$((9000 + i));A;30,00;0;4910;0;0;Geteilt $i"
      echo ";;;20,00;0;4910;;;Teil 1"
      echo ";;;10,00;0;4910;;;Teil 2"
    else
      echo "$DATE;$((9000 + i));E;1,00;0;8400;0;0;Zeile $i"
    fi
  done
} > "$csv"

fresh() { rm -rf "$1"; cp -a "$WORK/pristine" "$1"; }

# Register state: "<lines>/<split lines>/<balance of lines>/<balance stored>/<journal ok>"
state() {
  local dir=$1 reg=${2:-$REG}
  local lines split listed stored journal
  listed=$("$ADMIN" lines list --dir "$dir" --client $CLIENT --register "$reg" 2>/dev/null)
  lines=$(printf '%s\n' "$listed" | grep -vc '^Saldo;')
  split=$(q "$dir/$CLIENT/Kasse_Bu${reg}_AT.DB" "select count(*) from data" || echo 0)
  stored=$(printf '%s\n' "$listed" | sed -n 's/^Saldo;//p')
  "$ADMIN" journal verify --dir "$dir" --client $CLIENT >/dev/null 2>&1 && journal=ok || journal=BAD
  echo "$lines/${split:-0}/$stored/$journal"
}

# Runs the command in the background and kills it after a random part of
# the time an uninterrupted run took (in ms); returns 0 when it was killed.
run_killed() {
  local max_ms=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  local wait_ms=$((RANDOM % (max_ms + 1)))
  sleep "$(printf '0.%03d' $((wait_ms % 1000)))"
  [ $((wait_ms / 1000)) -gt 0 ] && sleep $((wait_ms / 1000))
  if kill -0 $pid 2>/dev/null; then
    # The command may run inside a function's subshell: kill it first.
    pkill -9 -P $pid 2>/dev/null
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    return 0
  fi
  wait $pid 2>/dev/null
  return 1
}

duration_ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

# The uninterrupted run every trial is compared with.
reference() {
  local msg
  if ! msg=$("$@" 2>&1 >/dev/null); then
    say "reference run failed: $msg"
    return 1
  fi
}

report() {
  printf '%-28s trials=%d killed=%d completed=%d half=%d\n' "$1" "$2" "$3" "$4" "$5"
  [ "$5" -eq 0 ] || failures=$((failures + 1))
}

import_lines() { "$ADMIN" lines import --dir "$1" --client $CLIENT --register "$REG" --file "$csv"; }

# Sets before, after and ms (the duration) of an uninterrupted import.
import_reference() {
  fresh "$1"; before=$(state "$1")
  reference import_lines "$1" || return 1
  after=$(state "$1")
  fresh "$1"; ms=$(duration_ms import_lines "$1")
}

# --- lines import with split rows -------------------------------------------
scenario_import() {
  local d="$WORK/t" before after ms killed=0 done=0 half=0
  import_reference "$d" || { report "$1" 0 0 0 1; return; }
  for _ in $(seq 1 "$TRIALS"); do
    fresh "$d"
    run_killed "$ms" import_lines "$d" && killed=$((killed + 1))
    s=$(state "$d")
    if [ "$s" = "$after" ]; then done=$((done + 1)); elif [ "$s" != "$before" ]; then half=$((half + 1)); say "import: $s (before $before, after $after)"; fi
    # The next run must work on whatever was left.
    if [ "$s" = "$before" ] && ! import_lines "$d" >/dev/null 2>&1; then
      half=$((half + 1)); say "import: rerun refused"
    fi
  done
  report "$1" "$TRIALS" $killed $done $half
}

# --- backup directly after a killed save -------------------------------------
scenario_backup() {
  local d="$WORK/t" r="$WORK/r" before after ms killed=0 done=0 half=0 archive
  import_reference "$d" || { report "$1" 0 0 0 1; return; }
  for _ in $(seq 1 "$TRIALS"); do
    fresh "$d"
    run_killed "$ms" import_lines "$d" && killed=$((killed + 1))
    if ! archive=$("$ADMIN" backup --dir "$d" --client $CLIENT --to "$WORK/archives" 2>/dev/null); then
      half=$((half + 1)); say "backup failed after a killed save"; continue
    fi
    fresh "$r"
    if ! "$ADMIN" restore --dir "$r" --client $CLIENT --file "$archive" --ja >/dev/null 2>&1; then
      half=$((half + 1)); say "restore of that backup failed"; continue
    fi
    s=$(state "$r")
    if [ "$s" = "$after" ]; then done=$((done + 1)); elif [ "$s" != "$before" ]; then half=$((half + 1)); say "backup: archive holds $s"; fi
    rm -rf "$WORK/archives"
  done
  report "$1" "$TRIALS" $killed $done $half
}

# --- restore -------------------------------------------------------------------
scenario_restore() {
  local d="$WORK/t" before after ms killed=0 done=0 half=0 archive
  fresh "$d"
  "$ADMIN" lines import --dir "$d" --client $CLIENT --register "$REG" --file "$csv" >/dev/null 2>&1
  after=$(state "$d")
  archive=$("$ADMIN" backup --dir "$d" --client $CLIENT --to "$WORK/archive1") || { say "backup failed"; report "$1" 0 0 0 1; return; }
  fresh "$d"; before=$(state "$d")
  ms=$(duration_ms "$ADMIN" restore --dir "$d" --client $CLIENT --file "$archive" --ja)
  for _ in $(seq 1 "$TRIALS"); do
    fresh "$d"
    run_killed "$ms" "$ADMIN" restore --dir "$d" --client $CLIENT --file "$archive" --ja && killed=$((killed + 1))
    s=$(state "$d")
    if [ "$s" = "$after" ]; then done=$((done + 1)); elif [ "$s" != "$before" ]; then half=$((half + 1)); say "restore: $s (before $before, after $after)"; fi
    if ! "$ADMIN" restore --dir "$d" --client $CLIENT --file "$archive" --ja >/dev/null 2>&1 || [ "$(state "$d")" != "$after" ]; then
      half=$((half + 1)); say "restore: the next restore failed"
    fi
  done
  report "restore" "$TRIALS" $killed $done $half
}

# --- exchange import -----------------------------------------------------------
# The file of a closed register of another installation goes into a fresh
# copy of the demo as a new register.
scenario_exchange() {
  local d="$WORK/t" src="$WORK/src" out="$WORK/exchange" ms killed=0 done=0 half=0 file before after
  fresh "$src"
  import_lines "$src" >/dev/null 2>&1
  "$ADMIN" register close --dir "$src" --client $CLIENT --number "$REG" --date "31.12.$YEAR" >/dev/null 2>&1 || { say "closing the source failed"; report "$1" 0 0 0 1; return; }
  rm -rf "$out"; mkdir -p "$out"
  file=$("$ADMIN" exchange export --dir "$src" --client $CLIENT --register "$REG" --to "$out" 2>/dev/null) || { say "exchange export failed"; report "$1" 0 0 0 1; return; }
  exchange_import() { "$ADMIN" exchange import --dir "$1" --client $CLIENT --file "$file"; }
  # The registers as the register choice lists them (number, name, balance, state).
  registers() { "$ADMIN" register list --dir "$1" --client $CLIENT 2>/dev/null | md5sum | cut -c1-8; }
  tables() { ls "$1/$CLIENT" | grep -c '^Kasse_Bu'; }
  fresh "$d"; before=$(registers "$d")
  reference exchange_import "$d" || { report "$1" 0 0 0 1; return; }
  after=$(registers "$d"); local after_tables; after_tables=$(tables "$d")
  fresh "$d"; ms=$(duration_ms exchange_import "$d")
  for _ in $(seq 1 "$TRIALS"); do
    fresh "$d"
    run_killed "$ms" exchange_import "$d" && killed=$((killed + 1))
    s=$(registers "$d")
    if [ "$s" = "$after" ]; then done=$((done + 1)); elif [ "$s" != "$before" ]; then half=$((half + 1)); say "exchange: $s (before $before, after $after)"; fi
    # Tables a killed run left without their register go at the next run.
    if [ "$s" = "$before" ] && { ! exchange_import "$d" >/dev/null 2>&1 || [ "$(tables "$d")" != "$after_tables" ]; }; then
      half=$((half + 1)); say "exchange: rerun refused or left extra tables"
    fi
  done
  report "$1" "$TRIALS" $killed $done $half
}

# --- register close --successor -----------------------------------------------
scenario_close() {
  local d="$WORK/t" ms killed=0 done=0 half=0 before after
  closing() { "$ADMIN" register list --dir "$1" --client $CLIENT 2>/dev/null | sort | md5sum | cut -c1-8; "$ADMIN" register list --dir "$1" --client $CLIENT --year $((YEAR + 1)) 2>/dev/null | sort | md5sum | cut -c1-8; }
  fresh "$d"; before=$(closing "$d" | tr -d '\n')
  "$ADMIN" register close --dir "$d" --client $CLIENT --number "$REG" --date "31.12.$YEAR" --successor >/dev/null 2>&1 || { say "closing failed"; report "$1" 0 0 0 1; return; }
  after=$(closing "$d" | tr -d '\n')
  fresh "$d"; ms=$(duration_ms "$ADMIN" register close --dir "$d" --client $CLIENT --number "$REG" --date "31.12.$YEAR" --successor)
  for _ in $(seq 1 "$TRIALS"); do
    fresh "$d"
    run_killed "$ms" "$ADMIN" register close --dir "$d" --client $CLIENT --number "$REG" --date "31.12.$YEAR" --successor && killed=$((killed + 1))
    s=$(closing "$d" | tr -d '\n')
    if [ "$s" = "$after" ]; then done=$((done + 1)); elif [ "$s" != "$before" ]; then half=$((half + 1)); say "close: half state"; fi
  done
  report "register close --successor" "$TRIALS" $killed $done $half
}

run() { "scenario_$1" "$2"; }
for s in ${SCENARIOS:-import backup restore exchange close}; do
  case $s in
    import) run import "lines import (split rows)" ;;
    backup) run backup "backup after killed save" ;;
    restore) run restore "restore" ;;
    exchange) run exchange "exchange import" ;;
    close) run close "register close --successor" ;;
  esac
done
[ $failures -eq 0 ]
