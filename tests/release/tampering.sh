#!/usr/bin/env bash
# scripts/verify-release.sh refuses a changed release before it rebuilds anything, naming
# the file: one signed and timestamped release (a PKCS#12 key and an authority on
# 127.0.0.1, both made here), then each kind of file changed in turn in a copy of it (a
# table of cases), alone or with SHA256SUMS made to agree. The untouched copy passes the
# same checks, and the verdict names both sealing keys, says they are development keys, and
# names the signer. The VEX is valid, answers for the SBOM, and is re-issued alone.
. "$(dirname "$0")/release-env.sh"
openssl req -x509 -newkey rsa:3072 -nodes -keyout "$WORK/signer.key" -out "$WORK/signer.crt" -days 30 \
  -subj "/CN=Quorvin test signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null &&
  openssl req -x509 -newkey rsa:3072 -nodes -keyout "$WORK/other.key" -out "$WORK/other.crt" -days 30 \
    -subj "/CN=Someone else" -addext "extendedKeyUsage=codeSigning" 2>/dev/null &&
  printf 'trial password' >"$WORK/password.txt" &&
  openssl pkcs12 -export -inkey "$WORK/signer.key" -in "$WORK/signer.crt" -passout "file:$WORK/password.txt" \
    -out "$WORK/signer.p12" || { echo "cannot make the signing key"; exit 1; }
start_tsa
trap stop_tsa EXIT
release --development-keys --sign-pkcs12 "$WORK/signer.p12" --sign-password-file "$WORK/password.txt" \
  --timestamp-url "$TSA_URL" --dist "$WORK/dist" --build-dir "$WORK/build" --windeps "$REPO/build/windeps"
