#!/usr/bin/env bash
# Times QuorvinCli.exe end to end under wine beside its floor (bench/cli_floor.cpp: the
# same platform calls and nothing else), alternating the two in one run, and prints both
# medians of wall time and their ratio. Warm prefix, one persistent wineserver.
# Usage: bench/cli_floor.sh [RUNS] (default 41), after cmake --build --preset windows.
# QUORVIN_BENCH_CLI=PATH times another build of QuorvinCli.exe (an earlier commit's)
# beside the same floor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-41}
cli=${QUORVIN_BENCH_CLI:-$root/build/windows/cli/QuorvinCli.exe}
floor=$root/build/windows/bench/quorvin_cli_floor.exe
for program in "$cli" "$floor"; do
  [ -f "$program" ] || { echo "missing $program: build the windows preset first" >&2; exit 1; }
done
# A prefix of its own (made once): the bench ends its wineserver, which would end the
# programs of any wine test running in a shared one.
export QUORVIN_WINEPREFIX=${QUORVIN_WINEPREFIX:-$root/build/windows/wineprefix-bench}
. "$root/tests/wine/wine-env.sh"
quorvin_prepare_prefix
mkdir -p "$WINEPREFIX/drive_c/quorvin-bench"

wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT

# One run's wall time in microseconds; a run that fails stops the bench.
time_run() {
  local start end
  start=$(date +%s%N)
  wine "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
. "$root/bench/floor_report.sh"

# Warm-up: the first runs load the DLLs into the page cache and make the folder. The
# floor writes as many bytes as the front-end's file holds.
time_run "$cli" 'C:\quorvin-bench\cli.txt' >/dev/null
bytes=$(stat -c %s "$WINEPREFIX/drive_c/quorvin-bench/cli.txt")
for _ in 1 2 3; do
  time_run "$cli" 'C:\quorvin-bench\cli.txt' >/dev/null
  time_run "$floor" 'C:\quorvin-bench\floor.txt' "$bytes" >/dev/null
done

: >"$WINEPREFIX/bench-cli.times"
: >"$WINEPREFIX/bench-floor.times"
for i in $(seq "$runs"); do
  # Alternating which goes first keeps a drift in the machine's load out of the ratio.
  if [ $((i % 2)) = 0 ]; then
    time_run "$cli" 'C:\quorvin-bench\cli.txt' >>"$WINEPREFIX/bench-cli.times"
    time_run "$floor" 'C:\quorvin-bench\floor.txt' "$bytes" >>"$WINEPREFIX/bench-floor.times"
  else
    time_run "$floor" 'C:\quorvin-bench\floor.txt' "$bytes" >>"$WINEPREFIX/bench-floor.times"
    time_run "$cli" 'C:\quorvin-bench\cli.txt' >>"$WINEPREFIX/bench-cli.times"
  fi
done
echo "runs: $runs each, alternating; the file: $bytes bytes"
report QuorvinCli.exe "$WINEPREFIX/bench-cli.times" "$WINEPREFIX/bench-floor.times"
rm -rf "$WINEPREFIX/drive_c/quorvin-bench" "$WINEPREFIX"/bench-*.times
