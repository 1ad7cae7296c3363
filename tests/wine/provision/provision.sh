#!/usr/bin/env bash
# QuorvinCli.exe --provision FOLDER under wine: a good run (the file opens with the
# development key to the address its log records as sealed, the log in FOLDER\logs ends in
# "exit 0", and the reader's folder form reads FOLDER without a failed line), a read-only
# target, a folder with a space that does not exist yet, a drive's root, a wrong command
# line; the operating-system text under each Windows version wine can pose as; a hostile
# share (the lock, the log, the logs folder or the target as a link, a folder or a file),
# each refused with its cause and nothing elsewhere touched; quorvin-provision.cmd handing
# over under wine's cmd.exe (odd names, its exit code, no QuorvinCli.exe beside it); no
# address (exit 4, nothing written); two machines of one name started at once, 20 rounds.
# Arguments: those of the pipeline tests, then SCRIPT VERSION.
. "$(dirname "$0")/../pipeline/pipeline-env.sh"
SCRIPT=$7
VERSION=$8

start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
# An interrupted run ends through the EXIT trap too: namespaces and servers go. CTest's
# timeout kills without a word, so the test ends itself a minute before it (CMakeLists.txt).
trap 'exit 143' TERM INT HUP
# Its sleep ends with it, and holds none of the test's streams.
(
  trap 'kill "$sleeper"; exit 0' TERM
  sleep 1440 &
  sleeper=$!
  wait "$sleeper" && kill -TERM $$
) >/dev/null 2>&1 &
WATCHDOG=$!
KIT=$DRIVE_C/quorvin-kit
rm -rf "$KIT" "$DRIVE_C/prov" "$DRIVE_C/prov with space" "$DRIVE_C/hostile"
mkdir -p "$KIT"
APP_DEFAULTS='HKCU\Software\Wine\AppDefaults\QuorvinCli.exe'
ROOT_UNIX=$WORK/root
CLEANUP_EXTRA='kill $WATCHDOG 2>/dev/null; wine reg delete "$APP_DEFAULTS" /f >/dev/null 2>&1; rm -f "$WINEPREFIX/dosdevices/q:"; rm -rf "$KIT" "$DRIVE_C/prov" "$DRIVE_C/prov with space" "$DRIVE_C/hostile"'
cp "$CLI" "$KIT/QuorvinCli.exe"
# As the release ships it: CR LF line ends.
sed 's/$/\r/' "$SCRIPT" >"$KIT/quorvin-provision.cmd"
NAME=$(in_ns wine cmd /c 'echo %COMPUTERNAME%' | tr -d '\r\n')
[ -n "$NAME" ] || { fail "wine sets no COMPUTERNAME"; finish; }

# provision FOLDER... : runs QuorvinCli.exe --provision with these arguments; leaves RC,
# OUT (stdout) and ERR (stderr).
provision() {
  in_ns wine 'C:\quorvin-kit\QuorvinCli.exe' --provision "$@" >"$WORK/out" 2>"$WORK/err"
  RC=$?
  OUT=$(tr -d '\r' <"$WORK/out")
  ERR=$(tr -d '\r' <"$WORK/err")
}

# folder_holds CASE FOLDER(unix) NAME... : FOLDER holds these names and nothing else (no
# lock folder, no file made aside).
folder_holds() {
  local name=$1 folder=$2
  shift 2
  [ "$(ls -A "$folder" 2>&1 | LC_ALL=C sort | tr '\n' '|')" = "$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' '|')" ] ||
    fail "$name: $folder holds '$(ls -A "$folder" 2>&1 | tr '\n' '|')', expected '$*'"
}

# expect_run CASE FOLDER(unix) CODE MESSAGE : exit code, the log's lines (the front-end's
# outcome message first, "exit CODE" last), and nothing else in FOLDER but the file and
# the logs folder.
expect_run() {
  local name=$1 folder=$2 code=$3 message=$4 log
  [ "$RC" = "$code" ] || fail "$name: exit code $RC, expected $code: $OUT $ERR"
  log=$folder/logs/$NAME.log
  [ -f "$log" ] || { fail "$name: no $log"; return; }
  [ "$(tail -n 1 "$log" | tr -d '\r')" = "exit $code" ] ||
    fail "$name: the log's last line is '$(tail -n 1 "$log")', expected 'exit $code'"
  [ "$(head -n 1 "$log" | tr -d '\r')" = "$message" ] ||
    fail "$name: the log begins '$(head -n 1 "$log")', expected '$message'"
  folder_holds "$name" "$folder" "$NAME.txt" logs
  folder_holds "$name" "$folder/logs" "$NAME.log"
}

