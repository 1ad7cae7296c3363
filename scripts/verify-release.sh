#!/usr/bin/env bash
# Checks a published release against its source, with no key and no token. First, in
# seconds: SHA256SUMS against every file in DIST (a file missing, not listed or different is
# refused), the zip's files against it too, the SBOM's hashes and the VEX's checksum, what
# BUILDINFO.txt says of the keys, the MSI and the signer, and each signature
# cryptographically (osslsigncode verify, the timestamp with it), all three by one
# certificate. Then, in a clone at the commit BUILDINFO.txt names, it builds the programs
# unsigned with the public sealing keys published beside them, attaches the published
# signatures, builds the zip and the MSI from those, and compares every released file with
# the rebuild byte for byte. Its last lines name the sealing keys and the signer it found.
#
#   bash scripts/verify-release.sh DIST [--ca-file FILE] [--tsa-ca-file FILE]
#                                       [--windeps DIR] [--no-rebuild]
#
#   --ca-file FILE      the certificates the signing certificate's chain ends in (default:
#                       the system's, /etc/ssl/certs/ca-certificates.crt)
#   --tsa-ca-file FILE  the same for the time-stamping authority (default: the system's)
#   --no-rebuild        the checks of the first step only
#
# Exit 0 when every check holds; 1 naming the first file refused, or each file that differs
# from the rebuild; 2 when it cannot check (wrong commit, a tool missing).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

refuse() {
  echo "verify-release: $*" >&2
  exit 2
}
# A file of the release that fails a check: named, and nothing is rebuilt.
bad() {
  echo "verify-release: $*" >&2
  exit 1
}
usage() { sed -n '2,23s/^# \{0,1\}//p' "$0"; }
case ${1:-} in
  --help | -h) usage; exit 0 ;;
  "") usage >&2; exit 2 ;;
esac
dist=$1
shift
windeps=$root/build/windeps
ca_file=/etc/ssl/certs/ca-certificates.crt tsa_ca_file=/etc/ssl/certs/ca-certificates.crt
rebuild=true
while [ $# -gt 0 ]; do
  case $1 in
    --windeps | --ca-file | --tsa-ca-file)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      case $1 in
        --windeps) windeps=$2 ;;
        --ca-file) ca_file=$2 ;;
        --tsa-ca-file) tsa_ca_file=$2 ;;
      esac
      shift 2 ;;
    --no-rebuild) rebuild=false; shift ;;
    *) refuse "unknown argument '$1'" ;;
  esac
done
[ -d "$dist" ] || refuse "$dist: no such folder; DIST is the release's folder"
dist=$(realpath "$dist")
for tool in osslsigncode openssl msiinfo unzip python3 cmake; do
  command -v "$tool" >/dev/null || refuse "$tool is missing (bash scripts/setup.sh --packages-only)"
done
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT

# 1. SHA256SUMS lists every file of the release, and each file is what it lists. The VEX is
# the only file outside it: it is re-issued after the release, with a checksum file of its own.
[ -f "$dist/SHA256SUMS" ] || bad "SHA256SUMS is missing from $dist"
declare -A sums=()
listed=()
line_number=0
while IFS= read -r line || [ -n "$line" ]; do
  line_number=$((line_number + 1))
  [[ $line =~ ^([0-9a-f]{64})\ [\ *]([^/]+)$ ]] ||
    bad "SHA256SUMS: line $line_number is not a checksum and a file name: '$line'"
  name=${BASH_REMATCH[2]}
  [ -z "${sums[$name]:-}" ] || bad "SHA256SUMS lists $name twice"
  sums[$name]=${BASH_REMATCH[1]}
  listed+=("$name")
done <"$dist/SHA256SUMS"
[ ${#listed[@]} -gt 0 ] || bad "SHA256SUMS lists no file"
vex="" vex_sum=""
while IFS= read -r name; do
  case $name in
    SHA256SUMS) continue ;;
    *.vex.cdx.json) [ -z "$vex" ] || bad "$name: a second VEX beside $vex"; vex=$name; continue ;;
    *.vex.cdx.json.sha256) vex_sum=$name; continue ;;
  esac
  [ -n "${sums[$name]:-}" ] || bad "$name is not listed in SHA256SUMS: it is not part of the release"
  [ -f "$dist/$name" ] && [ ! -L "$dist/$name" ] || bad "$name is not a plain file"
