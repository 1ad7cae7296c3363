#!/usr/bin/env bash
# Times Quorvin.exe's start under wine beside its floor (bench/window_floor.cpp: the
# required start-up steps and the same dialog with the platform alone), alternating the
# two in one run on a virtual screen, and prints both medians and their ratio. A start is
# from the process's creation until its dialog is visible (bench/window_start.cpp). Warm
# prefix, one persistent wineserver.
# Usage: bench/window_floor.sh [RUNS] (default 41), after cmake --build --preset windows.
# QUORVIN_BENCH_WINDOW=PATH times another build of Quorvin.exe beside the same floor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-41}
if [ -z "${QUORVIN_ON_SCREEN:-}" ]; then
  export QUORVIN_ON_SCREEN=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
window=${QUORVIN_BENCH_WINDOW:-$root/build/windows/app/Quorvin.exe}
floor=$root/build/windows/bench/quorvin_window_floor.exe
launcher=$root/build/windows/bench/quorvin_window_start.exe
for program in "$window" "$floor" "$launcher"; do
  [ -f "$program" ] || { echo "missing $program: build the windows preset first" >&2; exit 1; }
done
# A prefix of its own, as bench/cli_floor.sh has.
export QUORVIN_WINEPREFIX=${QUORVIN_WINEPREFIX:-$root/build/windows/wineprefix-bench}
. "$root/tests/wine/wine-env.sh"
quorvin_prepare_prefix

wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT

# One start in microseconds; a start that fails stops the bench.
time_start() {
  local us
  us=$(wine "$launcher" "$1" 2>/dev/null | tr -d '\r') || { echo "failed: $1" >&2; exit 1; }
  echo "$us"
}
. "$root/bench/floor_report.sh"

for _ in 1 2 3; do
  time_start "$window" >/dev/null
  time_start "$floor" >/dev/null
done
: >"$WINEPREFIX/bench-window.times"
: >"$WINEPREFIX/bench-floor.times"
for i in $(seq "$runs"); do
  if [ $((i % 2)) = 0 ]; then
    time_start "$window" >>"$WINEPREFIX/bench-window.times"
    time_start "$floor" >>"$WINEPREFIX/bench-floor.times"
  else
    time_start "$floor" >>"$WINEPREFIX/bench-floor.times"
    time_start "$window" >>"$WINEPREFIX/bench-window.times"
  fi
done
echo "runs: $runs each, alternating; a start: until the dialog is visible"
report "Quorvin.exe start" "$WINEPREFIX/bench-window.times" "$WINEPREFIX/bench-floor.times"
rm -f "$WINEPREFIX"/bench-*.times
