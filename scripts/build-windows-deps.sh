#!/usr/bin/env bash
# Cross-builds jsoncpp and mbed TLS 2.x as static mingw-w64 libraries from Debian's source
# packages, into WORK/prefix (WORK defaults to build/windeps). mbed TLS is built with the
# project's own configuration (cmake/quorvin-mbedtls-config.h): only the modules the
# programs call. Reruns are free once the prefix holds every library the build links, made
# by this recipe and that configuration.
#
# The source packages are fetched with a private apt configuration (source list, index
# lists and cache in a temporary folder): apt's own source list is never touched and the
# system's package lists stay as they were.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${1:-$root/build/windeps}")
prefix=$work/prefix
logs=$work/logs
# Everything the programs link from here (cmake/Dependencies.cmake).
libs=(libjsoncpp.a libmbedcrypto.a)
# Sections per function and datum so that Release links can drop what they do not use; the
# work folder mapped away so that no build path reaches a program. mbed TLS (C, the only C
# here) is built without unwind tables: the mingw-w64 linker script keeps every .pdata
# entry, and each one holds its function in the link, so with them --gc-sections removes
# nothing. No C++ exception ever unwinds through mbed TLS frames (it calls no code of ours).
flags="-ffunction-sections -fdata-sections -ffile-prefix-map=$work=windeps"
c_flags="$flags -fno-asynchronous-unwind-tables -fno-unwind-tables"
# The configuration header goes into the sources' include folder, so that it is installed
# beside the other headers and the programs compile against the same configuration.
mbedtls_config=$root/cmake/quorvin-mbedtls-config.h
mbedtls_c_flags="$c_flags -DMBEDTLS_CONFIG_FILE='<mbedtls/quorvin-config.h>'"
build_recipe="c: ${c_flags//$work/WORK}; c++: ${flags//$work/WORK}; libs: ${libs[*]}; mbed TLS configuration: $(sha256sum <"$mbedtls_config" | cut -d' ' -f1)"

mkdir -p "$work/src" "$logs"
cd "$work/src"

# step NAME COMMAND... : runs one step with its output in logs/NAME.log; when it fails,
# says which step and shows the end of the log (archive addresses masked).
step() {
  local name=$1
  shift
  if ! "$@" >"$logs/$name.log" 2>&1; then
    echo "build-windows-deps: step '$name' failed; the end of $logs/$name.log:" >&2
    tail -n 25 "$logs/$name.log" | sed -E 's#[a-z+]+://[^ ]+#<archive>#g' >&2
    exit 1
  fi
}

# The newest version of a source package present here, so that two versions side by side
# still give one answer.
newest_dsc() {
  ls -1 "$1"_*.dsc 2>/dev/null | sort -V | tail -n 1
}

# The record of what the prefix was built from: the recipe above and the version of each
# source package, so that a new source version (fetched or dropped into src/) rebuilds.
# scripts/release.sh copies the versions into BUILDINFO.txt.
recipe_now() {
  local package dsc versions=""
  for package in libjsoncpp mbedtls; do
    dsc=$(newest_dsc "$package")
    [ -n "$dsc" ] || return 1
    dsc=${dsc%.dsc}
    versions+="${versions:+ }$package ${dsc#"$package"_}"
  done
  echo "$build_recipe; sources: $versions"
}

already_built() {
  local lib
  for lib in "${libs[@]}"; do
    [ -f "$prefix/lib/$lib" ] || return 1
  done
  [ "$(cat "$prefix/.quorvin-recipe" 2>/dev/null)" = "$(recipe_now)" ]
}
already_built && exit 0

fetch_sources() {
  local tmp lists=() apt_opts
  tmp=$(mktemp -d "$work/fetch.XXXXXX")
  # Set before anything is written into the folder.
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/parts" "$tmp/lists/partial" "$tmp/cache" "$tmp/download"
  # Source twins of the binary entries, deb822 files and the one-line list alike.
  shopt -s nullglob
  lists=(/etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  local list
  for list in "${lists[@]}"; do
    sed 's/^Types: deb$/Types: deb-src/' "$list" >"$tmp/parts/$(basename "$list")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$tmp/sources.list"
  else
    : >"$tmp/sources.list"
  fi
  # apt downloads as _apt: it needs to write the download folder.
  chmod 755 "$tmp" "$tmp/download"
  if id _apt >/dev/null 2>&1; then
    chown _apt "$tmp/download"
  fi
  apt_opts=(-o "Dir::Etc::SourceList=$tmp/sources.list" -o "Dir::Etc::SourceParts=$tmp/parts"
            -o "Dir::State::Lists=$tmp/lists" -o "Dir::Cache=$tmp/cache"
            -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
  step apt-update apt-get "${apt_opts[@]}" update
  (cd "$tmp/download" && step apt-source apt-get "${apt_opts[@]}" source --download-only libjsoncpp mbedtls)
  mv "$tmp/download"/* "$work/src/"
  rm -rf "$tmp"
  trap - EXIT
}

if [ -z "$(newest_dsc libjsoncpp)" ] || [ -z "$(newest_dsc mbedtls)" ]; then
  fetch_sources
fi
rm -rf jsoncpp-src mbedtls-src jsoncpp-build mbedtls-build "$prefix"
step unpack-jsoncpp dpkg-source -x "$(newest_dsc libjsoncpp)" jsoncpp-src
step unpack-mbedtls dpkg-source -x "$(newest_dsc mbedtls)" mbedtls-src
cp "$mbedtls_config" mbedtls-src/include/mbedtls/quorvin-config.h

common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$c_flags" -DCMAKE_CXX_FLAGS="$flags")
step configure-jsoncpp cmake -S jsoncpp-src -B jsoncpp-build "${common[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
  -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF
step build-jsoncpp cmake --build jsoncpp-build --target install
step configure-mbedtls cmake -S mbedtls-src -B mbedtls-build "${common[@]}" \
  -DCMAKE_C_FLAGS="$mbedtls_c_flags" \
  -DUSE_STATIC_MBEDTLS_LIBRARY=ON -DUSE_SHARED_MBEDTLS_LIBRARY=OFF \
  -DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF -DMBEDTLS_FATAL_WARNINGS=OFF
step build-mbedtls cmake --build mbedtls-build --target install
for lib in "${libs[@]}"; do
  [ -f "$prefix/lib/$lib" ] || { echo "build-windows-deps: $lib was not installed into $prefix" >&2; exit 1; }
done
# What the release's SBOM reads: each source package's copyright file, and the modules the
# configuration builds.
for package in libjsoncpp:jsoncpp-src mbedtls:mbedtls-src; do
  mkdir -p "$prefix/share/doc/${package%%:*}"
  cp "${package#*:}/debian/copyright" "$prefix/share/doc/${package%%:*}/copyright"
done
mkdir -p "$prefix/share/quorvin"
sed -n 's/^#define MBEDTLS_\(.*\)_C$/\1/p' "$mbedtls_config" | tr 'A-Z' 'a-z' \
  >"$prefix/share/quorvin/mbedtls-modules.txt"
recipe_now >"$prefix/.quorvin-recipe"
echo "windows dependencies in $prefix"
