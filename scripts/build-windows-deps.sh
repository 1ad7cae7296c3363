#!/usr/bin/env bash
# Cross-builds jsoncpp and mbed TLS 2.x as static mingw-w64 libraries from Debian's
# source packages, into PREFIX (default build/windeps/prefix). Reruns are free once
# the prefix holds both libraries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/windeps}
prefix=$work/prefix
if [ -f "$prefix/lib/libjsoncpp.a" ] && [ -f "$prefix/lib/libmbedcrypto.a" ]; then
  exit 0
fi
mkdir -p "$work/src"
cd "$work/src"

# Source lists are off by default: turn a copy of the binary entry into a source
# entry just long enough to fetch the two packages, then drop it again.
if ! ls libjsoncpp_*.dsc mbedtls_*.dsc >/dev/null 2>&1; then
  list=/etc/apt/sources.list.d/debian.sources
  [ -f "$list" ] || list=$(ls /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || true)
  if [ -n "$list" ]; then
    tmp=/etc/apt/sources.list.d/quorvin-deb-src.sources
    sed 's/^Types: deb$/Types: deb-src/' "$list" > "$tmp"
  else
    # One-line format: every binary entry of sources.list gets its source twin.
    tmp=/etc/apt/sources.list.d/quorvin-deb-src.list
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$tmp"
  fi
  trap 'rm -f "$tmp"; apt-get update -qq >/dev/null 2>&1 || true' EXIT
  apt-get update -qq >/dev/null 2>&1 || true
  chown _apt "$work/src" 2>/dev/null || chmod 777 "$work/src"
  # apt prints the archive's address; keep its output out of logs.
  if ! apt-get source --download-only libjsoncpp mbedtls >/dev/null 2>&1; then
    echo "build-windows-deps: could not fetch the libjsoncpp and mbedtls source packages" >&2
    exit 1
  fi
  rm -f "$tmp"
  apt-get update -qq >/dev/null 2>&1 || true
  trap - EXIT
fi
rm -rf jsoncpp-src mbedtls-src
dpkg-source -x libjsoncpp_*.dsc jsoncpp-src >/dev/null 2>&1
dpkg-source -x mbedtls_*.dsc mbedtls-src >/dev/null 2>&1

toolchain=$root/cmake/mingw-w64.cmake
cmake -S jsoncpp-src -B jsoncpp-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
  -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF >/dev/null
cmake --build jsoncpp-build --target install >/dev/null
cmake -S mbedtls-src -B mbedtls-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DUSE_STATIC_MBEDTLS_LIBRARY=ON -DUSE_SHARED_MBEDTLS_LIBRARY=OFF \
  -DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF -DMBEDTLS_FATAL_WARNINGS=OFF >/dev/null
cmake --build mbedtls-build --target install >/dev/null
echo "windows dependencies in $prefix"
