#!/usr/bin/env bash
# scripts/build-msi.sh on its own: the project version's MSI form (a table of cases, the
# fourth field folded into the third, the limits refused), and a wixl warning (an attribute
# wixl does not know, which it would drop) failing the build instead of giving an MSI.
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
finish
