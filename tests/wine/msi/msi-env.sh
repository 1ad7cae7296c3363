# Sourced by the installer tests: their arguments, checks and a fresh 64-bit prefix of their
# own, the programs staged as a package holds them, and the version one above this one.
# Arguments of the test: REPO WORK Quorvin.exe QuorvinCli.exe VERSION
REPO=$1 WORK=$2 WINDOW=$3 CLI=$4 VERSION=$5
FAILURES=0
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}
finish() {
  wineserver -k 2>/dev/null
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed (the prefix is kept in $WINEPREFIX)"
    exit 1
  fi
  echo "all checks passed"
  rm -rf "$WORK"
  exit 0
}

rm -rf "$WORK"
mkdir -p "$WORK/stage"
export WINEPREFIX=$WORK/prefix WINEARCH=win64 WINEDEBUG=-all LANG=C.UTF-8
# The prefix's server goes with the test, however it ends.
. "$REPO/tests/support/clean-up.sh"
quorvin_on_exit 'wineserver -k 2>/dev/null'
# Every wine through the tests' wrapper, which finds the real one (see there).
export PATH=$REPO/tests/wine/bin:$PATH
# No Mono or Gecko prompts, and no menu entries written into this machine's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A dialog under /qn would have nowhere to show and would hang: the timeout then fails it.
unset DISPLAY

cp "$WINDOW" "$WORK/stage/Quorvin.exe"
cp "$CLI" "$WORK/stage/QuorvinCli.exe"
cp "$REPO/res/release-README.txt" "$WORK/stage/README.txt"
cp "$REPO/res/quorvin-provision.cmd" "$WORK/stage/quorvin-provision.cmd"
cp "$REPO/LICENSE" "$WORK/stage/LICENSE.txt"
cp "$REPO/NOTICE" "$WORK/stage/NOTICE.txt"
IFS=. read -r major minor patch tweak <<<"$VERSION"
if [ "$tweak" -lt 99 ]; then next=$major.$minor.$patch.$((tweak + 1)); else next=$major.$minor.$((patch + 1)).0; fi

# After the prefix is booted: DRIVE_C, and the command file that msi runs msiexec through.
# msiexec's exit code reaches the shell mod 256 (1603 as 67); cmd's ERRORLEVEL holds it whole.
prepare_msiexec() {
  DRIVE_C=$WINEPREFIX/drive_c
  printf '@msiexec %%*\r\n@echo msiexec exit %%ERRORLEVEL%%\r\n' >"$DRIVE_C/msi.cmd"
}
# msi CASE EXPECTED ARG... : runs msiexec silently with a verbose log, and checks its code.
msi() {
  local name=$1 expected=$2 out rc
  shift 2
  out=$(wine cmd /c 'C:\msi.cmd' "$@" /qn /norestart /l*v 'C:\msi.log' 2>&1 | tr -d '\r')
  rc=$(sed -n 's/^msiexec exit //p' <<<"$out")
  [ "$rc" = "$expected" ] || fail "$name: msiexec exited with '${rc:-none}', expected $expected: $out"
  cp "$DRIVE_C/msi.log" "$WORK/$(tr ' ' - <<<"$name").log" 2>/dev/null
}
