#!/usr/bin/env bash
# The outcomes of QuorvinCli.exe that the file system decides, each with what it leaves
# behind and the cause line the front-end adds: empty path, bare file name, trailing
# backslash, characters outside the code page, a full disk, a read-only or locked target
# and a path over 1,023 bytes.
# Code page 1252, so that Chinese characters become "?", and an English user: English causes.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
. "$(dirname "$0")/pipeline-env.sh"

FULL=$WORK/full
CLEANUP_EXTRA='rm -f "$WINEPREFIX/dosdevices/q:"; umount "$FULL" 2>/dev/null'
start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
ROOT=$DRIVE_C/quorvin-pipe
rm -rf "$ROOT"
mkdir -p "$ROOT"
cd "$WORK" || exit 1  # where a bare file name would land

run_cli ''
expect "empty path" 2 "$MSG_EMPTY"

# The command line itself: help on stdout, anything else refused with nothing there.
run_cli --help
[ "$RC" = 0 ] && grep -q '^  7 ' <<<"$OUT" || fail "--help: exit $RC, printed '$OUT'"
run_cli --path 'C:\quorvin-pipe\x.txt'
expect "two arguments" 64 ""
run_cli --bogus
expect "unknown option" 64 ""
[ -z "$(ls -A "$ROOT")" ] || fail "command line: $ROOT holds $(ls -A "$ROOT")"

# A bare file name lands in the current folder, which wine shows on drive Z:.
run_cli 'ActiveInfo.txt'
expect "bare file name" 0 "$MSG_SUCCESS" "Z:$(tr / '\\' <<<"$WORK")\\ActiveInfo.txt"
[ -s "$WORK/ActiveInfo.txt" ] || fail "bare file name: no file in the current folder"

run_cli 'C:\quorvin-pipe\a\b\'
expect "trailing backslash" 7 "$MSG_WRITE" '"C:\quorvin-pipe\a\b\" names a folder, not a file'
[ -d "$ROOT/a/b" ] || fail "trailing backslash: folders not created"
[ -z "$(ls -A "$ROOT/a/b")" ] || fail "trailing backslash: left $(ls -A "$ROOT/a/b")"

run_cli 'C:\quorvin-pipe\a\b'
expect "path naming a folder" 7 "$MSG_WRITE" '"C:\quorvin-pipe\a\b" is a folder'
[ -d "$ROOT/a/b" ] && [ "$(ls -A "$ROOT/a")" = b ] ||
  fail "path naming a folder: $ROOT/a holds $(ls -A "$ROOT/a")"

run_cli 'C:\quorvin-pipe\测试\ActiveInfo.txt'
expect "outside the code page in the folder" 6 "$MSG_FOLDER" \
  "the folder's path holds characters the ANSI code page cannot represent: \"测试\""
run_cli 'C:\quorvin-pipe\c\测试.txt'
expect "outside the code page in the file name" 7 "$MSG_WRITE" \
  "the file's name holds characters the ANSI code page cannot represent: \"测试\""
[ -d "$ROOT/c" ] || fail "outside the code page in the file name: folder not created"
[ -z "$(ls -A "$ROOT/c")" ] || fail "outside the code page in the file name: left $(ls -A "$ROOT/c")"
[ "$(ls -A "$ROOT" | sort | tr '\n' ' ')" = "a c " ] ||
  fail "outside the code page: $ROOT holds $(ls -A "$ROOT")"

mkdir -p "$ROOT/ro"
printf 'read-only previous' >"$ROOT/ro/ActiveInfo.txt"
chmod 444 "$ROOT/ro/ActiveInfo.txt"
run_cli 'C:\quorvin-pipe\ro\ActiveInfo.txt'
expect "read-only target" 7 "$MSG_WRITE" \
  '"C:\quorvin-pipe\ro\ActiveInfo.txt" is a read-only file'
[ "$(cat "$ROOT/ro/ActiveInfo.txt")" = "read-only previous" ] || fail "read-only target: changed"
expect_no_temporary "read-only target" "$ROOT/ro"

# A target that another program keeps open against writers.
mkdir -p "$ROOT/locked"
printf 'locked previous' >"$ROOT/locked/ActiveInfo.txt"
mkfifo "$WORK/hold-in"
in_ns wine "$HOLD_FILE" 'C:\quorvin-pipe\locked\ActiveInfo.txt' <"$WORK/hold-in" >"$WORK/hold-out" &
exec 3>"$WORK/hold-in"
# The holder boots a wine session of its own first: seconds under load; 2 minutes at most.
for _ in $(seq 1200); do grep -q held "$WORK/hold-out" && break; sleep 0.1; done
grep -q held "$WORK/hold-out" || fail "locked target: the holder did not open the file"
run_cli 'C:\quorvin-pipe\locked\ActiveInfo.txt'
exec 3>&-
wait
expect "locked target" 7 "$MSG_WRITE" \
  'another program has "C:\quorvin-pipe\locked\ActiveInfo.txt" open'
[ "$(cat "$ROOT/locked/ActiveInfo.txt")" = "locked previous" ] || fail "locked target: changed"
expect_no_temporary "locked target" "$ROOT/locked"

LONG='C:\quorvin-pipe\long\'$(printf 'a%.0s' $(seq 1100))
run_cli "$LONG"
expect "path over 1,023 bytes" 3 "$MSG_TOO_LONG"
[ ! -e "$ROOT/long" ] || fail "path over 1,023 bytes: folder created"

# A full disk: a small tmpfs as drive Q:. Wine reads the new drive letter only in a
# fresh session. A first run shows that the drive works; its file is the previous one.
mkdir -p "$FULL"
mount -t tmpfs -o size=128k tmpfs "$FULL" || exit 1
ln -sfn "$FULL" "$WINEPREFIX/dosdevices/q:"
in_ns wineserver -k
wineserver -w
run_cli 'Q:\ActiveInfo.txt'
expect "empty drive" 0 "$MSG_SUCCESS" 'Q:\ActiveInfo.txt'
cp "$FULL/ActiveInfo.txt" "$WORK/previous"
dd if=/dev/zero of="$FULL/filler" bs=4k 2>/dev/null
run_cli 'Q:\ActiveInfo.txt'
[ "$RC" = 7 ] && [[ $OUT =~ ^"$MSG_WRITE"$'\n''the disk of "Q:\" has '[0-9]+' bytes free, the file needs 9900'$ ]] ||
  fail "full disk: exit code $RC, printed '$OUT'"
cmp -s "$FULL/ActiveInfo.txt" "$WORK/previous" || fail "full disk: previous file changed"
expect_no_temporary "full disk" "$FULL"

rm -rf "$ROOT"
finish
