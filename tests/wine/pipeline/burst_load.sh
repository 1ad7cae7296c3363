#!/usr/bin/env bash
# A measurement, not a test: rounds of twenty copies started at once, under full CPU load,
# alternating QuorvinCli.exe (on a path whose folders exist) and a minimal console program,
# counting the runs of each by exit code and showing every failed run's streams.
# Arguments: those of the pipeline tests, then minimal_exit.exe ROUNDS.
# QUORVIN_BURST_SERVER: "left" (default; the wineserver of the last round may still be
#   there, as in the tests), "cold" (none running when a round starts) or "persistent"
#   (one started with -p before the first round).
# QUORVIN_BURST_WINEDEBUG: the WINEDEBUG of the measured runs (default run_burst's).
# QUORVIN_BURST_LOAD: busy loops beside them (default 4, each ended with the measurement).
. "$(dirname "$0")/pipeline-env.sh"

MINIMAL=$7
ROUNDS=${8:-30}
SERVER=${QUORVIN_BURST_SERVER:-left}
LOAD=${QUORVIN_BURST_LOAD:-4}
COPIES=20

LOAD_PIDS=()
CLEANUP_EXTRA='for pid in "${LOAD_PIDS[@]}"; do kill "$pid" 2>/dev/null; done'
start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
mkdir -p "$DRIVE_C/burst"
[ "$SERVER" = persistent ] && in_ns wineserver -p
BURST_WINEDEBUG=${QUORVIN_BURST_WINEDEBUG:--all,err+virtual}

for _ in $(seq "$LOAD"); do
  timeout 1800 bash -c 'while :; do :; done' &
  LOAD_PIDS+=($!)
done

declare -A codes=([cli]="" [minimal]="")
started=$SECONDS
for round in $(seq "$ROUNDS"); do
  for program in cli minimal; do
    if [ "$SERVER" = cold ]; then
      in_ns wineserver -k 2>/dev/null
      in_ns wineserver -w
    fi
    if [ "$program" = cli ]; then
      run_burst "$COPIES" "$CLI" 'C:\burst\ActiveInfo.txt'
    else
      run_burst "$COPIES" "$MINIMAL"
    fi
    for copy in $(seq "$COPIES"); do
      rc=${BURST_RC[copy - 1]}
      codes[$program]+=" $rc"
      [ "$rc" = 0 ] && continue
      unstarted "$copy" && rc="$rc (wine could not start it)"
      echo "round $round, $program, copy $copy: exit code $rc"
      echo "  stdout: $(head -c 300 "$WORK/burst-out-$copy" | tr -d '\r' | cat -v)"
      echo "  stderr ($(wc -l <"$WORK/burst-err-$copy") lines), its last 40:"
      tail -n 40 "$WORK/burst-err-$copy" | cut -c1-300 | sed 's/^/    /'
    done
  done
done

echo "$ROUNDS rounds of $COPIES of each, server $SERVER, $LOAD busy loops," \
  "WINEDEBUG=$BURST_WINEDEBUG, $((SECONDS - started)) s"
for program in cli minimal; do
  echo "$program: exit codes:" $(tr ' ' '\n' <<<"${codes[$program]}" | grep . | sort -n |
    uniq -c | awk '{print $1 " x " $2}' | paste -sd, -)
done
rm -rf "$DRIVE_C/burst"
exit 0
