#!/usr/bin/env bash
# quorvin-provision.cmd under wine's cmd.exe, beside the QuorvinCli.exe it runs: a good run
# (the file opens with the development key to the address its log records as sealed, the
# log ends in "exit 0"), a read-only target (exit 7, the file left as it was), a folder with
# a space that does not exist yet, a trailing backslash, a wrong command line; the
# operating-system text the file holds under each Windows version wine can pose as; names
# with & ^ ) and spaces in the folder, the computer name and the script's own folder, from a
# wrapper that calls the script, and a second machine of such a name, whose file goes beside
# the first one's; no address (exit 4, nothing written); two machines of one name started
# at once, 20 rounds; and QuorvinCli.exe --version.
# Arguments: those of the pipeline tests, then SCRIPT VERSION.
. "$(dirname "$0")/../pipeline/pipeline-env.sh"
SCRIPT=$7
VERSION=$8

start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
# The script waits its turn with ping on 127.0.0.1.
ip -n "$NS" link set lo up || fail "loopback does not come up"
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
grep -qxF "quorvin-provision: wrote \"C:\\prov\\$NAME.txt\""$'\r' "$DRIVE_C/prov/$NAME.log" ||
  fail "good run: the log does not name the file written"

# sealed_in WINDOWS_PATH : the device address the file holds.
sealed_in() {
  decode "$1" "$WORK/sealed.json" &&
    sed -n 's/.*\\"macAddress\\" : \\"\([0-9A-F-]\{17\}\)\\".*/\1/p' "$WORK/sealed.json"
}
# recorded_in LOG : the address the log records as sealed, when it records exactly one.
recorded_in() {
  local lines
  lines=$(tr -d '\r' <"$1" | sed -n 's/^sealed device address: //p')
  [ -n "$lines" ] && [ "$(wc -l <<<"$lines")" = 1 ] && echo "$lines"
}
GOOD=$(sealed_in "C:\\prov\\$NAME.txt")
[ -n "$GOOD" ] && [ "$(recorded_in "$DRIVE_C/prov/$NAME.log")" = "$GOOD" ] ||
  fail "good run: the log does not record the sealed address '$GOOD': $(cat "$DRIVE_C/prov/$NAME.log")"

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
# The file is made aside and moved over the target, so the front-end had its success.
expect_run "read-only target" "$DRIVE_C/prov" 7 "$MSG_SUCCESS"
cmp -s "$WORK/before.txt" "$DRIVE_C/prov/$NAME.txt" || fail "read-only target: the file changed"
grep -qF "quorvin-provision: \"C:\\prov\\$NAME.txt\" is a folder, a read-only file, or in use: it is left as it was" \
  "$DRIVE_C/prov/$NAME.log" || fail "read-only target: the log does not say why: $(cat "$DRIVE_C/prov/$NAME.log")"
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

# folder_holds CASE FOLDER(unix) NAME... : FOLDER holds these names and nothing else (no
# lock folder, no file made aside).
folder_holds() {
  local name=$1 folder=$2
  shift 2
  [ "$(ls -A "$folder" 2>&1 | LC_ALL=C sort | tr '\n' '|')" = "$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' '|')" ] ||
    fail "$name: $folder holds '$(ls -A "$folder" 2>&1 | tr '\n' '|')', expected '$*'"
}

# Names cmd would take apart if they were not quoted: "&" runs what follows it (the wrapper
# puts the trap's MARK.cmd and co.cmd first on PATH, which leave a mark), ")" ends a
# bracketed block, "^" escapes the next character, and the script's own folder is like
# "Program Files (x86)". The wrapper calls the script, as a wrapper must, and goes on
# after it. A caret is not given through "call", which doubles it on Windows: the folders
# with one are given on a wrapper line without it.
ODD_KIT_UNIX="$DRIVE_C/quorvin kit (x86) & co"
CARET_KIT_UNIX="$DRIVE_C/quorvin kit ^x (x86)"
ODD_NAME='LAB&MARK ^x )y'
ODD_FOLDER='C:\prov&MARK )y'
ODD_FOLDER_UNIX="$DRIVE_C/prov&MARK )y"
CARET_FOLDER_UNIX="$DRIVE_C/prov ^x&MARK"
TRAP="$DRIVE_C/quorvin-trap"
CLEANUP_EXTRA+='; rm -rf "$ODD_KIT_UNIX" "$CARET_KIT_UNIX" "$ODD_FOLDER_UNIX" "$CARET_FOLDER_UNIX" "$TRAP"'
rm -rf "$ODD_KIT_UNIX" "$CARET_KIT_UNIX" "$ODD_FOLDER_UNIX" "$CARET_FOLDER_UNIX" "$TRAP"
mkdir -p "$ODD_KIT_UNIX" "$CARET_KIT_UNIX" "$TRAP"
cp "$KIT/QuorvinCli.exe" "$KIT/quorvin-provision.cmd" "$ODD_KIT_UNIX/"
cp "$KIT/QuorvinCli.exe" "$KIT/quorvin-provision.cmd" "$CARET_KIT_UNIX/"
for trap in MARK co; do
  printf '@echo off\r\necho %%~n0>>"C:\\quorvin-trap\\ran.txt"\r\n' >"$TRAP/$trap.cmd"
