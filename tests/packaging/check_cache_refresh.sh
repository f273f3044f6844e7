#!/usr/bin/env bash
# The install step's cache refresh, with stand-ins for the three tools that record how they were
# called: an install into /usr with no DESTDIR runs each on its folder under /usr/share; a staged
# install (DESTDIR) and one into a prefix of a user's own run none.
#     check_cache_refresh.sh BUILD_DIR
set -uo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
mkdir "$scratch/bin"
for tool in update-desktop-database update-mime-database gtk-update-icon-cache; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$scratch" >"$scratch/bin/$tool"
    chmod +x "$scratch/bin/$tool"
done
refresh() {
    rm -f "$scratch/calls"
    touch "$scratch/calls"
    env PATH="$scratch/bin:$PATH" "$@" cmake -DCMAKE_INSTALL_PREFIX="$prefix" \
        -P "$build/packaging/refresh-caches.cmake" >/dev/null
}

prefix=/usr
refresh env -u DESTDIR
for expected in "update-desktop-database -q /usr/share/applications" \
    "update-mime-database /usr/share/mime" "gtk-update-icon-cache -q -t -f /usr/share/icons/hicolor"; do
    folder=${expected##* }
    [ -d "$folder" ] || { echo "SKIP: no $folder here"; continue; }
    grep -qxF "$expected" "$scratch/calls" || fail "an install into /usr did not run: $expected"
done
refresh env DESTDIR="$scratch/stage"
[ -s "$scratch/calls" ] && fail "a staged install refreshed: $(cat "$scratch/calls")"
prefix="$scratch/home/.local"
mkdir -p "$prefix/share/applications"
refresh env -u DESTDIR
[ -s "$scratch/calls" ] && fail "an install into $prefix refreshed: $(cat "$scratch/calls")"

echo "$failures failures"
[ "$failures" -eq 0 ]
