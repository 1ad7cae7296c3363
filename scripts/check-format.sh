#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what the root .clang-format makes of it,
# and names each such file. Run from anywhere; reads the checkout it sits in.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: $format is not installed" >&2; exit 2; }
bad=$(git ls-files -z -- '*.c' '*.cpp' '*.h' |
  xargs -0 -r -P "$(nproc)" -I{} sh -c '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' \
    "$format" {} | sort)
if [ -n "$bad" ]; then
  echo "not formatted with the root .clang-format (clang-format -i FILE):"
  printf '  %s\n' $bad
  exit 1
fi
