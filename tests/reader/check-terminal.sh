#!/usr/bin/env bash
# Hostile processor names against a terminal and a JSON parser:
#   check-terminal.sh PYTHON QUORVIN-OPEN KEY.pem SEALED=DOCUMENT...
# On a terminal (a pseudo-terminal made by script(1)) neither the plain open, nor
# --device-info, nor --compare writes an ESC, BEL, DEL or C1 byte; into a pipe the plain
# open writes the document's bytes exactly; the --json line parses with Python's json.loads
# from bytes, and its "cpuModel" encoded as Latin-1 is the document's own.
set -uo pipefail
python=$1 opener=$2 key=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# on_terminal OUTPUT COMMAND...: runs COMMAND with stdout on a pseudo-terminal.
on_terminal() {
  local output=$1
  shift
  script -qec "$(printf '%q ' "$@")" /dev/null </dev/null >"$output" 2>&1
}

for pair in "$@"; do
  sealed=${pair%%=*} document=${pair#*=}
  for mode in plain --device-info "--compare $sealed"; do
    args=()
    [ "$mode" = plain ] || read -ra args <<<"$mode"
    on_terminal "$work/shown" "$opener" --key "$key" "${args[@]}" "$sealed" ||
      fail "$sealed $mode: exits $? on a terminal: $(head -c 300 "$work/shown")"
    [ -s "$work/shown" ] || fail "$sealed $mode: nothing shown"
    if LC_ALL=C grep -q $'[\x01-\x08\x0b\x0c\x0e-\x1f\x7f\x80-\x9f]' "$work/shown"; then
      fail "$sealed $mode: a control byte reaches the terminal: $(od -An -c "$work/shown" | head -n 20)"
    fi
  done
  "$opener" --key "$key" "$sealed" >"$work/piped" || fail "$sealed: exits $? into a pipe"
  cmp -s "$work/piped" "$document" || fail "$sealed: into a pipe, not the document's bytes"
  "$opener" --key "$key" --json "$sealed" >"$work/line" || fail "$sealed: --json exits $?"
  "$python" - "$work/line" "$document" <<'PY' || fail "$sealed: the --json line does not read back"
import json, sys
line = open(sys.argv[1], "rb").read()
document = open(sys.argv[2], "rb").read()
parsed = json.loads(line)  # from bytes: UTF-8, or it raises
# strict=False: the hostile document has raw control bytes in its strings.
inner = json.loads(json.loads(document.decode("latin-1"), strict=False)["deviceInfo"], strict=False)
want = inner["cpuModel"].encode("latin-1")
got = parsed["document"]["deviceInfo"]["cpuModel"].encode("latin-1")
if got != want:
    sys.exit("cpuModel %r, not %r" % (got, want))
PY
done
[ "$failures" -eq 0 ] || exit 1
echo "no control byte reached the terminal from $# file(s), and their --json lines read back"
