#!/usr/bin/env bash
# The example reader against quorvin-open, on sealed files whose documents are known:
#   check-example.sh PYTHON QUORVIN-OPEN KEY.pem WRONG-KEY.pem SEALED=DOCUMENT...
# Each file opens in both to the document's bytes exactly; with the wrong key the example
# exits non-zero with one line on stderr.
set -uo pipefail
python=$1 opener=$2 key=$3 wrong_key=$4
shift 4
example=$(dirname "$0")/../../reader/examples/open_sealed.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for pair in "$@"; do
  sealed=${pair%%=*} document=${pair#*=}
  "$python" "$example" "$key" "$sealed" >"$work/example" 2>"$work/err" ||
    fail "$sealed: the example exits $?: $(cat "$work/err")"
  "$opener" --key "$key" "$sealed" >"$work/reader" || fail "$sealed: quorvin-open exits $?"
  cmp -s "$work/example" "$work/reader" || fail "$sealed: the two readers differ"
  cmp -s "$work/example" "$document" || fail "$sealed: not the document $document"

  "$python" "$example" "$wrong_key" "$sealed" >"$work/example" 2>"$work/err"
  code=$?
  [ "$code" -ne 0 ] || fail "$sealed: the wrong key opens it"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$sealed: wrong key: stderr is not one line: $(cat "$work/err")"
  [ ! -s "$work/example" ] || fail "$sealed: wrong key: something printed"
done
[ "$failures" -eq 0 ] || exit 1
echo "the example reader and quorvin-open agree on $# file(s)"
