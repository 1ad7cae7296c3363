# Sourced by the pipeline's wine tests. Arguments of every test script:
#   QuorvinCli.exe quorvin-open.exe expected_document.exe PRIVATE_KEY.pem WORK_DIR
#   hold_file.exe
# The wine session runs inside a network namespace whose links the test chooses, so the
# adapter addresses are known; wineserver is ended before and after.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../wine-env.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../../support/clean-up.sh"

CLI=$1
OPENER=$2
EXPECTED_DOCUMENT=$3
PRIVATE_KEY=Z:$4
WORK=$5
HOLD_FILE=$6
NS=quorvin-pipe-$$
DRIVE_C=$WINEPREFIX/drive_c
FAILURES=0

if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
  echo "SKIP: network namespaces need root and ip"
  exit 77
fi

in_ns() { ip netns exec "$NS" "$@"; }

cleanup() {
  in_ns wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  quorvin_netns_remove "$NS"
  [ -n "${CLEANUP_EXTRA:-}" ] && eval "$CLEANUP_EXTRA"
  rm -rf "$WORK"
}

# start_namespace [NAME MAC PEER PEER_MAC]... : veth pairs, both ends inside. No
# arguments leaves only loopback.
start_namespace() {
  # A server still ending outside the namespace would take the new session's programs.
  wineserver -k 2>/dev/null
  wineserver -w
  quorvin_netns_remove "$NS"
  rm -rf "$WORK"
  mkdir -p "$WORK"
  quorvin_on_exit cleanup
  quorvin_netns_sweep
  ip netns add "$NS" || exit 1
  while [ $# -ge 4 ]; do
    ip -n "$NS" link add "$1" address "$2" type veth peer name "$3" address "$4" || exit 1
    shift 4
  done
  in_ns bash -c ". '$(dirname "${BASH_SOURCE[0]}")/../wine-env.sh'; quorvin_prepare_prefix"
}

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# run_cli ARG... : runs QuorvinCli.exe in the namespace; leaves RC, OUT (stdout) and ERR
# (stderr), without carriage returns.
run_cli() {
  in_ns wine "$CLI" "$@" >"$WORK/out" 2>"$WORK/err"
  RC=$?
  OUT=$(tr -d '\r' <"$WORK/out")
  ERR=$(tr -d '\r' <"$WORK/err")
}

# run_burst COUNT PROGRAM ARG... : COUNT copies of PROGRAM started at once in the
# namespace; leaves BURST_RC, their exit codes in order, and the streams of copy I in
# $WORK/burst-out-I and $WORK/burst-err-I.
# Start a persistent wineserver first (in_ns wineserver -p). The one a wine process
# starts for itself runs with -p0 here (Debian's wrapper): it stops whenever the copies
# happen not to overlap and a later copy starts another, and a wine process whose own
# server start fails exits with that server's status without a word.
# Wine could fail to start a program, about once in some thousands of starts: the
# loader's heap lay on the page of the shared user data, and wine exited 1 before any of
# the program ran. bin/wine keeps the heap off it (see there). Should wine fail so all the
# same, its only word is on the err channel of virtual, so the copies run with that on
# (BURST_WINEDEBUG, when set, replaces it) and such a copy is told apart.
run_burst() {
  local count=$1 copy pids=()
  shift
  for copy in $(seq "$count"); do
    WINEDEBUG=${BURST_WINEDEBUG:--all,err+virtual} in_ns wine "$@" >"$WORK/burst-out-$copy" \
      2>"$WORK/burst-err-$copy" &
    pids+=($!)
  done
  BURST_RC=()
  for copy in $(seq "$count"); do
    wait "${pids[copy - 1]}"
    BURST_RC+=($?)
  done
}

# unstarted COPY : true when wine could not start copy COPY of the last burst (see
# run_burst): exit 1, nothing on stdout and wine's own line on stderr.
unstarted() {
  [ "${BURST_RC[$1 - 1]}" = 1 ] && [ ! -s "$WORK/burst-out-$1" ] &&
    grep -q '^err:virtual:.*failed to map the shared user data' "$WORK/burst-err-$1"
}

# expect CASE EXIT_CODE MESSAGE [LINE]... : the outcome of the last run_cli: its exit code
# and all it printed, the message and the lines the front-end adds after it.
expect() {
  local name=$1 code=$2 printed
  shift 2
  printed=$(printf '%s\n' "$@")
  [ "$RC" = "$code" ] || fail "$name: exit code $RC, expected $code (stderr: $ERR)"
  [ "$OUT" = "$printed" ] || fail "$name: printed '$OUT', expected '$printed'"
}

# decode WINDOWS_PATH OUTPUT : the document sealed in the file, via the key holder's reader.
decode() {
  in_ns wine "$OPENER" --key "$PRIVATE_KEY" "$1" >"$2" 2>"$WORK/open-err"
}

# No temporary file of a replacing write may stay behind in FOLDER.
expect_no_temporary() {
  local left
  left=$(find "$2" -maxdepth 1 -name '*.tmp' 2>/dev/null)
  [ -z "$left" ] || fail "$1: temporary files left: $left"
}

# make_locales : the Chinese and English locales wine reads its code pages and languages
# from, made once per build tree and reached through LOCPATH. Made under a lock, aside and
# moved into place: the tests that read them run at the same time.
make_locales() {
  export LOCPATH=$(dirname "$WORK")/locales
  mkdir -p "$LOCPATH"
  local locale
  for locale in zh_CN en_US; do
    (
      flock 9
      [ -d "$LOCPATH/$locale.UTF-8" ] ||
        { rm -rf "$LOCPATH/$locale.new" && localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.new" &&
          mv "$LOCPATH/$locale.new" "$LOCPATH/$locale.UTF-8"; }
    ) 9>"$LOCPATH.lock" || { echo "FAIL: localedef $locale"; exit 1; }
  done
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

MSG_SUCCESS="激活信息文件生成成功！"
MSG_EMPTY="清先选择文件保存路径！"
MSG_TOO_LONG="文件保存路径过长！"
MSG_INVALID_DEVICE="非法设备，唯一标识符不合法！"
MSG_FOLDER="文件目录创建失败！"
MSG_WRITE="文件保存路径无效或无读写权限！"
# The line after the invalid-device message, for an English user.
POINTER="QuorvinCli.exe --adapters lists the adapters it saw and why none was usable."
