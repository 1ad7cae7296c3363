#!/usr/bin/env bash
# The main job: build the Windows programs and run them under wine. With a display
# ($DISPLAY set) it opens Quorvin.exe, the window users run; without one it runs the
# console front-end QuorvinCli.exe, which writes C:\Vandrel\ActiveInfo.txt inside the
# wine prefix, then shows what the file holds, read back with the development key.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build  # the logs below go there
bash scripts/setup.sh
cmake --preset windows >build/windows.configure.log 2>&1 || { cat build/windows.configure.log; exit 1; }
cmake --build --preset windows --target Quorvin quorvin_cli quorvin-open >build/windows.build.log 2>&1 \
  || { tail -n 60 build/windows.build.log; exit 1; }

bin=$root/build/windows
# The window opens in the stand-in for a Chinese Windows that the window tests and
# scripts/screenshot.sh use (its fonts, font links and locale), so it looks as the README
# shows it; the console front-end runs in the plain prefix.
if [ -n "${DISPLAY:-}" ]; then
  export QUORVIN_WINEPREFIX=$bin/wineprefix-window
else
  export QUORVIN_WINEPREFIX=$bin/wineprefix
fi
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

if [ -n "${DISPLAY:-}" ]; then
  quorvin_prepare_window_prefix
  echo "Opening Quorvin.exe on $DISPLAY (prefix $WINEPREFIX)."
  keys_notice
  wine "$bin/app/Quorvin.exe"
  wineserver -w
  exit 0
fi

echo "No display: running the console front-end."
quorvin_prepare_prefix
status=0
wine "$bin/cli/QuorvinCli.exe" || status=$?
file=$WINEPREFIX/drive_c/Vandrel/ActiveInfo.txt
if [ "$status" -ne 0 ]; then
  echo "QuorvinCli.exe ended with exit code $status."
  keys_notice
  wineserver -w
  exit "$status"
fi
echo
echo "Activation information file: C:\\Vandrel\\ActiveInfo.txt in the prefix, that is"
echo "  $file ($(stat -c %s "$file") bytes of Base64)"
echo
echo "What it holds, opened with the development private key:"
wine "$bin/reader/quorvin-open.exe" --key "$root/tests/fixtures/keys/dev-builtin-sealing-private.pem" "$file"
wineserver -w
echo
keys_notice
