#!/usr/bin/env bash
# The front-end's own commands on known links: the adapter report, --show against the file
# a generation then writes (and that --show writes nothing), the help spellings, wrong
# command lines, relative, forward-slash, over-long and extended-length paths, and outputs
# that cannot be written. An English user: the lines the front-end adds are its English ones.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
. "$(dirname "$0")/pipeline-env.sh"

# Listed peer first: usbUSB0, virtVirtual0, btBluetooth0, lan0, usbUSB1, lan1.
start_namespace virtVirtual0 02:51:00:00:00:02 usbUSB0 02:51:00:00:00:01 \
                lan0 02:51:00:00:00:04 btBluetooth0 02:51:00:00:00:03 \
                lan1 02:51:00:00:00:06 usbUSB1 02:51:00:00:00:05
ROOT=$DRIVE_C/quorvin-front
rm -rf "$ROOT" "$DRIVE_C/Vandrel"
mkdir -p "$ROOT/cwd"
cd "$ROOT/cwd" || exit 1  # C:\quorvin-front\cwd to the Windows programs

# USB, Virtual and Bluetooth are not wired whatever their type; lower-case words count.
run_cli --adapters
W='type 6 (wired), length 6'
LOCAL='(locally administered)'  # every address here has bit 0x02 set
PREFERRED='passed over: adapter 4, of a preferred kind, was chosen'
expect "adapter report" 0 \
  "adapter 1: \"usbUSB0\", $W, 02-51-00-00-00-01 $LOCAL, kind other: first address; ${PREFERRED/passed over/passed over as the device address}" \
  "adapter 2: \"virtVirtual0\", $W, 02-51-00-00-00-02 $LOCAL, kind other: $PREFERRED" \
  "adapter 3: \"btBluetooth0\", $W, 02-51-00-00-00-03 $LOCAL, kind Bluetooth: $PREFERRED" \
  "adapter 4: \"lan0\", $W, 02-51-00-00-00-04 $LOCAL, kind wired: device address" \
  "adapter 5: \"usbUSB1\", $W, 02-51-00-00-00-05 $LOCAL, kind other: $PREFERRED" \
  "adapter 6: \"lan1\", $W, 02-51-00-00-00-06 $LOCAL, kind wired: passed over: adapter 4, earlier in the list, was chosen" \
  "first address: 02-51-00-00-00-01 (adapter 1)" \
  "device address: 02-51-00-00-00-04 (adapter 4)"

# --show: the document's bytes alone, and nothing made or written anywhere on C:.
touch "$WORK/before"
sleep 1  # file times on the host have whole seconds at worst
in_ns wine "$CLI" --show >"$WORK/show.json" 2>"$WORK/err"
RC=$?
[ "$RC" = 0 ] && [ ! -s "$WORK/err" ] || fail "--show: exit code $RC, stderr $(cat "$WORK/err")"
[ ! -e "$DRIVE_C/Vandrel" ] || fail "--show: C:\\Vandrel was created"
[ -z "$(ls -A "$ROOT/cwd")" ] || fail "--show: the current folder holds $(ls -A "$ROOT/cwd")"
made=$(find "$DRIVE_C" -newer "$WORK/before" -not -path "$DRIVE_C/windows*" \
  -not -path "$DRIVE_C/users*" 2>/dev/null)
[ -z "$made" ] || fail "--show: made or changed $made"

run_cli 'C:\quorvin-front\shown.txt'
expect "generation after --show" 0 "$MSG_SUCCESS" 'C:\quorvin-front\shown.txt'
decode 'C:\quorvin-front\shown.txt' "$WORK/decoded.json" || fail "--show: the file does not decode"
cmp "$WORK/show.json" "$WORK/decoded.json" ||
  fail "--show: differs from the sealed document: $(diff "$WORK/show.json" "$WORK/decoded.json")"
grep -qF '\"macAddress\" : \"02-51-00-00-00-04\"' "$WORK/show.json" || fail "--show: not this machine's"

# To a console (a pseudo-terminal here) the document is shown as text, as wide as it is.
in_ns script -qec "wine '$CLI' --show" /dev/null >"$WORK/console" 2>&1
grep -q '"sdkType" : "Lumetra"' "$WORK/console" || fail "--show on a console: $(cat -v "$WORK/console")"

# Every help spelling prints the same usage on stdout.
run_cli --help
HELP=$OUT
[ "$RC" = 0 ] && [ "${HELP%%$'\n'*}" = "Usage: QuorvinCli.exe [PATH]" ] ||
  fail "--help: exit code $RC, printed '$HELP'"
grep -q -- '--adapters' <<<"$HELP" && grep -q -- '--show' <<<"$HELP" ||
  fail "--help: --show and --adapters are not described"
for spelling in -h /h -? /?; do
  run_cli "$spelling"
  [ "$RC" = 0 ] && [ "$OUT" = "$HELP" ] || fail "$spelling: exit code $RC, printed '$OUT'"
done

