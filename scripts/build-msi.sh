#!/usr/bin/env bash
# Builds the per-machine x64 installer from a folder of staged files (Quorvin.exe,
# QuorvinCli.exe, quorvin-provision.cmd, README.txt, LICENSE.txt, NOTICE.txt), with wixl from
# res/quorvin.wxs. The same files, version and time give the same bytes.
#
#   bash scripts/build-msi.sh --product-version VERSION
#       prints the MSI ProductVersion of a project version A.B.C.D (A.B.(C*100+D)), or says
#       on stderr why it has none and exits 2
#   bash scripts/build-msi.sh STAGE VERSION EPOCH OUT.msi [PRODUCT_NAME]
#       builds OUT.msi (unsigned) for project version VERSION; EPOCH fixes every time inside
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The UpgradeCode in res/quorvin.wxs, also the namespace of the codes derived below.
upgrade_code=A28BE558-D4DF-4360-B18B-0CC452ACE5AF

# Windows Installer compares only the first three fields (major and minor up to 255, build
# up to 65535), so the fourth is folded into the third: every project version that is
# higher in any field gives a higher ProductVersion.
product_version() {
  local major minor patch tweak
  if ! [[ $1 =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)\.([0-9]+)$ ]]; then
    echo "build-msi: version '$1' is not A.B.C.D" >&2
    return 2
  fi
  major=$((10#${BASH_REMATCH[1]})) minor=$((10#${BASH_REMATCH[2]}))
  patch=$((10#${BASH_REMATCH[3]})) tweak=$((10#${BASH_REMATCH[4]}))
  if [ "$major" -gt 255 ] || [ "$minor" -gt 255 ] || [ "$tweak" -gt 99 ] ||
     [ $((patch * 100 + tweak)) -gt 65535 ]; then
    echo "build-msi: version $1 has no MSI form (A and B up to 255, D up to 99," \
         "C*100+D up to 65535)" >&2
    return 2
  fi
  echo "$major.$minor.$((patch * 100 + tweak))"
}

# A name-based GUID (RFC 4122, SHA-1), upper case as Windows Installer writes them.
named_guid() {
  python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
    "$upgrade_code" "$1"
}

if [ "${1:-}" = --product-version ]; then
  [ $# = 2 ] || { echo "usage: build-msi.sh --product-version VERSION" >&2; exit 2; }
  product_version "$2" || exit 2
  exit 0
fi
[ $# = 4 ] || [ $# = 5 ] ||
  { echo "usage: build-msi.sh STAGE VERSION EPOCH OUT.msi [PRODUCT_NAME]" >&2; exit 2; }
stage=$(realpath "$1") version=$2 epoch=$3 out=$(realpath -m "$4") name=${5:-Quorvin}
msi_version=$(product_version "$version") || exit 2
files=(Quorvin.exe QuorvinCli.exe quorvin-provision.cmd README.txt LICENSE.txt NOTICE.txt)
for file in "${files[@]}"; do
  [ -f "$stage/$file" ] || { echo "build-msi: no $stage/$file" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl takes Source paths relative to the .wxs, and the cabinet keeps the files' times.
cp "${files[@]/#/$stage/}" "$root/res/quorvin.ico" "$root/res/quorvin.wxs" "$work/"
touch -d "@$epoch" "$work"/*
product_code=$(named_guid "ProductCode $msi_version")
# The package code names one package: derived from everything that goes into it.
package_code=$(named_guid "PackageCode $name $msi_version $(cd "$work" && cat -- "${files[@]}" quorvin.ico quorvin.wxs | sha256sum)")
# A warning means wixl dropped something it did not understand: fail rather than ship that.
if ! (cd "$work" && G_DEBUG=fatal-warnings wixl -a x64 -D ProductName="$name" \
    -D ProductVersion="$msi_version" -D ProductCode="$product_code" -o "$work/out.msi" \
    quorvin.wxs) >"$work/wixl.log" 2>&1; then
  echo "build-msi: wixl failed:" >&2
  cat "$work/wixl.log" >&2
  exit 1
fi
# wixl writes a random package code and the current time into the summary; fix them.
when=$(TZ=UTC date -d "@$epoch" '+%Y/%m/%d %H:%M:%S')
printf '%s\r\n' $'PropertyId\tValue' $'i2\tl255' $'_SummaryInformation\tPropertyId' \
  $'9\t{'"$package_code"'}' $'12\t'"$when" $'13\t'"$when" >"$work/_SummaryInformation.idt"
TZ=UTC msibuild "$work/out.msi" -i "$work/_SummaryInformation.idt"
mv "$work/out.msi" "$out"
