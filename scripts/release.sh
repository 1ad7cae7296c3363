#!/usr/bin/env bash
# Builds the Windows programs a vendor ships: a Release build with release sealing keys,
# optionally signed, packed into dist/Quorvin-<version>-win-x64.zip with the administrators'
# script, the guide and the licence, the same files in the per-machine installer
# dist/Quorvin-<version>-win-x64.msi (signed too), and BUILDINFO.txt, SHA256SUMS, the SBOM
# Quorvin-<version>.cdx.json, the VEX Quorvin-<version>.vex.cdx.json (with its own checksum
# file) and each signed file's detached signature beside them.
# Everything that can be refused is refused before anything is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'EOF'
Usage: bash scripts/release.sh --builtin-key PUBLIC.pem [options]
       bash scripts/release.sh --development-keys [options]

Sealing keys and server names (the build's four release settings):
  --builtin-key PUBLIC.pem    RSA-1024 public key (e = 65537), PEM or DER, that seals when
                              the two server names are equal
  --other-key PUBLIC.pem      the key that seals when they differ (default: the built-in key)
  --configured-server NAME    the server name the build is configured for
  --builtin-server NAME       the server name the built-in key belongs to
  --development-keys          allow the project's development keys (their private halves
                              are in this repository); the zip's name ends in -development
Signing (Authenticode, with osslsigncode), with a key on a token:
  --sign-pkcs11-key URI       the private key, as an RFC 7512 pkcs11: URI
  --sign-cert FILE            its PEM certificate, followed by the chain
  --pkcs11-module PATH        the token's PKCS#11 library
  --sign-pin-file FILE        the file holding the token's user PIN (never on the command line)
or, for trials, with a key in a file:
  --sign-pkcs12 FILE          certificate and private key to sign both programs and the
                              MSI with
  --sign-password-file FILE   the file holding the PKCS#12 password (needed with the above)
and in both cases:
  --timestamp-url URL         RFC 3161 time-stamping authority; without it the signatures
                              stop validating when the certificate expires
Checking a published release (scripts/verify-release.sh uses this):
  --attach-signatures DIR     sign nothing: attach the detached signatures in DIR instead
Folders:
  --dist DIR                  where the zip, the MSI and SHA256SUMS go (default: dist)
  --build-dir DIR             the release build folder (default: build/release)
  --windeps DIR               the cross-built libraries' folder (default: build/windeps)
  --help                      this text

The signing time and the zip's and the MSI's file times are the last commit's time (or
SOURCE_DATE_EPOCH), so the same commit gives the same bytes.
EOF
}

refuse() {
  echo "release: $*" >&2
  exit 2
}

builtin_key="" other_key="" configured_server="" builtin_server="" development=false
pkcs12="" password_file="" timestamp_url="" attach_from=""
pkcs11_key="" sign_cert="" pkcs11_module="" pin_file=""
dist=$root/dist build=$root/build/release windeps=$root/build/windeps
while [ $# -gt 0 ]; do
  case $1 in
    --help | -h) usage; exit 0 ;;
    --development-keys) development=true; shift; continue ;;
    --builtin-key | --other-key | --configured-server | --builtin-server | --sign-pkcs12 | \
      --sign-password-file | --timestamp-url | --dist | --build-dir | --windeps | \
      --sign-pkcs11-key | --sign-cert | --pkcs11-module | --sign-pin-file | --attach-signatures)
      [ $# -ge 2 ] || refuse "$1 needs a value (see --help)" ;;
    *) refuse "unknown argument '$1' (see --help)" ;;
  esac
  case $1 in
    --builtin-key) builtin_key=$2 ;;
    --other-key) other_key=$2 ;;
    --configured-server) configured_server=$2 ;;
    --builtin-server) builtin_server=$2 ;;
    --sign-pkcs12) pkcs12=$2 ;;
    --sign-password-file) password_file=$2 ;;
    --timestamp-url) timestamp_url=$2 ;;
    --sign-pkcs11-key) pkcs11_key=$2 ;;
    --sign-cert) sign_cert=$2 ;;
    --pkcs11-module) pkcs11_module=$2 ;;
    --sign-pin-file) pin_file=$2 ;;
    --attach-signatures) attach_from=$2 ;;
    --dist) dist=$2 ;;
    --build-dir) build=$2 ;;
    --windeps) windeps=$2 ;;
  esac
  shift 2
