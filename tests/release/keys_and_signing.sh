#!/usr/bin/env bash
# A release with a vendor's key pair and a code-signing certificate, both made here:
# configure names both release keys by openssl's fingerprint, the two programs and the MSI
# verify against the certificate, BUILDINFO.txt names it, the signed QuorvinCli.exe from
# the zip runs under wine and writes a file that opens with the vendor's private key and
# not with the development key, and a second run with the same certificate gives the same
# signed zip and MSI.
. "$(dirname "$0")/release-env.sh"
. "$REPO/tests/wine/wine-env.sh"
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
  echo "SKIP: the network namespace needs root and ip"
  exit 77
fi

make_rsa_key vendor
make_rsa_key vendor-other
openssl pkey -pubin -in "$WORK/vendor-other.pem" -outform DER -out "$WORK/vendor-other.der"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$WORK/sign.key" -out "$WORK/sign.crt" -days 2 \
  -subj "/CN=Quorvin test signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
printf 'signing password' >"$WORK/password.txt"
openssl pkcs12 -export -inkey "$WORK/sign.key" -in "$WORK/sign.crt" -out "$WORK/sign.p12" \
  -passout "file:$WORK/password.txt"
args=(--builtin-key "$WORK/vendor.pem" --other-key "$WORK/vendor-other.der"
      --sign-pkcs12 "$WORK/sign.p12" --sign-password-file "$WORK/password.txt"
      --dist "$WORK/dist" --build-dir "$WORK/build" --windeps "$REPO/build/windeps")

start=$(date +%s)
release "${args[@]}"
echo "signed release took $(($(date +%s) - start)) s"
[ "$RC" = 0 ] || { fail "release failed ($RC): $ERR"; finish; }
# Signed without a timestamp, with a certificate of two days: both warnings, one line each
# (the note on uncommitted changes may follow them).
expires=$(TZ=UTC date -d "$(openssl x509 -in "$WORK/sign.crt" -noout -enddate | cut -d= -f2)" '+%Y-%m-%d %H:%M:%S UTC')
[ "$(grep -v '^release: note: ' <<<"$ERR")" = "release: warning: the signing certificate expires on $expires, within 30 days
release: warning: no --timestamp-url: the signatures stop validating when the certificate expires on $expires" ] ||
  fail "stderr does not warn of the expiry and the missing timestamp: $ERR"
grep -qxF "timestamping authority: none" "$WORK/dist/BUILDINFO.txt" &&
  grep -qxF "signing certificate expires: $expires" "$WORK/dist/BUILDINFO.txt" ||
  fail "BUILDINFO.txt does not give the expiry and 'none' for the authority"
grep -q "Sealing key: the built-in key .*, SHA-256 $(openssl_fingerprint "$WORK/vendor.pem"), release key$" <<<"$OUT" ||
  fail "the sealing key is not named by its fingerprint: $OUT"
grep -q "Unused key slot: the other key, SHA-256 $(openssl_fingerprint "$WORK/vendor-other.pem"), release key$" <<<"$OUT" ||
  fail "the other key is not named by its fingerprint: $OUT"
zip=$(ls "$WORK"/dist/*.zip)
[[ $zip == *-win-x64.zip ]] || fail "zip named $zip"
check_sums signed "$WORK/dist"
check_buildinfo signed "$WORK/dist" "$REPO" release "$WORK/sign.crt"
check_msi signed "$WORK/dist"
grep -q "^osslsigncode: .*(signed both programs and the MSI)$" "$WORK/dist/BUILDINFO.txt" ||
  fail "BUILDINFO.txt does not say the programs and the MSI were signed"
grep -q "^built-in sealing key: SHA-256 $(openssl_fingerprint "$WORK/vendor.pem"), release key$" \
  "$WORK/dist/BUILDINFO.txt" || fail "BUILDINFO.txt does not name the built-in key"

unpacked=$WORK/unpacked
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
msi=$(ls "$WORK"/dist/*.msi)
for signed in "$unpacked/Quorvin.exe" "$unpacked/QuorvinCli.exe" "$msi"; do
  osslsigncode verify -CAfile "$WORK/sign.crt" -in "$signed" >"$WORK/verify.out" 2>&1 ||
    fail "$(basename "$signed") does not verify: $(tail -n 5 "$WORK/verify.out")"
done
# No private key (the vendor's or a development one) is in any file of the zip.
for private in "$WORK"/vendor*.private.pem "$REPO"/tests/fixtures/keys/*-private.pem; do
  if grep -aqF "$(sed -n 2p "$private")" "$unpacked"/*; then
    fail "the zip holds the private key $private"
  fi
done

# The signed front-end under wine, in a namespace with one known adapter.
NS=quorvin-release-$$
cleanup() {
  ip netns exec "$NS" wineserver -k 2>/dev/null
  quorvin_netns_remove "$NS"
}
on_exit cleanup
wineserver -k 2>/dev/null
quorvin_netns_sweep
ip netns add "$NS" &&
  ip -n "$NS" link add eth0 address 02:51:00:00:00:01 type veth peer name eth1 address 02:51:00:00:00:02 ||
  exit 1
in_ns() { ip netns exec "$NS" "$@"; }
in_ns bash -c ". '$REPO/tests/wine/wine-env.sh'; quorvin_prepare_prefix"
target='C:\quorvin-release\ActiveInfo.txt'
rm -rf "$WINEPREFIX/drive_c/quorvin-release"
in_ns wine "$unpacked/QuorvinCli.exe" "$target" >"$WORK/cli.out" 2>&1
rc=$?
[ "$rc" = 0 ] || fail "signed QuorvinCli.exe exited with $rc: $(cat "$WORK/cli.out")"
in_ns wine "$OPENER" --key "Z:$WORK/vendor.private.pem" "$target" >"$WORK/opened.json" 2>"$WORK/open.err"
rc=$?
[ "$rc" = 0 ] && grep -q '"' "$WORK/opened.json" ||
  fail "the vendor's private key does not open the file ($rc): $(cat "$WORK/open.err")"
in_ns wine "$OPENER" --key "Z:$REPO/tests/fixtures/keys/dev-builtin-sealing-private.pem" "$target" \
  >/dev/null 2>&1
rc=$?
[ "$rc" = 8 ] || fail "the development key: quorvin-open exited with $rc, expected 8 (wrong key)"
cleanup

# Same certificate, same commit time: the same signed zip and MSI. (The unsigned ones are the
# same from two clones, which the reproducible test shows.)
cp "$zip" "$WORK/first.zip"
cp "$msi" "$WORK/first.msi"
release "${args[@]}"
[ "$RC" = 0 ] && cmp -s "$zip" "$WORK/first.zip" && cmp -s "$msi" "$WORK/first.msi" ||
  fail "a second signed release differs ($RC)"
finish
