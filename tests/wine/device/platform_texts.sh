#!/usr/bin/env bash
# Runs the operating-system, processor, memory and disk readers under wine in one go and
# compares each text with what the host says it must be.
# Usage: platform_texts.sh PROBE WORKDIR
set -euo pipefail
probe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../wine-env.sh"
quorvin_prepare_prefix

# The processor's own brand string, read natively by a program of the test's own.
mkdir -p "$work"
cc -O1 -o "$work/brand_string" "$here/brand_string.c"
cpu=$("$work/brand_string")

# Wine reports MemTotal as the physical total; the text is formed as the reader does:
# whole GiB, whole MiB / 1024, hundredths rounded half up.
total=$(( $(awk '/^MemTotal:/ { print $2 }' /proc/meminfo) * 1024 ))
gib=$(( total >> 30 ))
mib=$(( (total & ((1 << 30) - 1)) >> 20 ))
hundredths=$(( (mib * 200 + 1024) / 2048 ))
if [ "$hundredths" -eq 100 ]; then gib=$(( gib + 1 )); hundredths=0; fi
memory=$(printf 'total %d.%02d GB' "$gib" "$hundredths")

names=(os cpu memory disk)
expected=(
  "windows 7 6.1"  # what a default prefix reports
  "$cpu"
  "$memory"
  ""  # drive 0 answers the query but carries no serial; no other drive opens
)

output=$(wine "$probe" "${names[@]}")
mapfile -t actual <<<"$output"
status=0
for i in "${!names[@]}"; do
  if [ "${actual[$i]-}" != "${expected[$i]}" ]; then
    printf '%s text: got [%s], expected [%s]\n' "${names[$i]}" "${actual[$i]-}" \
      "${expected[$i]}" >&2
    status=1
  else
    printf '%s text: [%s]\n' "${names[$i]}" "${actual[$i]-}"
  fi
done
exit "$status"
