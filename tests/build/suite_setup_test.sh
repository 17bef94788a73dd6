#!/usr/bin/env bash
# No test fixture checks anything in its SetUpTestSuite: GoogleTest turns any failure there into skipped tests, and ctest
# counts skipped tests as no failure, so a set-up that could not run (no display, no server) would read as a pass.
# Fixtures record what their suite set-up found and assert it in SetUp. Also no test skips for want of a display.
# Usage: suite_setup_test.sh [source-root]
set -euo pipefail
SRC="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
mapfile -t files < <(find "$SRC/tests" -type f \( -name '*.cpp' -o -name '*.h' \) -print)
[ "${#files[@]}" -gt 0 ] || { echo "suite_setup_test: no test sources under $SRC/tests" >&2; exit 1; }
# A definition is a line naming SetUpTestSuite() without a closing semicolon; its body runs to the brace that
# balances its first one.
found="$(awk '
  FNR == 1 { depth = 0; inside = 0 }
  !inside && /SetUpTestSuite\(\)/ && !/;/ { inside = 1; depth = 0; opened = 0 }
  inside {
    if ($0 ~ /(ASSERT_|EXPECT_|FAIL\(\)|ADD_FAILURE)/) print FILENAME ":" FNR ": " $0
    n = split($0, c, "")
    for (i = 1; i <= n; i++) {
      if (c[i] == "{") { depth++; opened = 1 }
      else if (c[i] == "}") depth--
    }
    if (opened && depth <= 0) inside = 0
  }' "${files[@]}")"
skips="$(grep -nE 'GTEST_SKIP\(\).*(display|xvfb)' "${files[@]}" || true)"
if [ -n "$found$skips" ]; then
  printf '%s\n' "$found" "$skips" | grep -v '^$'
  echo "suite_setup_test: the lines above would turn a set-up that failed into skipped tests; assert in SetUp" >&2
  exit 1
fi
echo "suite_setup_test: ${#files[@]} files, no suite set-up checks anything and no test skips for want of a display"
