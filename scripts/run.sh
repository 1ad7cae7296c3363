#!/usr/bin/env bash
# The main job: build the Windows programs and run them under wine, in one wine prefix
# (build/windows/wineprefix) with a display or without. With a display ($DISPLAY set) it
# opens Quorvin.exe, the window users run; without one it runs the console front-end
# QuorvinCli.exe, which writes C:\Vandrel\ActiveInfo.txt inside the wine prefix. Either way
# it then says where the file went and shows what it holds, read back with the development
# key.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build  # the logs below go there
bash scripts/setup.sh
cmake --preset windows >build/windows.configure.log 2>&1 || { cat build/windows.configure.log; exit 1; }
cmake --build --preset windows --target Quorvin quorvin_cli quorvin-open >build/windows.build.log 2>&1 \
  || { tail -n 60 build/windows.build.log; exit 1; }

bin=$root/build/windows
# One prefix for both: a file the window wrote is where the console run would look, and
# the other way round.
export QUORVIN_WINEPREFIX=$bin/wineprefix
. tests/wine/wine-env.sh

# One line on the keys the programs seal with, from the build's own key settings.
keys_notice() {
  local slot path kinds=()
  for slot in BUILTIN OTHER; do
    path=$(sed -n "s/^QUORVIN_${slot}_SEALING_KEY:[A-Z]*=//p" "$bin/CMakeCache.txt")
    kinds+=("$(cmake -DKEY="$path" -P cmake/CheckSealingKey.cmake 2>/dev/null | awk '{print $2}')")
  done
  case "${kinds[*]}" in
    "release release") echo "Keys: this build seals with release keys." ;;
    *) echo "Keys: this build seals with the development keys (their private halves are in" \
            "tests/fixtures/keys/): anyone with this repository can read its files; not for release." ;;
  esac
}

# show_file WINDOWS_PATH : where the file is, its size and what it holds, opened with the
# development private key by the Windows reader.
show_file() {
  local windows=$1 file
  file=$WINEPREFIX/drive_c/${windows#C:\\}
  file=${file//\\//}
  echo
  echo "Activation information file: $windows in the prefix, that is"
  echo "  $file ($(stat -c %s "$file") bytes of Base64)"
  echo
  echo "What it holds, opened with the development private key:"
  # Under the console run's locale: the reader's text is English either way.
  LANG=C.UTF-8 wine "$bin/reader/quorvin-open.exe" \
    --key "$root/tests/fixtures/keys/dev-builtin-sealing-private.pem" "$file" || true
  wineserver -w
}

if [ -n "${DISPLAY:-}" ]; then
  # The window opens in the stand-in for a Chinese Windows that the window tests and
  # scripts/screenshot.sh use (its fonts, font links and locale), set in this same prefix,
  # so it looks as the README shows it.
  quorvin_prepare_window_prefix
  echo "Opening Quorvin.exe on $DISPLAY (prefix $WINEPREFIX)."
  keys_notice
  stamp=$(mktemp)
  wine "$bin/app/Quorvin.exe"
  wineserver -w
  # What the window wrote: the files of drive C made or replaced while it was open that
  # hold one line of Base64, as an activation file does (wine may write its own files
  # meanwhile). A file written outside drive C is not looked for.
  written=()
  while IFS= read -r -d '' path; do
    if grep -qxE '[A-Za-z0-9+/]+={0,2}' "$path"; then written+=("$path"); fi
  done < <(find "$WINEPREFIX/drive_c" -path "$WINEPREFIX/drive_c/windows" -prune -o \
    -type f -newer "$stamp" -print0)
  rm -f "$stamp"
  if [ ${#written[@]} -eq 0 ]; then
    echo
    echo "The window wrote no file on drive C of the prefix ($WINEPREFIX/drive_c);"
    echo "a file written to another drive is not looked for."
  fi
  for path in "${written[@]}"; do
    relative=${path#"$WINEPREFIX/drive_c/"}
    show_file "C:\\${relative//\//\\}"
  done
  echo
  keys_notice
  exit 0
fi

echo "No display: running the console front-end."
quorvin_prepare_prefix
status=0
wine "$bin/cli/QuorvinCli.exe" || status=$?
if [ "$status" -ne 0 ]; then
  echo "QuorvinCli.exe ended with exit code $status."
  keys_notice
  wineserver -w
  exit "$status"
fi
show_file 'C:\Vandrel\ActiveInfo.txt'
echo
keys_notice
