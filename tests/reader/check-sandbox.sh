#!/usr/bin/env bash
# The reader under its sandbox, run as root:
#   check-sandbox.sh QUORVIN-OPEN KEY.pem OTHER-KEY.pem VECTORS-FOLDER
# - While it waits on standard input for an upload, run as an unprivileged user (nobody),
#   /proc/PID/status shows the seccomp filter (Seccomp: 2) and no new privileges
#   (NoNewPrivs: 1) for both its processes, the parser and the key holder, and neither is
#   dumpable: their /proc files belong to root, not to the user; then the upload opens.
# - Every input mode (a file, a folder, a list, two keys, a comparison) says on --verbose
#   what holds, Landlock wherever the kernel offers it, and prints what the unconfined
#   reader prints.
# - In a --json run with a file key, waiting on its list, the parser's memory holds neither
#   prime of the key, in any byte order, nor the key file's text; the key holder's does
#   (which shows that the search finds a key where there is one).
set -uo pipefail
opener=$1 key=$2 other=$3 vectors=$4
work=$(mktemp -d)
chmod 755 "$work"
reader=
trap '[ -n "$reader" ] && kill "$reader" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
confined='^quorvin-open: confined: '

# The Landlock ABI of this kernel, asked as the reader asks it (0 when it has none).
abi=$(python3 -c 'import ctypes; print(max(0, ctypes.CDLL(None).syscall(444, None, 0, 1)))')
if [ "$abi" -gt 0 ]; then
  holds="Landlock ABI $abi "
else
  holds="no Landlock (the kernel offers none)"
fi

# The key holder of a reader: its one child.
holder_of() { cat "/proc/$1/task/$1/children" 2>/dev/null | tr -d ' '; }

# Waits until process $1 has its filter; its status text, or nothing.
wait_confined() {
  local status=
  for _ in $(seq 100); do
    status=$(cat "/proc/$1/status" 2>/dev/null)
    grep -q '^Seccomp:[[:space:]]*2$' <<<"$status" && break
    sleep 0.05
  done
  echo "$status"
}

# Standard input: a pipe kept open by this shell, so that the reader waits on it; run as
# nobody, with a copy of the key that nobody may read.
install -m 644 "$key" "$work/key.pem"
mkfifo -m 666 "$work/upload"
exec 3<>"$work/upload"
setpriv --reuid=nobody --regid=nogroup --clear-groups "$opener" --verbose --key "$work/key.pem" - \
  <"$work/upload" >"$work/stdin.out" 2>"$work/stdin.err" 3>&- &
reader=$!
status=$(wait_confined "$reader")
holder=$(holder_of "$reader")
[ -n "$holder" ] || fail "waiting on stdin: no key holder beside the parser"
for pid in $reader $holder; do
  who=parser
  [ "$pid" = "$holder" ] && who="key holder"
  status=$(wait_confined "$pid")
  grep -q '^Seccomp:[[:space:]]*2$' <<<"$status" || fail "$who waiting on stdin: no seccomp filter"
  grep -q '^NoNewPrivs:[[:space:]]*1$' <<<"$status" || fail "$who waiting on stdin: NoNewPrivs not 1"
  grep -q "^Uid:[[:space:]]*$(id -u nobody)[[:space:]]" <<<"$status" || fail "$who: not run as nobody"
  # A process that is not dumpable has its /proc files owned by root.
  [ "$(stat -c %U "/proc/$pid/mem")" = root ] || fail "$who waiting on stdin: dumpable"
done
cat "$vectors/machine.sealed" >&3
exec 3>&-
wait "$reader" || fail "standard input: exits $?: $(cat "$work/stdin.err")"
reader=
cmp -s "$work/stdin.out" "$vectors/machine.json" || fail "standard input: not the document"
grep -q "$confined" "$work/stdin.err" || fail "standard input: $(cat "$work/stdin.err")"

