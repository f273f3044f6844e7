#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/, with
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/jobs.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$build_jobs"
