#!/bin/sh
# Times `quendo-admin lines import` into a fresh demo installation for each
# row count given (default 1000 10000 20000 100000) and prints
# "rows wall-seconds user-seconds system-seconds peak-KiB" per run (on a
# busy machine the CPU seconds tell more than the wall time).
# Usage: timeimport.sh QUENDO_ADMIN [ROWS...]
set -e
ADMIN=$(readlink -f "${1:?quendo-admin}")
shift
[ $# -gt 0 ] || set -- 1000 10000 20000 100000
HERE=$(dirname "$(readlink -f "$0")")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/timeimport.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
CLIENT=1000
"$ADMIN" demo "$WORK/pristine" >/dev/null
REG=$("$ADMIN" register list --dir "$WORK/pristine" --client $CLIENT --mode BUCH | head -1 | cut -f1)
DATE=$(echo "$REG" | awk '{ printf "%s.%s.20%s", substr($0, 5, 2), substr($0, 3, 2), substr($0, 1, 2) }')
for n in "$@"; do
  rm -rf "$WORK/run"
  cp -a "$WORK/pristine" "$WORK/run"
  sh "$HERE/genlines.sh" "$n" "$DATE" > "$WORK/lines.csv"
  /usr/bin/time -f "$n %e %U %S %M" "$ADMIN" lines import --dir "$WORK/run" --client $CLIENT --register "$REG" \
    --file "$WORK/lines.csv" >/dev/null 2>"$WORK/err" || { cat "$WORK/err" >&2; exit 1; }
  tail -1 "$WORK/err"
done
