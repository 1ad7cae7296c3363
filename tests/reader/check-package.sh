#!/usr/bin/env bash
# Proves that the reader builds and packages alone: in a private mount namespace that hides
# mbed TLS, GoogleTest, GoogleMock and Google Benchmark (every real file of their packages
# emptied, their include, source and CMake package folders emptied), a fresh build/reader
# is made with `cmake --preset reader && cmake --build --preset reader`. Then, outside it,
# the package's Depends, its files unpacked into an empty root (never installed into this
# machine), Debian's own checks (lintian: no error), the copyright file and changelog, the
# hardening of the packaged binary, and that program opening a test vector.
# `cmake --install` must put the same files in the same places. Needs root (the namespace).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
  echo "SKIP: hiding packages needs root and unshare"
  exit 77
fi

build=$root/build/reader
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What to hide: the regular files of the packages (a bind mount over a symlink lands on
# its target, so the targets are what count), then whole folders that are theirs alone.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
: >"$work/hide-files"
for package in libmbedtls-dev libmbedcrypto7 libmbedtls14 libmbedx509-1 libgtest-dev \
               libgmock-dev googletest libbenchmark-dev libbenchmark1debian; do
  dpkg-query -W "$package" >/dev/null 2>&1 || continue  # not installed: nothing to hide
  dpkg -L "$package" | while read -r path; do
    if [ -f "$path" ] && [ ! -L "$path" ]; then echo "$path"; fi
  done >>"$work/hide-files"
done
for folder in /usr/include/mbedtls /usr/include/psa /usr/include/gtest /usr/include/gmock \
              /usr/include/benchmark /usr/src/googletest \
              "/usr/lib/$multiarch/cmake/GTest" "/usr/lib/$multiarch/cmake/benchmark"; do
  [ -d "$folder" ] && [ ! -L "$folder" ] && echo "$folder"
done >"$work/hide-folders"
mkdir "$work/empty-folder"
: >"$work/empty-file"
echo "hiding $(wc -l <"$work/hide-files") files and $(wc -l <"$work/hide-folders") folders"

unshare --mount --propagation private bash -s "$work" "$build" <<'INSIDE'
set -uo pipefail
work=$1 build=$2
while read -r path; do mount --bind "$work/empty-file" "$path" || exit 1; done <"$work/hide-files"
while read -r path; do mount --bind "$work/empty-folder" "$path" || exit 1; done <"$work/hide-folders"
# The hiding holds: no header to include, no library to link.
if [ -e /usr/include/mbedtls/rsa.h ] || [ -e /usr/include/gtest/gtest.h ] ||
   [ -e /usr/include/benchmark/benchmark.h ] || [ -s "$(readlink -f "$(ls /usr/lib/*/libmbedcrypto.so | head -n 1)")" ]; then
  echo "FAIL: the libraries are still visible"; exit 1
fi
rm -rf "$build"
cmake --preset reader >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build --preset reader >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; exit 1; }
INSIDE
[ $? = 0 ] || { echo "FAIL: the reader preset does not build with the libraries hidden"; exit 1; }

# The configure neither looked for the hidden libraries nor spoke of sealing keys.
looked_for='mbed|gtest|gmock|^benchmark_DIR'
if grep -iE "$looked_for" "$build/CMakeCache.txt" >/dev/null; then
  fail "the cache names a hidden library: $(grep -iE "$looked_for" "$build/CMakeCache.txt" | head -n 3)"
fi
if grep -i 'seal' "$work/configure.log" >/dev/null; then
  fail "the configure speaks of sealing keys: $(grep -i seal "$work/configure.log" | head -n 3)"
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/quorvin-open_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no package $deb"; ls "$build"; exit 1; }
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ $depends == *libssl* ]] || fail "Depends names no libssl"
[[ $depends == *libjsoncpp* ]] || fail "Depends names no libjsoncpp"
[[ $depends == *libseccomp2* ]] || fail "Depends names no libseccomp2 (the sandbox)"
[[ $depends == *libp11* ]] || fail "Depends names no libp11 (keys on a token)"
[[ $depends == *mbed* ]] && fail "Depends names mbed TLS"
# The package's SBOM beside it: valid CycloneDX 1.6 (npm's validator, which setup installs),
# naming the package by its hash and each package of Depends.
sbom=${deb%.deb}.cdx.json
validated=$(NODE_PATH=$root/build/sbom-check/node_modules node "$root/tests/release/sbom/validate.js" "$sbom" 2>&1) ||
  fail "the package's SBOM $sbom is not valid CycloneDX 1.6: $validated"
said=$(python3 -c 'import json, sys; bom = json.load(open(sys.argv[1]))
print(bom["metadata"]["component"]["hashes"][0]["content"], *sorted(c["name"] for c in bom["components"]))' "$sbom" 2>&1)
[ "$said" = "$(sha256sum "$deb" | cut -d' ' -f1) $(sed 's/ *([^)]*)//g; s/|[^,]*//g; s/, */\n/g' <<<"$depends" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')" ] ||
  fail "the package's SBOM names '$said', not the package's hash and its Depends '$depends'"

unpacked=$work/root
mkdir "$unpacked"
dpkg-deb -x "$deb" "$unpacked" || fail "the package does not unpack"
program=$unpacked/usr/bin/quorvin-open
for file in usr/bin/quorvin-open usr/share/man/man1/quorvin-open.1.gz \
            usr/share/doc/quorvin-open/format.md usr/share/doc/quorvin-open/reader.md \
            usr/share/doc/quorvin-open/security.md usr/share/doc/quorvin-open/copyright \
            usr/share/doc/quorvin-open/changelog.gz usr/share/doc/quorvin-open/NOTICE \
            usr/share/doc/quorvin-open/examples/open_sealed.py; do
  [ -s "$unpacked/$file" ] || fail "the package holds no $file"
done
copyright=$unpacked/usr/share/doc/quorvin-open/copyright
head -n 1 "$copyright" | grep -q '^Format: .*copyright-format/1.0/$' ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^License: Apache-2.0$' "$copyright" || fail "the copyright file names no Apache-2.0 licence"
gzip -dc "$unpacked/usr/share/doc/quorvin-open/changelog.gz" | head -n 1 |
  grep -q "^quorvin-open ($version) " || fail "the changelog's first entry is not version $version"

# Debian's package checks: errors fail, warnings are shown (each is explained where it
# is accepted).
lintian_out=$(lintian --fail-on error "$deb" 2>&1)
lintian_code=$?
grep -v 'running with root privileges' <<<"$lintian_out" | sed 's/^/lintian: /'
[ "$lintian_code" = 0 ] || fail "lintian reports errors (exit $lintian_code)"
grep -q '^E: ' <<<"$lintian_out" && fail "lintian reports errors"
manual=$(gzip -dc "$unpacked/usr/share/man/man1/quorvin-open.1.gz")
grep -q "^\.SH EXIT STATUS" <<<"$manual" || fail "the manual page has no exit codes"

# Hardening: a position-independent executable, full RELRO with immediate binding, the
# stack protector.
# (Read into variables first: grep -q leaving a pipe early would fail it under pipefail.)
header=$(readelf -hW "$program") dynamic=$(readelf -dW "$program")
segments=$(readelf -lW "$program") symbols=$(readelf --dyn-syms -W "$program")
grep -q 'Type: *DYN' <<<"$header" || fail "not position-independent"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "no PIE flag"
grep -qE '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "no BIND_NOW"
grep -q GNU_RELRO <<<"$segments" || fail "no GNU_RELRO"
grep -q __stack_chk_fail <<<"$symbols" || fail "no stack protector"
grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "no fortified calls"

# The unpacked program opens a sealed test vector to its document, and checks it.
vectors=$root/tests/fixtures/vectors
key=$root/tests/fixtures/keys/dev-builtin-sealing-private.pem
"$program" --key "$key" "$vectors/machine.sealed" >"$work/opened" || fail "the unpacked program exits $?"
cmp -s "$work/opened" "$vectors/machine.json" || fail "the unpacked program prints another document"
"$program" --check --key "$key" "$vectors/machine.sealed" || fail "--check refuses the vector"
# ... under its sandbox, which it says with --verbose.
"$program" --verbose --json --key "$key" "$vectors" >/dev/null 2>"$work/verbose"
grep -q '^quorvin-open: confined' "$work/verbose" ||
  fail "the unpacked program is not confined: $(cat "$work/verbose")"
[ "$("$program" --version)" = "quorvin-open $version" ] || fail "--version does not say $version"
"$program" --no-such-option "$vectors/machine.sealed" 2>"$work/err"
code=$?
[ "$code" = 64 ] || fail "a wrong option exits $code, not 64"
grep -q -- '--no-such-option' <<<"$(head -n 1 "$work/err")" || fail "the wrong option is not named"

# cmake --install: the same files in the same places.
cmake --install "$build" --prefix "$work/installed/usr" >/dev/null || fail "cmake --install fails"
(cd "$unpacked" && find . -type f | sort) >"$work/packaged-files"
(cd "$work/installed" && find . -type f | sort) >"$work/installed-files"
cmp -s "$work/packaged-files" "$work/installed-files" ||
  fail "cmake --install differs from the package: $(diff "$work/packaged-files" "$work/installed-files")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the reader builds alone and its package holds what it should"
