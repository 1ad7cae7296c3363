#!/usr/bin/env bash
# The front-end's own lines in its user's language on a Chinese system (code page 936): the
# help, a wrong command line's fault, the cause lines, the pointer to --adapters and the
# line about a noted address are Chinese for a Chinese user (LANG=zh_CN.UTF-8: user
# interface language 0x0804) and English with LC_MESSAGES=en_US.UTF-8 added (0x0409). The
# outcome messages, the --adapters report and the --version line are the same under both.
. "$(dirname "$0")/pipeline-env.sh"

make_locales
unset LC_ALL
start_namespace eth0 02:12:34:56:78:9a eth1 02:12:34:56:78:9b
ROOT=$DRIVE_C/quorvin-lang

# The lines each language's user reads.
zh_lines() {
  USAGE_HEAD='用法：QuorvinCli.exe [路径]'
  CODES_HEAD='退出码：'
  FAULT='QuorvinCli.exe: 未知选项 "--bogus"'
  FILE_IN_WAY='"C:\quorvin-lang\afile" 是一个文件，因此无法创建同名的文件夹'
  READ_ONLY='"C:\quorvin-lang\ro.txt" 是只读文件'
  TOO_LONG_HEAD='路径长 300 个字符，在它旁边写入的临时文件的路径长 '
  TOO_LONG_TAIL=' 个字符；文件操作最多允许 259 个字符'
  ADAPTERS='运行 QuorvinCli.exe --adapters 可查看检测到的网卡，以及没有一块可用的原因。'
  NOTE='^注意：设备地址(和第一个地址)? 02-12-34-56-78-9[AB]（locally administered）：.+。$'
}
en_lines() {
  USAGE_HEAD='Usage: QuorvinCli.exe [PATH]'
  CODES_HEAD='Exit codes:'
  FAULT='QuorvinCli.exe: unknown option "--bogus"'
  FILE_IN_WAY='"C:\quorvin-lang\afile" is a file, so no folder of that name can be made'
  READ_ONLY='"C:\quorvin-lang\ro.txt" is a read-only file'
  TOO_LONG_HEAD='the path is 300 characters long, the temporary file written beside it '
  TOO_LONG_TAIL='; the file calls allow 259'
  ADAPTERS=$POINTER
  NOTE='^note: device address( and first address)? 02-12-34-56-78-9[AB] \(locally administered\): .+\.$'
}

# as_user LANGUAGE : the locale of a Chinese system with a user of that language (zh, en),
# in a fresh session, since wine reads the locale at its session's start.
as_user() {
  export LANG=zh_CN.UTF-8
  if [ "$1" = zh ]; then unset LC_MESSAGES; else export LC_MESSAGES=en_US.UTF-8; fi
  "$1_lines"
  in_ns wineserver -k 2>/dev/null
  wineserver -w
}

# 300 characters: longer than the file calls take, short of 1,023 bytes.
segment=$(printf 'a%.0s' $(seq 56))
LONG='C:\quorvin-lang'$(printf '\\%s' "$segment" "$segment" "$segment" "$segment" "$segment")

for language in zh en; do
  as_user $language
  rm -rf "$ROOT"
  mkdir -p "$ROOT"

  run_cli --help
  HELP=$OUT
  [ "$RC" = 0 ] && [ "${HELP%%$'\n'*}" = "$USAGE_HEAD" ] ||
    fail "$language: --help: exit code $RC, printed '$HELP'"
  grep -qxF "$CODES_HEAD" <<<"$HELP" || fail "$language: --help: no line '$CODES_HEAD'"
  run_cli --bogus
  expect "$language: unknown option" 64 ""
  [ "$ERR" = "$FAULT"$'\n'"$HELP" ] || fail "$language: unknown option: stderr '$ERR'"

  run_cli ''
  expect "$language: empty path" 2 "$MSG_EMPTY"
  run_cli 'C:\quorvin-lang\ok.txt'
  expect "$language: success" 0 "$MSG_SUCCESS" 'C:\quorvin-lang\ok.txt'
  # The test's addresses are locally administered: the line about them, on stderr.
  [[ $ERR =~ $NOTE ]] || fail "$language: success: stderr '$ERR', expected the note line"
  touch "$ROOT/afile"
  run_cli 'C:\quorvin-lang\afile\act.txt'
  expect "$language: a file in a folder's place" 6 "$MSG_FOLDER" "$FILE_IN_WAY"
  printf 'previous' >"$ROOT/ro.txt"
  chmod 444 "$ROOT/ro.txt"
  run_cli 'C:\quorvin-lang\ro.txt'
  expect "$language: read-only target" 7 "$MSG_WRITE" "$READ_ONLY"
  run_cli "$LONG"
  [ "$RC" = 7 ] && [[ $OUT == "$MSG_WRITE"$'\n'"$TOO_LONG_HEAD"[0-9]*"$TOO_LONG_TAIL" ]] ||
    fail "$language: over-long path: exit code $RC, printed '$OUT'"

  # What scripts read stays English.
  run_cli --adapters
  [ "$RC" = 0 ] && grep -q '^adapter 1: "eth[01]", type 6 (wired), length 6, ' <<<"$OUT" &&
    grep -qx 'device address: 02-12-34-56-78-9[AB] (adapter [12])' <<<"$OUT" ||
    fail "$language: --adapters: exit code $RC, printed '$OUT'"
  run_cli --version
  [ "$RC" = 0 ] && [[ $OUT =~ ^QuorvinCli\.exe\ [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "$language: --version: exit code $RC, printed '$OUT'"
done

# Without adapters: the invalid-device message, then the pointer in the user's language.
ip -n "$NS" link del eth0 || fail "could not remove the links"
for language in zh en; do
  as_user $language
  run_cli 'C:\quorvin-lang\none.txt'
  expect "$language: no adapter" 4 "$MSG_INVALID_DEVICE" "$ADAPTERS"
  run_cli --show
  expect "$language: no adapter, --show" 4 ""
  [ "$ERR" = "$MSG_INVALID_DEVICE"$'\n'"$ADAPTERS" ] ||
    fail "$language: no adapter, --show: stderr '$ERR'"
done

rm -rf "$ROOT"
finish
