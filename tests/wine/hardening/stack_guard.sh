#!/usr/bin/env bash
# The stack protector's own guard (hardening/stack_guard.c), set by the start-up step
# (hardening/startup.cpp): already in place when the C runtime's first initialiser and the
# first C++ static object run, different in every run even when every input another
# process could read is the same, and an overrun ends the program through __fastfail with
# the platform's code for it. Both programs carry that guard and not libssp's, which would
# load the cryptographic provider at every start.
#   stack_guard.sh GUARD_PROBE.exe QuorvinCli.exe Quorvin.exe
set -uo pipefail
. "$(dirname "$0")/../wine-env.sh"
quorvin_prepare_prefix
probe=$1
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The clock, counter, ids and stack all zero in both runs: from them alone (sources 0) the
# two guards are the same, which shows the clues are what is fixed; each unreadable source
# (1 RtlGenRandom, 2 RDRAND) must make them differ.
expected_sources=1
for sources in 0 1 2; do
  first=$(wine "$probe" fixed "$sources" | tr -d '\r')
  second=$(wine "$probe" fixed "$sources" | tr -d '\r')
  echo "fixed clues, sources $sources: $first / $second"
  case $sources:$first in
    0:*" answered 0") [ "$first" = "$second" ] || fail "sources 0: the clues alone gave $first, then $second" ;;
    2:*" answered 0") echo "this processor has no RDRAND: not checked" ;;
    *:*" answered $sources")
      [[ $second == *" answered $sources" ]] || fail "sources $sources: second run printed '$second'"
      [ "${first%% answered*}" != "${second%% answered*}" ] ||
        fail "sources $sources: the same guard twice from the same clues: $first"
      expected_sources=$((expected_sources | sources)) ;;
    *) fail "sources $sources: printed '$first'" ;;
  esac
done

# The guard in use: set before the runtime's first initialiser, made from every source
# that answers here, and another in each run.
guards=()
for run in 1 2 3; do
  line=$(wine "$probe" guard | tr -d '\r')
  if [[ $line =~ ^guard\ ([0-9a-f]{16})\ c\ ([0-9a-f]{16})\ static\ ([0-9a-f]{16})\ sources\ ([0-9]+)$ ]]; then
    guard=${BASH_REMATCH[1]}
    [ "$guard" != 0000000000000000 ] || fail "run $run: the guard is zero"
    [ "${BASH_REMATCH[2]}" = "$guard" ] ||
      fail "run $run: the runtime's first C initialiser saw ${BASH_REMATCH[2]}, not $guard"
    [ "${BASH_REMATCH[3]}" = "$guard" ] || fail "run $run: a static object saw ${BASH_REMATCH[3]}, not $guard"
    [ "${BASH_REMATCH[4]}" = "$expected_sources" ] ||
      fail "run $run: the guard came from sources ${BASH_REMATCH[4]}, not $expected_sources"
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
# caller goes on, through __fastfail: 0xC0000409, of which wine passes the low byte on.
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

# Through __fastfail (int 0x29), which no handler of the program can catch and which
# Windows Error Reporting records; TerminateProcess would leave no record.
x86_64-w64-mingw32-objdump -d --disassemble=__stack_chk_fail "$probe" | grep -q 'int  *$0x29' ||
  fail "__stack_chk_fail does not end the process through __fastfail"

for program in "$@"; do
  grep -aq 'stack buffer overrun detected' "$program" || fail "$(basename "$program"): not this guard"
  ! grep -aq 'stack smashing detected' "$program" || fail "$(basename "$program"): libssp is linked in"
  ! grep -aq 'CryptAcquireContext' "$program" || fail "$(basename "$program"): asks for a cryptographic provider"
done
[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
