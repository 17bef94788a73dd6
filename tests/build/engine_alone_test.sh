#!/usr/bin/env bash
# Configures, builds and tests the engine with the layers it stands on (KIT/, the framework core,
# IPlugin/Extras/, the space-table types) while pkg-config sees no package at all: the engine needs no window
# system, no audio library and no font stack, and this keeps it so. Usage: engine_alone_test.sh build-dir [jobs]
set -euo pipefail
SRC="$(cd "$(dirname "$0")/../.." && pwd)"
BIN="$1"
JOBS="${2:-2}"
EMPTY="$(mktemp -d)"
trap 'rm -rf "$EMPTY"' EXIT
export PKG_CONFIG_PATH="$EMPTY" PKG_CONFIG_LIBDIR="$EMPTY"
if [ -n "$(pkg-config --list-all 2>/dev/null)" ]; then
  echo "engine_alone_test: pkg-config still sees packages" >&2
  exit 1
fi
# A fresh configuration each time: a cached package search must not hide a new need.
rm -rf "$BIN"
cmake -S "$SRC" -B "$BIN" -G Ninja -DARDELON4_ENGINE_ONLY=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  >"$EMPTY/configure.log" 2>&1 || { cat "$EMPTY/configure.log"; exit 1; }
cmake --build "$BIN" -j "$JOBS"
# The engine's own tests must be among them, or the build above proved nothing.
# (The list goes to a file first: grep -q stops reading at the first match, and under pipefail the writer's
# broken pipe would fail the check.)
ctest --test-dir "$BIN" -N >"$EMPTY/tests.txt"
grep -q 'EngineRender' "$EMPTY/tests.txt" || { echo "engine_alone_test: no engine tests" >&2; exit 1; }
# And the engine's benchmark builds without the platform too.
[ -x "$BIN/bench/engine/voice_engine_bench" ] || { echo "engine_alone_test: no engine benchmark" >&2; exit 1; }
ctest --test-dir "$BIN" -j "$JOBS" --output-on-failure --timeout 600
