# Sourced by the release tests. Arguments of every test script: REPO WORK_DIR
# [quorvin-open.exe]. Each test makes its keys and certificates in WORK_DIR at test time;
# none is ever committed.
set -uo pipefail
REPO=$1
WORK=$2
OPENER=${3:-}
FAILURES=0
rm -rf "$WORK"
mkdir -p "$WORK"

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  rm -rf "$WORK"
  exit 0
}

# make_rsa_key NAME [BITS [EXPONENT]] : NAME.private.pem and NAME.pem, the public half
# as `openssl rsa -pubout` writes it (64-column lines).
make_rsa_key() {
  openssl genpkey -algorithm RSA -pkeyopt "rsa_keygen_bits:${2:-1024}" \
    -pkeyopt "rsa_keygen_pubexp:${3:-65537}" -out "$WORK/$1.private.pem" 2>/dev/null &&
    openssl rsa -in "$WORK/$1.private.pem" -pubout -out "$WORK/$1.pem" 2>/dev/null ||
    { echo "cannot make the key $1"; exit 1; }
}

# SHA-256 of a public key's DER SubjectPublicKeyInfo, as openssl sees it.
openssl_fingerprint() {
  openssl pkey -pubin -in "$1" -outform DER 2>/dev/null | sha256sum | cut -d' ' -f1
}

# release ARG... : scripts/release.sh of RELEASE_FROM (default REPO); leaves RC, OUT
# (stdout) and ERR (stderr).
release() {
  bash "${RELEASE_FROM:-$REPO}/scripts/release.sh" "$@" >"$WORK/release.out" 2>"$WORK/release.err"
  RC=$?
  OUT=$(cat "$WORK/release.out")
  ERR=$(cat "$WORK/release.err")
}

# check_sums CASE DIST : SHA256SUMS holds in DIST for every line (the zip, the MSI,
# BUILDINFO.txt and the zip's files), and where the zip is unpacked beside it, as
# docs/release.md says, with --ignore-missing: there it checks each of the zip's files.
ZIP_FILES="LICENSE.txt NOTICE.txt Quorvin.exe QuorvinCli.exe README.txt quorvin-provision.cmd"
check_sums() {
  local check=$WORK/sums-$1 checked
  rm -rf "$check"
  mkdir -p "$check"
  cp "$2"/SHA256SUMS "$check"/ && (cd "$check" && unzip -q "$2"/*.zip) || {
    fail "$1: cannot unpack $2"
    return
  }
  checked=$(cd "$check" && sha256sum -c --ignore-missing SHA256SUMS 2>&1)
  [ "$(grep -c ': OK$' <<<"$checked")" = "$(wc -w <<<"$ZIP_FILES")" ] && ! grep -qv ': OK$' <<<"$checked" ||
    fail "$1: sha256sum -c --ignore-missing SHA256SUMS where the zip is unpacked: $checked"
  (cd "$2" && sha256sum --quiet -c SHA256SUMS) || fail "$1: sha256sum -c SHA256SUMS fails in $2"
  [ "$(cut -d' ' -f3 "$2/SHA256SUMS" | tr '\n' ' ')" = "$(basename "$2"/*.zip) $(basename "$2"/*.msi) BUILDINFO.txt $ZIP_FILES " ] ||
    fail "$1: SHA256SUMS lists $(cut -d' ' -f3 "$2/SHA256SUMS" | tr '\n' ' ')"
}

# check_buildinfo CASE DIST REPO KEY_KIND [CERTIFICATE.pem] : BUILDINFO.txt names REPO's
# commit and whether its tree was clean, a version of each tool and library, both sealing
# keys by fingerprint and kind, the MSI by name and codes, and the signing certificate by
# fingerprint and subject (or none).
check_buildinfo() {
  local info=$2/BUILDINFO.txt line tree="clean " signer="none" msi
  msi=$(basename "$2"/*.msi)
  if [ -n "${5:-}" ]; then
    signer="SHA-256 $(openssl x509 -in "$5" -noout -fingerprint -sha256 | cut -d= -f2), subject $(openssl x509 -in "$5" -noout -subject -nameopt compat | cut -d= -f2-)"
  fi
  [ -f "$info" ] || { fail "$1: no BUILDINFO.txt"; return; }
  [ -n "$(git -C "$3" status --porcelain --untracked-files=no)" ] && tree="uncommitted changes "
  for line in "^commit: $(git -C "$3" rev-parse HEAD)\$" "^working tree: $tree" \
      "^mingw-w64 compiler: x86_64-w64-mingw32-g++-posix [0-9]" "^jsoncpp: [0-9]" \
      "^mbed TLS: 2\.[0-9]" "^osslsigncode: [0-9]" \
      "^built-in sealing key: SHA-256 [0-9a-f]\{64\}, $4 key\$" \
      "^other sealing key: SHA-256 [0-9a-f]\{64\}, $4 key\$" "^wixl: [0-9]" \
      "^MSI: $msi, ProductVersion [0-9]*\.[0-9]*\.[0-9]*, ProductCode {[0-9A-F-]\{36\}}, UpgradeCode {A28BE558-D4DF-4360-B18B-0CC452ACE5AF}\$"; do
    grep -q "$line" "$info" || fail "$1: BUILDINFO.txt has no line matching '$line': $(cat "$info")"
  done
  grep -qxF "signing certificate: $signer" "$info" ||
    fail "$1: BUILDINFO.txt does not give the signing certificate as '$signer': $(cat "$info")"
}

# check_msi CASE DIST : the MSI beside the zip is an x64 package holding exactly the zip's
# files, byte for byte (so the same signed programs), installed into one Quorvin folder.
check_msi() {
  local msi zip check=$WORK/msi-$1 file
  msi=$(ls "$2"/*.msi 2>/dev/null) zip=$(ls "$2"/*.zip 2>/dev/null)
  [ "${msi%.msi}" = "${zip%.zip}" ] || { fail "$1: no MSI named like the zip '$zip' ('$msi')"; return; }
  msiinfo suminfo "$msi" | grep -qx 'Template: x64;1033' ||
    fail "$1: the MSI's summary is not an x64 package: $(msiinfo suminfo "$msi")"
  rm -rf "$check"
  mkdir -p "$check/zip"
  unzip -q "$zip" -d "$check/zip" && msiextract -C "$check/msi" "$msi" >/dev/null ||
    { fail "$1: cannot unpack the zip and the MSI"; return; }
  [ "$(ls "$check/msi" | tr '\n' ' ')" = "Quorvin " ] || fail "$1: the MSI installs $(ls "$check/msi")"
  [ "$(ls "$check/msi/Quorvin" | LC_ALL=C sort | tr '\n' ' ')" = "$ZIP_FILES " ] ||
    fail "$1: the MSI holds $(ls "$check/msi/Quorvin" | tr '\n' ' ')"
  for file in $ZIP_FILES; do
    cmp -s "$check/zip/$file" "$check/msi/Quorvin/$file" || fail "$1: $file differs between the zip and the MSI"
  done
}
