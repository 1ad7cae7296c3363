#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root), then cross-builds the
# Windows libraries into build/windeps (or the folder QUORVIN_WINDEPS names). Idempotent:
# apt is asked only for packages that are missing, and nothing already installed is
# upgraded. With --packages-only it stops after the packages.
set -euo pipefail
packages=(
  g++ cmake ninja-build dpkg-dev
  libjsoncpp-dev libmbedtls-dev libgtest-dev googletest libbenchmark-dev libssl-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 fonts-wine xvfb xauth imagemagick fonts-wqy-zenhei fonts-noto-cjk
  iproute2 util-linux locales
  openssl osslsigncode zip unzip wixl msitools lintian
  python3 python3-pefile
  libseccomp-dev libp11-dev pkgconf softhsm2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ "${1:-}" = --packages-only ] && exit 0
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build-windows-deps.sh" "${QUORVIN_WINDEPS:-$root/build/windeps}"
