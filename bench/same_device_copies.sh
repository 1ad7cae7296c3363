#!/usr/bin/env bash
# Many copies of one upload through quorvin-open --json: every line shares one fingerprint,
# the case that made "sameDeviceAs" grow with the square of the count. For each count this
# prints the wall time, the peak memory (/usr/bin/time -v), the longest line and the whole
# output; time and output should grow with the count alone, the longest line not at all.
# Usage: bench/same_device_copies.sh [PROGRAM] [COUNT...] (default build/native's, and
# 2000 5000 10000 20000), after cmake --build --preset native.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/native/reader/quorvin-open}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(2000 5000 10000 20000)
[ -x "$program" ] || { echo "missing $program: build the native preset first" >&2; exit 1; }
key=$root/tests/fixtures/keys/dev-builtin-sealing-private.pem
sealed=$root/tests/fixtures/vectors/machine.sealed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%8s %9s %11s %12s %13s\n' copies wall_s peak_KiB longest_line output_bytes
for count in "${counts[@]}"; do
  folder=$work/copies-$count
  mkdir "$folder"
  for ((i = 0; i < count; ++i)); do printf -v name '%s/upload-%06d.txt' "$folder" "$i"; ln "$sealed" "$name"; done
  /usr/bin/time -v -o "$work/time" "$program" --key "$key" --json --jobs 2 "$folder" >"$work/lines"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s}' "$work/time")
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
  longest=$(awk '{ if (length($0) > m) m = length($0) } END { print m }' "$work/lines")
  [ "$(wc -l <"$work/lines")" -eq "$count" ] || { echo "not $count lines" >&2; exit 1; }
  printf '%8d %9s %11s %12s %13s\n' "$count" "$wall" "$peak" "$longest" "$(wc -c <"$work/lines")"
  rm -rf "$folder"
done
