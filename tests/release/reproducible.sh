#!/usr/bin/env bash
# One commit released in two clones in different folders, one after the other, gives the
# same zip byte for byte (development keys, unsigned), and no folder of either clone is
# written into the programs. The commit is REPO's HEAD: changes not committed are not
# part of this test.
#
# Both clones use REPO's cross-built libraries (--windeps) instead of fetching and building
# their own: those are made by scripts/build-windows-deps.sh with the work folder mapped
# away, so two folders make the same archives, and the path check below covers them too
# (their folder lies inside REPO).
. "$(dirname "$0")/release-env.sh"
commit=$(git -C "$REPO" rev-parse HEAD) || exit 1
if [ -n "$(git -C "$REPO" status --porcelain --untracked-files=no)" ]; then
  echo "note: $REPO has uncommitted changes; this test releases the committed HEAD $commit"
fi

zips=()
for clone in one second-clone; do
  dir=$WORK/$clone
  git clone -q --no-checkout "$REPO" "$dir" && git -C "$dir" checkout -q --detach "$commit" ||
    { fail "$clone: cannot clone $commit"; continue; }
  start=$(date +%s)
  RELEASE_FROM=$dir release --development-keys --dist "$dir/dist" --windeps "$REPO/build/windeps"
  echo "$clone: release took $(($(date +%s) - start)) s"
  [ "$RC" = 0 ] || { fail "$clone: release failed ($RC): $ERR"; continue; }
  zips+=("$(ls "$dir"/dist/*.zip)")
  check_sums "$clone" "$dir/dist"
  for program in "$dir"/build/release/app/Quorvin.exe "$dir"/build/release/tools/cli/QuorvinCli.exe; do
    [ -f "$program" ] || { fail "$clone: no $program"; continue; }
    leaks=$( (strings -a "$program"; strings -a -el "$program") |
      grep -F -e "$WORK" -e "$REPO" -e "$(realpath "$REPO")" | head -n 3)
    [ -z "$leaks" ] || fail "$clone: $(basename "$program") holds build paths: $leaks"
  done
done

if [ ${#zips[@]} = 2 ]; then
  version=$(sed -n 's/^project(Quorvin VERSION \([0-9.]*\) .*/\1/p' "$REPO/CMakeLists.txt")
  for zip in "${zips[@]}"; do
    [ "$(basename "$zip")" = "Quorvin-$version-win-x64-development.zip" ] || fail "zip named $zip"
  done
  cmp "${zips[0]}" "${zips[1]}" || fail "the two clones' zips differ"
  [ "$(unzip -Z1 "${zips[0]}" | tr '\n' ' ')" = "Quorvin.exe QuorvinCli.exe README.txt " ] ||
    fail "the zip holds $(unzip -Z1 "${zips[0]}" | tr '\n' ' ')"
  unzip -p "${zips[0]}" README.txt >"$WORK/README.txt"
  # CR LF on every line, and the default path and the checksum command in it.
  lf_only=$(grep -c $'[^\r]$\|^$' "$WORK/README.txt")
  [ "$lf_only" = 0 ] || fail "README.txt: $lf_only lines without CR LF"
  grep -qF 'C:\Vandrel\ActiveInfo.txt' "$WORK/README.txt" &&
    grep -qF 'certutil -hashfile' "$WORK/README.txt" || fail "README.txt lacks the path or certutil"
fi
finish
