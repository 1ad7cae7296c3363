#!/usr/bin/env bash
# The key on a token: a SoftHSM2 token of this test's own (SOFTHSM2_CONF in a temporary
# folder) holding the development key, imported at test time.
#   check-token.sh QUORVIN-OPEN MODULE KEY.pem OTHER-KEY.pem VECTORS-FOLDER
# The vectors open through the token with the same lines as with the key file, alone and
# mixed with a file key, one file and a folder under --json; each refusal says its own.
set -uo pipefail
opener=$1 module=$2 key=$3 other=$4 vectors=$5
work=$(mktemp -d)
. "$(dirname "$0")/../support/clean-up.sh"
quorvin_on_exit 'rm -rf "$work"'  # the token's store with it
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export SOFTHSM2_CONF=$work/softhsm2.conf
mkdir "$work/tokens"
printf 'directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n' \
  "$work/tokens" >"$SOFTHSM2_CONF"
made() {
  "$@" >"$work/made.log" 2>&1 || { echo "cannot make the token: $* $(cat "$work/made.log")"; exit 1; }
}
made softhsm2-util --init-token --free --label centre --pin 4321 --so-pin 8765
made openssl pkcs8 -topk8 -nocrypt -in "$key" -out "$work/key8.pem"
made softhsm2-util --import "$work/key8.pem" --token centre --label sealing --id 01 --pin 4321
# Keys the reader must refuse: RSA of another size, and not RSA.
made openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/rsa2048.pem"
made softhsm2-util --import "$work/rsa2048.pem" --token centre --label rsa2048 --id 02 --pin 4321
made openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/ec.pem"
made softhsm2-util --import "$work/ec.pem" --token centre --label ec --id 03 --pin 4321
echo 4321 >"$work/pin"
echo 1111 >"$work/wrong-pin"
head -c 5000 /dev/zero | tr "\\0" 1 >"$work/long-pin"
token="pkcs11:token=centre;object=sealing;type=private?pin-source=file:$work/pin"

# same NAME ARGS...: the token's run (--key TOKEN) against the file's (--key KEY.pem), the
# same exit code, stdout and stderr.
same() {
  local name=$1
  shift
  "$opener" --pkcs11-module "$module" --key "$token" "$@" >"$work/token.out" 2>"$work/token.err"
  local token_code=$?
  "$opener" --key "$key" "$@" >"$work/file.out" 2>"$work/file.err"
  local file_code=$?
  [ "$token_code" = "$file_code" ] || fail "$name: exits $token_code, with the file $file_code"
  cmp -s "$work/token.out" "$work/file.out" || fail "$name: stdout differs from the file key's"
  cmp -s "$work/token.err" "$work/file.err" ||
    fail "$name: stderr differs: $(head -c 300 "$work/token.err")"
  [ "$file_code" != 0 ] || [ -s "$work/token.out" ] || fail "$name: printed nothing"
}
for sealed in "$vectors"/*.sealed; do same "$(basename "$sealed")" "$sealed"; done
same "--json, a folder" --json --jobs 4 "$vectors"
same "--compare" --compare "$vectors/machine.sealed" "$vectors/quoting.sealed"

# Mixed with a file key, the "key" member names each key as a file would.
"$opener" --json --pkcs11-module "$module" --key "$other" --key "$token" "$vectors" \
  >"$work/mixed.out" 2>&1
"$opener" --json --key "$other" --key "$key" "$vectors" >"$work/files.out" 2>&1
cmp -s "$work/mixed.out" "$work/files.out" || fail "a token and a file key: lines differ"

# name|exit code|URI|module|message on stderr (an extended regular expression)
refusals=(
  "wrong PIN|6|pkcs11:token=centre;object=sealing?pin-source=file:$work/wrong-pin|$module|wrong PIN for the token \"centre\""
  "missing object|6|pkcs11:token=centre;object=absent?pin-source=file:$work/pin|$module|no private key labelled \"absent\" on the token \"centre\""
  "missing token|6|pkcs11:token=absent;object=sealing?pin-source=file:$work/pin|$module|no token \"absent\" in the PKCS#11 module"
  "module that does not load|6|$token|$work/no-such-module.so|the PKCS#11 module \"[^\"]*no-such-module.so\" does not load: "
  "module that is no library|6|$token|$work/pin|the PKCS#11 module \"[^\"]*pin\" does not load: "
  "RSA-2048 key|7|pkcs11:token=centre;object=rsa2048?pin-source=file:$work/pin|$module|the private key is not a 1024-bit RSA key: the token's key is an RSA key of 2048 bits, not 1024"
  "EC key|7|pkcs11:token=centre;object=ec?pin-source=file:$work/pin|$module|the private key is not a 1024-bit RSA key: the token's key is not an RSA key"
  "PIN file missing|6|pkcs11:token=centre;object=sealing?pin-source=file:$work/absent|$module|the PIN file \"[^\"]*absent\" cannot be read: no such file"
  "PIN file a device|6|pkcs11:token=centre;object=sealing?pin-source=file:/dev/zero|$module|the PIN file \"/dev/zero\" cannot be read: a device, not a regular file"
  "PIN file too long|6|pkcs11:token=centre;object=sealing?pin-source=file:$work/long-pin|$module|the PIN file \"[^\"]*long-pin\" cannot be read: over 4,096 bytes, more than any PIN file"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r name code uri library message <<<"$refusal"
  "$opener" --pkcs11-module "$library" --key "$uri" "$vectors/machine.sealed" \
    >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$code" ] || fail "$name: exits $got, not $code"
  [ ! -s "$work/out" ] || fail "$name: printed a document"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$name: not one line: $(cat "$work/err")"
  grep -Eq "^quorvin-open: pkcs11:[^ ]*: .*$message" "$work/err" ||
    fail "$name: says $(cat "$work/err")"
done

[ "$failures" = 0 ] && echo "token keys: all passed"
exit $((failures > 0))
