#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/. Warnings stop the
# build only when RACEEXPORT_WERROR=ON is in the environment, as scripts/test.sh sets it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRACEEXPORT_WERROR="${RACEEXPORT_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
