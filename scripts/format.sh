#!/usr/bin/env bash
# Applies .clang-format to the C and C++ files changed against HEAD (or against the revision given).
set -euo pipefail
cd "$(dirname "$0")/.."
BASE="${1:-HEAD}"
{ git diff --name-only --diff-filter=ACMR "$BASE"; git ls-files --others --exclude-standard; } |
  grep -E '\.(h|hpp|c|cc|cpp)$' | sort -u | while read -r f; do
    [ -f "$f" ] && clang-format -i "$f"
  done
