#!/usr/bin/env bash
# Cross-builds jsoncpp and mbed TLS 3.6 as static mingw-w64 libraries from Debian's source
# packages, into WORK/prefix (WORK defaults to build/windeps). jsoncpp comes from this
# machine's own Debian release; mbed TLS from Debian 13's, the 3.6 LTS branch (the 2.28 branch
# that Debian 12 carries gets no fixes), at the version and .dsc hash pinned below: the .dsc
# lists the hashes of its tarballs, which dpkg-source checks. mbed TLS is built with the
# project's own configuration (cmake/quorvin-mbedtls-config.h): only the modules the
# programs call. Reruns are free once the prefix holds every library the build links, made
# by this recipe and that configuration.
#
# The source packages are fetched with a private apt configuration (source list, index
# lists and cache in a temporary folder): apt's own source list is never touched and the
# system's package lists stay as they were. The Debian 13 entries are twins of this
# machine's own, with its release's name changed, so they use the same archive.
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
# mbed TLS: a new version means a new hash here, checked before anything is built from it.
mbedtls_suite=trixie mbedtls_distro=debian-13
mbedtls_version=3.6.6-0.1~deb13u1
mbedtls_dsc_sha256=eb9ed1adbbddcb0d00276fac6fcee0056c64ce01481c2522a16dca75792eb5eb
mbedtls_dsc=mbedtls_$mbedtls_version.dsc
build_recipe="c: ${c_flags//$work/WORK}; c++: ${flags//$work/WORK}; libs: ${libs[*]}; mbed TLS configuration: $(sha256sum <"$mbedtls_config" | cut -d' ' -f1); mbed TLS .dsc: $mbedtls_dsc_sha256"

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
  local dsc
  dsc=$(newest_dsc libjsoncpp)
  [ -n "$dsc" ] || return 1
  dsc=${dsc%.dsc}
  echo "$build_recipe; sources: libjsoncpp ${dsc#libjsoncpp_} mbedtls $mbedtls_version"
}

# The pinned mbed TLS .dsc, refused (and removed, so that a rerun fetches it again) when its
# hash is not the one above.
check_mbedtls_dsc() {
  local found
  found=$(sha256sum <"$mbedtls_dsc" | cut -d' ' -f1)
  if [ "$found" != "$mbedtls_dsc_sha256" ]; then
    rm -f "$mbedtls_dsc"
    echo "build-windows-deps: $mbedtls_dsc has SHA-256 $found, not the pinned $mbedtls_dsc_sha256" >&2
    exit 1
  fi
}

already_built() {
  local lib
  for lib in "${libs[@]}"; do
    [ -f "$prefix/lib/$lib" ] || return 1
  done
  [ -f "$prefix/share/quorvin/sources.txt" ] &&
    [ "$(cat "$prefix/.quorvin-recipe" 2>/dev/null)" = "$(recipe_now)" ]
}
already_built && exit 0

# fetch_sources PACKAGE... : apt-get source's arguments (PACKAGE, PACKAGE=VERSION or
# PACKAGE/RELEASE).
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
    sed -e 's/^Types: deb$/Types: deb-src/' -e "/^Suites:/s/\b$codename\b/$mbedtls_suite/g" "$list" \
      >"$tmp/parts/$mbedtls_suite-$(basename "$list")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$tmp/sources.list"
    sed -n "s/^deb \(.*\)\b$codename\b/deb-src \1$mbedtls_suite/p" /etc/apt/sources.list >>"$tmp/sources.list"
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
  (cd "$tmp/download" && step apt-source apt-get "${apt_opts[@]}" source --download-only "$@")
  mv "$tmp/download"/* "$work/src/"
  rm -rf "$tmp"
  trap - EXIT
}

# This machine's Debian release, whose jsoncpp is built (the Debian 13 entries name another).
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
machine_distro=debian-$(. /etc/os-release && echo "${VERSION_ID:-}")
[ -n "$codename" ] || { echo "build-windows-deps: /etc/os-release names no release" >&2; exit 1; }
wanted=()
[ -n "$(newest_dsc libjsoncpp)" ] || wanted+=("libjsoncpp/$codename")
[ -f "$mbedtls_dsc" ] || wanted+=("mbedtls=$mbedtls_version")
[ ${#wanted[@]} -eq 0 ] || fetch_sources "${wanted[@]}"
check_mbedtls_dsc
rm -rf jsoncpp-src mbedtls-src jsoncpp-build mbedtls-build "$prefix"
step unpack-jsoncpp dpkg-source -x "$(newest_dsc libjsoncpp)" jsoncpp-src
step unpack-mbedtls dpkg-source -x "$mbedtls_dsc" mbedtls-src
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
# What the release's SBOM reads: each source package's copyright file, its version, the
# Debian release it comes from and its .dsc's SHA-256, and the modules the configuration
# builds.
for package in libjsoncpp:jsoncpp-src mbedtls:mbedtls-src; do
  mkdir -p "$prefix/share/doc/${package%%:*}"
  cp "${package#*:}/debian/copyright" "$prefix/share/doc/${package%%:*}/copyright"
done
mkdir -p "$prefix/share/quorvin"
jsoncpp_dsc=$(newest_dsc libjsoncpp)
jsoncpp_version=${jsoncpp_dsc%.dsc}
{
  echo "libjsoncpp ${jsoncpp_version#libjsoncpp_} $machine_distro $(sha256sum <"$jsoncpp_dsc" | cut -d' ' -f1)"
  echo "mbedtls $mbedtls_version $mbedtls_distro $mbedtls_dsc_sha256"
} >"$prefix/share/quorvin/sources.txt"
sed -n 's/^#define MBEDTLS_\(.*\)_C$/\1/p' "$mbedtls_config" | tr 'A-Z' 'a-z' \
  >"$prefix/share/quorvin/mbedtls-modules.txt"
recipe_now >"$prefix/.quorvin-recipe"
echo "windows dependencies in $prefix"