printf '%s\n' "$vectors"/*.sealed >"$work/list.txt"
# name|arguments after the reader's own (split on blanks)
modes=(
  "a file|--key $key $vectors/machine.sealed"
  "a folder|--json --key $key $vectors"
  "a list|--json --jobs 3 --key $key --files-from $work/list.txt"
  "files and two keys|--json --key $other --key $key $vectors/quoting.sealed $vectors/machine.sealed"
  "a comparison|--compare --key $key $vectors/machine.sealed $vectors/quoting.sealed"
)
for mode in "${modes[@]}"; do
  name=${mode%%|*}
  read -ra args <<<"${mode#*|}"
  "$opener" --verbose "${args[@]}" >"$work/confined.out" 2>"$work/confined.err"
  code=$?
  "$opener" --no-sandbox "${args[@]}" >"$work/free.out" 2>"$work/free.err"
  [ "$code" = $? ] || fail "$name: exits $code confined, otherwise not"
  [ -s "$work/free.out" ] || fail "$name: printed nothing"
  cmp -s "$work/confined.out" "$work/free.out" || fail "$name: confined, prints otherwise"
  [ "$(grep -c "$confined" "$work/confined.err")" = 1 ] ||
    fail "$name: says $(cat "$work/confined.err")"
  for who in "confined" "key holder confined"; do
    grep -q "^quorvin-open: $who: no new privileges, not dumpable, $holds" "$work/confined.err" ||
      fail "$name: $who: not \"$holds\": $(cat "$work/confined.err")"
  done
done

# The key's primes as a search looks for them: big-endian as the key file's DER has them,
# little-endian as OpenSSL's numbers lie in memory, and the key file's Base64 lines.
python3 - "$key" >"$work/needles" <<'EOF' || fail "the key's primes cannot be read"
import subprocess, sys
text = subprocess.run(["openssl", "rsa", "-in", sys.argv[1], "-noout", "-text"],
                      capture_output=True, text=True, check=True).stdout
for name in ("prime1", "prime2"):
    digits = text.split(name + ":")[1].split(":\n", 1)[0]
    hexdigits = "".join(c for c in digits if c in "0123456789abcdef").lstrip("0")
    value = bytes.fromhex(hexdigits if len(hexdigits) % 2 == 0 else "0" + hexdigits)
    print(value.hex())
    print(value[::-1].hex())
for line in open(sys.argv[1]).read().splitlines()[2:4]:
    print(line.encode().hex())
EOF
# Which of the needles lie in the memory of process $1 (read as root through /proc/PID/mem).
count_needles() {
  python3 - "$1" "$work/needles" <<'EOF'
import re, sys
pid, needles = sys.argv[1], [bytes.fromhex(l) for l in open(sys.argv[2]).read().split()]
found = set()
with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/mem", "rb", 0) as mem:
    for line in maps:
        m = re.match(r"([0-9a-f]+)-([0-9a-f]+) r", line)
        if not m or "[vsyscall]" in line or "[vvar" in line:
            continue
        start, end = int(m.group(1), 16), int(m.group(2), 16)
        try:
            mem.seek(start)
            data = mem.read(end - start)
        except OSError:
            continue
        found.update(i for i, n in enumerate(needles) if n in data)
print(len(found))
EOF
}
# A list that never ends until this shell closes it: the reader waits on it with its key
# holder started, its workers running and nothing left to load.
mkfifo "$work/list"
exec 4<>"$work/list"
"$opener" --json --jobs 2 --key "$key" --files-from "$work/list" >"$work/json.out" \
  2>"$work/json.err" 4>&- &
reader=$!
wait_confined "$reader" >/dev/null
holder=$(holder_of "$reader")
sleep 0.2
parser_found=$(count_needles "$reader")
holder_found=$([ -n "$holder" ] && count_needles "$holder")
[ "$parser_found" = 0 ] || fail "--json: the parser's memory holds $parser_found pieces of the key"
[ "${holder_found:-0}" -gt 0 ] || fail "--json: the key holder's memory holds no piece of the key"
printf '%s\n' "$vectors/machine.sealed" >&4
exec 4>&-
wait "$reader" || fail "--json waiting on its list: exits $?: $(cat "$work/json.err")"
reader=
grep -q '"status":0' "$work/json.out" || fail "--json waiting on its list: $(cat "$work/json.out")"

[ "$failures" = 0 ] && echo "sandbox: all passed"
exit $((failures > 0))
