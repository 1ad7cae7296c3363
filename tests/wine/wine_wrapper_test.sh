#!/usr/bin/env bash
# The tests' wine wrapper (bin/wine) runs the real wine, unrandomized, whatever
# QUORVIN_REAL_WINE says, and never itself: unset or naming the wrapper while bin/ is first
# on PATH, it takes the next wine on PATH; with none, it fails at once. A stand-in for the
# real wine prints its arguments and its address randomization setting.
set -uo pipefail
bin=$(cd "$(dirname "$0")/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/real" "$work/tools"
cat >"$work/real/wine" <<'STANDIN'
#!/bin/sh
echo "real $* personality $(cat /proc/self/personality)"
STANDIN
chmod +x "$work/real/wine"
# A PATH with no wine at all: the tools the wrapper needs, and nothing else.
for tool in dirname basename uname setarch cat; do ln -s "$(command -v "$tool")" "$work/tools/"; done
base_path=$work/tools

# name | QUORVIN_REAL_WINE (unset: -) | PATH | what it must print, or "fails"
cases=(
  "unset, bin first|-|$bin:$work/real:$base_path|real a b"
  "the wrapper itself, bin first|$bin/wine|$bin:$work/real:$base_path|real a b"
  "the wrapper by another path|$bin/../bin/wine|$bin:$work/real:$base_path|real a b"
  "the real one|$work/real/wine|$bin:$base_path|real a b"
  "unset, no other wine|-|$bin:$base_path|fails"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name setting path expected <<<"$entry"
  if [ "$setting" = - ]; then
    out=$(timeout 10 env -u QUORVIN_REAL_WINE PATH="$path" "$bin/wine" a b 2>&1)
  else
    out=$(timeout 10 env QUORVIN_REAL_WINE="$setting" PATH="$path" "$bin/wine" a b 2>&1)
  fi
  rc=$?
  if [ "$expected" = fails ]; then
    [ "$rc" = 127 ] && [[ $out == *"no wine on PATH besides this wrapper"* ]] ||
      fail "$name: exit $rc, printed '$out'"
  elif [ "$rc" != 0 ] || [[ $out != "$expected personality "* ]]; then
    fail "$name: exit $rc, printed '$out'"
  else
    personality=${out##* }
    (( 0x$personality & 0x0040000 )) ||
      fail "$name: address randomization left on (personality $personality, no ADDR_NO_RANDOMIZE)"
  fi
done
[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
