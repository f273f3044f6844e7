#!/usr/bin/env bash
# The checked build: the resultset, data and worksheet layers, their tests, the mutation test's
# driver and the fuzz target, built with clang under the address and undefined-behaviour
# sanitizers into build-asan/, every warning an error; then their tests, the short mutation run
# and one minute of fuzzing. Exits non-zero when any fails. Jobs as in scripts/build.sh
# (scripts/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/jobs.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DRACEEXPORT_LAYERS_ONLY=ON -DRACEEXPORT_SANITIZE=ON -DRACEEXPORT_FUZZ=ON \
  -DRACEEXPORT_WERROR=ON >/dev/null
cmake --build build-asan -j"$build_jobs"
cd build-asan
ctest --output-on-failure -j"$test_jobs" -LE mutation-long
