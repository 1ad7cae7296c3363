#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root), then cross-builds the
# Windows libraries into build/windeps (or the folder QUORVIN_WINDEPS names). Idempotent:
# apt is asked only for packages that are missing, and nothing already installed is
# upgraded. With --packages-only it stops after the packages; with --release (what
# scripts/release.sh needs) it leaves out the tests' SBOM checker, which comes from npm.
set -euo pipefail
packages=(
  g++ cmake ninja-build dpkg-dev
  libjsoncpp-dev libmbedtls-dev libgtest-dev googletest libbenchmark-dev libssl-dev
  clang clang-format libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 fonts-wine xvfb xauth imagemagick fonts-wqy-zenhei fonts-noto-cjk
  iproute2 util-linux locales
  openssl osslsigncode zip unzip wixl msitools lintian debootstrap
  python3 python3-pefile
  softhsm2 opensc libengine-pkcs11-openssl
  libseccomp-dev libp11-dev pkgconf
)
# One query for them all: a query a package costs seconds on a loaded machine, and the
# release command comes through here twice.
missing=()
installed=" $(dpkg-query -W -f='${Status} ${Package}\n' "${packages[@]}" 2>/dev/null |
  sed -n 's/^install ok installed //p' | tr '\n' ' ')"
for p in "${packages[@]}"; do
  [[ $installed == *" $p "* ]] || missing+=("$p")
done
# npm for the SBOM check; a Node.js that brings its own npm is kept.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ "${1:-}" = --packages-only ] && exit 0
root=$(cd "$(dirname "$0")/.." && pwd)
# The release tests' SBOM check: npm's CycloneDX library as the committed lock file pins it,
# into build/sbom-check, installed again when the lock file changes.
sbom_check=$root/build/sbom-check
if [ "${1:-}" != --release ] && { [ ! -d "$sbom_check/node_modules" ] ||
   ! cmp -s "$root/tests/release/sbom/package-lock.json" "$sbom_check/package-lock.json"; }; then
  rm -rf "$sbom_check"
  mkdir -p "$sbom_check"
  cp "$root/tests/release/sbom/package.json" "$root/tests/release/sbom/package-lock.json" "$sbom_check/"
  (cd "$sbom_check" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
bash "$root/scripts/build-windows-deps.sh" "${QUORVIN_WINDEPS:-$root/build/windeps}"