done
# cmd's own text, as a wrapper file: no quoting by wine's command line in between.
sed 's/$/\r/' >"$KIT/odd-call.cmd" <<'CMD'
@echo off
set "PATH=C:\quorvin-trap;%PATH%"
set "COMPUTERNAME=LAB&MARK ^x )y"
call "C:\quorvin kit (x86) & co\quorvin-provision.cmd" "C:\prov&MARK )y"
set "RC=%ERRORLEVEL%"
echo after the call, exit %RC%
exit /b %RC%
CMD
# The same without "call", as the wrapper's last line: wine's call gives 1 for every other
# exit code than 0 of a batch file it calls (Windows gives the code itself).
sed 's/$/\r/' >"$KIT/odd-last.cmd" <<'CMD'
@echo off
set "PATH=C:\quorvin-trap;%PATH%"
set "COMPUTERNAME=LAB&MARK ^x )y"
"C:\quorvin kit (x86) & co\quorvin-provision.cmd" "C:\prov&MARK )y"
CMD
sed 's/$/\r/' >"$KIT/odd-caret.cmd" <<'CMD'
@echo off
set "PATH=C:\quorvin-trap;%PATH%"
"C:\quorvin kit ^x (x86)\quorvin-provision.cmd" "C:\prov ^x&MARK"
CMD
# wrapped CASE WRAPPER : runs C:\quorvin-kit\WRAPPER.cmd; leaves RC and OUT; nothing ran.
wrapped() {
  in_ns wine cmd /c "C:\\quorvin-kit\\$2.cmd" >"$WORK/out" 2>&1
  RC=$?
  OUT=$(tr -d '\r' <"$WORK/out")
  [ ! -e "$TRAP/ran.txt" ] || fail "$1: a name ran $(tr -d '\r' <"$TRAP/ran.txt" | tr '\n' ' ')"
}

wrapped "odd names" odd-call
[ "$RC" = 0 ] || fail "odd names: exit code $RC: $OUT"
grep -qx "after the call, exit 0" <<<"$OUT" || fail "odd names: the wrapper did not go on after the call: $OUT"
folder_holds "odd names" "$ODD_FOLDER_UNIX" "$ODD_NAME.log" "$ODD_NAME.txt"
FIRST=$(sealed_in "$ODD_FOLDER\\$ODD_NAME.txt")
[ -n "$FIRST" ] && [ "$(recorded_in "$ODD_FOLDER_UNIX/$ODD_NAME.log")" = "$FIRST" ] ||
  fail "odd names: the file does not open to the address its log records"
[ "$(tail -n 1 "$ODD_FOLDER_UNIX/$ODD_NAME.log" | tr -d '\r')" = "exit 0" ] &&
  grep -qxF "quorvin-provision: wrote \"$ODD_FOLDER\\$ODD_NAME.txt\""$'\r' "$ODD_FOLDER_UNIX/$ODD_NAME.log" ||
  fail "odd names: the log: $(cat "$ODD_FOLDER_UNIX/$ODD_NAME.log")"

# And a log that another machine of the share could have written, whose recorded address
# tries to run a command: it records no address, so its file is replaced.
mkdir -p "$CARET_FOLDER_UNIX"
cp "$WORK/before.txt" "$CARET_FOLDER_UNIX/$NAME.txt"
printf 'sealed device address: 02"&MARK&"\r\ndevice address: 0)&MARK (adapter 1)\r\nexit 0\r\n' \
  >"$CARET_FOLDER_UNIX/$NAME.log"
