#!/usr/bin/env bash
# Neither program loads a DLL planted in its own folder or in the current folder. Every
# DLL a program imports that Windows does not take from its KnownDLLs list (its import
# table, and the delay-loaded DLLs of hardening/*.def: GNU ld leaves the delay-import
# directory empty) gets a stand-in in both folders that notes each process it is loaded
# into; wine's loader is told to prefer such native DLLs, which gives it
# Windows' search order for them. The front-end then writes a file and the window
# generates one through the driver; no stand-in may have been loaded by either program.
# A probe whose first static object loads iphlpapi.dll by name shows that the start-up step
# has set the rule before any static object runs; the same probe built without that step
# must load the stand-in, in the same folder under the same overrides: without that, the
# other checks could pass because no stand-in would ever be loaded.
#   planted_dlls.sh MARKER.dll QuorvinCli.exe Quorvin.exe GUI_DRIVER.exe QUORVIN_OPEN.exe
#                   EARLY_PROBE.exe BARE_PROBE.exe KEY DEF_FOLDER WORK
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
marker=$1 cli=$2 window=$3 driver=$4 opener=$5 early=$6 bare=$7 key=$8 defs=$9 work=${10}
. "$here/../wine-env.sh"
quorvin_prepare_prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# On the KnownDLLs list of every Windows from 7 on. Comctl32 comes through the manifest's
# side-by-side assembly, which Windows looks up before any folder.
known=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll "
# imports PROGRAM : the DLL names of its import table, lower case, one a line.
imports() {
  /usr/bin/python3 -c 'import sys, pefile
for entry in pefile.PE(sys.argv[1]).DIRECTORY_ENTRY_IMPORT: print(entry.dll.decode().lower())' "$1"
}
delayed=$(sed -n 's/^LIBRARY "\(.*\)"/\1/p' "$defs"/*.def | tr '[:upper:]' '[:lower:]')

rm -rf "$work"
mkdir -p "$work/cwd"
names=()
for program in "$cli" "$window"; do
  base=$(basename "$program")
  static=$(imports "$program") || { fail "$base: import table not read"; continue; }
  echo "$base imports: $(echo $static)"
  for dll in $static $delayed; do
    [[ $known == *" $dll "* || $dll == comctl32.dll ]] && continue
    [[ " ${names[*]} " == *" $dll "* ]] || names+=("$dll")
  done
  mkdir -p "$work/${base%.exe}"
  cp "$program" "$work/${base%.exe}/"
done
[[ " ${names[*]} " == *" iphlpapi.dll "* ]] || fail "iphlpapi.dll is not among the imports: ${names[*]}"
# Imported by neither: COM loads it for the window's screen-reader names, by the path the
# registry gives its class.
names+=(oleacc.dll)
for dll in "${names[@]}"; do
  for folder in "$work/cwd" "$work/QuorvinCli" "$work/Quorvin"; do cp "$marker" "$folder/$dll"; done
done
native=$(IFS=,; echo "${names[*]%.dll}")
echo "planted: ${names[*]}; WINEDLLOVERRIDES prefers native for $native"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$native=n,b"
cd "$work/cwd" || exit 1

# The probes beside the front-end's stand-ins.
cp "$early" "$bare" "$work/QuorvinCli/"
early_name=$(basename "$early") bare_name=$(basename "$bare")
printed=$(wine "$work/QuorvinCli/$early_name" 2>&1 | tr -d '\r')
[[ $printed == "loaded "* && ${printed,,} != *quorvincli* ]] ||
  fail "$early_name: a static object got '$printed', not System32's iphlpapi.dll"
printed=$(wine "$work/QuorvinCli/$bare_name" 2>&1 | tr -d '\r')
[[ ${printed,,} == *'\quorvincli\iphlpapi.dll' ]] &&
  grep -qi "$bare_name\$" "$work/QuorvinCli/iphlpapi.dll.loaded" 2>/dev/null ||
  fail "$bare_name (no start-up step): the stand-in was not loaded; it got '$printed'"
echo "without the start-up step: $printed"

target='C:\quorvin-planted\ActiveInfo.txt'
rm -rf "$WINEPREFIX/drive_c/quorvin-planted"
wine "$work/QuorvinCli/QuorvinCli.exe" "$target" >"$work/cli-out" 2>"$work/cli-err"
rc=$?
[ "$rc" = 0 ] && [ -s "$WINEPREFIX/drive_c/quorvin-planted/ActiveInfo.txt" ] ||
  fail "QuorvinCli.exe: exit $rc, no file written; it printed: $(head -c 300 "$work/cli-out")"

# The window: the driver's default-path scenario, with the copy beside the stand-ins. In
# a wine session of its own: one that the front-end started has no display.
wineserver -w
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
xvfb-run -a -s "-screen 0 1024x768x24" wine "$driver" generate-default \
  --app "$(windows_path "$work/Quorvin/Quorvin.exe")" --opener "$(windows_path "$opener")" \
  --key "$(windows_path "$key")" >"$work/gui-out" 2>&1 ||
  fail "Quorvin.exe: the generate scenario failed: $(grep -v '^ok' "$work/gui-out" | head -c 300)"
wineserver -w

for loaded in $(find "$work" -name '*.loaded'); do
  by=$(grep -i -e 'QuorvinCli\.exe$' -e 'Quorvin\.exe$' -e "$early_name\$" "$loaded" | sort -u |
    tr -d '\r' | tr '\n' ' ')
  [ -z "$by" ] || fail "${loaded#"$work"/} was loaded by: $by"
done
rm -rf "$WINEPREFIX/drive_c/quorvin-planted"
[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
