#!/bin/sh
# Writes a lines import file of N rows dated DD.MM.YYYY to stdout: receipts
# and payments alternating, every tenth line with a new voucher number.
# Usage: genlines.sh N DATE
n=${1:?rows}
date=${2:?date}
echo "Belegdatum;Belegnummer;EA;Brutto;MWSTSCHL;KTONR;KSTNR;KTR;Buchungstext"
awk -v n="$n" -v d="$date" 'BEGIN {
  for (i = 1; i <= n; i++) {
    kind = (i % 2) ? "E" : "A"
    cents = (i % 2) ? 1000 + (i % 97) : 900 + (i % 89)
    printf "%s;%d;%s;%d,%02d;0;%s;0;0;Zeile %d\n", d, 1 + int(i / 10), kind, cents / 100, cents % 100,
      (kind == "E") ? "8400" : "4910", i
  }
}'