wrapped "a caret" odd-caret
[ "$RC" = 0 ] || fail "a caret: exit code $RC: $OUT"
folder_holds "a caret" "$CARET_FOLDER_UNIX" "$NAME.log" "$NAME.txt"
[ -n "$(sealed_in "C:\\prov ^x&MARK\\$NAME.txt")" ] || fail "a caret: the file does not open"

# A second machine of that name: the first one's file and log stay; the second writes
# NAME-ADDRESS.txt, which opens to its own address, exits 10 and names both addresses.
cp "$ODD_FOLDER_UNIX/$ODD_NAME.txt" "$WORK/first.txt"
cp "$ODD_FOLDER_UNIX/$ODD_NAME.log" "$WORK/first.log"
in_ns wineserver -k 2>/dev/null
wineserver -w
ip -n "$NS" link set eth0 address 02:12:34:56:78:ac && ip -n "$NS" link set eth1 address 02:12:34:56:78:ab ||
  fail "could not give the second machine its addresses"
SECOND=$(device_address_now)
[ -n "$SECOND" ] && [ "$SECOND" != "$FIRST" ] || fail "second machine: device address '$SECOND'"
wrapped "second machine" odd-last
[ "$RC" = 10 ] || fail "second machine: exit code $RC, expected 10: $OUT"
cmp -s "$WORK/first.txt" "$ODD_FOLDER_UNIX/$ODD_NAME.txt" && cmp -s "$WORK/first.log" "$ODD_FOLDER_UNIX/$ODD_NAME.log" ||
  fail "second machine: the first machine's file or log changed"
folder_holds "second machine" "$ODD_FOLDER_UNIX" "$ODD_NAME.log" "$ODD_NAME.txt" \
  "$ODD_NAME-$SECOND.log" "$ODD_NAME-$SECOND.txt"
SECOND_LOG=$ODD_FOLDER_UNIX/$ODD_NAME-$SECOND.log
[ "$(tail -n 1 "$SECOND_LOG" | tr -d '\r')" = "exit 10" ] || fail "second machine: the log does not end in 'exit 10'"
kept="quorvin-provision: kept \"$ODD_FOLDER\\$ODD_NAME.txt\": its log records device address $FIRST, this machine's is $SECOND "
newer="quorvin-provision: this machine's file is \"$ODD_FOLDER\\$ODD_NAME-$SECOND.txt\", newer than \"$ODD_FOLDER\\$ODD_NAME.txt\"; "
grep -qF "$kept" "$SECOND_LOG" && grep -qF "$newer" "$SECOND_LOG" || fail "second machine: the log does not name both files and addresses: $(cat "$SECOND_LOG")"
grep -qF "$kept" <<<"$OUT" || fail "second machine: the script's output does not say which file it kept: $OUT"
[ "$(sealed_in "$ODD_FOLDER\\$ODD_NAME-$SECOND.txt")" = "$SECOND" ] &&
  [ "$(recorded_in "$SECOND_LOG")" = "$SECOND" ] ||
  fail "second machine: $ODD_NAME-$SECOND.txt does not open to the address its name and log give"

# Two machines: a second namespace whose wine session runs from a prefix of its own (one
# wineserver serves one prefix, and lists the adapters of the namespace it started in),
# both reaching the kit and the share through Z:, which is the same Unix folder to both.
NS_B=$NS-b
PREFIX_B=$WINEPREFIX-second
in_b() { ip netns exec "$NS_B" env QUORVIN_WINEPREFIX="$PREFIX_B" WINEPREFIX="$PREFIX_B" "$@"; }
CLEANUP_EXTRA+='; in_b wineserver -k 2>/dev/null; WINEPREFIX=$PREFIX_B wineserver -w 2>/dev/null; quorvin_netns_remove "$NS_B"'
quorvin_netns_remove "$NS_B"
ip netns add "$NS_B" || { fail "no second namespace"; finish; }
ip -n "$NS_B" link set lo up || fail "loopback does not come up in the second namespace"
in_b bash -c ". '$(dirname "$0")/../wine-env.sh'; quorvin_prepare_prefix"
SHARE_UNIX=$WORK/share
mkdir -p "$SHARE_UNIX/kit"
cp "$KIT/QuorvinCli.exe" "$KIT/quorvin-provision.cmd" "$SHARE_UNIX/kit/"
SHARE="Z:${SHARE_UNIX//\//\\}"

