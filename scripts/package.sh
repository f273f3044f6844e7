#!/usr/bin/env bash
# Installs what is missing, then makes the Debian package from a Release build of the program
# alone (no tests, benchmarks or sanitizers) in build-package/, hardened with the flags of
# dpkg-buildflags. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/jobs.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DRACEEXPORT_PROGRAM_ONLY=ON \
  -DRACEEXPORT_HARDEN=ON >/dev/null
cmake --build build-package -j"$build_jobs"
rm -f build-package/raceexport_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls "$PWD"/build-package/raceexport_*.deb
