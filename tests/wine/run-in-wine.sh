#!/usr/bin/env bash
# Runs one Windows program under wine in the build's prefix and passes its exit code on.
set -uo pipefail
. "$(dirname "$0")/wine-env.sh"
quorvin_prepare_prefix
wine "$@"
