#!/usr/bin/env bash
# The reader under its sandbox:
#   check-sandbox.sh QUORVIN-OPEN KEY.pem OTHER-KEY.pem VECTORS-FOLDER
# While it waits on standard input for an upload, /proc/PID/status shows the seccomp filter
# (Seccomp: 2) and no new privileges (NoNewPrivs: 1); then the upload opens. Every input
# mode (a file, a folder, a list, two keys, a comparison) says it is confined and prints
# what the unconfined reader prints.
set -uo pipefail
opener=$1 key=$2 other=$3 vectors=$4
work=$(mktemp -d)
reader=
trap '[ -n "$reader" ] && kill "$reader" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
confined='^quorvin-open: confined'

# Standard input: a pipe kept open by this shell, so that the reader waits on it.
mkfifo "$work/upload"
exec 3<>"$work/upload"
"$opener" --verbose --key "$key" - <"$work/upload" >"$work/stdin.out" 2>"$work/stdin.err" 3>&- &
reader=$!
status=
for _ in $(seq 100); do
  status=$(cat "/proc/$reader/status" 2>/dev/null)
  grep -q '^Seccomp:[[:space:]]*2$' <<<"$status" && break
  sleep 0.05
done
grep -q '^Seccomp:[[:space:]]*2$' <<<"$status" || fail "waiting on stdin: no seccomp filter"
grep -q '^NoNewPrivs:[[:space:]]*1$' <<<"$status" || fail "waiting on stdin: NoNewPrivs not 1"
cat "$vectors/machine.sealed" >&3
exec 3>&-
wait "$reader" || fail "standard input: exits $?: $(cat "$work/stdin.err")"
reader=
cmp -s "$work/stdin.out" "$vectors/machine.json" || fail "standard input: not the document"
grep -q "$confined" "$work/stdin.err" || fail "standard input: $(cat "$work/stdin.err")"

printf '%s\n' "$vectors"/*.sealed >"$work/list.txt"
# name|arguments after the reader's own (split on blanks)
modes=(
  "a file|--key $key $vectors/machine.sealed"
  "a folder|--json --key $key $vectors"
  "a list|--json --jobs 3 --key $key --files-from $work/list.txt"
  "files and two keys|--json --key $other --key $key $vectors/quoting.sealed $vectors/machine.sealed"
  "a comparison|--compare --key $key $vectors/machine.sealed $vectors/quoting.sealed"
)
for mode in "${modes[@]}"; do
  name=${mode%%|*}
  read -ra args <<<"${mode#*|}"
  "$opener" --verbose "${args[@]}" >"$work/confined.out" 2>"$work/confined.err"
  code=$?
  "$opener" --no-sandbox "${args[@]}" >"$work/free.out" 2>"$work/free.err"
  [ "$code" = $? ] || fail "$name: exits $code confined, otherwise not"
  [ -s "$work/free.out" ] || fail "$name: printed nothing"
  cmp -s "$work/confined.out" "$work/free.out" || fail "$name: confined, prints otherwise"
  [ "$(grep -c "$confined" "$work/confined.err")" = 1 ] ||
    fail "$name: says $(cat "$work/confined.err")"
done

[ "$failures" = 0 ] && echo "sandbox: all passed"
exit $((failures > 0))
