#!/usr/bin/env bash
# Twenty front-ends started at once on one path whose last two folders do not exist yet,
# round after round: each run must succeed, however the makes of the folders interleave,
# and each round must leave one complete file and no temporary one. Then the lock: a
# front-end waits while another process holds its folder's lock, writes once it is free,
# and does not wait on a machine-wide mutex that another process holds.
# QUORVIN_CONCURRENT_ROUNDS overrides the number of rounds (to measure).
. "$(dirname "$0")/pipeline-env.sh"

WRITERS=20
# Where folders were tested and then made, about one round in nine lost the race: thirty
# rounds miss it about three times in a hundred.
ROUNDS=${QUORVIN_CONCURRENT_ROUNDS:-30}
TARGET='C:\conc\many\deep\ActiveInfo.txt'

start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
ROOT=$DRIVE_C/conc
rm -rf "$ROOT"
mkdir -p "$ROOT"
# One wineserver for every round, started before the first: see run_burst.
in_ns wineserver -p

started=$SECONDS
failed_runs=0
unstarted_runs=0
failed_rounds=0
kept=()
for round in $(seq "$ROUNDS"); do
  rm -rf "$ROOT/many"
  run_burst "$WRITERS" "$CLI" "$TARGET"
  bad=0
  for writer in $(seq "$WRITERS"); do
    rc=${BURST_RC[writer - 1]}
    if unstarted "$writer"; then
      echo "note: round $round, writer $writer: wine could not start it"
      unstarted_runs=$((unstarted_runs + 1))
      continue
    fi
    out=$(tr -d '\r' <"$WORK/burst-out-$writer")
    if [ "$rc" != 0 ] || [ "$out" != "$MSG_SUCCESS"$'\n'"$TARGET" ]; then
      fail "round $round, writer $writer: exit code $rc, printed '$out'," \
        "stderr '$(tr -d '\r' <"$WORK/burst-err-$writer")'"
      bad=$((bad + 1))
    fi
  done
  failed_runs=$((failed_runs + bad))
  [ "$bad" = 0 ] || failed_rounds=$((failed_rounds + 1))

  left=$(ls -A "$ROOT/many/deep" 2>/dev/null)
  if [ "$left" = ActiveInfo.txt ]; then
    # Kept under C: so that one run of the reader checks every round's file.
    mv "$ROOT/many/deep/ActiveInfo.txt" "$ROOT/round-$round.txt"
    kept+=("C:\\conc\\round-$round.txt")
  else
    fail "round $round: the folder holds '$left', expected ActiveInfo.txt alone"
  fi
done
echo "$failed_runs of $((ROUNDS * WRITERS)) runs failed, in $failed_rounds of $ROUNDS rounds," \
  "$unstarted_runs not started by wine, $((SECONDS - started)) s"

# Complete files: each opens with the development key and is a document this program writes.
if [ ${#kept[@]} -gt 0 ]; then
  in_ns wine "$OPENER" --key "$PRIVATE_KEY" --json --check "${kept[@]}" >"$WORK/check" \
    2>"$WORK/check-err" || fail "the rounds' files: $(tr -d '\r' <"$WORK/check")"
  [ "$(grep -c '^{"file":"[^"]*","status":0,"error":null,"findings":\[\],"document":{' "$WORK/check")" = ${#kept[@]} ] ||
    fail "the rounds' files: not every one opened: $(tr -d '\r' <"$WORK/check")"
fi

# The lock of the target's folder held by another process, taken as the programs take it:
# the front-end waits, and writes only once the holder lets go; the lock file goes with
# its last holder.
LOCKED_DIR=$ROOT/locked/sub
mkdir -p "$LOCKED_DIR"
coproc HOLDER { in_ns wine "$HOLD_FILE" --activation-lock 'C:\conc\locked\sub\ActiveInfo.txt' 2>&1; }
holder_in=${HOLDER[1]}
holder=$HOLDER_PID
read -r -t 60 held <&"${HOLDER[0]}"
if [ "${held%$'\r'}" != held ]; then
  fail "the lock's holder: printed '$held'"
else
  [ -e "$LOCKED_DIR/Quorvin.ActivationFile.lock" ] || fail "the held lock: no lock file"
  in_ns wine "$CLI" 'C:\conc\locked\sub\ActiveInfo.txt' >"$WORK/locked-out" 2>&1 &
  writer=$!
  # Time enough for the write to show if the lock did not hold it back.
  sleep 3
  kill -0 "$writer" 2>/dev/null && [ ! -e "$LOCKED_DIR/ActiveInfo.txt" ] ||
    fail "the writer did not wait for the lock: $(tr -d '\r' <"$WORK/locked-out")"
  exec {holder_in}>&-  # the holder's input ends: it lets go
  holder_in=
  wait "$writer"
  rc=$?
  [ "$rc" = 0 ] && [ -s "$LOCKED_DIR/ActiveInfo.txt" ] ||
    fail "the writer after the lock was let go: exit code $rc, $(tr -d '\r' <"$WORK/locked-out")"
  left=$(ls -A "$LOCKED_DIR" | tr '\n' ' ')
  [ "$left" = "ActiveInfo.txt " ] || fail "after the writes the folder holds '$left'"
fi
[ -z "$holder_in" ] || exec {holder_in}>&-  # also when the holder said nothing useful
wait "$holder"

# The name of the mutex the programs once waited on, made first and owned by another
# process, as any logged-on user could: no writer waits on it.
coproc SQUATTER { in_ns wine "$HOLD_FILE" --machine-mutex 2>&1; }
squatter_in=${SQUATTER[1]}
squatter=$SQUATTER_PID
read -r -t 60 held <&"${SQUATTER[0]}"
if [ "${held%$'\r'}" != held ]; then
  fail "the machine mutex's holder: printed '$held'"
else
  begun=$SECONDS
  rc=0
  in_ns wine "$CLI" 'C:\conc\squatted\ActiveInfo.txt' >"$WORK/squatted-out" 2>&1 || rc=$?
  [ "$rc" = 0 ] && [ -s "$ROOT/squatted/ActiveInfo.txt" ] && [ $((SECONDS - begun)) -lt 20 ] ||
    fail "the writer beside the held machine mutex: exit code $rc after $((SECONDS - begun)) s," \
      "$(tr -d '\r' <"$WORK/squatted-out")"
fi
exec {squatter_in}>&-
wait "$squatter"

rm -rf "$ROOT"
finish
