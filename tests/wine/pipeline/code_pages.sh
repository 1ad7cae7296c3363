#!/usr/bin/env bash
# Paths outside ASCII under a Chinese system locale (ANSI code page 936): with an English
# user locale (thread code page 1252) and with a Chinese one, a Chinese directory and an
# accented file name are made and written by exactly those names, and the file opens; a
# character outside code page 936 keeps its outcome; the 1,023-byte limit counts bytes of
# code page 936. Under an English system locale (code page 1252) characters that have only
# look-alikes there ("Ā", "Ł", the fullwidth "．" and "＼") are refused with their cause,
# never written as the look-alike, and "é", which 1252 holds, is written as itself.
. "$(dirname "$0")/pipeline-env.sh"

make_locales

# expect_first CASE EXIT_CODE MESSAGE : the exit code and the outcome message, the first
# line of what the last run printed (the lines after it are the front-end's own).
expect_first() {
  [ "$RC" = "$2" ] || fail "$1: exit code $RC, expected $2 (stderr: $ERR)"
  [ "${OUT%%$'\n'*}" = "$3" ] || fail "$1: printed '$OUT', expected '$3' first"
}

start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
ROOT=$DRIVE_C/quorvin-cp

# check_locale NAME : the cases under the locale variables already exported.
check_locale() {
  local name=$1
  rm -rf "$ROOT"
  mkdir -p "$ROOT"
  # Wine reads the locale at its session's start.
  in_ns wineserver -k 2>/dev/null
  wineserver -w

  run_cli 'C:\quorvin-cp\激活\ActiveInfo.txt'
  expect_first "$name: Chinese directory" 0 "$MSG_SUCCESS"
  run_cli 'C:\quorvin-cp\Vandrel\résumé.txt'
  expect_first "$name: accented file name" 0 "$MSG_SUCCESS"
  for file in "激活/ActiveInfo.txt" "Vandrel/résumé.txt"; do
    if [ -f "$ROOT/$file" ]; then
      # Opened from a plain name, so that only the writing is under test.
      cp "$ROOT/$file" "$DRIVE_C/quorvin-cp-open.txt"
      decode 'C:\quorvin-cp-open.txt' "$WORK/decoded.json" ||
        fail "$name: $file does not open with the development key"
    else
      fail "$name: $file not written; $ROOT holds $(cd "$ROOT" && find . | tr '\n' ' ')"
    fi
  done
  [ "$(ls -A "$ROOT" | LC_ALL=C sort | tr '\n' ' ')" = "Vandrel 激活 " ] ||
    fail "$name: $ROOT holds $(ls -A "$ROOT" | tr '\n' ' ')"

  # Thai is in neither code page: its default character "?" is no file name's.
  run_cli 'C:\quorvin-cp\กขค\ActiveInfo.txt'
  expect_first "$name: outside the code page in the directory part" 6 "$MSG_FOLDER"
  run_cli 'C:\quorvin-cp\激活\กขค.txt'
  expect_first "$name: outside the code page in the file name" 7 "$MSG_WRITE"
  [ "$(ls -A "$ROOT/激活")" = ActiveInfo.txt ] ||
    fail "$name: $ROOT/激活 holds $(ls -A "$ROOT/激活" | tr '\n' ' ')"

  # 514 characters, but 1,025 bytes in code page 936.
  run_cli 'C:\'"$(printf '激%.0s' $(seq 511))"
  expect_first "$name: over 1,023 bytes in code page 936" 3 "$MSG_TOO_LONG"
  rm -rf "$ROOT" "$DRIVE_C/quorvin-cp-open.txt"
}

# check_look_alikes : the English system's cases.
check_look_alikes() {
  rm -rf "$ROOT"
  mkdir -p "$ROOT"
  in_ns wineserver -k 2>/dev/null
  wineserver -w
  local lacking="characters the ANSI code page cannot represent"
  run_cli 'C:\quorvin-cp\bf\Ā.txt'
  expect "1252: Ā in the file name" 7 "$MSG_WRITE" "the file's name holds $lacking: \"Ā\""
  run_cli 'C:\quorvin-cp\h\Łukasz\ActiveInfo.txt'
  expect "1252: Ł in a folder" 6 "$MSG_FOLDER" "the folder's path holds $lacking: \"Ł\""
  run_cli 'C:\quorvin-cp\h\d\．．＼．．＼escaped.txt'
  expect "1252: fullwidth dots and backslash" 7 "$MSG_WRITE" \
    "the file's name holds $lacking: \"．＼\""
  run_cli 'C:\quorvin-cp\h\é.txt'
  expect "1252: é" 0 "$MSG_SUCCESS" 'C:\quorvin-cp\h\é.txt'
  [ -s "$ROOT/h/é.txt" ] || fail "1252: é.txt not written"
  # Nothing under another name: no A.txt, no Lukasz, no escaped.txt anywhere above.
  local made
  made=$(cd "$ROOT" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  [ "$made" = "./bf ./h ./h/d ./h/é.txt " ] || fail "1252: $ROOT holds $made"
  [ ! -e "$DRIVE_C/escaped.txt" ] || fail "1252: C:\escaped.txt written"
  rm -rf "$ROOT"
}

export LANG=en_US.UTF-8
unset LC_MESSAGES
check_look_alikes
export LANG=zh_CN.UTF-8 LC_MESSAGES=en_US.UTF-8
check_locale "Chinese system, English user"
unset LC_MESSAGES
check_locale "Chinese system and user"
finish
