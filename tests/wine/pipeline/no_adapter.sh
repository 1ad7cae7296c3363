#!/usr/bin/env bash
# With only loopback there is no adapter address: the invalid-device message, exit 4,
# and no folder is created.
. "$(dirname "$0")/pipeline-env.sh"

start_namespace
rm -rf "$DRIVE_C/Vandrel"
run_cli
expect "no adapter" 4 "$MSG_INVALID_DEVICE"
[ ! -e "$DRIVE_C/Vandrel" ] || fail "no adapter: C:\\Vandrel was created"

finish