# With only loopback, no address: exit 4, said why, and nothing made, not even the folder.
in_b wine cmd /c "$SHARE\\kit\\quorvin-provision.cmd" "$SHARE\\none\\activation" >"$WORK/out" 2>&1
RC=$?
OUT=$(tr -d '\r' <"$WORK/out")
[ "$RC" = 4 ] || fail "no address: exit code $RC, expected 4: $OUT"
grep -q "^quorvin-provision: no valid device address" <<<"$OUT" && grep -q '^device address: none' <<<"$OUT" ||
  fail "no address: the output does not say why: $OUT"
[ ! -e "$SHARE_UNIX/none" ] || fail "no address: $(find "$SHARE_UNIX/none") was made"

in_b wineserver -k 2>/dev/null
WINEPREFIX=$PREFIX_B wineserver -w
ip -n "$NS_B" link add eth0 address 02:12:34:56:79:01 type veth peer name eth1 address 02:12:34:56:79:02 ||
  fail "no links in the second namespace"
NAME_B=$(in_b wine cmd /c 'echo %COMPUTERNAME%' | tr -d '\r\n')
[ "$NAME_B" = "$NAME" ] || fail "the second prefix's computer name is '$NAME_B', not '$NAME'"
in_b wine "$CLI" --adapters >"$WORK/out" 2>&1
ADDRESS_B=$(tr -d '\r' <"$WORK/out" | sed -n 's/^device address: \([0-9A-F-]\{17\}\) .*/\1/p')
ADDRESS_A=$(device_address_now)
[ -n "$ADDRESS_A" ] && [ -n "$ADDRESS_B" ] && [ "$ADDRESS_A" != "$ADDRESS_B" ] ||
  fail "the two machines' device addresses: '$ADDRESS_A' and '$ADDRESS_B'"
# Warm servers, so that both scripts start within the same moment.
in_ns wineserver -p
in_b wineserver -p

# A round: the folder is missing in odd rounds (both make it at once) and empty in even
# ones. Both files stay, each opening to the address of its machine, which its name and its
# log give; each log holds one run alone, and no lock is left.
ROUNDS=20
wins_a=0
started=$SECONDS
for round in $(seq "$ROUNDS"); do
  rm -rf "$SHARE_UNIX/activation"
  [ $((round % 2)) = 0 ] && mkdir "$SHARE_UNIX/activation"
  in_ns wine cmd /c "$SHARE\\kit\\quorvin-provision.cmd" "$SHARE\\activation" >"$WORK/round-a" 2>&1 &
  pid_a=$!
  in_b wine cmd /c "$SHARE\\kit\\quorvin-provision.cmd" "$SHARE\\activation" >"$WORK/round-b" 2>&1 &
  pid_b=$!
  wait "$pid_a"
  rc_a=$?
  wait "$pid_b"
  rc_b=$?
  case "$rc_a $rc_b" in
    "0 10") winner=$ADDRESS_A loser=$ADDRESS_B wins_a=$((wins_a + 1)) ;;
    "10 0") winner=$ADDRESS_B loser=$ADDRESS_A ;;
    *)
      fail "round $round: exit codes $rc_a and $rc_b, expected 0 and 10: $(cat "$WORK/round-a" "$WORK/round-b")"
      continue
      ;;
  esac
  folder_holds "round $round" "$SHARE_UNIX/activation" "$NAME.log" "$NAME.txt" "$NAME-$loser.log" "$NAME-$loser.txt"
  for entry in "$NAME|$winner|0" "$NAME-$loser|$loser|10"; do
    IFS='|' read -r base address code <<<"$entry"
    log=$SHARE_UNIX/activation/$base.log
    [ "$(sealed_in "$SHARE\\activation\\$base.txt")" = "$address" ] ||
      fail "round $round: $base.txt does not open to $address"
    [ "$(recorded_in "$log")" = "$address" ] || fail "round $round: $base.log does not record $address: $(cat "$log")"
    [ "$(grep -c '^exit ' "$log")" = 1 ] && [ "$(tail -n 1 "$log" | tr -d '\r')" = "exit $code" ] ||
      fail "round $round: $base.log is not one run's, ending in 'exit $code': $(cat "$log")"
  done
done
echo "two machines: $ROUNDS rounds in $((SECONDS - started)) s, the first namespace's machine won $wins_a"

run_cli --version
expect "--version" 0 "QuorvinCli.exe $VERSION"
finish
