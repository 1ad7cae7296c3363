#!/usr/bin/env bash
# Takes a picture of the main window as a Chinese Windows shows it: builds Quorvin.exe
# and the window-test driver, opens the window under wine on a virtual screen, in the
# window tests' stand-in for a Chinese Windows, and saves it.
#   scripts/screenshot.sh [--dpi N] [--out FILE | --readme] [BUILD_DIR]
# The picture goes to BUILD_DIR/screenshots/main-window.png unless --out names another
# file; --readme replaces the README's picture, docs/images/main-window.png. BUILD_DIR
# defaults to build/windows (configured with the windows preset when missing); N to 96.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dpi=96 out= build=
while [ $# -gt 0 ]; do
  case $1 in
    --dpi) dpi=$2; shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    --readme) out=$root/docs/images/main-window.png; shift ;;
    -*) echo "usage: $0 [--dpi N] [--out FILE | --readme] [BUILD_DIR]" >&2; exit 2 ;;
    *) build=$(realpath -m "$1"); shift ;;
  esac
done
build=${build:-$root/build/windows}
out=${out:-$build/screenshots/main-window.png}
cd "$root"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset windows >/dev/null
fi
cmake --build "$build" --target Quorvin quorvin-gui-driver >/dev/null
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# The scenario's checks must pass: a picture of a window that shows cut or missing
# text is not kept.
QUORVIN_WINEPREFIX=$build/wineprefix-window tests/wine/gui/run-scenario.sh \
  "$build/tests/wine/gui/quorvin-gui-driver.exe" main-window "$shots" --dpi "$dpi" \
  --app "$build/app/Quorvin.exe" >"$shots/log.txt" || { cat "$shots/log.txt"; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$shots/main-window.png" "$out"
echo "wrote $out"