[ "$RC" = 0 ] || { fail "the signed release failed ($RC): $ERR"; finish; }
zip=$(basename "$WORK"/dist/*.zip) msi=$(basename "$WORK"/dist/*.msi) sbom=$(cd "$WORK/dist" && ls | grep '\.cdx\.json$' | grep -v '\.vex\.')
vex=${sbom%.cdx.json}.vex.cdx.json

# Both certificates are trusted, as a system's store trusts many publishers' CAs: what tells
# the second one apart is that it is not the first one's.
cat "$WORK/signer.crt" "$WORK/other.crt" >"$WORK/anchors.pem"
# verify CASE_DIR [ARG...] : verify-release.sh on CASE_DIR with the test's trust anchors;
# leaves RC and SAID (stdout and stderr).
verify() {
  local dir=$1
  shift
  SAID=$(bash "$REPO/scripts/verify-release.sh" "$dir" --ca-file "$WORK/anchors.pem" \
    --tsa-ca-file "$WORK/tsa/tsa.crt" --windeps "$REPO/build/windeps" "$@" 2>&1)
  RC=$?
}
# Changes made inside a case's copy (the current folder).
flip() { printf '\001' | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
resum() {
  local line
  line=$(sha256sum "$1")
  sed -i "s|^[0-9a-f]\{64\}  $1\$|$line|" SHA256SUMS
}
edit_first_sum() {
  local c
  c=$(head -c1 SHA256SUMS)
  [ "$c" = 0 ] && c=1 || c=0
  sed -i "1s/^./$c/" SHA256SUMS
}
resign_msi() {
  # osslsigncode writes no file that exists already.
  osslsigncode remove-signature -in "$msi" -out unsigned.msi >/dev/null &&
    osslsigncode sign -certs "$WORK/other.crt" -key "$WORK/other.key" -n Quorvin -h sha256 \
      -ts "$TSA_URL" -in unsigned.msi -out resigned.msi >/dev/null && mv resigned.msi "$msi" &&
    rm unsigned.msi "$msi.sig" && osslsigncode extract-signature -in "$msi" -out "$msi.sig" >/dev/null &&
    resum "$msi" && resum "$msi.sig"
}

verify "$WORK/dist" --no-rebuild
[ "$RC" = 0 ] || fail "the untouched release is refused ($RC): $SAID"
builtin=$(openssl_fingerprint "$WORK/dist/builtin-sealing-public.pem")
other=$(openssl_fingerprint "$WORK/dist/other-sealing-public.pem")
signer_sha256=$(openssl x509 -in "$WORK/signer.crt" -noout -fingerprint -sha256 | cut -d= -f2)
for line in "verify-release: sealing keys: built-in SHA-256 $builtin (development key), other SHA-256 $other (development key)" \
    "verify-release: these are development keys: their private halves are public, so anyone can open what this release seals" \
    "verify-release: signer: /CN=Quorvin test signer, certificate SHA-256 $signer_sha256"; do
  grep -qxF "$line" <<<"$SAID" || fail "the verdict has no line '$line': $SAID"
done
grep -qF "all three signatures verify, with their timestamps," <<<"$SAID" ||
  fail "the signatures are not said to be verified with their timestamps: $SAID"

# The VEX: valid CycloneDX 1.6, CVE-2025-54764 answered, every reference a BOM-Link to one
# of the SBOM's components; re-issued alone, it keeps its serial, counts one up, and the
# release with it (and its new checksum) still passes.
validated=$(NODE_PATH=$REPO/build/sbom-check/node_modules node "$REPO/tests/release/sbom/validate.js" "$WORK/dist/$vex" 2>&1) ||
  fail "the VEX is not valid CycloneDX 1.6: $validated"
python3 - "$WORK/dist/$sbom" "$WORK/dist/$vex" <<'PY' || fail "the VEX does not answer for the SBOM"
import json, sys
sbom, vex = (json.load(open(p)) for p in sys.argv[1:])
link = "urn:cdx:" + sbom["serialNumber"].removeprefix("urn:uuid:") + f"/{sbom['version']}"
refs = {c["bom-ref"] for c in sbom["components"]}
bad = []
answers = {v["id"]: v for v in vex["vulnerabilities"]}
if answers.get("CVE-2025-54764", {}).get("analysis", {}).get("state") not in ("resolved", "not_affected"):
    bad.append(f"CVE-2025-54764: {answers.get('CVE-2025-54764')}")
for v in vex["vulnerabilities"]:
    a = v["analysis"]
    if a["state"] == "not_affected" and not a.get("justification") or not a.get("detail"):
        bad.append(f"{v['id']}: no justification or detail: {a}")
    for affects in v["affects"]:
        target, _, ref = affects["ref"].partition("#")
        if target != link or ref not in refs:
            bad.append(f"{v['id']}: {affects['ref']} is not one of {link}'s components")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
cp -a "$WORK/dist" "$WORK/reissued"
python3 "$REPO/scripts/release-vex.py" reissue --sbom "$WORK/reissued/$sbom" --previous "$WORK/reissued/$vex" \
  --out "$WORK/reissued/$vex" && (cd "$WORK/reissued" && sha256sum "$vex" >"$vex.sha256") ||
  fail "the VEX cannot be re-issued"
[ "$(python3 -c 'import json, sys; a, b = (json.load(open(p)) for p in sys.argv[1:]); print(a["serialNumber"] == b["serialNumber"], b["version"] - a["version"])' "$WORK/dist/$vex" "$WORK/reissued/$vex")" = "True 1" ] ||
  fail "the re-issued VEX has another serial or does not count one up"
validated=$(NODE_PATH=$REPO/build/sbom-check/node_modules node "$REPO/tests/release/sbom/validate.js" "$WORK/reissued/$vex" 2>&1) ||
  fail "the re-issued VEX is not valid CycloneDX 1.6: $validated"
verify "$WORK/reissued" --no-rebuild
[ "$RC" = 0 ] || fail "the release with its re-issued VEX is refused ($RC): $SAID"

# case | what is done in the copy | what the refusal says
cases=(
  "SBOM edited|sed -i 's/Quorvin/Quorwin/' $sbom|$sbom does not match its checksum in SHA256SUMS"
  "SBOM's hash edited, SHA256SUMS made to agree|sed -i '0,/\"content\": \"/s//\"content\": \"0/' $sbom && resum $sbom|$sbom does not give the hashes of"
  "SHA256SUMS edited|edit_first_sum|$zip does not match its checksum in SHA256SUMS (the file or SHA256SUMS was changed)"
  "SHA256SUMS missing a line|sed -i '/  BUILDINFO.txt\$/d' SHA256SUMS|BUILDINFO.txt is not listed in SHA256SUMS"
  "BUILDINFO.txt edited|echo 'reviewed: yes' >>BUILDINFO.txt|BUILDINFO.txt does not match its checksum in SHA256SUMS"
  "BUILDINFO.txt's signer edited, SHA256SUMS made to agree|sed -i 's/^signing certificate: SHA-256 /&00:/' BUILDINFO.txt && resum BUILDINFO.txt|BUILDINFO.txt names the signing certificate"
  "BUILDINFO.txt's key edited, SHA256SUMS made to agree|sed -i 's/^other sealing key: SHA-256 /&0/' BUILDINFO.txt && resum BUILDINFO.txt|BUILDINFO.txt gives the other key as"
  "Quorvin.exe.sig edited|flip Quorvin.exe.sig 600|Quorvin.exe.sig does not match its checksum in SHA256SUMS"
  "QuorvinCli.exe.sig edited, SHA256SUMS made to agree|flip QuorvinCli.exe.sig 600 && resum QuorvinCli.exe.sig|QuorvinCli.exe.sig is not the signature QuorvinCli.exe carries"
  "the MSI's signature edited, SHA256SUMS made to agree|flip $msi.sig 600 && resum $msi.sig|$msi.sig is not the signature $msi carries"
  "the MSI signed by another certificate|resign_msi|$msi.sig is by another certificate"
  "an extra file|echo MZ >extra.dll|extra.dll is not listed in SHA256SUMS"
  "an extra file, listed|echo MZ >extra.dll && sha256sum extra.dll >>SHA256SUMS|extra.dll is listed in SHA256SUMS but is not part of a release"
  "a file missing|rm $msi|$msi is listed in SHA256SUMS but missing"
  "the VEX edited|sed -i 's/not_affected/affected/' $vex|$vex does not match its checksum in $vex.sha256"
  "the VEX without its checksum|rm $vex.sha256|$vex has no checksum file"
)
# The authority stays up for the re-signed MSI.
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name change said <<<"$entry"
  n=$((n + 1))
  copy=$WORK/case-$n
  cp -a "$WORK/dist" "$copy"
  (cd "$copy" && eval "$change") || { fail "$name: cannot make the change"; continue; }
  verify "$copy"
  [ "$RC" = 1 ] && grep -qF "verify-release: $said" <<<"$SAID" ||
    fail "$name: exited with $RC and said: $SAID"
  ! grep -q '^=== rebuilding' <<<"$SAID" || fail "$name: it rebuilt before refusing"
  rm -rf "$copy"
done
stop_tsa
# The timestamp is checked too: against an authority it does not chain to, it is refused
# (osslsigncode itself still prints "Succeeded" then).
SAID=$(bash "$REPO/scripts/verify-release.sh" "$WORK/dist" --ca-file "$WORK/signer.crt" \
  --tsa-ca-file "$WORK/other.crt" --no-rebuild 2>&1)
RC=$?
[ "$RC" = 1 ] && grep -qF "verify-release: Quorvin.exe.sig: the timestamp of Quorvin.exe does not verify" <<<"$SAID" ||
  fail "a timestamp by another authority: exited with $RC and said: $SAID"
finish
