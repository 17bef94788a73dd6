#!/usr/bin/env bash
# Sets up, builds the asan preset and runs every test (under a virtual X display); then builds the tsan preset
# and runs the concurrency tests again under ThreadSanitizer, and runs every fuzz target for a short while.
# Exits non-zero on any failure.
#
# Unit and concurrency tests run once: a race that fails one run in three must fail the run. Tests that drive a
# display, devices or the real binary (labels display, jack, e2e) may lose a race against a loaded machine, so
# a failing one runs once more; every test that needed that retry is listed under a heading at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

JOBS="${JOBS:-$(nproc)}"
FUZZ_SECONDS="${FUZZ_SECONDS:-20}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
# -noreset: by default the X server resets itself whenever its last client leaves, and drops the connections that
# arrive while it does. Each display test is a process of its own, so one that starts just as the one before it
# quits would find no display.
XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
RETRIED_LABELS='display|jack|e2e'
failed=0
retried=()

# failed_tests dir: the names of the tests the last ctest run in dir failed.
failed_tests() {
  local log="$1/Testing/Temporary/LastTestsFailed.log"
  [ -f "$log" ] && cut -d: -f2- "$log" | sort || true
}

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"

# No retry for what needs no display, devices or binary.
"${XVFB[@]}" ctest --test-dir build/asan --output-on-failure -j "$JOBS" --timeout 600 -LE "$RETRIED_LABELS" ||
  failed=1

# The rest, and a second run of each one that failed.
if ! "${XVFB[@]}" ctest --test-dir build/asan --output-on-failure -j "$JOBS" --timeout 600 -L "$RETRIED_LABELS"; then
  first="$(failed_tests build/asan)"
  if "${XVFB[@]}" ctest --test-dir build/asan --output-on-failure -j "$JOBS" --timeout 600 --rerun-failed; then
    still=""
  else
    still="$(failed_tests build/asan)"
    failed=1
  fi
  mapfile -t retried < <(comm -23 <(echo "$first") <(echo "$still") | grep -v '^$' || true)
fi

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS"
ctest --test-dir build/tsan --output-on-failure -L concurrency -j "$JOBS" --timeout 600 --no-tests=ignore || failed=1

./scripts/fuzz.sh --seconds "$FUZZ_SECONDS" || failed=1

if [ ${#retried[@]} -gt 0 ]; then
  echo
  echo "== Tests that passed only on their retry (flaky: mend them) =="
  printf '  %s\n' "${retried[@]}"
fi
exit "$failed"
