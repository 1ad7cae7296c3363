#!/usr/bin/env bash
# A release as a vendor makes it today, from a clean clone: signed with a key made inside a
# SoftHSM2 token, timestamped by a time-stamping authority on 127.0.0.1. Both programs and
# the MSI verify with their timestamp; BUILDINFO.txt gives the certificate's expiry and the
# authority; the certificate expiring within 30 days is warned about; the SBOM is valid
# CycloneDX 1.6 and its hashes are the files'. Then scripts/verify-release.sh in a second
# clone finds every file to be what the commit builds, naming the release keys and the
# signer, and refuses at once, naming it, a released program with one byte changed.
. "$(dirname "$0")/release-env.sh"
commit=$(git -C "$REPO" rev-parse HEAD) || exit 1
make_rsa_key vendor
make_rsa_key vendor-other
openssl pkey -pubin -in "$WORK/vendor-other.pem" -outform DER -out "$WORK/vendor-other.der"
make_token
token_cert "$WORK/signer.crt" "$(days_from_now -1)" "$(days_from_now 20)" codeSigning
# The PIN as a Windows editor saves it, with CR LF: the checks before the build and the
# signing must read it alike.
printf '%s\r\n' "$(cat "$PIN_FILE")" >"$WORK/pin-crlf.txt"
start_tsa
for clone in vendor checker; do
  git clone -q --no-checkout "$REPO" "$WORK/$clone" && git -C "$WORK/$clone" checkout -q --detach "$commit" ||
    { fail "cannot clone $commit"; finish; }
done
dist=$WORK/vendor/dist
RELEASE_FROM=$WORK/vendor release --builtin-key "$WORK/vendor.pem" --other-key "$WORK/vendor-other.der" \
  --configured-server activation.example --builtin-server activation.example \
  --sign-pkcs11-key "$TOKEN_KEY" --sign-cert "$WORK/signer.crt" --pkcs11-module "$MODULE" \
  --sign-pin-file "$WORK/pin-crlf.txt" --timestamp-url "$TSA_URL" --windeps "$REPO/build/windeps"
[ "$RC" = 0 ] || { fail "the token release failed ($RC): $ERR"; finish; }
expires=$(TZ=UTC date -d "$(openssl x509 -in "$WORK/signer.crt" -noout -enddate | cut -d= -f2)" '+%Y-%m-%d %H:%M:%S UTC')
[ "$ERR" = "release: warning: the signing certificate expires on $expires, within 30 days" ] ||
  fail "stderr is not the one warning of the near expiry: $ERR"
[ "$(wc -l <"$WORK/tsa/port.log")" -ge 3 ] ||
  fail "the authority answered $(cat "$WORK/tsa/port.log" 2>/dev/null | wc -l) queries, expected one per signed file"
check_sums token "$dist"
check_msi token "$dist"
for line in "signing certificate: SHA-256 $(openssl x509 -in "$WORK/signer.crt" -noout -fingerprint -sha256 | cut -d= -f2), subject /CN=Quorvin test signer" \
    "signing key: on a PKCS#11 token, $TOKEN_KEY" "signing certificate expires: $expires" \
    "timestamping authority: $TSA_URL" "configured server name: activation.example" \
    "fixed time: $(git -C "$REPO" log -1 --format=%ct "$commit") (SOURCE_DATE_EPOCH; the signing time and the zip's and the MSI's file times)"; do
  grep -qxF "$line" "$dist/BUILDINFO.txt" || fail "BUILDINFO.txt has no line '$line': $(cat "$dist/BUILDINFO.txt")"
done

unpacked=$WORK/unpacked
mkdir -p "$unpacked"
unzip -q "$dist"/*.zip -d "$unpacked"
for signed in "$unpacked/Quorvin.exe" "$unpacked/QuorvinCli.exe" "$dist"/*.msi; do
  osslsigncode verify -CAfile "$WORK/signer.crt" -TSA-CAfile "$WORK/tsa/tsa.crt" -in "$signed" \
    >"$WORK/verify.out" 2>&1 || fail "$(basename "$signed") does not verify: $(tail -n 5 "$WORK/verify.out")"
  grep -q 'Timestamp Server Signature verification: ok' "$WORK/verify.out" &&
    grep -q "Timestamp time: " "$WORK/verify.out" ||
    fail "$(basename "$signed") has no verified timestamp: $(grep -i timestamp "$WORK/verify.out")"
  [ -s "$dist/$(basename "$signed").sig" ] || fail "no detached signature of $(basename "$signed")"
done

# The SBOM: valid CycloneDX 1.6, the hashes those of the files, mbed TLS as built with its
# source package's .dsc, the runtimes by the Debian package and version that hold them, the
# maker and the licence named.
version=$(sed -n 's/^project(Quorvin VERSION \([0-9.]*\) .*/\1/p' "$REPO/CMakeLists.txt")
sbom=$dist/Quorvin-$version.cdx.json
validated=$(NODE_PATH=$REPO/build/sbom-check/node_modules node "$REPO/tests/release/sbom/validate.js" "$sbom" 2>&1) ||
  fail "the SBOM is not valid CycloneDX 1.6: $validated"