# expect_opens CASE WINDOWS_PATH : the file holds a document sealed with the development key.
expect_opens() {
  decode "$2" "$WORK/doc.json" && grep -q '"deviceInfo"' "$WORK/doc.json" ||
    fail "$1: $2 does not open with the development key: $(cat "$WORK/open-err")"
}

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

provision 'C:\prov'
expect_run "good run" "$DRIVE_C/prov" 0 "$MSG_SUCCESS"
expect_opens "good run" "C:\\prov\\$NAME.txt"
grep -qxF "quorvin-provision: wrote \"C:\\prov\\$NAME.txt\""$'\r' "$DRIVE_C/prov/logs/$NAME.log" ||
  fail "good run: the log does not name the file written"
[ "$OUT" = "quorvin-provision: wrote \"C:\\prov\\$NAME.txt\"" ] || fail "good run: printed '$OUT'"
GOOD=$(sealed_in "C:\\prov\\$NAME.txt")
[ -n "$GOOD" ] && [ "$(recorded_in "$DRIVE_C/prov/logs/$NAME.log")" = "$GOOD" ] ||
  fail "good run: the log does not record the sealed address '$GOOD': $(cat "$DRIVE_C/prov/logs/$NAME.log")"
# The reader's folder form, as docs/reader.md and docs/administrators.md give it: one line
# for the upload, status 0, and the logs passed over.
in_ns wine "$OPENER" --json --key "$PRIVATE_KEY" 'C:\prov' >"$WORK/folder.json" 2>"$WORK/folder-err"
[ "$?" = 0 ] && [ "$(wc -l <"$WORK/folder.json")" = 1 ] && grep -q '"status":0,' "$WORK/folder.json" ||
  fail "the reader's folder form: $(cat "$WORK/folder.json" "$WORK/folder-err")"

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
  "$DRIVE_C/prov/logs/$NAME.log" || fail "read-only target: the log does not say why: $(cat "$DRIVE_C/prov/logs/$NAME.log")"
in_ns wine cmd /c attrib -r "C:\\prov\\$NAME.txt" >/dev/null 2>&1

# A folder with a space, two levels of it missing, and given with a trailing backslash.
provision 'C:\prov with space\new folder\'
expect_run "folder with a space" "$DRIVE_C/prov with space/new folder" 0 "$MSG_SUCCESS"
expect_opens "folder with a space" "C:\\prov with space\\new folder\\$NAME.txt"

# A drive's root is a folder like any other: Q: is a folder of the work area here.
mkdir -p "$ROOT_UNIX"
ln -sfn "$ROOT_UNIX" "$WINEPREFIX/dosdevices/q:"
provision 'Q:\'
expect_run "a drive's root" "$ROOT_UNIX" 0 "$MSG_SUCCESS"
expect_opens "a drive's root" "Q:\\$NAME.txt"
rm -f "$WINEPREFIX/dosdevices/q:"

provision
[ "$RC" = 64 ] && grep -q '"--provision" needs a FOLDER' <<<"$ERR" ||
  fail "no folder: exit $RC, printed '$ERR'"
provision 'C:\prov' 'C:\other'
[ "$RC" = 64 ] || fail "two folders: exit $RC"
[ ! -e "$DRIVE_C/other" ] || fail "two folders: C:\\other was made"

