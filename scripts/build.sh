#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/, with
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one per core. Warnings stop the build only
# when RACEEXPORT_WERROR=ON is in the environment, as scripts/test.sh sets it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/jobs.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRACEEXPORT_WERROR="${RACEEXPORT_WERROR:-OFF}" >/dev/null
cmake --build build -j"$build_jobs"
