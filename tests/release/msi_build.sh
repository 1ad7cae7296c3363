#!/usr/bin/env bash
# scripts/build-msi.sh on its own: the project version's MSI form (a table of cases, the
# fourth field folded into the third, the limits refused), a wixl warning (an attribute
# wixl does not know, which it would drop) failing the build instead of giving an MSI, and
# the built package's tables: the folder's rights, and release and development packages
# apart (codes, detection of the other kind, the refusal's text).
. "$(dirname "$0")/release-env.sh"
# project version | ProductVersion, or "refused"
cases=(
  "1.0.0.1|1.0.1"
  "1.0.0.2|1.0.2"
  "1.0.0.99|1.0.99"
  "1.0.1.0|1.0.100"
  "1.2.3.4|1.2.304"
  "255.255.655.35|255.255.65535"
  "1.0.0.100|refused"
  "1.0.655.36|refused"
  "256.0.0.0|refused"
  "1.0.0|refused"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r version expected <<<"$entry"
  got=$(bash "$REPO/scripts/build-msi.sh" --product-version "$version" 2>/dev/null)
  rc=$?
  [ "$expected" = refused ] && { [ "$rc" = 2 ] && [ -z "$got" ] || fail "$version: '$got' ($rc), expected a refusal"; continue; }
  [ "$rc" = 0 ] && [ "$got" = "$expected" ] || fail "$version: '$got' ($rc), expected $expected"
done

# A copy of the script and the package description with one attribute wixl does not know.
mkdir -p "$WORK/root/scripts" "$WORK/root/res" "$WORK/stage"
cp "$REPO/scripts/build-msi.sh" "$WORK/root/scripts/"
cp "$REPO/res/quorvin.ico" "$WORK/root/res/"
sed 's/<MajorUpgrade /<MajorUpgrade AllowSameVersionUpgrades="yes" /' "$REPO/res/quorvin.wxs" \
  >"$WORK/root/res/quorvin.wxs"
grep -q AllowSameVersionUpgrades "$WORK/root/res/quorvin.wxs" || fail "no MajorUpgrade to change"
for file in Quorvin.exe QuorvinCli.exe quorvin-provision.cmd README.txt LICENSE.txt NOTICE.txt; do
  echo "$file" >"$WORK/stage/$file"
done
bash "$WORK/root/scripts/build-msi.sh" "$WORK/stage" 1.0.0.1 0 "$WORK/out.msi" >"$WORK/build.out" 2>&1
rc=$?
[ "$rc" != 0 ] && [ ! -e "$WORK/out.msi" ] && grep -q "no property named 'AllowSameVersionUpgrades'" "$WORK/build.out" ||
  fail "a dropped attribute: exit $rc, $(ls "$WORK"/*.msi 2>/dev/null) $(cat "$WORK/build.out")"
# The same files with the description as it stands build.
cp "$REPO/res/quorvin.wxs" "$WORK/root/res/quorvin.wxs"
bash "$WORK/root/scripts/build-msi.sh" "$WORK/stage" 1.0.0.1 0 "$WORK/out.msi" >"$WORK/build.out" 2>&1 &&
  [ -s "$WORK/out.msi" ] || fail "the package as it stands does not build: $(cat "$WORK/build.out")"

# table MSI TABLE : the table's rows as msiinfo exports them, without its three header lines.
table() {
  msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4
}
property() {
  table "$1" Property | sed -n "s/^$2\t//p"
}
release_upgrade=A28BE558-D4DF-4360-B18B-0CC452ACE5AF
a=$(printf 'a%.0s' {1..64}) b=$(printf 'b%.0s' {1..64}) c=$(printf 'c%.0s' {1..64})
# package | product name | keys
packages=("release|Quorvin|release $a $b" "release-other-key|Quorvin|release $a $c"
          "development|Quorvin (development keys)|development $a $b")
for entry in "${packages[@]}"; do
  IFS='|' read -r package name keys <<<"$entry"
  # shellcheck disable=SC2086  # the keys hold no spaces
  bash "$REPO/scripts/build-msi.sh" "$WORK/stage" 1.0.0.1 0 "$WORK/$package.msi" "$name" --keys $keys \
    >"$WORK/build.out" 2>&1 || fail "$package: $(cat "$WORK/build.out")"
done
# Users read and execute, SYSTEM and Administrators have full control, nothing comes from
# the drive above (protected), on the folder the CreateFolder row names: INSTALLDIR.
for package in release development; do
  msi=$WORK/$package.msi
  [ "$(table "$msi" MsiLockPermissionsEx)" = $'InstallFolderRights\tINSTALLDIR\tCreateFolder\tD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)\t' ] ||
    fail "$package: the folder's rights are '$(table "$msi" MsiLockPermissionsEx)'"
  table "$msi" CreateFolder | grep -q $'^INSTALLDIR\t' || fail "$package: no CreateFolder row for INSTALLDIR"
  # The folders on the way to INSTALLDIR: outside Program Files the one above it must exist
  # (a directory search on [INSTALLDIR]\.., which sets INSTALLPARENTFOUND, before the launch
  # conditions and after the earlier folder's search), or the package refuses.
  [ "$(table "$msi" AppSearch | LC_ALL=C sort | tr '\n' ' ')" = $'INSTALLPARENTFOUND\tInstallParent PREVIOUSINSTALLDIR\tPreviousInstallDir ' ] ||
    fail "$package: AppSearch rows '$(table "$msi" AppSearch)'"
  [ "$(table "$msi" DrLocator)" = $'InstallParent\t\t[INSTALLDIR]\\..\t0' ] ||
    fail "$package: the parent folder's search is '$(table "$msi" DrLocator)'"
  table "$msi" Signature 2>/dev/null | grep -q '^InstallParent' && fail "$package: the parent search looks for a file"
  table "$msi" LaunchCondition | grep -qxF $'Installed OR NOT INSTALLDIR OR INSTALLDIR = PREVIOUSINSTALLDIR OR INSTALLPARENTFOUND OR INSTALLDIR ~<< ProgramFiles64Folder\tQuorvin is not installed into [INSTALLDIR]: the folder above it does not exist, and outside Program Files it would take the drive\'s rights, which often let users replace it. Create that folder first, with locked rights, then install again.' ||
    fail "$package: no launch condition refusing a new parent folder: $(table "$msi" LaunchCondition)"
  sequence=$(table "$msi" InstallExecuteSequence | awk -F'\t' '{print $1 "=" $3}' | tr '\n' ' ')
  [[ $sequence == *"AppSearch=50 TakePreviousInstallDir=60 LaunchConditions=100 "* ]] ||
    fail "$package: the search does not come before the launch conditions: $sequence"
done
[ "$(property "$WORK/release.msi" UpgradeCode)" = "{$release_upgrade}" ] ||
  fail "the release package's UpgradeCode is $(property "$WORK/release.msi" UpgradeCode), not the one earlier releases have"
# package | package it must differ from | codes that differ
differ=("development|release|UpgradeCode ProductCode" "release-other-key|release|ProductCode")
for entry in "${differ[@]}"; do
  IFS='|' read -r one other codes <<<"$entry"
  for code in $codes; do
    [ "$(property "$WORK/$one.msi" $code)" != "$(property "$WORK/$other.msi" $code)" ] ||
      fail "$one and $other share the $code $(property "$WORK/$one.msi" $code)"
  done
done
# Each kind only detects the other (attributes 258: only detect, minimum included) and then
# refuses with its own text.
# package | the other kind's package | what the refusal says
refusals=("release|development|Quorvin (development keys) is installed on this machine"
          "development|release|A release of Quorvin is installed on this machine")
for entry in "${refusals[@]}"; do
  IFS='|' read -r package other said <<<"$entry"
  table "$WORK/$package.msi" Upgrade | grep -qxF "$(property "$WORK/$other.msi" UpgradeCode)"$'\t0.0.0\t\t\t258\t\tOTHERKINDINSTALLED' ||
    fail "$package: does not detect the $other kind: $(table "$WORK/$package.msi" Upgrade)"
  launch=$(table "$WORK/$package.msi" LaunchCondition | grep OTHERKINDINSTALLED)
  [[ $launch == $'NOT OTHERKINDINSTALLED OR Installed\t'"$said"* ]] ||
    fail "$package: its launch condition is '$launch'"
done
finish