# A hostile share: what another machine (any machine may write the share) or a user put
# where a run expects its lock, its log, its logs folder or its file. Each is refused with
# its cause, what the link points at is left alone, and nothing is left of the run.
# case | what is put in place (a shell command, run in the folder) | exit code | cause
H=$DRIVE_C/hostile
ELSEWHERE=$WORK/elsewhere
# wine shows a Unix symbolic link to a folder as a link (0x410), one to a file as the file
# itself: the links here point at folders, and one to a file shows what wine's rename does
# with it (the link is replaced, what it pointed at is left).
hostile=(
  "the lock a link|ln -s '$ELSEWHERE' '$NAME.lock'|7|\"C:\\hostile\\$NAME.lock\" is a link (a junction, symbolic link or mount point), not the folder"
  "the lock a file|echo x >'$NAME.lock'|7|\"C:\\hostile\\$NAME.lock\" is a file, not the folder that gives runs of one name their turn"
  "the logs a link|ln -s '$ELSEWHERE' logs|6|\"C:\\hostile\\logs\" is a link (a junction, symbolic link or mount point), not the folder for the logs"
  "the logs a file|echo x >logs|6|\"C:\\hostile\\logs\" is a file, not the folder for the logs"
  "the log a link|mkdir logs && ln -s '$ELSEWHERE' 'logs/$NAME.log'|7|\"C:\\hostile\\logs\\$NAME.log\" is a link (a junction, symbolic link or mount point): it is left as it was, and this run's file is not put in place"
  "the log a folder|mkdir -p 'logs/$NAME.log'|7|\"C:\\hostile\\logs\\$NAME.log\" is a folder: it is left as it was, and this run's file is not put in place"
  "the target a link|ln -s '$ELSEWHERE' '$NAME.txt'|7|\"C:\\hostile\\$NAME.txt\" is a link (a junction, symbolic link or mount point): it is left as it was"
  "the target a folder|mkdir '$NAME.txt'|7|\"C:\\hostile\\$NAME.txt\" is a folder, a read-only file, or in use: it is left as it was"
  "the target a link to a file|ln -s '$ELSEWHERE/precious.txt' '$NAME.txt'|0|wrote \"C:\\hostile\\$NAME.txt\""
)
CLEANUP_EXTRA+='; rm -rf "$ELSEWHERE"'
for entry in "${hostile[@]}"; do
  IFS='|' read -r what put code cause <<<"$entry"
  rm -rf "$H" "$ELSEWHERE"
  mkdir -p "$H" "$ELSEWHERE"
  echo "another machine's" >"$ELSEWHERE/precious.txt"
  (cd "$H" && eval "$put") || { fail "$what: could not prepare it"; continue; }
  find "$H" "$ELSEWHERE" -printf '%p %y %l\n' | LC_ALL=C sort >"$WORK/before-hostile"
  provision 'C:\hostile'
  [ "$RC" = "$code" ] || fail "$what: exit code $RC, expected $code: $ERR"
  grep -qF "quorvin-provision: $cause" <<<"$ERR$OUT" || fail "$what: no line '$cause': $ERR"
  [ "$(cat "$ELSEWHERE/precious.txt")" = "another machine's" ] && [ "$(ls -A "$ELSEWHERE")" = precious.txt ] ||
    fail "$what: the link's target changed: $(ls -lA "$ELSEWHERE")"
  # Every entry stays as it was (a link a link, to the same place); only the logs folder
  # and the run's log may have come, and the file where nothing was in its way.
  find "$H" "$ELSEWHERE" -printf '%p %y %l\n' | LC_ALL=C sort >"$WORK/after-hostile"
  LC_ALL=C comm -13 "$WORK/after-hostile" "$WORK/before-hostile" >"$WORK/gone-hostile"
  LC_ALL=C comm -13 "$WORK/before-hostile" "$WORK/after-hostile" |
    grep -vxF -e "$H/logs d " -e "$H/logs/$NAME.log f " >"$WORK/new-hostile"
  if [ "$code" = 0 ]; then
    grep -vxF "$H/$NAME.txt l $ELSEWHERE/precious.txt" "$WORK/gone-hostile" >"$WORK/gone-other"
    mv "$WORK/gone-other" "$WORK/gone-hostile"
    grep -vxF "$H/$NAME.txt f " "$WORK/new-hostile" >"$WORK/new-other"
    mv "$WORK/new-other" "$WORK/new-hostile"
  fi
  [ ! -s "$WORK/gone-hostile" ] && [ ! -s "$WORK/new-hostile" ] ||
    fail "$what: gone: $(cat "$WORK/gone-hostile"); new: $(cat "$WORK/new-hostile")"
done

