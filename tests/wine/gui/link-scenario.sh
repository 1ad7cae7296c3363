#!/usr/bin/env bash
# Runs the window scenario generate-through-link (link_scenario.cpp) with C:\Vandrel made a
# symbolic link to a folder of its own, as a user could plant it before an administrator's
# first run, and no C:\Vandrel2, which the scenario writes into; afterwards C:\Vandrel is
# as it was and C:\Vandrel2 gone. Arguments as run-scenario.sh's.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../wine-env.sh"
quorvin_prepare_window_prefix 96 ${QUORVIN_STAND_IN_OPTIONS:-} || exit 1
drive_c=$WINEPREFIX/drive_c
aside=$drive_c/Vandrel.quorvin-aside
elsewhere=$drive_c/quorvin-gui-elsewhere
restore() {
  [ -L "$drive_c/Vandrel" ] && rm "$drive_c/Vandrel"
  [ -e "$aside" ] && mv "$aside" "$drive_c/Vandrel"
  rm -rf "$elsewhere" "$drive_c/Vandrel2"
}
trap restore EXIT
[ -L "$drive_c/Vandrel" ] && rm "$drive_c/Vandrel"
[ -e "$drive_c/Vandrel" ] && { rm -rf "$aside"; mv "$drive_c/Vandrel" "$aside"; }
rm -rf "$elsewhere" "$drive_c/Vandrel2"
mkdir -p "$elsewhere"
ln -s "$elsewhere" "$drive_c/Vandrel"
"$here/run-scenario.sh" "$@" --elsewhere 'C:\quorvin-gui-elsewhere'
