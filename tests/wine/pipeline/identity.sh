#!/usr/bin/env bash
# What each end says about an identity that may not last, on adapters whose addresses the
# test chooses: a generation on a Hyper-V address and on a locally administered one writes
# the file, exits 0 and names that address on one more line (stderr); a universally
# administered address off the list gives no such line; --adapters shows the notes. Then
# the reader on those files: "identity" in --json, "sameDeviceAs" for two copies of one
# machine's file, and --compare's verdict and exit code. An English user.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
. "$(dirname "$0")/pipeline-env.sh"

# usbUSB0 is listed first and gives the first address (plain); lan0, the only wired
# adapter, the device address. Its address changes between the runs.
PLAIN_FIRST=00:1a:2b:3c:4d:5e
start_namespace lan0 00:1a:2b:3c:4d:5f usbUSB0 "$PLAIN_FIRST"
ROOT=$DRIVE_C/quorvin-identity
CLEANUP_EXTRA='rm -rf "$ROOT"'
rm -rf "$ROOT"
mkdir -p "$ROOT"

# device_address ADDRESS : lan0 takes ADDRESS, in a wine session started afresh.
device_address() {
  in_ns wineserver -k 2>/dev/null
  wineserver -w
  ip -n "$NS" link set lan0 address "$1" || fail "could not set lan0 to $1"
}

# case NAME ADDRESS NOTES : generation and --adapters with lan0 at ADDRESS; NOTES is the
# notes' text, empty for none.
case_of() {
  local name=$1 colons=$2 notes=$3 address line
  address=$(tr 'a-f:' 'A-F-' <<<"$colons")
  device_address "$colons"
  run_cli "C:\\quorvin-identity\\$name.txt"
  expect "$name: generation" 0 "$MSG_SUCCESS" "C:\\quorvin-identity\\$name.txt"
  if [ -z "$notes" ]; then
    [ -z "$ERR" ] || fail "$name: stderr '$ERR', expected nothing"
  else
    line="note: device address $address ($notes): "
    [[ $ERR == "$line"* ]] && [ "$(wc -l <<<"$ERR")" = 1 ] ||
      fail "$name: stderr '$ERR', expected one line starting '$line'"
  fi
  decode "C:\\quorvin-identity\\$name.txt" "$WORK/$name.json" &&
    grep -qF "\\\"macAddress\\\" : \\\"$address\\\"" "$WORK/$name.json" ||
    fail "$name: the file does not open to $address"
  run_cli --adapters
  line=$(grep '^adapter .*"lan0"' <<<"$OUT")
  [ "$RC" = 0 ] && [[ $line == *", $address${notes:+ ($notes)}, kind wired: device address" ]] ||
    fail "$name: --adapters: exit code $RC, lan0's line '$line'"
  grep -qF ', 00-1A-2B-3C-4D-5E, kind other: first address' <<<"$OUT" ||
    fail "$name: --adapters: the plain first address has notes: $OUT"
}

case_of hyperv 00:15:5d:01:02:03 "virtual machine"
case_of local 02:12:34:56:78:9a "locally administered"
case_of plain 00:1a:2b:3c:4d:5f ""
cp "$ROOT/hyperv.txt" "$ROOT/hyperv-copy.txt"

# The reader under wine on what the front-end wrote.
open_json() {
  in_ns wine "$OPENER" --key "$PRIVATE_KEY" --json "$@" >"$WORK/lines" 2>"$WORK/open-err"
  RC=$?
  tr -d '\r' <"$WORK/lines" >"$WORK/lines.txt"
}
F='C:\quorvin-identity'
open_json "$F\\hyperv.txt" "$F\\local.txt" "$F\\plain.txt" "$F\\hyperv-copy.txt"
[ "$RC" = 0 ] || fail "--json: exit code $RC: $(cat "$WORK/open-err")"
mapfile -t lines <"$WORK/lines.txt"
expected_identity=(
  '{"deviceAddress":["virtual machine"],"firstAddress":[],"processor":[]}'
  '{"deviceAddress":["locally administered"],"firstAddress":[],"processor":[]}'
  '{"deviceAddress":[],"firstAddress":[],"processor":[]}'
  '{"deviceAddress":["virtual machine"],"firstAddress":[],"processor":[]}'
)
# The paths as JSON strings: each backslash doubled.
copy_json="\"${F//\\/\\\\}\\\\hyperv-copy.txt\""
original_json="\"${F//\\/\\\\}\\\\hyperv.txt\""
expected_same=("[$copy_json],\"sameDeviceCount\":1" '[],"sameDeviceCount":0' \
  '[],"sameDeviceCount":0' "[$original_json],\"sameDeviceCount\":1")
for i in 0 1 2 3; do
  ending=",\"identity\":${expected_identity[$i]},\"sameDeviceAs\":${expected_same[$i]},\"fileEncoding\":\"utf-8\"}"
  [[ ${lines[$i]-} == *"$ending" ]] || fail "--json line $((i + 1)) does not end in '$ending': ${lines[$i]-}"
done

# compare OLD NEW CODE VERDICT
compare() {
  in_ns wine "$OPENER" --key "$PRIVATE_KEY" --compare "$F\\$1.txt" "$F\\$2.txt" >"$WORK/cmp" 2>&1
  RC=$?
  local first
  first=$(head -n 1 "$WORK/cmp" | tr -d '\r')
  [ "$RC" = "$3" ] && [ "$first" = "verdict: $4" ] ||
    fail "--compare $1 $2: exit code $RC, first line '$first'; expected $3, 'verdict: $4'"
}
compare hyperv hyperv-copy 0 "same machine"
# Wine's drives give no serials: nothing but the addresses can tell.
compare hyperv local 12 "other machine (no disk serials in either file: the verdict rests on the addresses alone)"
finish
