#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the long mutation run aside); then the
# same layers again under the sanitizers (scripts/sanitize.sh), even after a failure, so that one
# run shows both. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# The test builds treat every compiler warning as an error.
RACEEXPORT_WERROR=ON bash scripts/build.sh
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
status=0
(cd build && ctest --output-on-failure -j"$jobs" -LE mutation-long) || status=1
bash scripts/sanitize.sh || status=1
exit "$status"