# The script hands over: its arguments as given, inside their quotes, and the exit code
# back. Names cmd would take apart if they were not quoted: "&" runs what follows it (the
# wrapper puts the trap's MARK.cmd and co.cmd first on PATH, which leave a mark), ")" ends
# a bracketed block, and the script's own folder is like "Program Files (x86)". The
# computer name comes from %COMPUTERNAME%, as the front-end reads it.
ODD_KIT_UNIX="$DRIVE_C/quorvin kit (x86) & co"
ODD_NAME='LAB&MARK ^x )y'
ODD_FOLDER_UNIX="$DRIVE_C/prov&MARK )y"
TRAP="$DRIVE_C/quorvin-trap"
CLEANUP_EXTRA+='; rm -rf "$ODD_KIT_UNIX" "$ODD_FOLDER_UNIX" "$TRAP"'
rm -rf "$ODD_KIT_UNIX" "$ODD_FOLDER_UNIX" "$TRAP"
mkdir -p "$ODD_KIT_UNIX" "$TRAP"
cp "$KIT/QuorvinCli.exe" "$KIT/quorvin-provision.cmd" "$ODD_KIT_UNIX/"
for trap in MARK co; do
  printf '@echo off\r\necho %%~n0>>"C:\\quorvin-trap\\ran.txt"\r\n' >"$TRAP/$trap.cmd"
done
sed 's/$/\r/' >"$KIT/odd-call.cmd" <<'CMD'
@echo off
set "PATH=C:\quorvin-trap;%PATH%"
set "COMPUTERNAME=LAB&MARK ^x )y"
call "C:\quorvin kit (x86) & co\quorvin-provision.cmd" "C:\prov&MARK )y"
set "RC=%ERRORLEVEL%"
echo after the call, exit %RC%
exit /b %RC%
CMD
# wrapped CASE COMMAND... : runs it under cmd; leaves RC and OUT; nothing ran.
wrapped() {
  local name=$1
  shift
  in_ns wine cmd /c "$@" >"$WORK/out" 2>&1
  RC=$?
  OUT=$(tr -d '\r' <"$WORK/out")
  [ ! -e "$TRAP/ran.txt" ] || fail "$name: a name ran $(tr -d '\r' <"$TRAP/ran.txt" | tr '\n' ' ')"
}
wrapped "odd names" 'C:\quorvin-kit\odd-call.cmd'
[ "$RC" = 0 ] || fail "odd names: exit code $RC: $OUT"
grep -qx "after the call, exit 0" <<<"$OUT" || fail "odd names: the wrapper did not go on after the call: $OUT"
folder_holds "odd names" "$ODD_FOLDER_UNIX" "$ODD_NAME.txt" logs
[ -n "$(sealed_in "C:\\prov&MARK )y\\$ODD_NAME.txt")" ] &&
  [ "$(tail -n 1 "$ODD_FOLDER_UNIX/logs/$ODD_NAME.log" | tr -d '\r')" = "exit 0" ] ||
  fail "odd names: the file or the log: $(cat "$ODD_FOLDER_UNIX/logs/$ODD_NAME.log")"
# A code other than 0 comes back as it is (the script as cmd's own command, not called).
wrapped "the script's exit code" 'C:\quorvin-kit\quorvin-provision.cmd'
[ "$RC" = 64 ] && grep -q '"--provision" needs a FOLDER' <<<"$OUT" || fail "the script's exit code: $RC: $OUT"
# Without QuorvinCli.exe beside it, 9009; a Linux shell sees a process's exit code modulo
# 256, so wine's cmd.exe gives it to this one as 49.
rm "$ODD_KIT_UNIX/QuorvinCli.exe"
printf '@echo off\r\n"C:\\quorvin kit (x86) & co\\quorvin-provision.cmd" "C:\\prov"\r\n' >"$KIT/no-cli.cmd"
wrapped "no QuorvinCli.exe" 'C:\quorvin-kit\no-cli.cmd'
[ "$RC" = 49 ] && grep -q '^quorvin-provision: no QuorvinCli.exe beside this script' <<<"$OUT" ||
  fail "no QuorvinCli.exe: exit $RC, expected 49 (9009 modulo 256): $OUT"

# Two machines: a second namespace whose wine session runs from a prefix of its own (one
# wineserver serves one prefix, and lists the adapters of the namespace it started in),
# both reaching the kit and the share through Z:, which is the same Unix folder to both.
NS_B=$NS-b
PREFIX_B=$WINEPREFIX-second
in_b() { ip netns exec "$NS_B" env QUORVIN_WINEPREFIX="$PREFIX_B" WINEPREFIX="$PREFIX_B" "$@"; }
CLEANUP_EXTRA+='; in_b wineserver -k 2>/dev/null; WINEPREFIX=$PREFIX_B wineserver -w 2>/dev/null; quorvin_netns_remove "$NS_B"'
quorvin_netns_remove "$NS_B"
ip netns add "$NS_B" || { fail "no second namespace"; finish; }
in_b bash -c ". '$(dirname "$0")/../wine-env.sh'; quorvin_prepare_prefix"
SHARE_UNIX=$WORK/share
mkdir -p "$SHARE_UNIX/kit"
cp "$KIT/QuorvinCli.exe" "$SHARE_UNIX/kit/"
SHARE="Z:${SHARE_UNIX//\//\\}"

