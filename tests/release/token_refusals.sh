#!/usr/bin/env bash
# Signing with a key on a PKCS#11 token (a SoftHSM2 token of the test's own): each way the
# token, its key, its PIN or the certificate can be wrong is refused before anything is
# built, in one line on stderr that names the cause.
. "$(dirname "$0")/release-env.sh"
make_rsa_key release
make_token
W=$WORK
token_cert "$W/good.crt" "$(days_from_now -1)" "$(days_from_now 200)" codeSigning
token_cert "$W/expired.crt" 20240101000000Z 20250101000000Z codeSigning
token_cert "$W/mail.crt" "$(days_from_now -1)" "$(days_from_now 200)" emailProtection
# A certificate with the code-signing use, but of a key that is not on the token.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$W/other.key" -out "$W/other.crt" -days 200 \
  -subj "/CN=Quorvin test signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
printf '000000' >"$W/wrong-pin.txt"
: >"$W/not-a-module.so"
nobody='pkcs11:token=Quorvin%20test;object=nobody;type=private'
sign="--sign-pkcs11-key $TOKEN_KEY --pkcs11-module $MODULE --sign-pin-file $PIN_FILE"
# case | what stderr says | arguments
cases=(
  "no certificate|--sign-pkcs11-key needs --sign-cert FILE|--sign-pkcs11-key $TOKEN_KEY --pkcs11-module $MODULE --sign-pin-file $PIN_FILE"
  "no module|--sign-pkcs11-key needs --pkcs11-module PATH|--sign-pkcs11-key $TOKEN_KEY --sign-cert $W/good.crt --sign-pin-file $PIN_FILE"
  "no PIN file|--sign-pkcs11-key needs --sign-pin-file FILE|--sign-pkcs11-key $TOKEN_KEY --sign-cert $W/good.crt --pkcs11-module $MODULE"
  "PIN in the URI|holds the PIN; leave it out of the URI|--sign-pkcs11-key $TOKEN_KEY;pin-value=483920 --sign-cert $W/good.crt --pkcs11-module $MODULE --sign-pin-file $PIN_FILE"
  "not a URI|is not a pkcs11: URI|--sign-pkcs11-key $W/good.crt --sign-cert $W/good.crt --pkcs11-module $MODULE --sign-pin-file $PIN_FILE"
  "module does not load|--pkcs11-module $W/not-a-module.so: the module does not load|--sign-pkcs11-key $TOKEN_KEY --sign-cert $W/good.crt --pkcs11-module $W/not-a-module.so --sign-pin-file $PIN_FILE"
  "URI finds no key|--sign-pkcs11-key $nobody: the URI finds no private key on the token|--sign-pkcs11-key $nobody --sign-cert $W/good.crt --pkcs11-module $MODULE --sign-pin-file $PIN_FILE"
  "wrong PIN|--sign-pin-file $W/wrong-pin.txt: the PIN is wrong for the token|--sign-pkcs11-key $TOKEN_KEY --sign-cert $W/good.crt --pkcs11-module $MODULE --sign-pin-file $W/wrong-pin.txt"
  "certificate of another key|--sign-cert $W/other.crt: the certificate does not belong to the key|$sign --sign-cert $W/other.crt"
  "no code-signing use|--sign-cert $W/mail.crt: the certificate has no code-signing use|$sign --sign-cert $W/mail.crt"
  "expired|--sign-cert $W/expired.crt: the certificate expired on 2025-01-01 00:00:00 UTC|$sign --sign-cert $W/expired.crt"
  "two signing keys|--sign-pkcs12 and --sign-pkcs11-key both name a signing key|$sign --sign-cert $W/good.crt --sign-pkcs12 $W/good.crt"
  "timestamp without signing|--timestamp-url is only used when signing|--timestamp-url http://127.0.0.1:9"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name said args <<<"$entry"
  # shellcheck disable=SC2086  # the arguments hold no spaces
  release --builtin-key "$W/release.pem" $args --dist "$WORK/dist" --build-dir "$WORK/build"
  [ "$RC" != 0 ] || fail "$name: exit code 0"
  [ "$(wc -l <"$WORK/release.err")" = 1 ] || fail "$name: stderr is not one line: $ERR"
  [[ $ERR == "release: "*"$said"* ]] || fail "$name: stderr '$ERR' does not say '$said'"
  [ ! -e "$WORK/build" ] && [ ! -e "$WORK/dist" ] || fail "$name: something was built"
  rm -rf "$WORK/build" "$WORK/dist"
done
finish
