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

# check_sums CASE DIST : the zip and each file in it match SHA256SUMS, in DIST and unpacked
# beside it.
check_sums() {
  local check=$WORK/sums-$1
  rm -rf "$check"
  mkdir -p "$check"
  cp "$2"/SHA256SUMS "$2"/*.zip "$check"/ && (cd "$check" && unzip -q ./*.zip) || {
    fail "$1: cannot unpack $2"
    return
  }
  (cd "$check" && sha256sum --quiet -c SHA256SUMS) || fail "$1: sha256sum -c SHA256SUMS fails"
  (cd "$2" && sha256sum --quiet -c SHA256SUMS) || fail "$1: sha256sum -c SHA256SUMS fails in $2"
  [ "$(wc -l <"$check/SHA256SUMS")" = 4 ] || fail "$1: SHA256SUMS has not 4 lines"
}
