#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on a demo club database: a Wine-style
# prefix and a settings folder, both inside build/demo, so nothing outside build/ is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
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
