# Sourced by the tests that make what must not outlive them: network namespaces (with
# the wineservers and programs inside), tokens, servers.
#
# quorvin_on_exit COMMAND : runs COMMAND however the script ends: at its end, on an error
# exit, on Ctrl-C (SIGINT), SIGTERM and SIGHUP. A later call replaces the command.
#
# No trap sees SIGKILL, and ctest (3.25) ends a test past its TIMEOUT with SIGKILL, to the
# script alone: what it started lives on. So each namespace is named
# quorvin-KIND-PID[-MORE], PID being the script's own ($$), and quorvin_netns_sweep, which
# each namespace test calls before it makes one, removes those whose script is gone.
quorvin_on_exit() {
  trap "$1" EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# quorvin_netns_remove NAME : ends every process inside namespace NAME (politely, then
# with SIGKILL), then removes the namespace. Nothing happens when there is none.
quorvin_netns_remove() {
  local pids signal=TERM tries
  [ -e "/run/netns/$1" ] || return 0
  for tries in $(seq 50); do
    pids=$(ip netns pids "$1" 2>/dev/null)
    [ -n "$pids" ] || break
    # shellcheck disable=SC2086  # one pid a word
    kill -s "$signal" $pids 2>/dev/null
    [ "$tries" -ge 20 ] && signal=KILL  # two seconds to end on their own
    sleep 0.1
  done
  ip netns delete "$1" 2>/dev/null
  return 0
}

# quorvin_netns_sweep : removes the quorvin-KIND-PID[-MORE] namespaces whose PID is no
# longer running (their test was killed).
quorvin_netns_sweep() {
  local path name pid
  for path in /run/netns/quorvin-*; do
    [ -e "$path" ] || continue
    name=${path##*/}
    pid=${name#quorvin-*-}
    pid=${pid%%-*}
    case $pid in '' | *[!0-9]*) continue ;; esac
    [ -d "/proc/$pid" ] && continue
    echo "note: removing the namespace $name, left by a test that was killed" >&2
    quorvin_netns_remove "$name"
  done
}
