#!/usr/bin/env bash
# quorvin-provision.cmd under wine's cmd.exe, beside the QuorvinCli.exe it runs: a good run
# (the file opens with the development key, the log ends in "exit 0"), a read-only target
# (exit 7, the file left as it was), a folder with a space that does not exist yet, a
# trailing backslash, a wrong command line; the operating-system text the file holds under
# each Windows version wine can pose as; a second machine of the same name, whose file goes
# beside the first one's; and QuorvinCli.exe --version.
# Arguments: those of the pipeline tests, then SCRIPT VERSION.
. "$(dirname "$0")/../pipeline/pipeline-env.sh"
SCRIPT=$7
VERSION=$8

start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
KIT=$DRIVE_C/quorvin-kit
rm -rf "$KIT" "$DRIVE_C/prov" "$DRIVE_C/prov with space"
mkdir -p "$KIT"
APP_DEFAULTS='HKCU\Software\Wine\AppDefaults\QuorvinCli.exe'
CLEANUP_EXTRA='wine reg delete "$APP_DEFAULTS" /f >/dev/null 2>&1; rm -rf "$KIT" "$DRIVE_C/prov" "$DRIVE_C/prov with space"'
cp "$CLI" "$KIT/QuorvinCli.exe"
# As the release ships it: CR LF line ends.
sed 's/$/\r/' "$SCRIPT" >"$KIT/quorvin-provision.cmd"
NAME=$(in_ns wine cmd /c 'echo %COMPUTERNAME%' | tr -d '\r\n')
[ -n "$NAME" ] || { fail "wine sets no COMPUTERNAME"; finish; }

# provision FOLDER... : runs the script with these arguments; leaves RC and OUT.
provision() {
  in_ns wine cmd /c 'C:\quorvin-kit\quorvin-provision.cmd' "$@" >"$WORK/out" 2>&1
  RC=$?
  OUT=$(tr -d '\r' <"$WORK/out")
}

# expect_run CASE FOLDER(unix) CODE MESSAGE : exit code, the log's lines (the front-end's
# outcome message first, "exit CODE" last) and nothing else in FOLDER but the two files.
expect_run() {
  local name=$1 folder=$2 code=$3 message=$4 log
  [ "$RC" = "$code" ] || fail "$name: exit code $RC, expected $code: $OUT"
  log=$folder/$NAME.log
  [ -f "$log" ] || { fail "$name: no $log"; return; }
  [ "$(tail -n 1 "$log" | tr -d '\r')" = "exit $code" ] ||
    fail "$name: the log's last line is '$(tail -n 1 "$log")', expected 'exit $code'"
  [ "$(head -n 1 "$log" | tr -d '\r')" = "$message" ] ||
    fail "$name: the log begins '$(head -n 1 "$log")', expected '$message'"
  [ "$(ls -A "$folder" | LC_ALL=C sort | tr '\n' ' ')" = "$NAME.log $NAME.txt " ] ||
    fail "$name: $folder holds $(ls -A "$folder" | tr '\n' ' ')"
}

# expect_opens CASE WINDOWS_PATH : the file holds a document sealed with the development key.
expect_opens() {
  decode "$2" "$WORK/doc.json" && grep -q '"deviceInfo"' "$WORK/doc.json" ||
    fail "$1: $2 does not open with the development key: $(cat "$WORK/open-err")"
}

provision 'C:\prov'
expect_run "good run" "$DRIVE_C/prov" 0 "$MSG_SUCCESS"
expect_opens "good run" "C:\\prov\\$NAME.txt"
grep -qxF "C:\\prov\\$NAME.txt"$'\r' "$DRIVE_C/prov/$NAME.log" ||
  fail "good run: the log does not name the file written"

# What the front-end reports under each Windows version, set for QuorvinCli.exe alone and
# removed afterwards (the prefix is shared). Without a supportedOS entry in the manifest,
# Windows 8, 8.1 and 10 all answer 6.2.
# wine's name | osVersion in the file
versions=(
  "win7|windows 7 6.1" "win2008r2|windows 7 6.1" "win8|windows 10 6.2" "win81|windows 10 6.2"
  "win10|windows 10 6.2" "vista|Windows 2003 6.0"
)
for entry in "${versions[@]}"; do
  IFS='|' read -r version os <<<"$entry"
  in_ns wine reg add "$APP_DEFAULTS" /v Version /t REG_SZ /d "$version" /f >/dev/null 2>&1
  provision 'C:\prov'
  expect_run "$version" "$DRIVE_C/prov" 0 "$MSG_SUCCESS"
  in_ns wine "$OPENER" --key "$PRIVATE_KEY" --device-info "C:\\prov\\$NAME.txt" >"$WORK/info.json" 2>&1
  grep -qF "\"osVersion\" : \"$os\"" "$WORK/info.json" ||
    fail "$version: the file's osVersion is not \"$os\": $(grep osVersion "$WORK/info.json")"
