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
  local zip msi listed signatures=""
  zip=$(basename "$2"/*.zip) msi=$(basename "$2"/*.msi)
  [ -e "$2/$msi.sig" ] && signatures="Quorvin.exe.sig QuorvinCli.exe.sig $msi.sig "
  listed="$zip $msi BUILDINFO.txt $(ls "$2" | grep '\.cdx\.json$' | grep -v '\.vex\.cdx\.json$') ${signatures}builtin-sealing-public.pem other-sealing-public.pem $ZIP_FILES "
  [ "$(cut -d' ' -f3 "$2/SHA256SUMS" | tr '\n' ' ')" = "$listed" ] ||
    fail "$1: SHA256SUMS lists $(cut -d' ' -f3 "$2/SHA256SUMS" | tr '\n' ' '), expected $listed"
}

# check_buildinfo CASE DIST REPO KEY_KIND [CERTIFICATE.pem] : BUILDINFO.txt names REPO's
# commit and whether its tree was clean, a version of each tool and library, both sealing
# keys by fingerprint and kind, the MSI by name and codes, and the signing certificate by
# fingerprint and subject (or none).
check_buildinfo() {
  local info=$2/BUILDINFO.txt line tree="clean " signer="none" msi
  # Each kind of key has its own UpgradeCode: a development package never replaces a release.
  local upgrade_code=A28BE558-D4DF-4360-B18B-0CC452ACE5AF
  [ "$4" = development ] && upgrade_code=70D967A5-3EFD-4995-872D-0F98A2DFFE5B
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
      "^MSI: $msi, ProductVersion [0-9]*\.[0-9]*\.[0-9]*, ProductCode {[0-9A-F-]\{36\}}, UpgradeCode {$upgrade_code}\$"; do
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

# make_token : a SoftHSM2 token of this test's own (its store in WORK/token, named by
# SOFTHSM2_CONF) with an RSA-3072 signing key made inside it, so that the key never exists
# as a file. Sets MODULE, TOKEN_KEY (the key's URI, without the PIN) and PIN_FILE, and
# writes WORK/engine.cnf, an OpenSSL configuration that reaches the token through the
# pkcs11 engine (for making certificates of the key).
MODULE=/usr/lib/softhsm/libsofthsm2.so
make_token() {
  mkdir -p "$WORK/token/store" "$WORK/ca"
  printf 'directories.tokendir = %s\nobjectstore.backend = file\n' "$WORK/token/store" \
    >"$WORK/token/softhsm2.conf"
  export SOFTHSM2_CONF=$WORK/token/softhsm2.conf
  PIN_FILE=$WORK/token/pin.txt
  printf '483920' >"$PIN_FILE"
  TOKEN_KEY='pkcs11:token=Quorvin%20test;object=release%20signer;type=private'
  softhsm2-util --init-token --free --label "Quorvin test" --pin 483920 --so-pin 571946 >/dev/null &&
    pkcs11-tool --module "$MODULE" --token-label "Quorvin test" --login --pin 483920 \
      --keypairgen --key-type rsa:3072 --label "release signer" --id 01 >/dev/null 2>&1 ||
    { echo "cannot make the SoftHSM2 token"; exit 1; }
  : >"$WORK/ca/index.txt"
  echo 01 >"$WORK/ca/serial"
  cat >"$WORK/engine.cnf" <<EOF_CNF
openssl_conf = init
[init]
engines = engines
[engines]
pkcs11 = pkcs11_section
[pkcs11_section]
engine_id = pkcs11
dynamic_path = $(openssl version -e | sed -n 's/^ENGINESDIR: "\(.*\)"$/\1/p')/pkcs11.so
MODULE_PATH = $MODULE
init = 0
[req]
distinguished_name = dn
prompt = no
[dn]
CN = Quorvin test signer
[ca]
default_ca = own
[own]
database = $WORK/ca/index.txt
new_certs_dir = $WORK/ca
serial = $WORK/ca/serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
[ext]
basicConstraints = CA:FALSE
extendedKeyUsage = \${ENV::EKU}
EOF_CNF
  EKU=codeSigning OPENSSL_CONF=$WORK/engine.cnf openssl req -new -engine pkcs11 -keyform engine -key "$TOKEN_KEY" \
    -passin "file:$PIN_FILE" -out "$WORK/token/signer.csr" >/dev/null 2>&1 ||
    { echo "cannot make a certificate request on the token"; exit 1; }
}

# token_cert OUT.pem START END EXTENDED_KEY_USAGE : a certificate for the token's key, signed
# by that key, valid from START to END (openssl's YYYYMMDDHHMMSSZ).
token_cert() {
  EKU=$4 OPENSSL_CONF=$WORK/engine.cnf openssl ca -batch -engine pkcs11 -keyform engine \
    -keyfile "$TOKEN_KEY" -passin "file:$PIN_FILE" -selfsign -in "$WORK/token/signer.csr" \
    -startdate "$2" -enddate "$3" -extensions ext -notext -out "$1" >/dev/null 2>&1 ||
    { echo "cannot make the certificate $1"; exit 1; }
}

# days_from_now N : the time N days from now in openssl's form.
days_from_now() {
  TZ=UTC date -d "$1 days" '+%Y%m%d%H%M%SZ'
}

# start_tsa : a time-stamping authority on 127.0.0.1 with a certificate of its own
# (WORK/tsa/tsa.crt, extendedKeyUsage critical timeStamping). Sets TSA_URL; stop_tsa ends it.
start_tsa() {
  local tsa=$WORK/tsa
  mkdir -p "$tsa"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tsa/tsa.key" -out "$tsa/tsa.crt" -days 30 \
    -subj "/CN=Quorvin test time-stamping authority" \
    -addext "extendedKeyUsage=critical,timeStamping" 2>/dev/null || { echo "cannot make the TSA's certificate"; exit 1; }
  echo 01 >"$tsa/serial"
  cat >"$tsa/tsa.cnf" <<EOF_TSA
[tsa]
default_tsa = own
[own]
serial = $tsa/serial
signer_cert = $tsa/tsa.crt
signer_key = $tsa/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
EOF_TSA
  python3 "$REPO/tests/release/tsa.py" "$tsa/tsa.cnf" "$tsa/port" &
  TSA_PID=$!
  local tries
  for tries in $(seq 50); do
    [ -s "$tsa/port" ] && break
    sleep 0.1
  done
  [ -s "$tsa/port" ] || { echo "the TSA did not start"; exit 1; }
  TSA_URL=http://127.0.0.1:$(cat "$tsa/port")
}
stop_tsa() {
  [ -n "${TSA_PID:-}" ] && kill "$TSA_PID" 2>/dev/null
  TSA_PID=""
}
