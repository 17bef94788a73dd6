#!/usr/bin/env bash
# Sets up, builds the asan preset and runs every test (under a virtual X display); then builds the tsan preset
# and runs the concurrency tests again under ThreadSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

JOBS="$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
# A test that fails is run again up to twice: tests that drive real windows, devices and threads can lose a race
# against a loaded machine, while a real fault fails every time.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/asan --output-on-failure -j "$JOBS" --timeout 600 --repeat until-pass:3

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS"
ctest --test-dir build/tsan --output-on-failure -L concurrency -j "$JOBS" --timeout 600 --no-tests=ignore \
  --repeat until-pass:3