done < <(ls -A "$dist")
for name in "${listed[@]}"; do
  [ -f "$dist/$name" ] || bad "$name is listed in SHA256SUMS but missing from $dist"
  [ "$(sha256sum <"$dist/$name" | cut -d' ' -f1)" = "${sums[$name]}" ] ||
    bad "$name does not match its checksum in SHA256SUMS (the file or SHA256SUMS was changed)"
done

# What a release holds: one zip and its MSI, BUILDINFO.txt, the SBOM, the sealing keys'
# public halves, the zip's files beside it and, when signed, three detached signatures.
zips=() msis=()
for name in "${listed[@]}"; do
  case $name in
    *.zip) zips+=("$name") ;;
    *.msi) msis+=("$name") ;;
  esac
done
[ ${#zips[@]} = 1 ] && [ ${#msis[@]} = 1 ] ||
  bad "SHA256SUMS lists ${#zips[@]} zips and ${#msis[@]} MSIs, not one of each"
zip=${zips[0]} msi=${msis[0]}
[ "${zip%.zip}" = "${msi%.msi}" ] || bad "$msi is not named like the zip $zip"
for name in BUILDINFO.txt builtin-sealing-public.pem other-sealing-public.pem; do
  [ -n "${sums[$name]:-}" ] || bad "SHA256SUMS does not list $name"
done
info() { sed -n "s/^$1: //p" "$dist/BUILDINFO.txt"; }
sboms=()
for name in "${listed[@]}"; do
  [[ $name == *.cdx.json ]] && sboms+=("$name")
done
[ ${#sboms[@]} = 1 ] || bad "SHA256SUMS lists ${#sboms[@]} SBOMs (*.cdx.json), not one"
sbom=${sboms[0]}

# Each of the zip's files is listed, beside the zip and in it alike.
zip_files=$(unzip -Z1 "$dist/$zip" 2>/dev/null) || bad "$zip is not a zip archive"
for name in $zip_files; do
  [ -n "${sums[$name]:-}" ] || bad "$name in $zip is not listed in SHA256SUMS"
  [ "$(unzip -p "$dist/$zip" "$name" | sha256sum | cut -d' ' -f1)" = "${sums[$name]}" ] ||
    bad "$name in $zip does not match its checksum in SHA256SUMS"
done
signatures=()
for name in "${listed[@]}"; do
  case $name in
    *.sig) signatures+=("$name") ;;
    *.zip | *.msi | BUILDINFO.txt | "$sbom" | builtin-sealing-public.pem | other-sealing-public.pem) ;;
    *) grep -qxF "$name" <<<"$zip_files" || bad "$name is listed in SHA256SUMS but is not part of a release" ;;
  esac
done

commit=$(info commit)
# BUILDINFO.txt: the keys are those published beside it, the MSI is the one beside it.
for slot in "built-in" other; do
  key=${slot/-/}-sealing-public.pem
  said=$(info "$slot sealing key")
  fingerprint=$(cmake -DKEY="$dist/$key" -P "$root/cmake/CheckSealingKey.cmake" 2>/dev/null) ||
    bad "$key is not a sealing key the build accepts"
  [ "SHA-256 ${fingerprint% *}, ${fingerprint##* } key" = "$said" ] ||
    bad "BUILDINFO.txt gives the $slot key as '$said'; $key is SHA-256 ${fingerprint% *}, a ${fingerprint##* } key"
  printf -v "${slot/-/}_key" '%s' "SHA-256 ${fingerprint% *} (${fingerprint##* } key)"
  [ "${fingerprint##* }" = development ] && development=yes
done
msi_property() { msiinfo export "$dist/$msi" Property 2>/dev/null | tr -d '\r' | sed -n "s/^$1\t//p"; }
[ "$(info MSI)" = "$msi, ProductVersion $(msi_property ProductVersion), ProductCode $(msi_property ProductCode), UpgradeCode $(msi_property UpgradeCode)" ] ||
  bad "BUILDINFO.txt does not describe $msi as it is ($(info MSI))"

# The signatures: each detached one is the one its file carries, each verifies with its
# timestamp, and all three are by one certificate, the one BUILDINFO.txt names.
signed=false
[[ $(info osslsigncode) == *"(signed both programs and the MSI)" ]] && signed=true
signer="" signer_sha256=""
if $signed; then
  [ -f "$ca_file" ] || refuse "--ca-file $ca_file: no such file"
  timestamped=false
  [ "$(info "timestamping authority")" != none ] && timestamped=true
  if $timestamped; then [ -f "$tsa_ca_file" ] || refuse "--tsa-ca-file $tsa_ca_file: no such file"; fi
  for name in Quorvin.exe QuorvinCli.exe "$msi"; do
    [ -n "${sums[$name.sig]:-}" ] || bad "$name.sig is missing: BUILDINFO.txt says the release is signed"
    rm -f "$check/embedded.sig"
    osslsigncode extract-signature -in "$dist/$name" -out "$check/embedded.sig" >/dev/null 2>&1 &&
      [ -s "$check/embedded.sig" ] || bad "$name carries no signature"
    cmp -s "$check/embedded.sig" "$dist/$name.sig" || bad "$name.sig is not the signature $name carries"
    verify_args=(-CAfile "$ca_file")
    $timestamped && verify_args+=(-TSA-CAfile "$tsa_ca_file")
    osslsigncode verify "${verify_args[@]}" -in "$dist/$name" >"$check/verify.out" 2>&1
    # "Succeeded" is printed even when the timestamp fails: the lines that count are these.
    grep -qx 'Signature verification: ok' "$check/verify.out" ||
      bad "$name.sig: the signature of $name does not verify against $ca_file: $(grep -m1 -i 'failed\|error' "$check/verify.out")"
    if $timestamped; then
      grep -qx 'Timestamp Server Signature verification: ok' "$check/verify.out" ||
        bad "$name.sig: the timestamp of $name does not verify against $tsa_ca_file ($(grep -m1 -i 'timestamp' "$check/verify.out"))"
    fi
    # The signer: the certificate in the signature whose serial and issuer the signer block gives.
    block=$(sed -n "/^Signer's certificate:/,/^Message digest algorithm/p" "$check/verify.out")
    serial=$(sed -n 's/^[[:space:]]*Serial : //p' <<<"$block" | head -n 1)
    issuer=$(sed -n 's/^[[:space:]]*Issuer : //p' <<<"$block" | head -n 1)
    openssl pkcs7 -inform DER -in "$dist/$name.sig" -print_certs -out "$check/certs.pem" 2>/dev/null ||
      bad "$name.sig holds no certificates"
    this="" this_sha256=""
    csplit -s -z -f "$check/cert-" "$check/certs.pem" '/-----BEGIN CERTIFICATE-----/' '{*}' 2>/dev/null
    for cert in "$check"/cert-*; do
      grep -q 'BEGIN CERTIFICATE' "$cert" || continue
      [ "$(openssl x509 -in "$cert" -noout -serial | cut -d= -f2)" = "$serial" ] &&
        [ "$(openssl x509 -in "$cert" -noout -issuer -nameopt compat | cut -d= -f2-)" = "$issuer" ] || continue
      this=$(openssl x509 -in "$cert" -noout -subject -nameopt compat | cut -d= -f2-)
      this_sha256=$(openssl x509 -in "$cert" -noout -fingerprint -sha256 | cut -d= -f2)
    done
    rm -f "$check"/cert-*
    [ -n "$this_sha256" ] || bad "$name.sig does not hold its signer's certificate"
    if [ -z "$signer_sha256" ]; then
      signer=$this signer_sha256=$this_sha256 first=$name
    elif [ "$this_sha256" != "$signer_sha256" ]; then
      bad "$name.sig is by another certificate ($this, SHA-256 $this_sha256) than $first.sig ($signer)"
    fi
  done
  [ "$(info "signing certificate")" = "SHA-256 $signer_sha256, subject $signer" ] ||
    bad "BUILDINFO.txt names the signing certificate '$(info "signing certificate")'; the signatures are by SHA-256 $signer_sha256, subject $signer"
else
  [ ${#signatures[@]} = 0 ] || bad "BUILDINFO.txt says nothing is signed, yet SHA256SUMS lists ${signatures[0]}"
  for name in Quorvin.exe QuorvinCli.exe "$msi"; do
    ! osslsigncode extract-signature -in "$dist/$name" -out "$check/embedded.sig" >/dev/null 2>&1 ||
      [ ! -s "$check/embedded.sig" ] || bad "BUILDINFO.txt says nothing is signed, yet $name carries a signature"
  done
fi
# The SBOM: its hashes are the files', and it names the commit BUILDINFO.txt names.
said=$(python3 - "$dist" "$sbom" "$zip" "$msi" "$commit" 2>&1 <<'PY'
import hashlib, json, os, sys
dist, sbom, zip_name, msi_name, commit = sys.argv[1:]
try:
    bom = json.load(open(os.path.join(dist, sbom), encoding="utf-8"))
    components = {c.get("name"): c for c in bom["components"]}
    properties = {p["name"]: p["value"] for p in bom["metadata"]["component"].get("properties", [])}
except (ValueError, KeyError, TypeError, AttributeError) as e:
    sys.exit(f"{sbom} is not the release's SBOM ({e.__class__.__name__})")
if properties.get("quorvin:commit") != commit:
    sys.exit(f"{sbom} names the commit {properties.get('quorvin:commit')}, BUILDINFO.txt {commit}")
import zipfile
with zipfile.ZipFile(os.path.join(dist, zip_name)) as z:
    inside = {n: z.read(n) for n in ("Quorvin.exe", "QuorvinCli.exe") if n in z.namelist()}
for name in (zip_name, msi_name, "Quorvin.exe", "QuorvinCli.exe"):
    data = inside.get(name) or open(os.path.join(dist, name), "rb").read()
    want = {"SHA-256": hashlib.sha256(data).hexdigest(), "SHA-512": hashlib.sha512(data).hexdigest()}
    got = {h.get("alg"): h.get("content") for h in components.get(name, {}).get("hashes", [])}
    if got != want:
        sys.exit(f"{sbom} does not give the hashes of {name}")
PY
) || bad "$said"
# The VEX, when there is one: its own checksum, and it points at this SBOM.
if [ -n "$vex" ]; then
  [ "$vex" = "${sbom%.cdx.json}.vex.cdx.json" ] || bad "$vex is not named like the SBOM $sbom"
  [ "$vex_sum" = "$vex.sha256" ] || bad "$vex has no checksum file $vex.sha256 beside it"
  (cd "$dist" && sha256sum --quiet --strict -c "$vex_sum" >/dev/null 2>&1) &&
    [ "$(wc -l <"$dist/$vex_sum")" = 1 ] ||
    bad "$vex does not match its checksum in $vex_sum (the file or $vex_sum was changed)"
  said=$(python3 "$root/scripts/release-vex.py" check --sbom "$dist/$sbom" --vex "$dist/$vex" 2>&1) ||
    bad "$vex does not belong to $sbom: ${said#release-vex: }"
elif [ -n "$vex_sum" ]; then
  bad "$vex_sum is beside no VEX"
fi

echo "    every file is the one SHA256SUMS lists, and the SBOM's hashes are theirs$([ -n "$vex" ] && echo "; the VEX points at the SBOM")"
$signed && echo "    all three signatures verify$($timestamped && echo ", with their timestamps,") and are by one certificate"

verdict() {
  echo "verify-release: sealing keys: built-in $builtin_key, other $other_key"
  [ -n "${development:-}" ] &&
    echo "verify-release: these are development keys: their private halves are public, so anyone can open what this release seals"
  if $signed; then
    echo "verify-release: signer: $signer, certificate SHA-256 $signer_sha256"
  else
    echo "verify-release: signer: none (the programs and the MSI are not signed)"
  fi
  echo "verify-release: compare the keys and the signer with the values the vendor publishes"
}
if ! $rebuild; then
  echo "verify-release: the release's files and signatures hold; nothing was rebuilt (--no-rebuild)"
  verdict
  exit 0
fi

# 2. The rebuild, in a clone at the commit.
head=$(git -C "$root" rev-parse HEAD 2>/dev/null) || refuse "$root is not a git clone"
[ "$commit" = "$head" ] ||
  refuse "the release was built from $commit, this clone is at $head: git checkout $commit"
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  refuse "this clone has uncommitted changes; the rebuild must be the commit alone"
[[ $(info "working tree") == clean* ]] ||
  refuse "the release was built from a working tree with uncommitted changes; it matches no commit"
args=(--builtin-key "$dist/builtin-sealing-public.pem" --other-key "$dist/other-sealing-public.pem")
[ -n "${development:-}" ] && args+=(--development-keys)
for name in configured built-in; do
  value=$(info "$name server name")
  [ -n "$value" ] && [ "$value" != default ] && args+=("--${name/-/}-server" "$value")
done
$signed && args+=(--attach-signatures "$dist")
# The release's fixed time, which need not be the commit's (SOURCE_DATE_EPOCH).
epoch=$(info "fixed time" | cut -d' ' -f1)
[[ $epoch =~ ^[0-9]+$ ]] || bad "BUILDINFO.txt gives no fixed time"

work=$root/build/verify-release
rm -rf "$work"
mkdir -p "$work"
echo "=== rebuilding $commit$($signed && echo ", with the published signatures attached")"
if ! SOURCE_DATE_EPOCH=$epoch bash "$root/scripts/release.sh" "${args[@]}" --dist "$work/dist" --build-dir "$work/build" \
    --windeps "$windeps" >"$work/release.log" 2>&1; then
  tail -n 30 "$work/release.log" >&2
  echo "verify-release: the rebuild failed (its log: $work/release.log)" >&2
  exit 2
fi

# The files a user downloads: the zip and the MSI, each file in the zip as it stands in the
# zip, the copies beside it, the SBOM, and BUILDINFO.txt but for the lines on signing (the
# rebuild attached the signatures; they were checked above).
differs=0
compare() {
  if [ ! -f "$2" ]; then
    echo "verify-release: $1 is missing from the release"
    differs=$((differs + 1))
  elif ! cmp -s "$2" "$3"; then
    echo "verify-release: $1 differs from the rebuild"
    differs=$((differs + 1))
  else
    echo "    same: $1"
  fi
}
mkdir -p "$work/released" "$work/rebuilt"
unzip -q "$dist/$zip" -d "$work/released" 2>/dev/null
unzip -q "$work/dist/$zip" -d "$work/rebuilt" 2>/dev/null
for file in $(cd "$work/rebuilt" && ls); do
  compare "$file" "$dist/$file" "$work/rebuilt/$file"
  compare "$file in $zip" "$work/released/$file" "$work/rebuilt/$file"
done
compare "$msi" "$dist/$msi" "$work/dist/$msi"
compare "$zip" "$dist/$zip" "$work/dist/$zip"
compare "$sbom" "$dist/$sbom" "$work/dist/$sbom"
signing_lines='^(osslsigncode|signing certificate|signing key|signing certificate expires|timestamping authority): '
grep -Ev "$signing_lines" "$dist/BUILDINFO.txt" >"$work/released/BUILDINFO.txt"
grep -Ev "$signing_lines" "$work/dist/BUILDINFO.txt" >"$work/rebuilt/BUILDINFO.txt"
compare "BUILDINFO.txt (but for its signing lines)" "$work/released/BUILDINFO.txt" "$work/rebuilt/BUILDINFO.txt"
if [ "$differs" != 0 ]; then
  echo "verify-release: $differs of the released files are not what commit $commit builds"
  exit 1
fi
echo "verify-release: every released file is what commit $commit builds$($signed && echo ", signed with the published signatures")"
rm -rf "$work"
verdict
