#!/usr/bin/env bash
# QuorvinCli.exe's file decodes to the document built from the known facts, byte for
# byte; the default path creates C:\Vandrel and replaces an existing file; sixteen
# front-ends writing one path at once all succeed and leave one complete file.
. "$(dirname "$0")/pipeline-env.sh"

# Virtual0 comes first (lowest index) and is not wired; eth8 is the first wired link.
start_namespace Virtual1 02:aa:bb:cc:dd:02 Virtual0 02:aa:bb:cc:dd:01 \
                eth7 02:66:77:88:99:bb eth8 02:66:77:88:99:cc
TOTAL_BYTES=$(($(awk '/^MemTotal:/ { print $2 }' /proc/meminfo) * 1024))
in_ns wine "$EXPECTED_DOCUMENT" 02-AA-BB-CC-DD-01 02-66-77-88-99-CC "$TOTAL_BYTES" \
  >"$WORK/expected.json"

rm -rf "$DRIVE_C/Vandrel"
run_cli
expect "default path" 0 "$MSG_SUCCESS" 'C:\Vandrel\ActiveInfo.txt'
[ -d "$DRIVE_C/Vandrel" ] || fail "default path: C:\\Vandrel not created"
decode 'C:\Vandrel\ActiveInfo.txt' "$WORK/decoded.json" || fail "default path: file does not decode"
cmp "$WORK/expected.json" "$WORK/decoded.json" ||
  fail "default path: document differs: $(diff "$WORK/expected.json" "$WORK/decoded.json")"
grep -q . "$WORK/decoded.json" || fail "default path: empty document"

# No byte-order mark, no line ending: Base64 characters only.
if LC_ALL=C grep -q '[^A-Za-z0-9+/=]' "$DRIVE_C/Vandrel/ActiveInfo.txt"; then
  fail "default path: the file holds more than the Base64 text"
fi

printf 'an older activation file, longer than nothing' >"$DRIVE_C/Vandrel/ActiveInfo.txt"
run_cli 'C:\Vandrel\ActiveInfo.txt'
expect "existing file" 0 "$MSG_SUCCESS" 'C:\Vandrel\ActiveInfo.txt'
decode 'C:\Vandrel\ActiveInfo.txt' "$WORK/decoded.json" &&
  cmp -s "$WORK/expected.json" "$WORK/decoded.json" || fail "existing file: not replaced"
expect_no_temporary "existing file" "$DRIVE_C/Vandrel"

# Writers in sixteen processes at once: the activation file lock holds across
# processes, so every one of them succeeds and the file is one of theirs, whole. (What
# wine itself may do to many programs started at once: see run_burst.)
mkdir -p "$DRIVE_C/quorvin-pipe-race"
pids=()
for i in $(seq 16); do
  in_ns wine "$CLI" 'C:\quorvin-pipe-race\ActiveInfo.txt' >"$WORK/race-$i" 2>&1 &
  pids+=($!)
done
for i in $(seq 16); do
  wait "${pids[$((i - 1))]}"
  rc=$?
  message=$(head -n 1 "$WORK/race-$i" | tr -d '\r')
  [ "$rc" = 0 ] && [ "$message" = "$MSG_SUCCESS" ] ||
    fail "sixteen writers: run $i ended with $rc, printed '$message'"
done
decode 'C:\quorvin-pipe-race\ActiveInfo.txt' "$WORK/race.json" &&
  cmp -s "$WORK/expected.json" "$WORK/race.json" || fail "sixteen writers: file does not decode"
expect_no_temporary "sixteen writers" "$DRIVE_C/quorvin-pipe-race"
rm -rf "$DRIVE_C/quorvin-pipe-race" "$DRIVE_C/Vandrel"

finish
