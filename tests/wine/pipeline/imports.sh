#!/usr/bin/env bash
# QuorvinCli.exe imports no USER32.DLL: under wine its start-up is the largest cost a
# console program can avoid. Usage: imports.sh OBJDUMP QuorvinCli.exe
set -uo pipefail
dlls=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || { echo "FAIL: no import table read from $2"; exit 1; }
echo "imports:" $dlls
if grep -qix 'user32.dll' <<<"$dlls"; then
  echo "FAIL: QuorvinCli.exe imports USER32.DLL"
  exit 1
fi
