#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for a
# fixed number of inputs from the checked-in fixtures. Usage: scripts/fuzz.sh [runs per target, default 100000].
# Exits non-zero when a target finds a crash, a leak or undefined behaviour.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS="${1:-100000}"
OUT="build/fuzz"
CXX="${FUZZ_CXX:-clang++}"
FLAGS=(-std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
mkdir -p "$OUT"

# fuzz_target name source... : builds one target, then runs it over a scratch copy of its seed corpus.
fuzz_target() {
  local name="$1" seeds="$2" dict="$3"
  shift 3
  "$CXX" "${FLAGS[@]}" "$@" -o "$OUT/$name"
  local corpus="$OUT/$name.corpus"
  rm -rf "$corpus" && mkdir -p "$corpus" && cp $seeds "$corpus/"
  local dictArg=()
  [ -n "$dict" ] && dictArg=(-dict="$dict")
  "$OUT/$name" -runs="$RUNS" -seed=1 -max_len=32768 "${dictArg[@]}" -print_final_stats=1 "$corpus" \
    2>"$OUT/$name.log" || { tail -50 "$OUT/$name.log"; exit 1; }
  grep -E "stat::number_of_executed_units" "$OUT/$name.log" | sed "s/^/$name: /"
}

PRESETS_SOURCES=(instrument/presets/*.cpp KIT/*.cpp)
fuzz_target preset_reader_fuzz "tests/fixtures/presets/*.adl4" tests/presets/fuzz/preset.dict \
  tests/presets/fuzz/PresetReaderFuzz.cpp "${PRESETS_SOURCES[@]}"

# The chunk reader starts from a well-formed chunk of a default state, written by a small seed program.
SEEDS="$OUT/state_chunk_seeds"
mkdir -p "$SEEDS"
"$CXX" -std=c++20 -O1 -I. tests/presets/fuzz/StateChunkSeed.cpp "${PRESETS_SOURCES[@]}" -o "$OUT/state_chunk_seed"
"$OUT/state_chunk_seed" "$SEEDS/default.chunk"
fuzz_target state_chunk_fuzz "$SEEDS/*" "" \
  tests/presets/fuzz/StateChunkFuzz.cpp "${PRESETS_SOURCES[@]}"
