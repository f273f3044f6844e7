#!/usr/bin/env bash
# Builds the Debian package from the build tree in a scratch folder, checks what it holds and
# what it depends on, lints it (where lintian is installed), unpacks it into a throw-away root and
# starts the program from there with no display (Qt's offscreen platform).
#     check_debian_package.sh BUILD_DIR FIXTURES_DIR APP_ID VERSION
set -uo pipefail
build=$1 fixtures=$2 app_id=$3 version=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The package, made as a packager makes it: cpack on the build tree, output in its own folder.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out") \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$scratch"/out/raceexport_"$version"_*.deb 2>/dev/null)
[ -f "$deb" ] || { ls -R "$scratch/out"; echo "FAIL: no raceexport_${version}_*.deb"; exit 1; }
echo "built $(basename "$deb")"

# Its files: the program, its window's, keyring's and xlsx writer's modules in its private
# folder, the menu entry, the icons, the metainfo, the English and Chinese manual pages, the
# changelog, the licence.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$scratch/contents"
modules="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/raceexport"
for path in \
    /usr/bin/raceexport \
    "$modules/raceexport-window.so" \
    "$modules/raceexport-keyring.so" \
    "$modules/raceexport-xlsx.so" \
    /usr/share/applications/raceexport.desktop \
    /usr/share/icons/hicolor/32x32/apps/raceexport.png \
    /usr/share/icons/hicolor/48x48/apps/raceexport.png \
    /usr/share/icons/hicolor/128x128/apps/raceexport.png \
    /usr/share/icons/hicolor/256x256/apps/raceexport.png \
    "/usr/share/metainfo/$app_id.metainfo.xml" \
    /usr/share/man/man1/raceexport.1.gz \
    /usr/share/man/zh_CN/man1/raceexport.1.gz \
    /usr/share/doc/raceexport/changelog.gz \
    /usr/share/doc/raceexport/copyright; do
    grep -qxF "$path" "$scratch/contents" || fail "the package lacks $path"
done
# Nothing from the build tree or the tests comes along.
if grep -v -e '/$' "$scratch/contents" | grep -q -e '\.a$' -e '/tst_' -e '/include/'; then
    fail "the package holds build files: $(grep -e '\.a$' -e '/tst_' -e '/include/' "$scratch/contents")"
fi

# Depends: the libraries dpkg-shlibdeps found, plus the font and the toolkit's translations.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libmdb3 libc6 fonts-arphic-uming \
    qt6-translations-l10n libqt6keychain1 libsecret-1-0 libxlsxwriter4; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
[ "$(dpkg-deb -f "$deb" Package)" = raceexport ] || fail "the package is not named raceexport"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
# The Maintainer field is a contact with an address.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$maintainer" || fail "Maintainer has no address: $maintainer"

# Debian's own check: no error, warning or notice (the hardening tags are notices).
if command -v lintian >/dev/null; then
    lintian --display-info "$deb" >"$scratch/lintian.log" 2>&1
    grep -v 'running with root privileges' "$scratch/lintian.log" | grep -E '^[EWI]: ' &&
        fail "lintian reports the above"
else
    echo "SKIP: lintian is not installed: the package is not linted"
fi

# No maintainer scripts: the triggers of the icon theme, the desktop database and man-db do
# what they would.
dpkg-deb -e "$deb" "$scratch/control"
scripts=$(cd "$scratch/control" && ls | grep -vxE 'control|md5sums')
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

# Unpacked, the files are what the desktop reads.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/raceexport.desktop" || fail "the entry is invalid"
# The tree check also finds the metainfo's desktop entry and icon where it names them.
appstreamcli validate-tree --no-net "$root" >"$scratch/as.log" 2>&1 ||
    { cat "$scratch/as.log"; fail "the unpacked metainfo and entry do not validate together"; }
grep -qF "$app_id.metainfo.xml" "$scratch/as.log" || fail "the tree check did not find the metainfo"
for page in man1 zh_CN/man1; do
    zcat "$root/usr/share/man/$page/raceexport.1.gz" | groff -k -man -Tutf8 -ww -z 2>"$scratch/man.log"
    [ -s "$scratch/man.log" ] && { cat "$scratch/man.log"; fail "the unpacked $page page does not format"; }
done
zcat "$root/usr/share/doc/raceexport/changelog.gz" | dpkg-parsechangelog -l - -S Version \
    >"$scratch/changelog.version" 2>&1 || fail "the changelog does not parse: $(cat "$scratch/changelog.version")"
[ "${version%%+git*}" = "$(cat "$scratch/changelog.version")" ] ||
    fail "the changelog's latest entry is $(cat "$scratch/changelog.version"), not ${version%%+git*}"
