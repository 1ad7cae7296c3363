#!/usr/bin/env bash
# Regenerates docs/images/main-window.png, the README's picture of the main window:
# builds Quorvin.exe and the window-test driver, opens the window under wine on a
# virtual screen and saves it. Usage: scripts/screenshot.sh [BUILD_DIR]
# (default build/windows, configured with the windows preset when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/windows}")
cd "$root"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset windows >/dev/null
fi
cmake --build "$build" --target Quorvin quorvin-gui-driver >/dev/null
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
QUORVIN_WINEPREFIX=$build/wineprefix tests/wine/gui/run-scenario.sh \
  "$build/tests/wine/gui/quorvin-gui-driver.exe" main-window "$shots" --app "$build/app/Quorvin.exe" \
  >"$shots/log.txt" || { cat "$shots/log.txt"; exit 1; }
mkdir -p docs/images
cp "$shots/main-window.png" docs/images/main-window.png
echo "wrote docs/images/main-window.png"
