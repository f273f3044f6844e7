#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the long mutation run aside); then the
# same layers again under the sanitizers (scripts/sanitize.sh). Exits non-zero when any fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
(cd build && ctest --output-on-failure -j"$jobs" -LE mutation-long)
bash scripts/sanitize.sh
