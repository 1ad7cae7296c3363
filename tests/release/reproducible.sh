#!/usr/bin/env bash
# One commit released in two clones in different folders, one after the other, gives the
# same zip, MSI and BUILDINFO.txt byte for byte (development keys, unsigned), and no
# folder of either clone is written into the programs. The programs carry the stack
# protector and import system DLLs only; the zip's guide and script are as shipped. The
# commit is REPO's HEAD: changes not committed are not part of this test.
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
  check_buildinfo "$clone" "$dir/dist" "$dir" development
  check_msi "$clone" "$dir/dist"
  for program in "$dir"/build/release/app/Quorvin.exe "$dir"/build/release/cli/QuorvinCli.exe; do
    [ -f "$program" ] || { fail "$clone: no $program"; continue; }
    leaks=$( (strings -a "$program"; strings -a -el "$program") |
      grep -F -e "$WORK" -e "$REPO" -e "$(realpath "$REPO")" | head -n 3)
    [ -z "$leaks" ] || fail "$clone: $(basename "$program") holds build paths: $leaks"
  done
done

# The stack protector: the objects with fixed-size buffers call the check, the programs
# hold their own guard's message (hardening/stack_guard.c, not libssp's), and every
# import is a system DLL.
release_tree=$WORK/one/build/release
for object in device/win32/CMakeFiles/quorvin_device_win32.dir/disk_readers.cpp.obj \
    device/win32/CMakeFiles/quorvin_device_win32.dir/system_readers.cpp.obj \
    device/CMakeFiles/quorvin_device.dir/disk_text.cpp.obj \
    activation/CMakeFiles/quorvin_activation.dir/pipeline.cpp.obj; do
  x86_64-w64-mingw32-nm -u "$release_tree/$object" 2>/dev/null | grep -q ' __stack_chk_fail$' ||
    fail "$object: no stack protector check"
done
system_dlls=" advapi32.dll comctl32.dll gdi32.dll gdiplus.dll iphlpapi.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll "
for program in app/Quorvin.exe cli/QuorvinCli.exe; do
  [ -f "$release_tree/$program" ] || continue
  grep -aq 'stack buffer overrun detected' "$release_tree/$program" ||
    fail "$program: the stack guard is not linked in"
  for dll in $(x86_64-w64-mingw32-objdump -p "$release_tree/$program" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    [[ $system_dlls == *" ${dll,,} "* ]] || fail "$program imports $dll, not a system DLL"
  done
done

if [ ${#zips[@]} = 2 ]; then
  version=$(sed -n 's/^project(Quorvin VERSION \([0-9.]*\) .*/\1/p' "$REPO/CMakeLists.txt")
  for zip in "${zips[@]}"; do
    [ "$(basename "$zip")" = "Quorvin-$version-win-x64-development.zip" ] || fail "zip named $zip"
  done
  cmp "${zips[0]}" "${zips[1]}" || fail "the two clones' zips differ"
  cmp "${zips[0]%.zip}.msi" "${zips[1]%.zip}.msi" || fail "the two clones' MSIs differ"
  msiinfo export "${zips[0]%.zip}.msi" Property | tr -d '\r' | grep -qxF $'ProductName\tQuorvin (development keys)' ||
    fail "the development MSI's product name does not say so"
  cmp "$WORK/one/dist/BUILDINFO.txt" "$WORK/second-clone/dist/BUILDINFO.txt" ||
    fail "the two clones' BUILDINFO.txt differ"
  [ "$(unzip -Z1 "${zips[0]}" | tr '\n' ' ')" = "$ZIP_FILES " ] ||
    fail "the zip holds $(unzip -Z1 "${zips[0]}" | tr '\n' ' ')"
  for text in README.txt quorvin-provision.cmd; do
    unzip -p "${zips[0]}" "$text" >"$WORK/$text"
    lf_only=$(grep -c $'[^\r]$\|^$' "$WORK/$text")
    [ "$lf_only" = 0 ] || fail "$text: $lf_only lines without CR LF"
  done
  # The default path, the checksum and signature commands; and no claim that only the key
  # holder can read the file, in either language.
  for said in 'C:\Vandrel\ActiveInfo.txt' 'certutil -hashfile' 'Get-FileHash' 'signtool verify /pa' \
      'osslsigncode verify -in Quorvin.exe' \
      'sha256sum -c --ignore-missing SHA256SUMS' 'does not prove which machine made it' \
      '不能证明它是哪台电脑生成的'; do
    grep -qF "$said" "$WORK/README.txt" || fail "README.txt does not say '$said'"
  done
  for claim in 'only the holder' '只有持有'; do
    ! grep -qF "$claim" "$WORK/README.txt" || fail "README.txt still says '$claim'"
  done
fi
finish