done

if [ -z "$builtin_key" ] && ! $development; then
  refuse "no sealing key: name the release public key with --builtin-key PUBLIC.pem" \
         "(or build with the development keys: --development-keys)"
fi
# The checks below need cmake and openssl.
bash "$root/scripts/setup.sh" --packages-only

# check_key OPTION FILE: sets key_kind (development or release) and key_sha256, or refuses.
check_key() {
  local out
  out=$(cmake -DKEY="$(realpath -m "$2")" -P "$root/cmake/CheckSealingKey.cmake" 2>/dev/null) || true
  case $out in
    *" development" | *" release") key_kind=${out##* } key_sha256=${out%% *} ;;
    "error: "*) refuse "$1 ${out#error: }" ;;
    *) refuse "$1 $2: the key could not be checked" ;;
  esac
}

cmake_keys=()
development_slots=()
# What BUILDINFO.txt says of each slot; a slot left to its default holds its development key.
builtin_slot="" other_slot=""
if [ -n "$builtin_key" ]; then
  check_key --builtin-key "$builtin_key"
  builtin_slot="SHA-256 $key_sha256, $key_kind key" builtin_sha256=$key_sha256
  builtin_file=$builtin_key
  [ "$key_kind" = development ] && development_slots+=("--builtin-key $builtin_key")
  cmake_keys+=(-DQUORVIN_BUILTIN_SEALING_KEY="$(realpath "$builtin_key")")
  if [ -z "$other_key" ]; then
    # Both slots hold release keys: the built-in key fills the other slot too.
    other_key=$builtin_key
  fi
fi
if [ -n "$other_key" ]; then
  check_key --other-key "$other_key"
  other_slot="SHA-256 $key_sha256, $key_kind key" other_sha256=$key_sha256
  other_file=$other_key
  [ "$key_kind" = development ] && [ "$other_key" != "$builtin_key" ] &&
    development_slots+=("--other-key $other_key")
  cmake_keys+=(-DQUORVIN_OTHER_SEALING_KEY="$(realpath "$other_key")")
fi
if [ -z "$builtin_key" ] || [ -z "$other_key" ]; then
  # Only with --development-keys: a slot left to its default keeps a development key.
  development_slots+=("the default keys")
  if [ -z "$builtin_slot" ]; then
    builtin_file=$root/activation/keys/dev-builtin-sealing-public.pem
    check_key "the default built-in key" "$builtin_file"
    builtin_slot="SHA-256 $key_sha256, $key_kind key" builtin_sha256=$key_sha256
  fi
  if [ -z "$other_slot" ]; then
    other_file=$root/activation/keys/dev-other-sealing-public.pem
    check_key "the default other key" "$other_file"
    other_slot="SHA-256 $key_sha256, $key_kind key" other_sha256=$key_sha256
  fi
