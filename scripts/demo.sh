#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on a demo club database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
echo "The window is not built yet."
