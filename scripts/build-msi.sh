#!/usr/bin/env bash
# Builds the per-machine x64 installer from a folder of staged files (Quorvin.exe,
# QuorvinCli.exe, quorvin-provision.cmd, README.txt, LICENSE.txt, NOTICE.txt), with wixl from
# res/quorvin.wxs. The same files, version and time give the same bytes.
#
#   bash scripts/build-msi.sh --product-version VERSION
#       prints the MSI ProductVersion of a project version A.B.C.D (A.B.(C*100+D)), or says
#       on stderr why it has none and exits 2
#   bash scripts/build-msi.sh STAGE VERSION EPOCH OUT.msi [PRODUCT_NAME]
#                             [--keys release|development BUILTIN_SHA256 OTHER_SHA256]
#       builds OUT.msi (unsigned) for project version VERSION; EPOCH fixes every time inside.
#       --keys names the kind and the fingerprints of the sealing keys the programs hold
#       (default: release, fingerprints unnamed).
#
# Release and development packages are two products: each kind has its own UpgradeCode, so
# that a development package never upgrades or removes a release install, and each refuses
# to install while the other kind is installed (neither takes the other over silently). The
# ProductCode is derived from the product name, the version and both keys' fingerprints.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The UpgradeCodes, each also the namespace of its kind's derived codes. The release code is
# the one every earlier release had.
release_upgrade_code=A28BE558-D4DF-4360-B18B-0CC452ACE5AF
development_upgrade_code=70D967A5-3EFD-4995-872D-0F98A2DFFE5B
upgrade_code=$release_upgrade_code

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
usage="usage: build-msi.sh STAGE VERSION EPOCH OUT.msi [PRODUCT_NAME] [--keys KIND BUILTIN_SHA256 OTHER_SHA256]"
[ $# -ge 4 ] || { echo "$usage" >&2; exit 2; }
stage=$(realpath "$1") version=$2 epoch=$3 out=$(realpath -m "$4") name=Quorvin
shift 4
if [ $# -gt 0 ] && [ "$1" != --keys ]; then
  name=$1
  shift
fi
kind=release fingerprints="unnamed unnamed"
if [ $# -gt 0 ]; then
  [ $# = 4 ] && [ "$1" = --keys ] || { echo "$usage" >&2; exit 2; }
  case $2 in
    release | development) kind=$2 ;;
    *) echo "build-msi: --keys $2: the kind is release or development" >&2; exit 2 ;;
  esac
  fingerprints="$3 $4"
fi
if [ "$kind" = development ]; then
  upgrade_code=$development_upgrade_code other_code=$release_upgrade_code
  other_found="A release of Quorvin is installed on this machine. A development build never replaces it: uninstall the release first if this machine is to seal with the development keys."
else
  other_code=$development_upgrade_code
  other_found="Quorvin (development keys) is installed on this machine; its sealing keys' private halves are public. Uninstall it first, then install this release."
fi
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
product_code=$(named_guid "ProductCode $name $msi_version $fingerprints")
# The package code names one package: derived from everything that goes into it.
package_code=$(named_guid "PackageCode $name $msi_version $fingerprints $(cd "$work" && cat -- "${files[@]}" quorvin.ico quorvin.wxs | sha256sum)")
# A warning means wixl dropped something it did not understand: fail rather than ship that.
if ! (cd "$work" && G_DEBUG=fatal-warnings wixl -a x64 -D ProductName="$name" \
    -D ProductVersion="$msi_version" -D ProductCode="$product_code" \
    -D UpgradeCode="$upgrade_code" -D OtherKindUpgradeCode="$other_code" \
    -D OtherKindFound="$other_found" -o "$work/out.msi" \
    quorvin.wxs) >"$work/wixl.log" 2>&1; then
  echo "build-msi: wixl failed:" >&2
  cat "$work/wixl.log" >&2
  exit 1
fi
# wixl writes a random package code and the current time into the summary; fix them.
when=$(TZ=UTC date -d "@$epoch" '+%Y/%m/%d %H:%M:%S')
printf '%s\r\n' $'PropertyId\tValue' $'i2\tl255' $'_SummaryInformation\tPropertyId' \
  $'9\t{'"$package_code"'}' $'12\t'"$when" $'13\t'"$when" >"$work/_SummaryInformation.idt"
# The installed folder's rights, wherever INSTALLDIR points: full control for SYSTEM and
# Administrators, read and execute for Users, nothing inherited from the drive (P), applied
# to the folder and everything created in it (OICI). wixl writes no permission tables.
printf '%s\r\n' $'MsiLockPermissionsEx\tLockObject\tTable\tSDDL\tCondition' $'s72\ts72\ts32\ts0\tS255' \
  $'MsiLockPermissionsEx\tMsiLockPermissionsEx' \
  $'InstallFolderRights\tINSTALLDIR\tCreateFolder\tD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)\t' \
  >"$work/MsiLockPermissionsEx.idt"
# The search for the folder above INSTALLDIR, which the package's launch condition needs
# when INSTALLDIR is outside Program Files: a directory search (a DrLocator row with no
# Signature row) whose path is formatted at AppSearch, when INSTALLDIR is what the command
# line gave. wixl writes the AppSearch table for the earlier folder's registry search;
# the row is added to it.
msiinfo export "$work/out.msi" AppSearch | tr -d '\r' >"$work/AppSearch.tsv"
grep -q $'^PREVIOUSINSTALLDIR\tPreviousInstallDir$' "$work/AppSearch.tsv" ||
  { echo "build-msi: wixl wrote no AppSearch row for the earlier folder" >&2; exit 1; }
{ cat "$work/AppSearch.tsv"; echo $'INSTALLPARENTFOUND\tInstallParent'; } | sed 's/$/\r/' >"$work/AppSearch.idt"
printf '%s\r\n' $'Signature_\tParent\tPath\tDepth' $'s72\tS72\tS255\tI2' $'DrLocator\tSignature_\tParent\tPath' \
  $'InstallParent\t\t[INSTALLDIR]\\..\t0' >"$work/DrLocator.idt"
TZ=UTC msibuild "$work/out.msi" -i "$work/_SummaryInformation.idt"
msibuild "$work/out.msi" -i "$work/MsiLockPermissionsEx.idt"
msibuild "$work/out.msi" -i "$work/AppSearch.idt"
msibuild "$work/out.msi" -i "$work/DrLocator.idt"
mv "$work/out.msi" "$out"
