#!/usr/bin/env bash
# Inputs that are not files, against the real program: each run must end at once (a FIFO
# with no writer, a device that never ends), say what the input is, and give the good
# files around it their lines.
#   check-inputs.sh QUORVIN-OPEN KEY.pem SEALED
set -uo pipefail
opener=$1 key=$2 sealed=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME EXPECTED-CODE STDIN ARGS...: the program with a time bound; stdout and stderr
# in $work/NAME.out and $work/NAME.err.
run() {
  local name=$1 code=$2 input=$3
  shift 3
  timeout 20 "$opener" "$@" <"$input" >"$work/$name.out" 2>"$work/$name.err"
  local got=$?
  [ "$got" -ne 124 ] || { fail "$name: still running after 20 s"; return; }
  [ "$got" -eq "$code" ] || fail "$name: exits $got, not $code: $(cat "$work/$name.err")"
}
lines() { wc -l <"$work/$1.out"; }
has() { grep -q -- "$2" "$work/$1" || fail "$1: no \"$2\" in: $(head -c 600 "$work/$1")"; }

mkdir "$work/uploads"
cp "$sealed" "$work/uploads/a.txt"
cp "$sealed" "$work/uploads/z.txt"
mkfifo "$work/uploads/fifo.txt" "$work/fifo"
ln -s "$work/uploads/a.txt" "$work/uploads/link.txt"
ln -s "$work/fifo" "$work/uploads/link-to-fifo.txt"

# A folder lists its regular files: the FIFO and the links in it are passed over.
run folder 0 /dev/null --key "$key" --json "$work/uploads"
[ "$(lines folder)" -eq 2 ] || fail "folder: $(lines folder) lines, not a.txt and z.txt"
has folder.out 'a[.]txt","status":0' && has folder.out 'z[.]txt","status":0'
# Named in a list or given, a FIFO is refused with its own words.
printf '%s\n' "$work/uploads/a.txt" "$work/fifo" "$work/uploads/link.txt" >"$work/list"
run list 14 "$work/list" --key "$key" --json --files-from -
[ "$(lines list)" -eq 3 ] || fail "list: $(lines list) lines, not 3"
has list.out '/fifo","status":2,"error":"cannot read the sealed file: a FIFO, not a regular file"'
has list.out 'link[.]txt","status":0'
run fifo_file 2 /dev/null --key "$key" "$work/fifo"
has fifo_file.err "fifo: cannot read the sealed file: a FIFO, not a regular file"
run fifo_in_batch 14 /dev/null --key "$key" --json "$work/uploads/a.txt" "$work/fifo" "$work/uploads/z.txt"
[ "$(lines fifo_in_batch)" -eq 3 ] || fail "fifo_in_batch: $(lines fifo_in_batch) lines, not 3"
# Standard input once, the key's use of it included.
run key_twice 64 /dev/null --key - -
has key_twice.err "can be read only once"
# A key or a list that never ends, or is no file.
run key_device 6 /dev/null --key /dev/zero "$sealed"
has key_device.err "dev/zero: cannot read or parse the private key: a device, not a regular file"
run key_endless 6 /dev/zero --key - "$sealed"
has key_endless.err "over 65,536 bytes, more than any key file"
# A list that cannot be read is named as a list, not as a sealed file.
run list_missing 2 /dev/null --key "$key" --json --files-from "$work/nolist.txt"
has list_missing.err "nolist[.]txt: cannot read the list of files: no such file"
run list_folder 2 /dev/null --key "$key" --json --files-from "$work/uploads"
has list_folder.err "uploads: cannot read the list of files: a folder, not a file"
run list_device 2 /dev/null --key "$key" --json --files-from /dev/zero
has list_device.err "dev/zero: cannot read the list of files: a device, not a regular file"
! grep -q "sealed file" "$work/list_missing.err" "$work/list_folder.err" "$work/list_device.err" ||
  fail "a list is called a sealed file: $(cat "$work"/list_*.err)"
run list_endless 14 /dev/zero --key "$key" --json "$work/uploads/a.txt" --files-from -
has list_endless.out '"file":"-","status":2,"error":"cannot read the sealed file: the list of files has a line over 16,384 bytes'
has list_endless.out 'a[.]txt","status":0'
# A list that is a pipe the caller made is read as it comes.
run list_pipe 0 /dev/null --key "$key" --json --files-from <(echo "$work/uploads/z.txt")
[ "$(lines list_pipe)" -eq 1 ] || fail "list_pipe: $(lines list_pipe) lines, not 1"

[ "$failures" -eq 0 ] || exit 1
echo "every input that is not a file was refused at once, with its words"