# With only loopback, no address: exit 4, said why, and nothing made, not even the folder.
in_b wine "$SHARE\\kit\\QuorvinCli.exe" --provision "$SHARE\\none\\activation" >"$WORK/out" 2>&1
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
run_cli --adapters
ADDRESS_A=$(sed -n 's/^device address: \([0-9A-F-]\{17\}\) .*/\1/p' <<<"$OUT")
[ -n "$ADDRESS_A" ] && [ -n "$ADDRESS_B" ] && [ "$ADDRESS_A" != "$ADDRESS_B" ] ||
  fail "the two machines' device addresses: '$ADDRESS_A' and '$ADDRESS_B'"
# Warm servers, so that both front-ends start within the same moment.
in_ns wineserver -p
in_b wineserver -p

# A round: the folder is missing in odd rounds (both make it at once) and empty in even
# ones. Both files stay, each opening to the address of its machine, which its name and its
# log give; each log holds one run alone, and no lock is left.
ROUNDS=20
wins_a=0
started=$SECONDS
echo "before the rounds: $SECONDS s"
for round in $(seq "$ROUNDS"); do
  rm -rf "$SHARE_UNIX/activation"
  [ $((round % 2)) = 0 ] && mkdir "$SHARE_UNIX/activation"
  in_ns wine "$SHARE\\kit\\QuorvinCli.exe" --provision "$SHARE\\activation" >"$WORK/round-a" 2>&1 &
  pid_a=$!
  in_b wine "$SHARE\\kit\\QuorvinCli.exe" --provision "$SHARE\\activation" >"$WORK/round-b" 2>&1 &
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
  folder_holds "round $round" "$SHARE_UNIX/activation" "$NAME.txt" "$NAME-$loser.txt" logs
  folder_holds "round $round" "$SHARE_UNIX/activation/logs" "$NAME.log" "$NAME-$loser.log"
  for entry in "$NAME|$winner|0" "$NAME-$loser|$loser|10"; do
    IFS='|' read -r base address code <<<"$entry"
    log=$SHARE_UNIX/activation/logs/$base.log
    [ "$(sealed_in "$SHARE\\activation\\$base.txt")" = "$address" ] ||
      fail "round $round: $base.txt does not open to $address"
    [ "$(recorded_in "$log")" = "$address" ] || fail "round $round: $base.log does not record $address: $(cat "$log")"
    [ "$(grep -c '^exit ' "$log")" = 1 ] && [ "$(tail -n 1 "$log" | tr -d '\r')" = "exit $code" ] ||
      fail "round $round: $base.log is not one run's, ending in 'exit $code': $(cat "$log")"
  done
  # The winner's log names the file it wrote, the other's the file it kept and its own.
  grep -qF "quorvin-provision: wrote \"$SHARE\\activation\\$NAME.txt\"" "$SHARE_UNIX/activation/logs/$NAME.log" &&
    grep -qF "quorvin-provision: kept \"$SHARE\\activation\\$NAME.txt\": its log records device address $winner, this machine's is $loser " \
      "$SHARE_UNIX/activation/logs/$NAME-$loser.log" ||
    fail "round $round: the logs' lines: $(cat "$SHARE_UNIX/activation/logs/"*.log)"
done
# The reader's folder form on the share the two machines wrote: both uploads, no other line.
in_ns wine "$OPENER" --json --key "$PRIVATE_KEY" "$SHARE\\activation" >"$WORK/folder.json" 2>"$WORK/folder-err"
[ "$?" = 0 ] && [ "$(grep -c '"status":0,' "$WORK/folder.json")" = 2 ] && [ "$(wc -l <"$WORK/folder.json")" = 2 ] ||
  fail "the reader's folder form on the share: $(cat "$WORK/folder.json" "$WORK/folder-err")"
echo "two machines: $ROUNDS rounds in $((SECONDS - started)) s, the first namespace's machine won $wins_a"

run_cli --version
expect "--version" 0 "QuorvinCli.exe $VERSION"
finish
