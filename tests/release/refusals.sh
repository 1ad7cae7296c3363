#!/usr/bin/env bash
# Every refusal of the release command comes before anything is built: one line on stderr,
# a non-zero exit, no build folder and no output folder. Then CMake's own guard against a
# development key, which stands even when configuring without the release command.
. "$(dirname "$0")/release-env.sh"
KEYS=$REPO/activation/keys

make_rsa_key release
make_rsa_key rsa2048 2048
make_rsa_key rsa1023 1023
make_rsa_key e3 1024 3
openssl pkey -in "$WORK/release.private.pem" -outform DER -out "$WORK/release.private.der"
openssl ecparam -name prime256v1 -genkey -noout -out "$WORK/ec.private.pem" 2>/dev/null
openssl ec -in "$WORK/ec.private.pem" -pubout -out "$WORK/ec.pem" 2>/dev/null
# Development keys in other files and forms: found by their content, not their path.
sed 's/$/\r/' "$KEYS/dev-other-sealing-public.pem" >"$WORK/other-copy.pem"
openssl pkey -pubin -in "$KEYS/dev-builtin-sealing-public.pem" -outform DER -out "$WORK/builtin-copy.der"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$WORK/sign.key" -out "$WORK/sign.crt" -days 2 \
  -subj "/CN=Quorvin test signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
printf 'right password' >"$WORK/right.txt"
printf 'wrong password' >"$WORK/wrong.txt"
openssl pkcs12 -export -inkey "$WORK/sign.key" -in "$WORK/sign.crt" -out "$WORK/sign.p12" \
  -passout "file:$WORK/right.txt"

W=$WORK
# case | what stderr says | arguments
cases=(
  "no key|no sealing key: name the release public key with --builtin-key|"
  "private key, PEM|holds a private key (a BEGIN PRIVATE KEY block); a public key is wanted (never a private one); write it with: openssl rsa -in private.pem -pubout -out public.pem|--builtin-key $W/release.private.pem"
  "private key, DER|holds a private key; a public key is wanted|--other-key $W/release.private.der --builtin-key $W/release.pem"
  "RSA-2048|is a 2048-bit RSA key; a 1024-bit RSA public key with e = 65537 is wanted|--builtin-key $W/rsa2048.pem"
  "RSA-1023, one bit short|is a 1023-bit RSA key; a 1024-bit RSA public key with e = 65537 is wanted|--builtin-key $W/rsa1023.pem"
  "exponent 3|has the public exponent 3; a 1024-bit RSA public key with e = 65537 is wanted|--builtin-key $W/e3.pem"
  "EC key|is not an RSA key|--builtin-key $W/ec.pem"
  "other slot keeps a development key|--other-key $W/other-copy.pem is a development key|--builtin-key $W/release.pem --other-key $W/other-copy.pem"
  "built-in slot holds a development key|--builtin-key $W/builtin-copy.der is a development key|--builtin-key $W/builtin-copy.der"
  "signing without a password file|--sign-pkcs12 needs --sign-password-file|--builtin-key $W/release.pem --sign-pkcs12 $W/sign.p12"
  "signing with the wrong password|the password in $W/wrong.txt does not open it|--builtin-key $W/release.pem --sign-pkcs12 $W/sign.p12 --sign-password-file $W/wrong.txt"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name said args <<<"$entry"
  # shellcheck disable=SC2086  # the arguments hold no spaces
  release $args --dist "$WORK/dist" --build-dir "$WORK/build"
  [ "$RC" != 0 ] || fail "$name: exit code 0"
  [ "$(wc -l <"$WORK/release.err")" = 1 ] || fail "$name: stderr is not one line: $ERR"
  [[ $ERR == "release: "*"$said"* ]] || fail "$name: stderr '$ERR' does not say '$said'"
  [ ! -e "$WORK/build" ] && [ ! -e "$WORK/dist" ] || fail "$name: something was built"
  rm -rf "$WORK/build" "$WORK/dist"
done

# A project version the MSI cannot carry (Windows Installer compares three fields; the fourth
# is folded into the third in hundreds), in a clone whose version is changed.
clone=$WORK/clone
git clone -q "$REPO" "$clone" &&
  sed -i 's/^project(Quorvin VERSION [0-9.]* /project(Quorvin VERSION 1.0.0.100 /' "$clone/CMakeLists.txt" ||
  fail "cannot make a clone with another version"
RELEASE_FROM=$clone release --development-keys --dist "$WORK/dist" --build-dir "$WORK/build"
[ "$RC" = 2 ] && [ "$ERR" = "release: version 1.0.0.100 has no MSI form (A and B up to 255, D up to 99, C*100+D up to 65535)" ] ||
  fail "version 1.0.0.100: exit $RC, stderr '$ERR'"
[ ! -e "$WORK/build" ] && [ ! -e "$WORK/dist" ] || fail "version 1.0.0.100: something was built"

# CMake alone: the configure output names the key that seals and calls a development key
# one; QUORVIN_REFUSE_DEVELOPMENT_KEYS stops a build whose other slot keeps its default.
configure() {
  cmake -S "$REPO" -B "$WORK/configure" -G Ninja "$@" >"$WORK/configure.out" 2>&1
}
fingerprint=$(openssl_fingerprint "$WORK/release.pem")
dev_other=$(openssl_fingerprint "$KEYS/dev-other-sealing-public.pem")
configure -DQUORVIN_BUILTIN_SEALING_KEY="$WORK/release.pem" -DQUORVIN_REFUSE_DEVELOPMENT_KEYS=OFF ||
  fail "configure with a development key in the other slot: $(cat "$WORK/configure.out")"
grep -q "^-- Sealing key: the built-in key (.*), SHA-256 $fingerprint, release key$" "$WORK/configure.out" ||
  fail "configure does not name the sealing key $fingerprint: $(grep -i key "$WORK/configure.out")"
grep -q "^-- Unused key slot: the other key, SHA-256 $dev_other, DEVELOPMENT key" "$WORK/configure.out" ||
  fail "configure does not call the other slot's key a development key"
configure -DQUORVIN_CONFIGURED_SERVER_NAME=elsewhere.example
grep -q "^-- Sealing key: the other key (the configured server name differs .*), SHA-256 $dev_other, DEVELOPMENT key" \
  "$WORK/configure.out" || fail "configure does not name the other key as the sealing key"
if configure -DQUORVIN_REFUSE_DEVELOPMENT_KEYS=ON; then
  fail "configure accepted a development key with QUORVIN_REFUSE_DEVELOPMENT_KEYS=ON"
fi
grep -q "QUORVIN_OTHER_SEALING_KEY would hold a development key" "$WORK/configure.out" ||
  fail "configure's refusal does not name the other slot: $(cat "$WORK/configure.out")"
finish
