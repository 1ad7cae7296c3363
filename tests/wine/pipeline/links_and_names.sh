#!/usr/bin/env bash
# What an elevated front-end refuses to write through, and the names Windows would not take
# as typed. Wine's token is elevated, so every run here is an administrator's: a folder or
# a file that is a symbolic link is refused with its cause and nothing lands behind it.
# Besides: reserved device names and names ending in a blank or dot refused before anything
# is made, a target open to writers but not to its replace told as in use, a name of 250
# characters written (its temporary name cut to fit), temporaries of writers no longer
# running removed, and a folder only long paths could make named as such.
# Code page 1252 and an English user: English causes.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
. "$(dirname "$0")/pipeline-env.sh"

ROOT=$DRIVE_C/quorvin-links
ELSEWHERE=$DRIVE_C/quorvin-elsewhere
LONG_NAME=$(printf 'n%.0s' $(seq 250))
CLEANUP_EXTRA='rm -rf "$DRIVE_C/Vandrel" "$ROOT" "$ELSEWHERE" "$DRIVE_C/$LONG_NAME"'
start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
rm -rf "$ROOT" "$ELSEWHERE" "$DRIVE_C/Vandrel"
mkdir -p "$ROOT" "$ELSEWHERE"

# The default folder as a link another account planted: refused, whatever lies below it.
ln -s "$ELSEWHERE" "$DRIVE_C/Vandrel"
LINK_CAUSE='is a link (a junction, symbolic link or mount point); a run with administrator'"'"'s rights writes through no link, since another account may have made it; nothing was written'
run_cli
expect "default folder a link" 7 "$MSG_WRITE" "\"C:\\Vandrel\" $LINK_CAUSE"
run_cli 'C:\Vandrel\sub\ActiveInfo.txt'
expect "below a folder that is a link" 7 "$MSG_WRITE" "\"C:\\Vandrel\" $LINK_CAUSE"
[ -z "$(ls -A "$ELSEWHERE")" ] || fail "link: written behind it: $(ls -A "$ELSEWHERE")"
rm "$DRIVE_C/Vandrel"

# The file itself a link to a file elsewhere. Wine shows a link to a file as a plain file
# (only links to folders as reparse points), so here the refusal cannot be seen; the unit
# tests show it. What must hold all the same: the replace renames over the link and writes
# nothing through it.
mkdir -p "$ROOT/file-link"
printf 'elsewhere' >"$ELSEWHERE/target.txt"
ln -s "$ELSEWHERE/target.txt" "$ROOT/file-link/ActiveInfo.txt"
run_cli 'C:\quorvin-links\file-link\ActiveInfo.txt'
[ "$(cat "$ELSEWHERE/target.txt")" = elsewhere ] || fail "file a link: the file behind it changed"
if [ "$RC" = 0 ]; then
  [ -f "$ROOT/file-link/ActiveInfo.txt" ] && [ ! -L "$ROOT/file-link/ActiveInfo.txt" ] ||
    fail "file a link: written, but the link is still there"
else
  expect "file a link" 7 "$MSG_WRITE" "\"C:\\quorvin-links\\file-link\\ActiveInfo.txt\" $LINK_CAUSE"
fi
expect_no_temporary "file a link" "$ROOT/file-link"

# Names Windows takes for devices, or without their last blank or dot: nothing is made.
RESERVED_CAUSE='is a name Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9), so no file or folder may have it; nothing was made'
BLANK_CAUSE='ends in a blank or a dot, which Windows would drop; nothing was made'
run_cli 'C:\quorvin-links\names\CON'
expect "reserved file name" 7 "$MSG_WRITE" "\"CON\" $RESERVED_CAUSE"
run_cli 'C:\quorvin-links\names\nul.txt'
expect "reserved name with an extension" 7 "$MSG_WRITE" "\"nul.txt\" $RESERVED_CAUSE"
run_cli 'C:\quorvin-links\names\com1\ActiveInfo.txt'
expect "reserved folder name" 6 "$MSG_FOLDER" "\"com1\" $RESERVED_CAUSE"
run_cli 'C:\quorvin-links\names\blank \ActiveInfo.txt'
expect "folder ending in a blank" 6 "$MSG_FOLDER" "the name \"blank \" $BLANK_CAUSE"
run_cli 'C:\quorvin-links\names\ActiveInfo.txt.'
expect "file name ending in a dot" 7 "$MSG_WRITE" "the name \"ActiveInfo.txt.\" $BLANK_CAUSE"
[ ! -e "$ROOT/names" ] || fail "refused names: made $(cd "$ROOT" && find names | tr '\n' ' ')"

# Open to writers but not to being replaced: in use, the previous file as it was.
mkdir -p "$ROOT/shared"
printf 'shared previous' >"$ROOT/shared/ActiveInfo.txt"
mkfifo "$WORK/hold-in"
in_ns wine "$HOLD_FILE" --share-write 'C:\quorvin-links\shared\ActiveInfo.txt' \
  <"$WORK/hold-in" >"$WORK/hold-out" &
exec 3>"$WORK/hold-in"
for _ in $(seq 1200); do grep -q held "$WORK/hold-out" && break; sleep 0.1; done
grep -q held "$WORK/hold-out" || fail "shared target: the holder did not open the file"
run_cli 'C:\quorvin-links\shared\ActiveInfo.txt'
exec 3>&-
wait
expect "open to writers, not to its replace" 7 "$MSG_WRITE" \
  'another program has "C:\quorvin-links\shared\ActiveInfo.txt" open'
[ "$(cat "$ROOT/shared/ActiveInfo.txt")" = "shared previous" ] || fail "shared target: changed"
expect_no_temporary "shared target" "$ROOT/shared"

# A name of 250 characters beside the drive's root: its temporary name is cut to fit.
run_cli "C:\\$LONG_NAME"
expect "name of 250 characters" 0 "$MSG_SUCCESS" "C:\\$LONG_NAME"
[ -s "$DRIVE_C/$LONG_NAME" ] || fail "name of 250 characters: not written"
expect_no_temporary "name of 250 characters" "$DRIVE_C"

# What writers killed in the middle left: gone after the next write into the folder; a
# file that only looks alike stays.
mkdir -p "$ROOT/stale"
for left in ActiveInfo.txt.~99999.tmp other.txt.~99995.tmp; do printf 'half' >"$ROOT/stale/$left"; done
printf 'notes' >"$ROOT/stale/notes.tmp"
run_cli 'C:\quorvin-links\stale\ActiveInfo.txt'
expect "stale temporaries" 0 "$MSG_SUCCESS" 'C:\quorvin-links\stale\ActiveInfo.txt'
[ "$(ls -A "$ROOT/stale" | LC_ALL=C sort | tr '\n' ' ')" = "ActiveInfo.txt notes.tmp " ] ||
  fail "stale temporaries: $ROOT/stale holds $(ls -A "$ROOT/stale" | tr '\n' ' ')"

# A folder of 248 characters: CreateDirectoryW makes it only where long paths are allowed,
# which wine never says. The name of 10 characters keeps the whole within 259.
BAND='C:\quorvin-links\'$(printf 'b%.0s' $(seq 231))
run_cli "$BAND\\abcdef.txt"
expect "folder of 248 characters" 6 "$MSG_FOLDER" \
  "the folder \"$BAND\" is 248 characters long; Windows makes folders of over 247 characters only where long paths are turned on (LongPathsEnabled); nothing was made"
[ ! -e "$ROOT/$(printf 'b%.0s' $(seq 231))" ] || fail "folder of 248 characters: made"

finish
