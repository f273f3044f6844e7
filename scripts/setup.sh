#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when any is missing.
set -euo pipefail
packages=(
  g++ cmake make pkg-config clang-format
  qt6-base-dev libgl-dev qt6-translations-l10n
  mdbtools-dev mdbtools libglib2.0-dev
  python3 python3-xlrd
  clang
  fonts-arphic-uming
  desktop-file-utils appstream dpkg-dev file groff-base
  xvfb openbox x11-utils xdotool
  libxcb1-dev linux-perf
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "缺少软件包，但本机没有 sudo。请以 root 身份执行：" >&2
    echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
    exit 1
  fi
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
