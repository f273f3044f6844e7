#!/usr/bin/env bash
# Starts the program on a demo club database: a Wine-style prefix and a settings folder, both
# inside build/demo, so nothing outside build/ is touched. It needs a display, and says so before
# building anything; it installs what is missing and builds the program alone.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "没有图形显示（DISPLAY 和 WAYLAND_DISPLAY 都未设置）：演示要打开窗口，需要图形桌面。" \
    "没有图形桌面时请用命令行（raceexport --help）。" >&2
  exit 2
fi
bash scripts/setup.sh
. scripts/jobs.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target raceexport -j"$build_jobs"
root="$PWD"
demo="$root/build/demo"
data="$demo/wineprefix/drive_c/Program Files/zelt/data"
mkdir -p "$data" "$demo/config/raceexport" "$demo/out"
cp tests/data/fixtures/club.mdb "$data/rova.mdb"
conf="$demo/config/raceexport/raceexport.conf"
rm -f "$conf"
(umask 077 && printf '[General]\nDatabasePassword=gezi2009\n' >"$conf")
chmod 600 "$conf"
echo "Demo club database: $data/rova.mdb; exported files can go to $demo/out"
cd "$demo/out"
WINEPREFIX="$demo/wineprefix" XDG_CONFIG_HOME="$demo/config" exec "$root/build/app/raceexport"
