#!/usr/bin/env bash
# A package rebuilt at a later commit upgrades the one built before. The versions are worked out
# by packaging/version.cmake at commits of a throw-away repository (the release, tagged, then two
# commits after it); each is packaged from the build tree's program with cpack, and the packages
# are installed one over the other by dpkg into a scratch root with its own database.
#     check_package_upgrade.sh BUILD_DIR SOURCE_DIR BASE_VERSION
set -uo pipefail
build=$1 source=$2 base=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The versions at three commits, an hour apart, the first tagged as the release.
repo="$scratch/repo"
git init -q "$repo"
commit() {
    GIT_AUTHOR_DATE="$1" GIT_COMMITTER_DATE="$1" git -C "$repo" -c user.name=t -c user.email=t@t \
        commit -q --allow-empty -m "$2"
}
version_here() {
    cmake -DSOURCE_DIR="$repo" -DBASE_VERSION="$base" -P "$source/packaging/version.cmake"
}
commit "2026-12-25T01:00:00+01:00" release
git -C "$repo" tag "v$base"
release=$(version_here)
commit "2026-12-25T01:30:00Z" later
later=$(version_here)
commit "2026-12-25T02:30:00Z" latest
latest=$(version_here)
hash=$(git -C "$repo" log -1 --format=%h)
echo "versions: $release, $later, $latest"
[ "$release" = "$base" ] || fail "the tagged release is not $base: $release"
[ "$latest" = "$base+git20261225.023000.$hash" ] || fail "the version after the release: $latest"
[ "$later" = "$base+git20261225.013000.$(git -C "$repo" log -1 --format=%h HEAD~1)" ] ||
    fail "the version after the release (time in UTC): $later"
# Without git history (an unpacked tarball) a tree is the release.
mkdir "$scratch/tarball"
[ "$(cmake -DSOURCE_DIR="$scratch/tarball" -DBASE_VERSION="$base" -P "$source/packaging/version.cmake")" = "$base" ] ||
    fail "a tree without git history is not the release"

# One package per version, from the same build tree.
for version in "$release" "$later" "$latest"; do
    (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" \
        -D CPACK_PACKAGE_VERSION="$version") >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; echo "FAIL: cpack $version"; exit 1; }
done

# A root of its own with an empty package database; the libraries the package depends on are
# the host's, so their absence from this database is overlooked.
root="$scratch/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
dpkg_here() {
    dpkg --root="$root" --admindir="$admin" --force-not-root --force-depends \
        --force-script-chrootless --log=/dev/null "$@"
}
installed_version() {
    dpkg-query --admindir="$admin" -W -f='${Status} ${Version}' raceexport 2>/dev/null
}
for version in "$release" "$later" "$latest"; do
    deb=$(ls "$scratch"/out/raceexport_"$version"_*.deb 2>/dev/null)
    [ -f "$deb" ] || { ls "$scratch/out"; fail "no package of $version"; continue; }
    before=$(installed_version)
    dpkg_here -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -i $version"; }
    if [ -n "$before" ]; then
        grep -qF "Unpacking raceexport ($version) over (${before##* })" "$scratch/dpkg.log" ||
            { cat "$scratch/dpkg.log"; fail "$version was not unpacked over ${before##* }"; }
        grep -qi downgrad "$scratch/dpkg.log" && fail "dpkg took $version for a downgrade"
    fi
    [ "$(installed_version)" = "install ok installed $version" ] ||
        fail "after installing $version the database says: $(installed_version)"
    [ -x "$root/usr/bin/raceexport" ] || fail "$version did not install the program"
done
dpkg --compare-versions "$latest" gt "$later" && dpkg --compare-versions "$later" gt "$release" ||
    fail "the versions do not sort in commit order"

# Removed, it leaves nothing of its own behind.
dpkg_here --purge raceexport >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg --purge"; }
left=$(find "$root/usr" -type f 2>/dev/null)
[ -z "$left" ] || fail "the removed package left: $left"

echo "$failures failures"
[ "$failures" -eq 0 ]
