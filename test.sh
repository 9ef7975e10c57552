#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# a normal build, and one under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
dw_install

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_suite() {
  local dir="$1"; shift
  dw_build "$dir" "$@"
  # Window tests need an X server; one virtual display serves the whole run.
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 600
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The sanitizer build is made with clang when it is there: its objects then
# also serve the libFuzzer targets, which run a few seconds each on their
# corpora so that a reader that regresses fails here (tools/fuzz.sh runs
# them for longer).
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DDW_SANITIZE=ON -DDW_BENCH=OFF
  tools/fuzz.sh 5
else
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DDW_SANITIZE=ON -DDW_BENCH=OFF
fi
echo "All tests passed (normal and sanitizer builds)."