[ -x "$root/usr/bin/raceexport" ] || fail "the unpacked program is not executable"
file -b "$root/usr/bin/raceexport" | grep -q ', stripped' || fail "the unpacked program is not stripped"
# Hardened as dpkg-buildflags asks: PIE, full relro with bind-now, the stack protector and the
# fortified functions; and no compiler .comment.
program="$root/usr/bin/raceexport"
readelf -hlSdW --dyn-syms "$program" >"$scratch/elf" 2>&1
grep -q 'Type: *DYN' "$scratch/elf" || fail "the program is not PIE"
grep -q GNU_RELRO "$scratch/elf" || fail "the program has no relro"
grep -qE 'BIND_NOW|FLAGS_1.* NOW' "$scratch/elf" || fail "the program is not bound now"
grep -q '__stack_chk_fail' "$scratch/elf" || fail "no stack protector"
grep -qE '__[a-z_]+_chk@' "$scratch/elf" || fail "no fortified functions"
grep -qF .comment "$scratch/elf" && fail "the program keeps its .comment section"
# The modules are stripped as the program is.
for module in raceexport-window.so raceexport-keyring.so raceexport-xlsx.so; do
    file -b "$root$modules/$module" | grep -q ', stripped' || fail "the unpacked $module is not stripped"
    readelf -SW "$root$modules/$module" | grep -qF .comment && fail "$module keeps its .comment section"
done

# The unpacked program, with no display and a home of its own. The menu's start finds a database
# without a password in the home's Wine-style prefix; "open with" gets a copy elsewhere, on a
# path with a space, a ";" and Chinese, while the prefix of its home has none.
menu_home="$scratch/menu"
file_home="$scratch/file"
data="$menu_home/.wine/drive_c/Program Files/zelt/data"
database="$file_home/with space;and 俱乐部/rova.mdb"
mkdir -p "$data" "$(dirname "$database")" "$menu_home/runtime" "$file_home/runtime"
chmod 700 "$menu_home/runtime" "$file_home/runtime"
cp "$fixtures/club-nopass.mdb" "$data/rova.mdb"
cp "$fixtures/club-nopass.mdb" "$database"
run() {
    local home=$1
    shift
    (cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
        QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 timeout -k 5 5 "$root/usr/bin/raceexport" "$@")
}
# A window has no end of its own: still running when the timeout ends it is what it should do,
# with its database open (a failed open says so on stderr).
window_stays_up() {
    local what=$1
    shift
    run "$@" >"$scratch/out.log" 2>&1
    local status=$?
    if [ "$status" -ne 124 ]; then
        cat "$scratch/out.log"
        fail "$what: the window did not stay up (exit status $status)"
    elif grep -q '无法打开数据库' "$scratch/out.log"; then
        cat "$scratch/out.log"
        fail "$what: the window did not open its database"
    fi
}
# The menu entry's command, as a launcher runs it without a file (%f removed) and with one.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/raceexport.desktop")
read -r -a words <<<"$exec_line"
[ "${words[0]}" = raceexport ] || fail "the entry does not start raceexport: $exec_line"
plain=()
with_file=()
for word in "${words[@]:1}"; do
    [ "$word" = %f ] || plain+=("$word")
    [ "$word" = %f ] && with_file+=("$database") || with_file+=("$word")
done
window_stays_up "started from the menu" "$menu_home" "${plain[@]}"
window_stays_up "opened with a database file" "$file_home" "${with_file[@]}"
# The entry's action "数据库和密码设置": the set-up dialog, up until it is answered.
entry="$root/usr/share/applications/raceexport.desktop"
grep -qxF 'Actions=setup;' "$entry" || fail "the entry has no set-up action"
action_exec=$(sed -n '/^\[Desktop Action setup\]/,/^\[/s/^Exec=//p' "$entry")
[ "$action_exec" = "raceexport --setup" ] || fail "the set-up action runs: $action_exec"
window_stays_up "the set-up action" "$menu_home" --setup

# An xlsx export loads the xlsx writer's module from the package's private folder.
run "$menu_home" --kind 4 --format xlsx --output "$scratch/list.xlsx" >"$scratch/xlsx.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the xlsx export ended with status $status: $(cat "$scratch/xlsx.log")"
[ "$(head -c 2 "$scratch/list.xlsx" 2>/dev/null)" = PK ] || fail "the xlsx export wrote no xlsx file"

# The command line answers and ends: the version, and a help whose every option both manual
# pages describe.
run "$menu_home" --version >"$scratch/version.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "--version ended with status $status: $(cat "$scratch/version.log")"
grep -qxF "raceexport $version" "$scratch/version.log" ||
    fail "--version does not say raceexport $version: $(cat "$scratch/version.log")"
run "$menu_home" --help >"$scratch/help.log" 2>&1 || fail "--help failed: $(cat "$scratch/help.log")"
options=$(grep -oE -- '--[a-z-]+' "$scratch/help.log" | sort -u)
[ -n "$options" ] || fail "--help names no options"
for page in man1 zh_CN/man1; do
    zcat "$root/usr/share/man/$page/raceexport.1.gz" | sed 's/\\-/-/g' >"$scratch/manual"
    for option in $options; do
        grep -qE -- "$option([^a-z-]|$)" "$scratch/manual" || fail "the $page page does not describe $option"
    done
done

echo "$failures failures"
[ "$failures" -eq 0 ]
