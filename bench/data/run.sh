#!/usr/bin/env bash
# Times the race-results query on big.mdb beside `mdb-export big.mdb handp` and prints the ratio.
# Usage: bench/data/run.sh [build directory] [big.mdb]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
big="${2:-$here/../../../shared/fixtures/big.mdb}"
bench="$build/bench/data/bench_racequery"
[ -x "$bench" ] || { echo "not built: $bench (build the project first)" >&2; exit 1; }
[ -f "$big" ] || { echo "missing: $big" >&2; exit 1; }

# Wall seconds of a command, best of three runs (its output discarded).
best_of_three() {
  local best="" t s e
  for _ in 1 2 3; do
    s=$(date +%s.%N)
    "$@" >/dev/null
    e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

echo "== race-results query (kind 1) on $(basename "$big")"
report=$("$bench" "$big")
echo "$report"
ours=$(best_of_three "$bench" "$big")

echo "== mdb-export $(basename "$big") handp"
theirs=$(best_of_three mdb-export "$big" handp)
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "mdb-export peak memory: %M KiB" mdb-export "$big" handp 2>&1 >/dev/null | tail -1
fi

echo "$report" | awk -v o="$ours" -v t="$theirs" '
  /^race [0-9]+:/ { sub(":", "", $2); q[$2] = $6 }
  END {
    printf "mdb-export handp:                   %.3f s (best of 3)\n", t
    for (r in q) printf "race %s query / mdb-export:         %.2f (target <= 0.25)\n", r, q[r] / t
    printf "whole run (open, race 1, race 2):   %.3f s (best of 3), ratio %.2f\n", o, o / t
  }'
