#!/usr/bin/env bash
# The stack protector's own guard (hardening/stack_guard.c): set before the C++ static
# objects, different in every run, and an overrun ends the program with the platform's
# code for it. Both programs carry that guard and not libssp's, which would load the
# cryptographic provider at every start.
#   stack_guard.sh GUARD_PROBE.exe QuorvinCli.exe Quorvin.exe
set -uo pipefail
. "$(dirname "$0")/../wine-env.sh"
quorvin_prepare_prefix
probe=$1
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

guards=()
for run in 1 2 3; do
  line=$(wine "$probe" guard | tr -d '\r')
  if [[ $line =~ ^guard\ ([0-9a-f]{16})\ static\ ([0-9a-f]{16})$ ]]; then
    guard=${BASH_REMATCH[1]}
    [ "$guard" != 0000000000000000 ] || fail "run $run: the guard is zero"
    [ "${BASH_REMATCH[2]}" = "$guard" ] || fail "run $run: a static object saw ${BASH_REMATCH[2]}, not $guard"
    [[ " ${guards[*]} " != *" $guard "* ]] || fail "run $run: the guard $guard again"
    guards+=("$guard")
  else
    fail "run $run: printed '$line'"
  fi
done
echo "guards: ${guards[*]}"

out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# Within the buffer the copy returns; past it the check ends the process before the
# caller goes on: 0xC0000409, of which wine passes the low byte on.
wine "$probe" overrun short >"$out" 2>"$err"
rc=$?
[ "$rc" = 0 ] && [ "$(tr -d '\r' <"$out")" = "returned 5" ] ||
  fail "7 characters: exit $rc, printed '$(cat "$out")'"
wine "$probe" overrun "$(printf 'x%.0s' $(seq 64))" >"$out" 2>"$err"
rc=$?
[ "$rc" = $((0xC0000409 & 0xFF)) ] || fail "64 characters: exit $rc, expected 0xC0000409"
[ ! -s "$out" ] || fail "64 characters: the program went on and printed '$(cat "$out")'"
grep -q '^stack buffer overrun detected: the program is ended' "$err" ||
  fail "64 characters: stderr has '$(head -c 200 "$err")'"

for program in "$@"; do
  grep -aq 'stack buffer overrun detected' "$program" || fail "$(basename "$program"): not this guard"
  ! grep -aq 'stack smashing detected' "$program" || fail "$(basename "$program"): libssp is linked in"
  ! grep -aq 'CryptAcquireContext' "$program" || fail "$(basename "$program"): asks for a cryptographic provider"
done
[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
