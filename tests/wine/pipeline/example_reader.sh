#!/usr/bin/env bash
# The example reader of docs/format.md (Python's standard library alone) opens a file that
# QuorvinCli.exe wrote to the same bytes as quorvin-open.exe.
. "$(dirname "$0")/pipeline-env.sh"
EXAMPLE=$(dirname "$0")/../../../reader/examples/open_sealed.py

start_namespace eth7 02:66:77:88:99:bb eth8 02:66:77:88:99:cc
rm -rf "$DRIVE_C/quorvin-example"
run_cli 'C:\quorvin-example\ActiveInfo.txt'
expect "written" 0 "$MSG_SUCCESS" 'C:\quorvin-example\ActiveInfo.txt'
decode 'C:\quorvin-example\ActiveInfo.txt' "$WORK/reader.json" ||
  fail "quorvin-open.exe does not open the file: $(cat "$WORK/open-err")"
/usr/bin/python3 "$EXAMPLE" "${PRIVATE_KEY#Z:}" "$DRIVE_C/quorvin-example/ActiveInfo.txt" \
  >"$WORK/example.json" 2>"$WORK/example-err" ||
  fail "the example reader does not open the file: $(cat "$WORK/example-err")"
[ -s "$WORK/reader.json" ] || fail "empty document"
cmp "$WORK/reader.json" "$WORK/example.json" ||
  fail "the readers differ: $(diff "$WORK/reader.json" "$WORK/example.json")"
rm -rf "$DRIVE_C/quorvin-example"

finish
