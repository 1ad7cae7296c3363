#!/usr/bin/env bash
# The key forms vendors have are all accepted and read as the same key: PEM in 64-column
# lines as `openssl rsa -pubout` writes it, with CR LF, in other widths, without a final
# line feed, and DER. The fingerprint printed is openssl's SHA-256 of the DER key.
. "$(dirname "$0")/release-env.sh"
make_rsa_key vendor
key=$WORK/vendor.pem
body=$(grep -v -- ----- "$key" | tr -d '\n')
pem_in_width() {
  printf -- '-----BEGIN PUBLIC KEY-----\n%s\n-----END PUBLIC KEY-----\n' "$(fold -w "$1" <<<"$body")"
}
sed 's/$/\r/' "$key" >"$WORK/crlf.pem"
pem_in_width 76 | head -c 270 >"$WORK/exact.pem"
pem_in_width 40 >"$WORK/width40.pem"
pem_in_width 216 >"$WORK/one-line.pem"
openssl pkey -pubin -in "$key" -outform DER -out "$WORK/vendor.der"

expected=$(openssl_fingerprint "$key")
for form in vendor.pem crlf.pem exact.pem width40.pem one-line.pem vendor.der; do
  said=$(cmake -DKEY="$WORK/$form" -P "$REPO/cmake/CheckSealingKey.cmake" 2>&1)
  [ "$said" = "$expected release" ] || fail "$form: '$said', expected '$expected release'"
done
for dev in "$REPO"/activation/keys/dev-*.pem; do
  said=$(cmake -DKEY="$dev" -P "$REPO/cmake/CheckSealingKey.cmake" 2>&1)
  [ "$said" = "$(openssl_fingerprint "$dev") development" ] || fail "$dev: '$said'"
done
finish
