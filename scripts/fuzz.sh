#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each
# from the checked-in fixtures. Usage: scripts/fuzz.sh [runs per target, default 100000] for the long run, or
# scripts/fuzz.sh --seconds N for a run of at most N seconds per target (what scripts/test.sh does).
# Exits non-zero when a target does not build or finds a crash, a leak or undefined behaviour.
set -euo pipefail
cd "$(dirname "$0")/.."

LIMIT=(-runs="${1:-100000}")
if [ "${1:-}" = "--seconds" ]; then
  LIMIT=(-max_total_time="${2:?seconds}")
fi
OUT="build/fuzz"
CXX="${FUZZ_CXX:-clang++}"
SAN=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
FLAGS=(-std=c++20 -O1 -g -I. "${SAN[@]}")
mkdir -p "$OUT/obj"

# The readers and everything they may reach, as one archive: the link takes only the members a target needs,
# so the folders' platform-facing sources (folders, prompts) stay out.
SOURCES=(instrument/presets/*.cpp instrument/sound/*.cpp instrument/space/*.cpp KIT/*.cpp platform/nanosvg/*.cpp)
rm -f "$OUT/obj"/*.o "$OUT/libreaders.a"
printf '%s\n' "${SOURCES[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  'o="$1/obj/$(echo "$2" | tr / _).o"; exec "$0" '"${FLAGS[*]}"' -fsanitize=fuzzer-no-link -c "$2" -o "$o"' \
  "$CXX" "$OUT" {}
ar rcs "$OUT/libreaders.a" "$OUT"/obj/*.o

# fuzz_target name seeds dict source: builds one target, then runs it over a scratch copy of its seed corpus.
fuzz_target() {
  local name="$1" seeds="$2" dict="$3" source="$4"
  "$CXX" "${FLAGS[@]}" -fsanitize=fuzzer "$source" "$OUT/libreaders.a" -lpthread -o "$OUT/$name"
  local corpus="$OUT/$name.corpus"
  rm -rf "$corpus" && mkdir -p "$corpus" && cp $seeds "$corpus/"
  local dictArg=()
  [ -n "$dict" ] && dictArg=(-dict="$dict")
  "$OUT/$name" "${LIMIT[@]}" -seed=1 -max_len=32768 "${dictArg[@]}" -print_final_stats=1 "$corpus" \
    2>"$OUT/$name.log" || { tail -50 "$OUT/$name.log"; exit 1; }
  grep -E "stat::number_of_executed_units" "$OUT/$name.log" | sed "s/^/$name: /"
}

fuzz_target preset_reader_fuzz "tests/fixtures/presets/*.adl4" tests/presets/fuzz/preset.dict \
  tests/presets/fuzz/PresetReaderFuzz.cpp

# The tuning-file reader, from small hand-written tuning files (CR LF and CR line ends, a byte-order mark).
fuzz_target scala_reader_fuzz "tests/fixtures/scala/*.scl" tests/presets/fuzz/scala.dict \
  tests/presets/fuzz/ScalaReaderFuzz.cpp

# The chunk reader starts from a well-formed chunk of a default state, written by a small seed program.
SEEDS="$OUT/state_chunk_seeds"
mkdir -p "$SEEDS"
"$CXX" "${FLAGS[@]}" tests/presets/fuzz/StateChunkSeed.cpp "$OUT/libreaders.a" -lpthread -o "$OUT/state_chunk_seed"
"$OUT/state_chunk_seed" "$SEEDS/default.chunk"
fuzz_target state_chunk_fuzz "$SEEDS/*" "" tests/presets/fuzz/StateChunkFuzz.cpp

# The SVG reader, from small hand-written icons.
fuzz_target svg_reader_fuzz "tests/fixtures/svg/*.svg" tests/nanosvg/fuzz/svg.dict tests/nanosvg/fuzz/SvgReaderFuzz.cpp
