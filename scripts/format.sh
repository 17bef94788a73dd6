#!/usr/bin/env bash
# Applies .clang-format to the C and C++ files changed against HEAD (or against the revision given).
# With --check it changes nothing: it lists every tracked C and C++ file that differs from its formatted self
# and exits non-zero when there is one (what CI runs).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--check" ]; then
  drift="$(git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' |
    xargs -0 -r clang-format --dry-run 2>&1 | grep -E '^[^ ].*: warning:' | cut -d: -f1 | sort -u || true)"
  if [ -n "$drift" ]; then
    echo "format: these files differ from .clang-format (scripts/format.sh mends them):"
    echo "$drift" | sed 's/^/  /'
    exit 1
  fi
  exit 0
fi
BASE="${1:-HEAD}"
{ git diff --name-only --diff-filter=ACMR "$BASE"; git ls-files --others --exclude-standard; } |
  grep -E '\.(h|hpp|c|cc|cpp)$' | sort -u | while read -r f; do
    [ -f "$f" ] && clang-format -i "$f"
  done