fi
if ! $development && [ ${#development_slots[@]} -gt 0 ]; then
  refuse "${development_slots[0]} is a development key (its private half is in this" \
         "repository); name a release public key, or pass --development-keys"
fi
for name in "$configured_server" "$builtin_server"; do
  if [ -n "$name" ] && ! [[ $name =~ ^[A-Za-z0-9._:-]+$ ]]; then
    refuse "server name '$name' must be letters, digits and . _ : -"
  fi
done

# The installer needs an MSI form of the project version; a version without one is refused
# here, before the build.
project_version=$(sed -n 's/^project(Quorvin VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
msi_check=$(bash "$root/scripts/build-msi.sh" --product-version "$project_version" 2>&1) ||
  refuse "${msi_check#build-msi: }"

sign=false
signer_option=""
if [ -n "$pkcs12" ] && [ -n "$pkcs11_key" ]; then
  refuse "--sign-pkcs12 and --sign-pkcs11-key both name a signing key; give one of them"
fi
if [ -n "$attach_from" ] && { [ -n "$pkcs12" ] || [ -n "$pkcs11_key" ]; }; then
  refuse "--attach-signatures signs nothing; it takes no signing key"
fi
if [ -n "$pkcs12" ]; then
  [ -n "$password_file" ] || refuse "--sign-pkcs12 needs --sign-password-file FILE with its password"
  [ -f "$pkcs12" ] || refuse "--sign-pkcs12 $pkcs12: no such file"
  [ -f "$password_file" ] || refuse "--sign-password-file $password_file: no such file"
  if ! openssl pkcs12 -in "$pkcs12" -passin "file:$password_file" -noout >/dev/null 2>&1 &&
     ! openssl pkcs12 -legacy -in "$pkcs12" -passin "file:$password_file" -noout >/dev/null 2>&1; then
    refuse "--sign-pkcs12 $pkcs12: the password in $password_file does not open it" \
           "(or it is not a PKCS#12 file)"
  fi
  # The signer's certificate (the one beside the private key), named in BUILDINFO.txt.
  signer=$(openssl pkcs12 -in "$pkcs12" -passin "file:$password_file" -nokeys -clcerts 2>/dev/null ||
    openssl pkcs12 -legacy -in "$pkcs12" -passin "file:$password_file" -nokeys -clcerts 2>/dev/null) || true
  signer_option="--sign-pkcs12 $pkcs12"
  signing_key="in the PKCS#12 file $(basename "$pkcs12")"
  sign=true
elif [ -n "$pkcs11_key" ]; then
  [ -n "$sign_cert" ] || refuse "--sign-pkcs11-key needs --sign-cert FILE, the key's PEM certificate with its chain"
  [ -n "$pkcs11_module" ] || refuse "--sign-pkcs11-key needs --pkcs11-module PATH, the token's PKCS#11 library"
  [ -n "$pin_file" ] || refuse "--sign-pkcs11-key needs --sign-pin-file FILE with the token's user PIN"
  [[ $pkcs11_key == pkcs11:* ]] ||
    refuse "--sign-pkcs11-key '$pkcs11_key' is not a pkcs11: URI (RFC 7512)"
  # A PIN in the URI would end up in the process list and in logs.
  [[ $pkcs11_key != *pin-value=* && $pkcs11_key != *pin-source=* ]] ||
    refuse "--sign-pkcs11-key holds the PIN; leave it out of the URI and give it with --sign-pin-file"
  [ -f "$sign_cert" ] || refuse "--sign-cert $sign_cert: no such file"
  [ -f "$pkcs11_module" ] || refuse "--pkcs11-module $pkcs11_module: no such file"
  [ -f "$pin_file" ] || refuse "--sign-pin-file $pin_file: no such file"
  pkcs11_engine=$(openssl version -e | sed -n 's/^ENGINESDIR: "\(.*\)"$/\1/p')/pkcs11.so
  [ -f "$pkcs11_engine" ] ||
    refuse "OpenSSL's pkcs11 engine $pkcs11_engine is missing (Debian's libengine-pkcs11-openssl)"
  signer=$(openssl x509 -in "$sign_cert" 2>/dev/null) ||
    refuse "--sign-cert $sign_cert: not a PEM certificate"
  # One signature made on the token now tells whether the module loads, the URI finds a key,
  # the PIN opens the token and the certificate belongs to that key, before anything is built.
  probe=$(mktemp -d)
  trap 'rm -rf "$probe"' EXIT
  cat >"$probe/openssl.cnf" <<EOF_CNF
openssl_conf = init
[init]
engines = engines
[engines]
pkcs11 = pkcs11_section
[pkcs11_section]
engine_id = pkcs11
dynamic_path = $pkcs11_engine
MODULE_PATH = $(realpath "$pkcs11_module")
init = 0
EOF_CNF
  printf 'Quorvin release: does this token key belong to the certificate?' >"$probe/data"
  # osslsigncode drops a line end after the PIN, CR LF included; openssl keeps the CR.
  (umask 077 && tr -d '\r\n' <"$pin_file" >"$probe/pin")
  said=$( (OPENSSL_CONF=$probe/openssl.cnf openssl pkeyutl -sign -engine pkcs11 -keyform engine \
    -inkey "$pkcs11_key" -passin "file:$probe/pin" -in "$probe/data" -out "$probe/signature") 2>&1) || true
  if [ ! -s "$probe/signature" ]; then
    case $said in
      *"Unable to load module"* | *"Unable to load PKCS#11 module"*)
        refuse "--pkcs11-module $pkcs11_module: the module does not load" \
               "($(grep -m1 -F "$pkcs11_module" <<<"$said" | sed 's/.*: //'))" ;;
      *"PIN incorrect"* | *"PIN_INCORRECT"*)
        refuse "--sign-pin-file $pin_file: the PIN is wrong for the token" ;;
      *"PIN locked"* | *"PIN_LOCKED"*)
        refuse "--sign-pin-file $pin_file: the token's user PIN is locked" ;;
      *"private key was not found"* | *"object not found"* | *"No matching"*)
        refuse "--sign-pkcs11-key $pkcs11_key: the URI finds no private key on the token" ;;
      *) refuse "--sign-pkcs11-key $pkcs11_key: the token made no signature" \
                "($(grep -m1 ':error:' <<<"$said" | sed 's/^[^:]*:error:[^:]*:[^:]*:[^:]*://'))" ;;
    esac
  fi
  openssl pkeyutl -verify -certin -inkey "$sign_cert" -in "$probe/data" \
    -sigfile "$probe/signature" >/dev/null 2>&1 ||
    refuse "--sign-cert $sign_cert: the certificate does not belong to the key $pkcs11_key"
  rm -rf "$probe"
  trap - EXIT
  signer_option="--sign-cert $sign_cert"
  signing_key="on a PKCS#11 token, $pkcs11_key"
  sign=true
