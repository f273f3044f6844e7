#!/usr/bin/env bash
# Runs the README's test command as a new user would: in a fresh minbase Debian 12 (bookworm)
# root made with debootstrap, on a clean clone of the committed HEAD with a copy of ../shared
# beside it, as root, with no display, no session bus, no stdin and CI=true, as CI runs it.
# Reports pass or fail with the time taken; the exit status follows (2: the root could not be
# made). Needs root, the network to the Debian mirror this machine's apt uses, and minutes.
#
#   scripts/check-fresh-debian.sh [--dir DIR] [--keep] [--without-shared] [--mirror URL]
#
#   --dir DIR         where the root and the log go (default /var/tmp/raceexport-fresh)
#   --keep            leave the root in place afterwards (it is removed otherwise)
#   --without-shared  leave ../shared out, so that the tests that need it show as skipped
#   --mirror URL      the Debian mirror (default: the one serving bookworm in /etc/apt/sources.list*)
#
# CMAKE_BUILD_PARALLEL_LEVEL, when set, is passed on to the test command.
set -euo pipefail

dir=/var/tmp/raceexport-fresh
keep=0
with_shared=1
mirror=""
suite=bookworm
while [ $# -gt 0 ]; do
  case $1 in
    --dir) dir=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --without-shared) with_shared=0; shift ;;
    --mirror) mirror=$2; shift 2 ;;
    -h | --help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null && exec sudo -E bash "$0" "$@"
  echo "needs root (debootstrap, chroot, mount): run it as root" >&2
  exit 2
fi

project=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$project" rev-parse HEAD)
shared=$(cd "$project/.." && pwd)/shared
if [ -n "$(git -C "$project" status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes are not part of the check; it runs on $commit" >&2
fi

# The Debian entries of this machine's apt sources, one "URI SUITE COMPONENTS" a line: one-line
# (.list) and deb822 (.sources) files, binary entries whose suite is bookworm or bookworm-*.
debian_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" {
           i = 2
           if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           line = $i " " $(i + 1)
           for (j = i + 2; j <= NF && $j !~ /^#/; j++) line = line " " $j
           print line
         }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush(  u, s, nu, ns, a, b) {
           if (types ~ /(^| )deb( |$)/ && enabled !~ /^[Nn]o/) {
             nu = split(uris, a, " "); ns = split(suites, b, " ")
             for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print a[u] " " b[s] " " comps
           }
           types = uris = suites = comps = enabled = ""
         }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         { key = tolower($1); sub(/:$/, "", key); $1 = "" ; sub(/^ +/, "")
           if (key == "types") types = $0; else if (key == "uris") uris = $0
           else if (key == "suites") suites = $0; else if (key == "components") comps = $0
           else if (key == "enabled") enabled = $0 }
         END { flush() }' "$f"
  done | awk -v suite="$suite" '$2 == suite || index($2, suite "-") == 1'
}
sources=$(debian_sources | awk '!seen[$0]++')
if [ -z "$mirror" ]; then
  mirror=$(printf '%s\n' "$sources" | awk -v suite="$suite" '$2 == suite { print $1; exit }')
  mirror=${mirror:-http://deb.debian.org/debian}
fi
if [ -z "$sources" ]; then
  sources="$mirror $suite main
$mirror $suite-updates main
http://deb.debian.org/debian-security $suite-security main"
fi

if ! command -v debootstrap >/dev/null; then
  echo "Installing: debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600 update
  DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600 install -y \
    --no-install-recommends debootstrap
fi

mkdir -p "$dir"
root=$(mktemp -d "$dir/root.XXXXXX")
log="$dir/$(date -u +%Y%m%dT%H%M%SZ)-${commit:0:7}.log"

# The mounts below the root, deepest first.
# shellcheck disable=SC2317 # (called from the exit trap)
mounts_under_root() {
  awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts |
    sort -r
}

# The long steps run in a process group of their own, waited for, so that a signal stops them at
# once instead of after them.
step=""
run_step() {
  setsid "$@" &
  step=$!
  local status=0
  wait "$step" || status=$?
  step=""
  return "$status"
}

# shellcheck disable=SC2317
cleanup() {
  local status=$? p m
  [ -n "$step" ] && kill -TERM -- "-$step" 2>/dev/null && sleep 1
  # What the tests left running inside the root (a display, a bus, a keyring daemon) holds its
  # mounts: only processes whose root is this root are stopped.
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ]; then
      kill -KILL "${p#/proc/}" 2>/dev/null || true
    fi
  done
  sleep 0.5
  for m in $(mounts_under_root); do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
  if [ -n "$(mounts_under_root)" ]; then
    echo "still mounted under $root, not removed:" >&2
    mounts_under_root >&2
  elif [ "$keep" -eq 1 ]; then
    echo "root kept: $root (enter with: chroot $root)"
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'echo "interrupted: stopping what runs in the root" >&2; exit 130' INT TERM HUP

elapsed() {
  local s=$(($(date +%s) - $1))
  printf '%d min %02d s' $((s / 60)) $((s % 60))
}

echo "fresh root: $root (log: $log)"
echo "project: $project at $commit; mirror: $mirror"
start=$(date +%s)
if ! run_step debootstrap --variant=minbase "$suite" "$root" "$mirror" >>"$log" 2>&1; then
  echo "FAIL: debootstrap of $suite from $mirror failed after $(elapsed "$start") (see $log)"
  tail -n 20 "$log" >&2
  exit 2
fi
root_time=$(elapsed "$start")

printf '%s\n' "$sources" | awk '{ print "deb " $0 }' >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/src"
git clone -q --no-hardlinks "$project" "$root/src/raceexport"
git -C "$root/src/raceexport" checkout -q --detach "$commit"
if [ "$with_shared" -eq 1 ]; then
  if [ -d "$shared" ]; then
    cp -a "$shared" "$root/src/shared"
  else
    echo "note: $shared does not exist; the tests that need it show as skipped" >&2
  fi
fi

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"

env=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb CI=true)
[ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && env+=("CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL")
echo "root made in $root_time; running: bash scripts/test.sh"
test_start=$(date +%s)
status=0
run_step chroot "$root" /usr/bin/env -i "${env[@]}" \
  /bin/bash -c 'cd /src/raceexport && bash scripts/test.sh' </dev/null >>"$log" 2>&1 || status=$?
test_time=$(elapsed "$test_start")

grep -E '^[0-9]+% tests passed|tests failed out of|\(Failed\)|\(SEGFAULT\)|\(Timeout\)|\(Subprocess|\*\*\*Skipped|Not Run' \
  "$log" || true
# Cases skipped inside suites that passed, by reason: a reason that names something to install
# points at a gap in scripts/setup.sh.
for b in build build-asan; do
  cat "$root/src/raceexport/$b/Testing/Temporary/LastTest.log" 2>/dev/null
done | sed -n 's/^SKIP *: *[[:alnum:]_:]*([^)]*) *\(.*\)$/\1/p; s/^SKIP: *\(.*\)$/\1/p' |
  sort | uniq -c | sed 's/^ */skipped cases: /'
if [ "$status" -eq 0 ]; then
  echo "PASS: bash scripts/test.sh in a fresh Debian 12 root: $test_time (root made in $root_time); log: $log"
else
  echo "FAIL (exit $status): bash scripts/test.sh in a fresh Debian 12 root: $test_time (root made in $root_time); log: $log"
  tail -n 30 "$log"
  status=1
fi
exit "$status"
