#!/usr/bin/env bash
# Runs one Qt Test suite for CTest: its output goes through as it comes and its exit status
# stands, except that a suite that passed but left cases out because files under ../shared are
# absent exits with 77, which CTest shows as skipped. A failure is never shown as skipped.
# Usage: run_suite.sh PROGRAM [ARGS...]
log=$(mktemp "${TMPDIR:-/tmp}/suite.XXXXXX") || exit 1
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
[ "$status" -ne 0 ] && exit "$status"
grep -q '^SKIP   : .* is absent' "$log" && exit 77
exit 0