done
in_ns wine reg delete "$APP_DEFAULTS" /f >/dev/null 2>&1

cp "$DRIVE_C/prov/$NAME.txt" "$WORK/before.txt"
in_ns wine cmd /c attrib +r "C:\\prov\\$NAME.txt" >/dev/null 2>&1
provision 'C:\prov'
expect_run "read-only target" "$DRIVE_C/prov" 7 "$MSG_WRITE"
cmp -s "$WORK/before.txt" "$DRIVE_C/prov/$NAME.txt" || fail "read-only target: the file changed"
in_ns wine cmd /c attrib -r "C:\\prov\\$NAME.txt" >/dev/null 2>&1

# A folder with a space, two levels of it missing, and given with a trailing backslash.
provision 'C:\prov with space\new folder\'
expect_run "folder with a space" "$DRIVE_C/prov with space/new folder" 0 "$MSG_SUCCESS"
expect_opens "folder with a space" "C:\\prov with space\\new folder\\$NAME.txt"

provision
[ "$RC" = 64 ] && grep -q '^Usage: quorvin-provision.cmd FOLDER' <<<"$OUT" ||
  fail "no folder: exit $RC, printed '$OUT'"
provision 'C:\prov' 'C:\other'
[ "$RC" = 64 ] || fail "two folders: exit $RC"
[ ! -e "$DRIVE_C/other" ] || fail "two folders: C:\\other was made"

# device_address_now : this namespace's device address, as --adapters gives it.
device_address_now() {
  run_cli --adapters
  sed -n 's/^device address: \([0-9A-F-]\{17\}\) .*/\1/p' <<<"$OUT"
}

# Two machines of one name: the first one's file and log stay; the second writes
# NAME-ADDRESS.txt, which opens to its own address, exits 10 and names both addresses.
FIRST=$(device_address_now)
grep -q "^device address: $FIRST (adapter [12])"$'\r' "$DRIVE_C/prov/$NAME.log" ||
  fail "the log holds no --adapters lines: $(cat "$DRIVE_C/prov/$NAME.log")"
cp "$DRIVE_C/prov/$NAME.txt" "$WORK/first.txt"
cp "$DRIVE_C/prov/$NAME.log" "$WORK/first.log"
in_ns wineserver -k 2>/dev/null
wineserver -w
ip -n "$NS" link set eth0 address 02:12:34:56:78:ac && ip -n "$NS" link set eth1 address 02:12:34:56:78:ab ||
  fail "could not give the second machine its addresses"
SECOND=$(device_address_now)
[ -n "$SECOND" ] && [ "$SECOND" != "$FIRST" ] || fail "second machine: device address '$SECOND'"
provision 'C:\prov'
[ "$RC" = 10 ] || fail "second machine: exit code $RC, expected 10: $OUT"
cmp -s "$WORK/first.txt" "$DRIVE_C/prov/$NAME.txt" && cmp -s "$WORK/first.log" "$DRIVE_C/prov/$NAME.log" ||
  fail "second machine: the first machine's file or log changed"
SECOND_LOG=$DRIVE_C/prov/$NAME-$SECOND.log
[ -f "$SECOND_LOG" ] && [ "$(tail -n 1 "$SECOND_LOG" | tr -d '\r')" = "exit 10" ] ||
  fail "second machine: no $NAME-$SECOND.log ending in 'exit 10'"
grep -qF "quorvin-provision: kept C:\\prov\\$NAME.txt: its log records device address $FIRST, this machine's is $SECOND " "$SECOND_LOG" ||
  fail "second machine: the log does not name both addresses: $(cat "$SECOND_LOG")"
grep -qF "$NAME-$SECOND.txt, newer than C:\\prov\\$NAME.txt" "$SECOND_LOG" ||
  fail "second machine: the log does not say which file is newer"
decode "C:\\prov\\$NAME-$SECOND.txt" "$WORK/second.json" &&
  grep -qF "\\\"macAddress\\\" : \\\"$SECOND\\\"" "$WORK/second.json" ||
  fail "second machine: $NAME-$SECOND.txt does not open to $SECOND"

run_cli --version
expect "--version" 0 "QuorvinCli.exe $VERSION"
finish