# A wrong command line: one line saying what was wrong, then the usage, all on stderr.
wrong() {
  local name=$1 line=$2
  shift 2
  run_cli "$@"
  expect "$name" 64 ""
  [ "$ERR" = "$line"$'\n'"$HELP" ] || fail "$name: stderr '$ERR'"
}
wrong "unknown option" 'QuorvinCli.exe: unknown option "--bogus"' --bogus
wrong "unknown short option" 'QuorvinCli.exe: unknown option "-x"' -x
wrong "second argument" 'QuorvinCli.exe: one argument at most; "b.txt" is a second one' a.txt b.txt
wrong "--show with a path" 'QuorvinCli.exe: one argument at most; "x.txt" is a second one' \
  --show x.txt
[ -z "$(ls -A "$ROOT/cwd")" ] || fail "wrong command lines: wrote $(ls -A "$ROOT/cwd")"

# Paths as scripts give them: relative to the current folder, with "/", with "..".
run_cli 'sub\dir\act.txt'
expect "relative path" 0 "$MSG_SUCCESS" 'C:\quorvin-front\cwd\sub\dir\act.txt'
[ -s "$ROOT/cwd/sub/dir/act.txt" ] || fail "relative path: no file"
run_cli 'C:/quorvin-front/slash/act.txt'
expect "forward slashes" 0 "$MSG_SUCCESS" 'C:\quorvin-front\slash\act.txt'
[ -s "$ROOT/slash/act.txt" ] || fail "forward slashes: no file"
run_cli '..\up.txt'
expect "parent folder" 0 "$MSG_SUCCESS" 'C:\quorvin-front\up.txt'
decode 'C:\quorvin-front\up.txt' "$WORK/up.json" && cmp -s "$WORK/show.json" "$WORK/up.json" ||
  fail "parent folder: the file does not hold the document"

touch "$ROOT/afile"
run_cli 'C:\quorvin-front\afile\act.txt'
expect "a file in a folder's place" 6 "$MSG_FOLDER" \
  '"C:\quorvin-front\afile" is a file, so no folder of that name can be made'

# 300 characters: refused before anything is made. 240 still fit, temporary name and all.
segment=$(printf 'a%.0s' $(seq 56))
LONG='C:\quorvin-front\long'$(printf '\\%s' "$segment" "$segment" "$segment" "$segment")
LONG=$LONG'\'${segment:0:42}'\act.txt'
[ ${#LONG} = 300 ] || fail "over-long path: the test's path has ${#LONG} characters"
run_cli "$LONG"
[ "$RC" = 7 ] && [[ $OUT =~ ^"$MSG_WRITE"$'\n''the path is 300 characters long, the temporary file written beside it '[0-9]+'; the file calls allow 259'$ ]] ||
  fail "over-long path: exit code $RC, printed '$OUT'"
[ ! -e "$ROOT/long" ] || fail "over-long path: left $(find "$ROOT/long")"
FITS=${LONG:0:232}'\act.txt'
run_cli "$FITS"
expect "240 characters" 0 "$MSG_SUCCESS" "$FITS"

# "\\?\" is refused before anything is made, with a cause that names the prefix.
run_cli '\\?\C:\quorvin-front\ext\act.txt'
expect "extended-length prefix" 7 "$MSG_WRITE" \
  'the path begins with "\\?\", a prefix that is not taken; give the path without it'
[ ! -e "$ROOT/ext" ] || fail "extended-length prefix: made $(find "$ROOT/ext")"

# Outputs that cannot be written: a pipe whose reader has gone (a fifo opened at both ends,
# then its reading end closed), and a full drive Q: (a small tmpfs, filled, in a mount
# namespace of its own, which the wineserver must share: it opens the files).
rm -f "$WORK/fifo"
mkfifo "$WORK/fifo"
exec {reader}<>"$WORK/fifo" {writer}>"$WORK/fifo"
exec {reader}<&-
for command in --show --adapters --version; do
  in_ns wine "$CLI" "$command" >&"$writer" 2>"$WORK/err"
  RC=$?
  [ "$RC" = 8 ] || fail "$command into a closed pipe: exit code $RC, stderr $(cat "$WORK/err")"
done
exec {writer}>&-
FULL=$WORK/full
mkdir -p "$FULL"
ln -sfn "$FULL" "$WINEPREFIX/dosdevices/q:"
CLEANUP_EXTRA='rm -f "$WINEPREFIX/dosdevices/q:"'
in_ns wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
WINDOWS_CLI=Z:${CLI//\//\\}
unshare --mount bash -c 'mount -t tmpfs -o size=16k quorvin-full "$1" || exit 90
  dd if=/dev/zero of="$1/filler" bs=4096 2>/dev/null
  ip netns exec "$2" wine cmd /c "$3 --show > Q:\\full.txt"
  rc=$?
  ip netns exec "$2" wineserver -k
  exit $rc' full "$FULL" "$NS" "$WINDOWS_CLI"
RC=$?
[ "$RC" = 8 ] || fail "--show > Q:\\full.txt on a full drive: exit code $RC"
rm -f "$WINEPREFIX/dosdevices/q:"

rm -rf "$ROOT"
finish
