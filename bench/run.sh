#!/usr/bin/env bash
# Runs every benchmark, each measure in turn with its anchor (A B A B ...), and writes
# BENCHMARKS.md at the root with the medians, the spread and whether each target is met.
# Usage: bench/run.sh [BUILD_DIR] [PAIRS]      (the build must be current; at least 11 pairs)
# Needs Xvfb, mdb-export and python3 with openpyxl and XlsxWriter (scripts/setup.sh installs
# them).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
pairs="${2:-11}"
[ "$pairs" -ge 11 ] || { echo "at least 11 pairs" >&2; exit 2; }
big="$(cd "$root/../shared/fixtures" && pwd)/big.mdb"
program="$build/app/raceexport"
for f in "$program" "$build/bench/startup/bench_hello" "$build/bench/startup/bench_mapwatch" \
  "$build/bench/data/bench_racequery" "$build/bench/process/bench_measure" \
  "$build/bench/process/bench_floor" "$build/bench/worksheet/bench_xlsxfloor"; do
  [ -x "$f" ] || { echo "not built: $f (build the project first)" >&2; exit 1; }
done
[ -f "$big" ] || { echo "missing: $big" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v mdb-export >/dev/null && command -v strace >/dev/null &&
  command -v taskset >/dev/null ||
  { echo "needs Xvfb, mdb-export, strace and taskset: run scripts/setup.sh" >&2; exit 1; }
# Every run is a whole process started by bench_measure (the child's own time and peak RSS from
# wait4), pinned to BENCH_CORES; Xvfb gets a core of its own (BENCH_XCORE). Pick cores that
# nothing else is busy on (see /proc/loadavg and top).
last=$(($(nproc) - 1))
export BENCH_CORES="${BENCH_CORES:-$((last - 3))-$((last - 1))}"
xcore="${BENCH_XCORE:-$last}"
export BENCH_MEASURE="$build/bench/process/bench_measure"

BENCH_LOAD_START="$(cut -d' ' -f1-3 /proc/loadavg)"
export BENCH_LOAD_START
work="$(mktemp -d "${TMPDIR:-/tmp}/raceexport-bench.XXXXXX")"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export BENCH_WORK="$work"
harness=(python3 "$here/harness.py")
results="$work/results"
mkdir -p "$results"

# A demo club database set up as scripts/demo.sh does, inside the temporary folder.
demo="$work/demo"
data="$demo/wineprefix/drive_c/Program Files/zelt/data"
mkdir -p "$data" "$demo/config/raceexport" "$demo/out" "$demo/runtime"
chmod 700 "$demo/runtime"
cp "$root/tests/data/fixtures/club.mdb" "$data/rova.mdb"
(umask 077 && printf '[General]\nDatabasePassword=gezi2009\n' >"$demo/config/raceexport/raceexport.conf")
export WINEPREFIX="$demo/wineprefix" XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/runtime"

# An X server of its own on the first free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
taskset -c "$xcore" Xvfb ":$display" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
unset QT_QPA_PLATFORM

cd "$demo/out"
echo "== (a) start-up: exec to the window mapped, raceexport against a Qt Widgets hello-world"
"${harness[@]}" pairs "$results/startup.json" startup --pairs "$pairs" --figure stdout \
  --a "$build/bench/startup/bench_mapwatch $program" --a-label raceexport \
  --b "$build/bench/startup/bench_mapwatch $build/bench/startup/bench_hello" --b-label hello-world
# The same as on a desktop: a session bus of its own with an unlocked keyring that holds the
# password (stored by --set-password; the settings file of this measure has none), so that the
# window's lookup child asks the keyring and starts no bus of its own. Both programs run on that
# bus and display.
echo "== (a) the same on a session bus with an unlocked keyring holding the password (a desktop)"
startup_config="$work/startup-keyring-config"
mkdir -p "$startup_config/raceexport"
"$root/tests/app/with_keyring.sh" bash -c '
  printf "%s\n" gezi2009 | XDG_CONFIG_HOME="$1" "$2" --set-password >/dev/null &&
  DISPLAY="$3" XDG_CONFIG_HOME="$1" "${@:4}"' keyring "$startup_config" "$program" "$DISPLAY" \
  "${harness[@]}" pairs "$results/startup_keyring.json" startup_keyring --pairs "$pairs" \
  --figure stdout --a "$build/bench/startup/bench_mapwatch $program" --a-label raceexport \
  --b "$build/bench/startup/bench_mapwatch $build/bench/startup/bench_hello" --b-label hello-world

# Every measure after the start-up runs with no display and no session bus, as over ssh or from
# cron: there is no keyring to ask, the password comes from the settings file, and no process but
# the measured one runs (a keyring lookup's child would also be counted in the peak RSS that wait4
# gives, and its wait in the times). The second measure of (b) shows what the keyring adds.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
echo "== (b) open and query of race 2 of big.mdb (refused over the row limit) against mdb-export,"
echo "   with no session bus (no keyring to ask: the password from the settings file)"
"${harness[@]}" pairs "$results/query.json" query --pairs "$pairs" --status 3 \
  --a "$program --database $big --kind 1 --race 2 --batch 1 --output $work/race2.xls" \
  --a-label raceexport --b "mdb-export $big handp" --b-label mdb-export
echo "== (b) the same on a session bus with an unlocked keyring holding the password (a desktop)"
keyring_config="$work/keyring-config"
mkdir -p "$keyring_config/raceexport"
"$root/tests/app/with_keyring.sh" bash -c '
  printf "%s\n" gezi2009 | XDG_CONFIG_HOME="$1" "$2" --set-password >/dev/null &&
  XDG_CONFIG_HOME="$1" "${@:3}"' keyring "$keyring_config" "$program" \
  "${harness[@]}" pairs "$results/query_keyring.json" query_keyring --pairs "$pairs" --status 3 \
  --a "$program --database $big --kind 1 --race 2 --batch 1 --output $work/race2.xls" \
  --a-label raceexport --b "mdb-export $big handp" --b-label mdb-export

echo "== (c) the held result of race 1: peak RSS of a race-1 export less a run that holds no row"
"${harness[@]}" pairs "$results/memory_whole.json" memory_whole --pairs "$pairs" --b-status 1 \
  --a "$program --database $big --kind 1 --race 1 --batch 1 --output $work/race1.xls" \
  --a-label "race 1" --b "$program --database $big --kind 1 --race 999 --batch 1 --output $work/none.xls" \
  --b-label "no row"
"${harness[@]}" memory "$results/memory.json" memory --runs 7 -- \
  "$build/bench/data/bench_racequery" "$big" 1

echo "== (d) the floor of race 1: the export's own reads and write calls, recorded once by strace"
strace -f -s 0 -e trace=openat,close,read,pread64,lseek,write -o "$work/strace.log" \
  "$program" --database "$big" --kind 1 --race 1 --batch 1 --output "$work/race1.xls" >/dev/null 2>&1
"${harness[@]}" trace "$work/strace.log" "$big" "$work/floor.trace"
rm -f "$work/strace.log"
cp "$work/race1.xls" "$work/race1.reference.xls"
floor="$build/bench/process/bench_floor $work/floor.trace $big"
echo "== (d) race 1 end to end against its floor, whole processes, on the disk of $work"
"${harness[@]}" pairs "$results/export.json" export --pairs "$pairs" \
  --a "$program --database $big --kind 1 --race 1 --batch 1 --output $work/race1.xls" \
  --a-label export --b "$floor $work/floor.xls" --b-label floor
cmp "$work/race1.xls" "$work/race1.reference.xls"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm="$(mktemp -d /dev/shm/raceexport-bench.XXXXXX)"
  echo "== (d) the same in memory (tmpfs, $shm): no disk"
  "${harness[@]}" pairs "$results/export_tmpfs.json" export_tmpfs --pairs "$pairs" \
    --a "$program --database $big --kind 1 --race 1 --batch 1 --output $shm/race1.xls" \
    --a-label export --b "$floor $shm/floor.xls" --b-label floor || { rm -rf "$shm"; exit 1; }
  rm -rf "$shm"
fi

echo "== (e) xlsx export of race 1 of big.mdb against Python's XlsxWriter writing the same cells"
"$program" --database "$big" --kind 1 --race 1 --batch 1 --format xlsx --output "$work/race1.xlsx" \
  >/dev/null 2>&1
/usr/bin/python3 "$here/worksheet/xlsxwriter_cells.py" dump "$work/race1.xlsx" "$work/race1.cells"
"${harness[@]}" pairs "$results/xlsx.json" xlsx --pairs "$pairs" \
  --a "$program --database $big --kind 1 --race 1 --batch 1 --format xlsx --output $work/race1.xlsx" \
  --a-label raceexport \
  --b "/usr/bin/python3 $here/worksheet/xlsxwriter_cells.py write $work/race1.cells $work/py.xlsx" \
  --b-label XlsxWriter
# The xlsx export's floor: libxlsxwriter alone writing the same cells (its sheet must come out the
# same), against the export and against Python's XlsxWriter.
/usr/bin/python3 "$here/worksheet/xlsxwriter_cells.py" plain "$work/race1.cells" "$work/race1.bin"
xfloor="$build/bench/worksheet/bench_xlsxfloor"
"$xfloor" "$work/race1.bin" "$work/floor.xlsx"
/usr/bin/python3 -c 'import sys, zipfile
a, b = (zipfile.ZipFile(n) for n in sys.argv[1:])
sys.exit(a.read("xl/worksheets/sheet1.xml") != b.read("xl/worksheets/sheet1.xml"))' \
  "$work/race1.xlsx" "$work/floor.xlsx" || { echo "the floor's sheet differs from the export's" >&2; exit 1; }
echo "== (e) the same export against libxlsxwriter alone writing its cells"
"${harness[@]}" pairs "$results/xlsx_floor.json" xlsx_floor --pairs "$pairs" \
  --a "$program --database $big --kind 1 --race 1 --batch 1 --format xlsx --output $work/race1.xlsx" \
  --a-label raceexport --b "$xfloor $work/race1.bin $work/floor.xlsx" --b-label libxlsxwriter
echo "== (e) libxlsxwriter alone against Python's XlsxWriter, the same cells"
"${harness[@]}" pairs "$results/xlsx_floor_py.json" xlsx_floor_py --pairs "$pairs" \
  --a "$xfloor $work/race1.bin $work/floor.xlsx" --a-label libxlsxwriter \
  --b "/usr/bin/python3 $here/worksheet/xlsxwriter_cells.py write $work/race1.cells $work/py.xlsx" \
  --b-label XlsxWriter

commands="$work/commands.txt"
cat >"$commands" <<COMMANDS
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build -j8
bench/run.sh build $pairs
# (a) under Xvfb, with the demo database of scripts/demo.sh in a temporary folder, with no
#     session bus, then inside tests/app/with_keyring.sh with the password stored by --set-password:
build/bench/startup/bench_mapwatch build/app/raceexport
build/bench/startup/bench_mapwatch build/bench/startup/bench_hello
# (b) whole processes, in turn, with no session bus, then inside tests/app/with_keyring.sh with
#     the password stored by --set-password:
build/app/raceexport --database ../shared/fixtures/big.mdb --kind 1 --race 2 --batch 1 --output race2.xls
mdb-export ../shared/fixtures/big.mdb handp > /dev/null
# every run below as: taskset -c $BENCH_CORES build/bench/process/bench_measure RESULT COMMAND...
# (c) peak RSS of race 1 less that of a race with no row (status 1), per held cell:
build/app/raceexport --database ../shared/fixtures/big.mdb --kind 1 --race 1 --batch 1 --output race1.xls
build/app/raceexport --database ../shared/fixtures/big.mdb --kind 1 --race 999 --batch 1 --output none.xls
build/bench/data/bench_racequery ../shared/fixtures/big.mdb 1
# (d) the floor recorded once, then whole processes in turn, on the disk and in /dev/shm:
strace -f -s 0 -e trace=openat,close,read,pread64,lseek,write -o strace.log build/app/raceexport ... --race 1 ...
bench/harness.py trace strace.log ../shared/fixtures/big.mdb floor.trace
build/bench/process/bench_floor floor.trace ../shared/fixtures/big.mdb floor.xls
# (e) the cells of race 1 taken once from raceexport's xlsx, then whole processes, in turn:
bench/worksheet/xlsxwriter_cells.py dump race1.xlsx race1.cells
build/app/raceexport --database ../shared/fixtures/big.mdb --kind 1 --race 1 --batch 1 --format xlsx --output race1.xlsx
bench/worksheet/xlsxwriter_cells.py write race1.cells py.xlsx
# and the floor: libxlsxwriter alone writing the same cells
bench/worksheet/xlsxwriter_cells.py plain race1.cells race1.bin
build/bench/worksheet/bench_xlsxfloor race1.bin floor.xlsx
COMMANDS
BENCH_CORES_USED="$BENCH_CORES (Xvfb on $xcore)"
export BENCH_CORES_USED
BENCH_COMMIT="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
[ -n "$(git -C "$root" status --porcelain --untracked-files=no -- . ':!BENCHMARKS.md' 2>/dev/null)" ] &&
  BENCH_COMMIT="$BENCH_COMMIT (with uncommitted changes)"
export BENCH_COMMIT
"${harness[@]}" report "$results" "$root/BENCHMARKS.md" "$commands"
echo "wrote $root/BENCHMARKS.md"
