#!/usr/bin/env bash
# Sets up, builds the release preset and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

exec build/release/Ardelon4 "$@"
