#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the long mutation run aside); then the
# same layers again under the sanitizers (scripts/sanitize.sh), even after a failure, so that one
# run shows both. Exits non-zero when any test fails. CMAKE_BUILD_PARALLEL_LEVEL, when set,
# limits the jobs of both builds and their tests (scripts/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# The test builds treat every compiler warning as an error.
RACEEXPORT_WERROR=ON bash scripts/build.sh
. scripts/jobs.sh
status=0
(cd build && ctest --output-on-failure -j"$test_jobs" -LE mutation-long) || status=1
bash scripts/sanitize.sh || status=1
exit "$status"
