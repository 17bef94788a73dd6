#!/usr/bin/env bash
# Sets up, builds the release preset and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

APP=build/release/Ardelon4
if [ ! -x "$APP" ]; then
  echo "run: the application target (Ardelon4) is not part of the build yet; everything else was built."
  exit 0
fi
exec "$APP" "$@"
