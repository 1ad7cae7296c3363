#!/usr/bin/env bash
# Sets up, builds every configuration and runs every test: native unit tests, the
# same under ASan + UBSan, the Windows build under wine (unit, readers, pipeline, installer,
# window), bounded fuzz runs, the reader built alone and packaged, and the release
# command's tests (release builds of their own, from the Windows build tree). Exits non-zero when anything fails.
# The last line says "All configurations built and passed." only when every test ran;
# a skipped test is named there with its reason.
#
# The steps run side by side, in four lines of work: the Windows build, then its wine
# tests beside the release tests; native, then asan; fuzz; the reader built alone and
# packaged. Each step writes its own log (build/PRESET.{configure,build,test}.log) and
# shows it whole when it ends (a build's last 60 lines when it fails), one block at a
# time; a failure names its configuration at the end.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build  # the logs below go there
bash scripts/setup.sh || { echo "setup failed"; exit 1; }

jobs=$(nproc)
failures=build/test.failures
: >"$failures"
# Skipped tests, one "NAME: reason" a line: ctest's (run_tests) and the package checks'.
skipped=build/test.skipped
: >"$skipped"

# report TITLE [LOG [LINES]] : a heading with the time since the start, and the log (or
# its last LINES), never mixed with another step's.
report() {
  (
    flock 9
    printf '=== [%d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$1"
    if [ -n "${3:-}" ]; then tail -n "$3" "$2"; elif [ -n "${2:-}" ]; then cat "$2"; fi
  ) 9>build/test.report.lock
}
failed() {
  (flock 9 && echo "$1" >>"$failures") 9>build/test.report.lock
}

# configure_and_build PRESET
configure_and_build() {
  report "$1: configure and build"
  if ! cmake --preset "$1" >"build/$1.configure.log" 2>&1; then
    report "$1: configure failed (build/$1.configure.log)" "build/$1.configure.log"
    failed "$1 (configure)"
    return 1
  fi
  if ! cmake --build --preset "$1" -j "$jobs" >"build/$1.build.log" 2>&1; then
    report "$1: build failed (build/$1.build.log)" "build/$1.build.log" 60
    failed "$1 (build)"
    return 1
  fi
}

# run_tests NAME CTEST_ARGUMENTS... : ctest's output goes to build/NAME.test.log. ctest
# counts a skipped test (SKIP_RETURN_CODE, GTEST_SKIP) as passed and shows no output of it:
# its JUnit file keeps the output, from which its reason is read.
run_tests() {
  local name=$1 log=build/$1.test.log junit=$root/build/$1.junit.xml status=0
  shift
  report "$name: test"
  rm -f "$junit"
  ctest "$@" --output-junit "$junit" >"$log" 2>&1 || status=$?
  (flock 9 && python3 scripts/skipped-tests.py "$name" "$log" "$junit" >>"$skipped") \
    9>build/test.report.lock
  if [ "$status" = 0 ]; then
    report "$name: tests passed (build/$name.test.log)" "$log"
  else
    report "$name: tests FAILED (build/$name.test.log)" "$log"
    failed "$name (tests)"
  fi
}

windows_line() {
  if configure_and_build windows && [ -f build/windows/reader/quorvin-open.exe ]; then
    run_tests windows --preset windows &
    # Each release test makes release builds of its own: three at a time beside the wine tests.
    run_tests release --test-dir build/windows -L release --output-on-failure -j 3 &
    wait
  else
    failed "release (no Windows build)"
  fi
}

# configure_build_and_test PRESET...
configure_build_and_test() {
  local preset
  for preset in "$@"; do
    configure_and_build "$preset" && run_tests "$preset" --preset "$preset"
  done
}

# The reader alone: built with mbed TLS and the test libraries hidden, packaged, unpacked.
# Its namespace hides them from its own build only.
reader_line() {
  # Each check: passed, skipped (exit 77: named with its reason in build/test.skipped) or
  # failed. The packages' roots take the longest: they start first, beside the check.
  reader_check() {
    local name=$1 log=$2 code
    shift 2
    "$@" >"$log" 2>&1
    code=$?
    if [ "$code" = 0 ]; then
      report "$name: passed ($log)" "$log"
    elif [ "$code" = 77 ]; then
      local reason
      reason=$(grep '^SKIP: ' "$log" | tail -n 1 | sed 's/^SKIP: //')  # the last says it all
      report "$name: skipped: ${reason:-no reason given} ($log)"
      (flock 9 && echo "$name: ${reason:-no reason given}" >>build/test.skipped) 9>build/test.report.lock
    else
      report "$name: failed ($log)" "$log" 60
      failed "$name"
    fi
  }
  report "reader: built alone and packaged; its Debian packages built in roots of each release"
  reader_check "reader packages" build/reader.packages.log bash scripts/reader-packages.sh &
  reader_check "reader package check" build/reader.check.log bash tests/reader/check-package.sh
  wait
}

windows_line &
configure_build_and_test native asan &
# niced: short lines, with time to spare beside the others.
(renice -n 5 "$BASHPID" >/dev/null; configure_build_and_test fuzz) &
(renice -n 5 "$BASHPID" >/dev/null; reader_line) &
wait

# Every skipped test by name, with its reason: "passed" alone means that all of them ran.
count=$(grep -c . "$skipped")
names=$(sed -n 's/^\([^:]*\): \(.*\)$/\1 (\2)/p;t;s/^\(..*\)$/\1 (no reason given)/p' "$skipped" |
  paste -sd '\t' | sed 's/\t/, /g')
sed -n 's/^\(.\)/SKIPPED: \1/p' "$skipped"
if [ -s "$failures" ]; then
  sed 's/^/FAILED: /' "$failures"
  exit 1
fi
if [ "$count" = 0 ]; then
  echo "All configurations built and passed."
else
  echo "All configurations built and passed, $count skipped: $names"
fi
