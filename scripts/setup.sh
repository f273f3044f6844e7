#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when any is missing.
# Besides each package's status it checks what the checked build uses (clang's sanitizer and
# fuzzer runtimes, the symbolizer), so that a run after an interrupted or partial install mends it.
set -euo pipefail

# clang's runtimes come in a package named after its major version; on Debian 12 that is 14.
clang_major=14
if command -v clang >/dev/null; then
  clang_major=$(clang -dumpversion | cut -d. -f1)
fi
runtime_package="libclang-rt-$clang_major-dev"

packages=(
  # the build
  g++ cmake make pkg-config clang-format
  qt6-base-dev libgl-dev qt6-translations-l10n qtkeychain-qt6-dev
  mdbtools-dev mdbtools libglib2.0-dev libxlsxwriter-dev libfontconfig-dev
  # the checked build: clang with its sanitizer and fuzzer runtimes (only a Recommends of clang),
  # and llvm-symbolizer, without which the sanitizers' reports have no function names and their
  # suppressions, which name functions, match nothing
  clang "$runtime_package" llvm
  # the program at run time
  fonts-arphic-uming
  # the tests: worksheet readers, locale sources for localedef (dates and numbers under other
  # locales), the package, the window under a window manager, the password store on a session
  # bus of its own
  python3 python3-xlrd python3-openpyxl locales
  desktop-file-utils appstream dpkg-dev file groff-base man-db lintian git
  xvfb openbox x11-utils xdotool libxcb1-dev
  gnome-keyring dbus-daemon libsecret-tools
  # the benchmarks (bench/run.sh)
  linux-perf strace python3-xlsxwriter
)

# The runtime archives the checked build links: -fsanitize=address,undefined and -fsanitize=fuzzer.
runtimes_present() {
  command -v clang >/dev/null || return 1
  local arch lib file
  arch=$(uname -m)
  for lib in asan asan_static asan_cxx fuzzer; do
    file=$(clang -print-file-name="libclang_rt.$lib-$arch.a")
    [ -f "$file" ] || return 1
  done
}
symbolizer_present() {
  command -v llvm-symbolizer >/dev/null
}

# Configured: installed, held, or with triggers still to run (the package itself is usable).
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null |
    grep -Eq '^(install|hold) ok (installed|triggers-pending|triggers-awaited)$'
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# Installed by its status but without its files (removed by hand, a broken unpack): install again.
reinstall=()
if installed "$runtime_package" && ! runtimes_present; then
  reinstall+=("$runtime_package")
fi
if installed llvm && ! symbolizer_present; then
  reinstall+=(llvm)
fi
[ ${#missing[@]} -eq 0 ] && [ ${#reinstall[@]} -eq 0 ] && exit 0

# An install that was cut off leaves packages unpacked but not configured: finish those first.
commands="apt-get update"
[ -n "$(dpkg --audit 2>/dev/null)" ] && commands="dpkg --configure -a && $commands"
[ ${#missing[@]} -gt 0 ] &&
  commands+=" && apt-get install -y --no-install-recommends ${missing[*]}"
[ ${#reinstall[@]} -gt 0 ] &&
  commands+=" && apt-get install -y --no-install-recommends --reinstall ${reinstall[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "缺少软件包，但本机没有 sudo。请以 root 身份执行：" >&2
    echo "  su -c '$commands'" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}${reinstall[*]:+${missing[*]:+; }again: ${reinstall[*]}}"
export DEBIAN_FRONTEND=noninteractive
# apt waits for another package manager run instead of failing at once.
apt=(apt-get -q -o DPkg::Lock::Timeout=600)
case $commands in dpkg*) $sudo dpkg --configure -a ;; esac
$sudo "${apt[@]}" update
[ ${#missing[@]} -gt 0 ] && $sudo "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
[ ${#reinstall[@]} -gt 0 ] &&
  $sudo "${apt[@]}" install -y --no-install-recommends --reinstall "${reinstall[@]}"

if ! runtimes_present; then
  echo "安装之后仍然找不到 clang 的 sanitizer 运行库（libclang_rt.asan、libclang_rt.fuzzer）。" >&2
  echo "请检查软件包 $runtime_package 是否与 clang $(clang -dumpversion 2>/dev/null) 相配。" >&2
  exit 1
fi
if ! symbolizer_present; then
  echo "安装之后仍然找不到 llvm-symbolizer（软件包 llvm）。" >&2
  exit 1
fi
