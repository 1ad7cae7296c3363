#!/usr/bin/env bash
# With only loopback there is no adapter address: the invalid-device message and the line
# that points to --adapters, exit 4, and no folder is created. --show says the same on its
# error stream and prints no document; --adapters says there is no list. An English user:
# the pointer is the English one.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
. "$(dirname "$0")/pipeline-env.sh"

start_namespace
rm -rf "$DRIVE_C/Vandrel"
run_cli
expect "no adapter" 4 "$MSG_INVALID_DEVICE" "$POINTER"
[ ! -e "$DRIVE_C/Vandrel" ] || fail "no adapter: C:\\Vandrel was created"

run_cli 'C:\Vandrel\ActiveInfo.txt'
expect "no adapter, a path given" 4 "$MSG_INVALID_DEVICE" "$POINTER"

run_cli --show
expect "no adapter, --show" 4 ""
[ "$ERR" = "$MSG_INVALID_DEVICE"$'\n'"$POINTER" ] || fail "no adapter, --show: stderr '$ERR'"

run_cli --adapters
expect "no adapter, --adapters" 4 \
  "no adapter list: the platform listed none or could not be read" \
  "first address: none, no adapter has a 6-byte address" \
  "device address: none, no adapter has a 6-byte address"
[ ! -e "$DRIVE_C/Vandrel" ] || fail "no adapter: C:\\Vandrel was created"

finish
