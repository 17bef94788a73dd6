#!/usr/bin/env bash
# Builds the release preset and runs every benchmark program; run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
# Each bench/<area>/ folder builds its programs into build/release/bench/<area>/.
for b in build/release/bench/*/*; do
  if [ -x "$b" ] && [ -f "$b" ]; then
    "$b" "$@"
  fi
done