python3 - "$sbom" "$dist" "$unpacked" "$REPO/build/windeps" <<'PY' || fail "the SBOM does not match the release"
import hashlib, json, os, re, subprocess, sys, urllib.parse
sbom, dist, unpacked, windeps = sys.argv[1:]
bom = json.load(open(sbom))
bad = []
by_name = {c["name"]: c for c in bom["components"]}
files = {n: os.path.join(dist, n) for n in os.listdir(dist) if n.endswith((".zip", ".msi"))}
files.update({n: os.path.join(unpacked, n) for n in ("Quorvin.exe", "QuorvinCli.exe")})
for name, path in files.items():
    data = open(path, "rb").read()
    want = {"SHA-256": hashlib.sha256(data).hexdigest(), "SHA-512": hashlib.sha512(data).hexdigest()}
    got = {h["alg"]: h["content"] for h in by_name.get(name, {}).get("hashes", [])}
    if got != want:
        bad.append(f"{name}: hashes {got}, the file's {want}")
headers = open(os.path.join(windeps, "prefix/include/mbedtls/build_info.h")).read()
built = re.search(r'#define MBEDTLS_VERSION_STRING\s+"(.*)"', headers).group(1)
sources = {line.split()[0]: line.split()[1:] for line in open(os.path.join(windeps, "prefix/share/quorvin/sources.txt"))}
for ref, package, version in (("jsoncpp", "libjsoncpp", sources["libjsoncpp"][0].split("-")[0]),
                              ("mbedtls", "mbedtls", built)):
    debian_version, distro, _ = sources[package]
    dsc = hashlib.sha256(open(os.path.join(windeps, "src", f"{package}_{debian_version}.dsc"), "rb").read()).hexdigest()
    entry = by_name.get(ref, {})
    source = [r for r in entry.get("externalReferences", []) if r["type"] == "source-distribution"]
    if (entry.get("version") != version or
            entry.get("purl") != f"pkg:deb/debian/{package}@{debian_version}?arch=source&distro={distro}" or
            [h["content"] for r in source for h in r["hashes"]] != [dsc] or not entry.get("licenses")):
        bad.append(f"{ref}: {entry}, built {version} from {package} {debian_version} ({distro}), .dsc {dsc}")
if not built.startswith("3.6."):
    bad.append(f"mbed TLS {built} built, not 3.6")
for library in ("mingw-w64-crt", "winpthreads", "libstdc++", "libgcc"):
    entry = by_name.get(library, {})
    match = re.match(r"pkg:deb/debian/([^@]+)@([^?]+)\?arch=", entry.get("purl", ""))
    installed = match and subprocess.run(["dpkg-query", "-W", "-f=${Version}", match.group(1)],
                                         capture_output=True, text=True).stdout
    if not match or urllib.parse.unquote(match.group(2)) != installed or entry.get("version") != installed or not entry.get("licenses"):
        bad.append(f"{library}: not named by its Debian package and version, or no licence: {entry}")
meta = bom["metadata"]
maker = subprocess.run(["msiinfo", "export", [files[n] for n in files if n.endswith(".msi")][0], "Property"],
                       capture_output=True, text=True).stdout
maker = re.search(r"^Manufacturer\t(.*?)\r?$", maker, re.M).group(1)
if meta.get("supplier") != {"name": maker} or meta.get("manufacturer") != {"name": maker} or \
        meta["component"].get("licenses") != [{"license": {"id": "Apache-2.0"}}]:
    bad.append(f"the metadata names neither {maker} as supplier and manufacturer nor the licence: {meta}")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
stop_tsa

# Anyone's check: a second clone, no key, no token; its last lines name the release keys
# and the signer.
verified=$(bash "$WORK/checker/scripts/verify-release.sh" "$dist" --windeps "$REPO/build/windeps" \
  --ca-file "$WORK/signer.crt" --tsa-ca-file "$WORK/tsa/tsa.crt" 2>&1)
rc=$?
[ "$rc" = 0 ] && grep -q "^verify-release: every released file is what commit $commit builds" <<<"$verified" ||
  fail "verify-release.sh on the signed release exited with $rc: $(tail -n 8 <<<"$verified")"
expected="verify-release: sealing keys: built-in SHA-256 $(openssl_fingerprint "$WORK/vendor.pem") (release key), other SHA-256 $(openssl_fingerprint "$WORK/vendor-other.pem") (release key)
verify-release: signer: /CN=Quorvin test signer, certificate SHA-256 $(openssl x509 -in "$WORK/signer.crt" -noout -fingerprint -sha256 | cut -d= -f2)
verify-release: compare the keys and the signer with the values the vendor publishes"
[ "$(tail -n 3 <<<"$verified")" = "$expected" ] ||
  fail "verify-release.sh's verdict ends '$(tail -n 3 <<<"$verified")', expected '$expected'"
# One byte of the released QuorvinCli.exe changed (beside the zip, as users download it):
# refused at once, before any rebuild.
printf 'Q' | dd of="$dist/QuorvinCli.exe" bs=1 seek=4096 conv=notrunc status=none
verified=$(bash "$WORK/checker/scripts/verify-release.sh" "$dist" --windeps "$REPO/build/windeps" \
  --ca-file "$WORK/signer.crt" --tsa-ca-file "$WORK/tsa/tsa.crt" 2>&1)
rc=$?
[ "$rc" = 1 ] && grep -qx "verify-release: QuorvinCli.exe does not match its checksum in SHA256SUMS (the file or SHA256SUMS was changed)" <<<"$verified" &&
  ! grep -q '^=== rebuilding' <<<"$verified" ||
  fail "verify-release.sh with one byte changed exited with $rc and said: $(tail -n 5 <<<"$verified")"
finish
