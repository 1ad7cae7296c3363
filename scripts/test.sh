#!/usr/bin/env bash
# Sets up, builds every configuration and runs every test: native unit tests, the
# same under ASan + UBSan, the Windows build under wine (unit, readers, pipeline, installer,
# window), bounded fuzz runs, the reader built alone and packaged, and the release
# command's tests (release builds of their own, from the Windows build tree). Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build  # the logs below go there
bash scripts/setup.sh || { echo "setup failed"; exit 1; }

failed=()
for preset in native asan windows fuzz; do
  echo "=== $preset: configure and build"
  if ! cmake --preset "$preset" >"build/$preset.configure.log" 2>&1; then
    cat "build/$preset.configure.log"; failed+=("$preset (configure)"); continue
  fi
  if ! cmake --build --preset "$preset" >"build/$preset.build.log" 2>&1; then
    tail -n 60 "build/$preset.build.log"; failed+=("$preset (build)"); continue
  fi
  echo "=== $preset: test"
  ctest --preset "$preset" || failed+=("$preset (tests)")
done

# The reader alone: built with mbed TLS and the test libraries hidden, packaged, unpacked.
echo "=== reader: built alone and packaged"
if ! bash tools/quorvin-open/packaging/check-package.sh >build/reader.check.log 2>&1; then
  tail -n 60 build/reader.check.log; failed+=("reader (package)")
fi

if [ -f build/windows/tools/quorvin-open/quorvin-open.exe ]; then
  echo "=== release: test"
  ctest --test-dir build/windows -L release --output-on-failure || failed+=("release (tests)")
else
  failed+=("release (no Windows build)")
fi

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "All configurations built and passed."
