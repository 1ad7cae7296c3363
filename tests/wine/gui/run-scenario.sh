#!/usr/bin/env bash
# Runs one window scenario of the driver under wine on a virtual screen:
#   run-scenario.sh DRIVER.exe SCENARIO SHOT_DIR [--dpi N] [--after-front-end CLI.exe]
#                   [driver options...]
# It runs in the window tests' stand-in for a Chinese Windows (../wine-env.sh), set to N
# dots per inch (default 96). With --after-front-end, the console front-end first writes
# a file in the same prefix under another locale and then under zh_CN, as a user may
# have done: the window must not see a difference.
# The driver prints "SHOT name x y w h" when a screenshot is due; the picture of that
# screen area is saved as SHOT_DIR/name.png and the driver is told to go on. When it
# prints "ONLY-NEW-FILES C:\a|C:\b", no other file of the prefix's drive C may have
# been written during the scenario.
# With QUORVIN_GUI_ADDRESS (aa:bb:cc:dd:ee:ff) set, the whole wine session runs in a network
# namespace of its own whose one adapter has that address, and the driver is given it as
# --address AA-BB-CC-DD-EE-FF: generations then see a known address, not the host's.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${QUORVIN_ON_SCREEN:-}" ]; then
  export QUORVIN_ON_SCREEN=1
  # Room for the window at 192 dots per inch.
  exec xvfb-run -a -s "-screen 0 2048x1536x24" "$0" "$@"
fi
driver=$1 scenario=$2 shots=$3
shift 3
dpi=96 front_end=
if [ "${1:-}" = --dpi ]; then dpi=$2; shift 2; fi
if [ "${1:-}" = --after-front-end ]; then front_end=$2; shift 2; fi
. "$here/../wine-env.sh"
quorvin_prepare_window_prefix "$dpi" ${QUORVIN_STAND_IN_OPTIONS:-} || exit 1
if [ -n "$front_end" ]; then
  for locale in C.UTF-8 zh_CN.UTF-8; do
    LANG=$locale wine "$front_end" 'C:\quorvin-gui\other-locale\ActiveInfo.txt' >/dev/null 2>&1 ||
      { echo "FAIL  the front-end under $locale"; exit 1; }
    wineserver -w
    echo "ok    the front-end ran under $locale"
  done
  quorvin_prepare_window_prefix "$dpi" ${QUORVIN_STAND_IN_OPTIONS:-} || exit 1
fi
mkdir -p "$shots"

in_namespace=()
if [ -n "${QUORVIN_GUI_ADDRESS:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "FAIL  network namespaces need root"; exit 1; }
  . "$here/../../support/clean-up.sh"
  ns=quorvin-gui-$$
  cleanup_namespace() {
    # The wineserver and its devices run inside the namespace: end them before it goes.
    wineserver -k >/dev/null 2>&1 || true
    quorvin_netns_remove "$ns"
    quorvin_netns_remove "$ns-peer"
  }
  quorvin_on_exit cleanup_namespace
  quorvin_netns_sweep
  wineserver -k >/dev/null 2>&1 || true  # it must start inside the namespace
  wineserver -w
  # The link's far end lives in a second namespace, so the adapter is listed alone.
  ip netns add "$ns" && ip netns add "$ns-peer" &&
    ip -n "$ns" link add lan0 type veth peer name far0 netns "$ns-peer" &&
    ip -n "$ns" link set lan0 address "$QUORVIN_GUI_ADDRESS" ||
    { echo "FAIL  the network namespace cannot be made"; exit 1; }
  in_namespace=(ip netns exec "$ns")
  address=${QUORVIN_GUI_ADDRESS//:/-}
  set -- "$@" --address "${address^^}"
fi

# Unix paths become Z: paths for the Windows programs.
args=()
for arg in "$@"; do
  if [ "${arg#/}" != "$arg" ]; then args+=("Z:${arg//\//\\}"); else args+=("$arg"); fi
done

stamp=$(mktemp)
only_new_files=
# --stand-in: the driver may expect what the stand-in gives, such as its message font.
coproc DRIVER { "${in_namespace[@]}" wine "$driver" "$scenario" --shots --stand-in yes \
  "${args[@]}" 2>&1; }
driver_pid=$DRIVER_PID
# Copies of the coprocess's pipes: bash unsets DRIVER as soon as the driver ends, which a
# quick scenario does while its last lines are still to be read.
exec 3>&"${DRIVER[1]}" 4<&"${DRIVER[0]}"
while IFS= read -r line <&4; do
  line=${line%$'\r'}
  case $line in
    "SHOT "*)
      read -r _ name x y w h <<<"$line"
      import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shots/$name.png"
      echo "saved $shots/$name.png"
      echo done >&3
      ;;
    "ONLY-NEW-FILES "*) only_new_files=${line#ONLY-NEW-FILES } ;;
    *) echo "$line" ;;
  esac
done
wait "$driver_pid"
status=$?
wineserver -w

if [ -n "$only_new_files" ]; then
  expected=()
  IFS='|' read -r -a windows_paths <<<"$only_new_files"
  for path in "${windows_paths[@]}"; do
    path=${path//\\//}
    expected+=("$WINEPREFIX/drive_c/${path#C:/}")
  done
  unexpected=0
  while IFS= read -r file; do
    known=0
    for want in "${expected[@]}"; do [ "$file" = "$want" ] && known=1; done
    if [ $known = 0 ]; then echo "FAIL  a file was written: $file"; unexpected=1; fi
  done < <(find "$WINEPREFIX/drive_c" -type f -newer "$stamp")
  for want in "${expected[@]}"; do
    [ -f "$want" ] || { echo "FAIL  missing: $want"; unexpected=1; }
  done
  [ $unexpected = 0 ] && echo "ok    no file written but the generated ones" || status=1
fi
rm -f "$stamp"
exit $status
