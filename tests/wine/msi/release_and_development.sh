#!/usr/bin/env bash
# A release package and a development package under wine's msiexec, in a fresh 64-bit prefix
# of its own: a development package of a higher version neither upgrades nor removes an
# installed release (it refuses, the release stays as it was), and a release refuses to
# install over a development install instead of taking it over; after the other is removed,
# each installs. The two kinds differ in UpgradeCode and ProductCode.
# Arguments: REPO WORK Quorvin.exe QuorvinCli.exe VERSION
set -uo pipefail
. "$(dirname "$0")/msi-env.sh"

release_keys=(--keys release "$(printf 'r%.0s' {1..64})" "$(printf 's%.0s' {1..64})")
development_keys=(--keys development "$(printf 'd%.0s' {1..64})" "$(printf 'e%.0s' {1..64})")
# kind | version | product name | keys
builds=("release|$VERSION|Quorvin|${release_keys[*]}"
        "development|$next|Quorvin (development keys)|${development_keys[*]}"
        "development-same|$VERSION|Quorvin (development keys)|${development_keys[*]}")
for entry in "${builds[@]}"; do
  IFS='|' read -r kind version name keys <<<"$entry"
  # shellcheck disable=SC2086  # the keys hold no spaces
  bash "$REPO/scripts/build-msi.sh" "$WORK/stage" "$version" 1765000000 "$WORK/$kind.msi" \
    "$name" $keys || { fail "build-msi.sh $kind failed"; finish; }
done
property() {
  msiinfo export "$WORK/$1.msi" Property | tr -d '\r' | sed -n "s/^$2\t//p"
}
for code in UpgradeCode ProductCode; do
  [ "$(property release $code)" != "$(property development-same $code)" ] ||
    fail "a release and a development package of one version share the $code $(property release $code)"
done

wine wineboot -u >/dev/null 2>&1 || { fail "wineboot failed"; finish; }
wineserver -w
prepare_msiexec
package() { echo 'Z:'"${WORK//\//\\}"'\'"$1.msi"; }
UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# installed: the DisplayName of each installed Quorvin product, sorted, one line.
installed() {
  wine reg query "$UNINSTALL" /s 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *DisplayName *REG_SZ *\(Quorvin.*\)$/\1/p' | LC_ALL=C sort | paste -sd'|'
}
folder=$DRIVE_C/'Program Files/Quorvin'
version_printed() { wine 'C:\Program Files\Quorvin\QuorvinCli.exe' --version 2>&1 | tr -d '\r'; }

# case | package | expected exit | the other kind's package found (its log then ends at the
# launch conditions, before anything is validated or removed) | what is installed afterwards
cases=(
  "release install|release|0||Quorvin"
  "development over the release|development|1603|release|Quorvin"
  "release removal|release-x|0||"
  "development install|development|0||Quorvin (development keys)"
  "release over the development build|release|1603|development|Quorvin (development keys)"
  "development removal|development-x|0||"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name kind expected found after <<<"$entry"
  if [[ $kind == *-x ]]; then
    msi "$name" "$expected" /x "$(property "${kind%-x}" ProductCode)"
  else
    msi "$name" "$expected" /i "$(package "$kind")"
  fi
  log=$WORK/$(tr ' ' - <<<"$name").log
  if [ -n "$found" ]; then
    # Wine's msiexec logs no message under /qn; the package's LaunchCondition table holds it.
    grep -aqF "Found application: $(property "$found" ProductCode)" "$log" &&
      grep -aq 'Action start .*: LaunchConditions\.' "$log" &&
      ! grep -aq 'Action start .*: InstallValidate\.' "$log" ||
      fail "$name: the log does not show the $found package found and the launch conditions stopping"
  fi
  [ "$(installed)" = "$after" ] || fail "$name: installed '$(installed)', expected '$after'"
  if [ -n "$after" ]; then
    [ -f "$folder/QuorvinCli.exe" ] && [ "$(version_printed)" = "QuorvinCli.exe $VERSION" ] ||
      fail "$name: the installed front-end is missing or does not run: '$(version_printed)'"
  else
    [ ! -e "$folder" ] || fail "$name: $folder is still there"
  fi
done
finish