elif [ -n "$password_file" ]; then
  refuse "--sign-password-file is only used with --sign-pkcs12 FILE"
elif [ -n "$sign_cert" ] || [ -n "$pkcs11_module" ] || [ -n "$pin_file" ]; then
  refuse "--sign-cert, --pkcs11-module and --sign-pin-file are only used with --sign-pkcs11-key URI"
fi
if [ -n "$timestamp_url" ]; then
  $sign || refuse "--timestamp-url is only used when signing"
  [[ $timestamp_url =~ ^https?://[^[:space:]]+$ ]] ||
    refuse "--timestamp-url '$timestamp_url' is not an http:// or https:// URL"
fi
if $sign; then
  signer_sha256=$(openssl x509 -noout -fingerprint -sha256 <<<"$signer" 2>/dev/null) || true
  # The subject as osslsigncode verify prints it, so the two can be compared as they stand.
  signer_subject=$(openssl x509 -noout -subject -nameopt compat <<<"$signer" 2>/dev/null) || true
  [ -n "$signer_sha256" ] && [ -n "$signer_subject" ] ||
    refuse "$signer_option: it holds no certificate for its private key"
  signer_sha256=${signer_sha256#*=} signer_subject=${signer_subject#subject=}
  expires=$(openssl x509 -noout -enddate <<<"$signer" | sed 's/^notAfter=//')
  expires=$(TZ=UTC date -d "$expires" '+%Y-%m-%d %H:%M:%S UTC')
  openssl x509 -noout -ext extendedKeyUsage <<<"$signer" 2>/dev/null | grep -q 'Code Signing' ||
    refuse "$signer_option: the certificate has no code-signing use (extendedKeyUsage codeSigning)"
  openssl x509 -noout -checkend 0 <<<"$signer" >/dev/null ||
    refuse "$signer_option: the certificate expired on $expires"
  if ! openssl x509 -noout -checkend $((30 * 86400)) <<<"$signer" >/dev/null; then
    echo "release: warning: the signing certificate expires on $expires, within 30 days" >&2
  fi
  if [ -z "$timestamp_url" ]; then
    echo "release: warning: no --timestamp-url: the signatures stop validating when the" \
         "certificate expires on $expires" >&2
  fi
fi
if [ -n "$attach_from" ]; then
  [ -d "$attach_from" ] || refuse "--attach-signatures $attach_from: no such folder"
  attach_from=$(realpath "$attach_from")
fi

# Fixed times: the last commit's, unless the caller fixes them.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$epoch" ] || refuse "not a git checkout: set SOURCE_DATE_EPOCH to fix the release's times"
commit=$(git -C "$root" rev-parse HEAD 2>/dev/null || echo "none (not a git checkout)")
tree_state="clean (the build is the commit)"
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null || true)" ]; then
  echo "release: note: the working tree has uncommitted changes; they are in this build," \
       "which therefore does not match any commit" >&2
  tree_state="uncommitted changes (the build does not match the commit)"
fi

# From here on things are built.
QUORVIN_WINDEPS=$windeps bash "$root/scripts/setup.sh" --release
mkdir -p "$build"
build=$(realpath "$build")
# A fresh cache each time: no setting of an earlier release run is kept by accident.
rm -f "$build/CMakeCache.txt"
settings=("${cmake_keys[@]}")
[ -n "$configured_server" ] && settings+=(-DQUORVIN_CONFIGURED_SERVER_NAME="$configured_server")
[ -n "$builtin_server" ] && settings+=(-DQUORVIN_BUILTIN_SERVER_NAME="$builtin_server")
$development && refuse_development=OFF || refuse_development=ON
echo "=== configure ($build)"
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQUORVIN_WINDEPS_PREFIX="$(realpath "$windeps")/prefix" \
    -DQUORVIN_REFUSE_DEVELOPMENT_KEYS=$refuse_development "${settings[@]}" \
    >"$build/release-configure.log" 2>&1; then
  cat "$build/release-configure.log" >&2
  exit 1
fi
grep -E '^-- (Sealing key|Unused key slot):' "$build/release-configure.log" | sed 's/^-- /    /'
echo "=== build Quorvin.exe and QuorvinCli.exe"
if ! cmake --build "$build" --target Quorvin quorvin_cli -j "$(nproc)" >"$build/release-build.log" 2>&1; then
  tail -n 60 "$build/release-build.log" >&2
  exit 1
fi

version=$(sed -n 's/^#define QUORVIN_VERSION_TEXT "\(.*\)"$/\1/p' "$build/generated/quorvin_version.h")
[ -n "$version" ] || { echo "release: no version in $build/generated/quorvin_version.h" >&2; exit 1; }
release_name=Quorvin-$version-win-x64
product_name=Quorvin
# Decided from the slots checked above, the same facts the refusals stand on.
key_kind=release kind_suffix=""
if [ ${#development_slots[@]} -gt 0 ]; then
  key_kind=development kind_suffix=-development
  release_name+=$kind_suffix
  # So that installed programs lists show a development build as one.
  product_name="Quorvin (development keys)"
fi
zip_name=$release_name.zip
msi_name=$release_name.msi

# sign_file IN OUT: Authenticode-signs IN into OUT with the release's certificate, or with
# --attach-signatures attaches the published signature of OUT's name instead.
sign_file() {
  local name sign_args
  name=$(basename "$2")
  if [ -n "$attach_from" ]; then
    [ -f "$attach_from/$name.sig" ] ||
      { echo "release: no detached signature $attach_from/$name.sig" >&2; exit 1; }
    # It says "Failed" when it cannot check the chain; what counts is the file it writes,
    # which the caller compares with the published one.
    rm -f "$2"
    osslsigncode attach-signature -sigin "$attach_from/$name.sig" -in "$1" -out "$2" \
      >"$build/release-sign.log" 2>&1 || true
    [ -s "$2" ] || { cat "$build/release-sign.log" >&2; exit 1; }
    return
  fi
  if [ -n "$pkcs12" ]; then
    sign_args=(-pkcs12 "$pkcs12" -readpass "$password_file")
  else
    sign_args=(-pkcs11engine "$pkcs11_engine" -pkcs11module "$pkcs11_module" -key "$pkcs11_key"
               -readpass "$pin_file" -certs "$sign_cert")
  fi
  sign_args+=(-n Quorvin -h sha256 -time "$epoch")
  [ -n "$timestamp_url" ] && sign_args+=(-ts "$timestamp_url")
  if ! osslsigncode sign "${sign_args[@]}" -in "$1" -out "$2" >"$build/release-sign.log" 2>&1; then
    cat "$build/release-sign.log" >&2
    exit 1
  fi
  # The signature on its own, so that anyone can attach it to a rebuild and compare.
  osslsigncode extract-signature -in "$2" -out "$build/signatures/$name.sig" \
    >"$build/release-sign.log" 2>&1 || { cat "$build/release-sign.log" >&2; exit 1; }
}
with_signatures=false
if $sign || [ -n "$attach_from" ]; then with_signatures=true; fi
rm -rf "$build/signatures"
mkdir -p "$build/signatures"

stage=$build/stage
rm -rf "$stage"
mkdir -p "$stage"
for program in app/Quorvin.exe cli/QuorvinCli.exe; do
  name=$(basename "$program")
  if $with_signatures; then
    sign_file "$build/$program" "$stage/$name"
  else
    cp "$build/$program" "$stage/$name"
  fi
done
# The guide for the person running the tool: UTF-8 with a byte order mark (Notepad of
# older Windows needs it for the Chinese half) and CR LF line ends.
{
  printf '\357\273\277'
  sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/res/release-README.txt"
} >"$stage/README.txt"
# cmd reads batch files with CR LF line ends as Windows editors write them.
sed 's/$/\r/' "$root/res/quorvin-provision.cmd" >"$stage/quorvin-provision.cmd"
# The licence and its notice, with CR LF like the guide.
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
sed 's/$/\r/' "$root/NOTICE" >"$stage/NOTICE.txt"

# Fixed order, times and attributes: the same inputs give the same zip.
files=(LICENSE.txt NOTICE.txt Quorvin.exe QuorvinCli.exe README.txt quorvin-provision.cmd)
chmod 644 "${files[@]/#/$stage/}"
touch -d "@$epoch" "${files[@]/#/$stage/}"
mkdir -p "$dist"
dist=$(realpath "$dist")
# A development build's says so in its name, as the zip's and the MSI's do.
sbom_name=Quorvin-$version$kind_suffix.cdx.json
# The VEX is named after the SBOM it answers for.
vex_name=${sbom_name%.cdx.json}.vex.cdx.json
rm -f "$dist/$zip_name" "$dist/$msi_name" "$dist/SHA256SUMS" "$dist/BUILDINFO.txt" \
  "$dist/$sbom_name" "$dist/$vex_name" "$dist/$vex_name.sha256" "$dist"/*.sig "$dist"/*-sealing-public.pem "${files[@]/#/$dist/}"
(cd "$stage" && TZ=UTC zip -X -D -q "$dist/$zip_name" $(printf '%s\n' "${files[@]}" | LC_ALL=C sort))
echo "=== the installer"
if ! bash "$root/scripts/build-msi.sh" "$stage" "$version" "$epoch" "$build/unsigned.msi" \
    "$product_name" --keys "$key_kind" "$builtin_sha256" "$other_sha256"; then
  exit 1
fi
if $with_signatures; then
  sign_file "$build/unsigned.msi" "$dist/$msi_name"
else
  cp "$build/unsigned.msi" "$dist/$msi_name"
fi
msi_property() {
  msiinfo export "$dist/$msi_name" Property | tr -d '\r' | sed -n "s/^$1\t//p"
}
# The zip's files beside it too, so that `sha256sum -c SHA256SUMS` holds in dist/ for every
# line; where the zip is unpacked, --ignore-missing passes over the zip and BUILDINFO.txt.
cp -p "${files[@]/#/$stage/}" "$dist/"
# The detached signatures, and the public halves of the sealing keys the programs hold:
# with them anyone can rebuild the unsigned files and check them (scripts/verify-release.sh).
published=()
if $sign; then
  cp "$build"/signatures/*.sig "$dist/"
  published=(Quorvin.exe.sig QuorvinCli.exe.sig "$msi_name.sig")
fi
openssl pkey -pubin -in "$builtin_file" -out "$dist/builtin-sealing-public.pem" &&
  openssl pkey -pubin -in "$other_file" -out "$dist/other-sealing-public.pem" ||
  { echo "release: cannot write the sealing keys' public halves into $dist" >&2; exit 1; }
published+=(builtin-sealing-public.pem other-sealing-public.pem)

# What the release was built from. The library versions are those of the Debian source
# packages the cross-built prefix records (scripts/build-windows-deps.sh).
windeps=$(realpath "$windeps")
package_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown
}
source_version() {
  sed -n "s/.*; sources: \(.* \)\?$1 \([^ ]*\).*/\2/p" "$windeps/prefix/.quorvin-recipe" 2>/dev/null
}
jsoncpp_version=$(source_version libjsoncpp)
mbedtls_version=$(source_version mbedtls)
[ -n "$jsoncpp_version" ] && [ -n "$mbedtls_version" ] ||
  { echo "release: no source versions in $windeps/prefix/.quorvin-recipe" >&2; exit 1; }
# The mbed TLS version the programs were compiled with, as its own headers say.
mbedtls_built=$(sed -n 's/^#define MBEDTLS_VERSION_STRING  *"\(.*\)"$/\1/p' \
  "$windeps/prefix/include/mbedtls/build_info.h" 2>/dev/null)
[ -n "$mbedtls_built" ] ||
  { echo "release: no MBEDTLS_VERSION_STRING in $windeps/prefix/include/mbedtls/build_info.h" >&2; exit 1; }
# The compiler the configure step found (the toolchain file names it), and its version.
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake |
  head -n 1)
compiler_version=$("$compiler" -dumpfullversion 2>/dev/null) ||
  { echo "release: cannot ask the compiler '$compiler' for its version" >&2; exit 1; }
if $sign; then
  signing="signed both programs and the MSI"
  signer_line="SHA-256 $signer_sha256, subject $signer_subject"
elif [ -n "$attach_from" ]; then
  signing="the published signatures attached"
  signer_line="that of the signatures in $attach_from"
  signing_key="none (the signatures were attached)" expires=none
else
  signing="not used: the programs and the MSI are not signed"
  signer_line="none" signing_key=none expires=none
fi
cat >"$dist/BUILDINFO.txt" <<EOF_INFO
Quorvin $version for Windows x64
commit: $commit
working tree: $tree_state
fixed time: $epoch (SOURCE_DATE_EPOCH; the signing time and the zip's and the MSI's file times)
mingw-w64 compiler: $(basename "$compiler") $compiler_version (g++-mingw-w64-x86-64-posix $(package_version g++-mingw-w64-x86-64-posix), mingw-w64 runtime $(package_version mingw-w64-x86-64-dev))
jsoncpp: $jsoncpp_version
mbed TLS: $mbedtls_built (Debian source package mbedtls $mbedtls_version)
osslsigncode: $(package_version osslsigncode) ($signing)
signing certificate: $signer_line
signing key: $signing_key
signing certificate expires: $expires
timestamping authority: ${timestamp_url:-none}
wixl: $(package_version wixl)
MSI: $msi_name, ProductVersion $(msi_property ProductVersion), ProductCode $(msi_property ProductCode), UpgradeCode $(msi_property UpgradeCode)
built-in sealing key: $builtin_slot
other sealing key: $other_slot
configured server name: ${configured_server:-default}
built-in server name: ${builtin_server:-default}
EOF_INFO
# The SBOM: what the zip, the MSI and the programs are made of, read from this build.
if ! python3 "$root/scripts/release-sbom.py" release --out "$dist/$sbom_name" --version "$version" \
    --epoch "$epoch" --commit "$commit" --zip "$dist/$zip_name" --msi "$dist/$msi_name" \
    --stage "$stage" --windeps "$windeps" --compiler "$compiler" \
    --compiler-package g++-mingw-w64-x86-64-posix --manufacturer "$(msi_property Manufacturer)"; then
  echo "release: the SBOM could not be written" >&2
  exit 1
fi
# The VEX: how each known advisory of a bundled library bears on this release. It is
# re-issued without a rebuild when an advisory appears (scripts/release-vex.py reissue), so
# it has a checksum file of its own instead of a line in SHA256SUMS.
if ! python3 "$root/scripts/release-vex.py" issue --sbom "$dist/$sbom_name" \
    --out "$dist/$vex_name" --epoch "$epoch"; then
  echo "release: the VEX could not be written" >&2
  exit 1
fi
(cd "$dist" && sha256sum "$vex_name" >"$vex_name.sha256")
{
  (cd "$dist" && sha256sum "$zip_name" "$msi_name" BUILDINFO.txt "$sbom_name" "${published[@]}")
  (cd "$stage" && sha256sum "${files[@]}")
} >"$dist/SHA256SUMS"

echo "=== $dist/$zip_name"
(cd "$stage" && ls -l "${files[@]}" | awk '{printf "    %-22s %9d bytes\n", $9, $5}')
echo "=== $dist/$msi_name ($(msi_property ProductVersion), $product_name)"
$sign && echo "    both programs and the MSI signed ($signer_option), signatures beside them"
echo "    what it is made of in $dist/$sbom_name"
echo "    how the known advisories bear on it in $dist/$vex_name"
echo "    what it was built from in $dist/BUILDINFO.txt"
echo "    checksums in $dist/SHA256SUMS"
