// Fuzz target for the state-chunk reader: any bytes read as a chunk must neither crash nor yield a state that the
// check refuses or that does not write and read back whole.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "instrument/presets/Ardelon4PresetCheck.h"
#include "instrument/presets/Ardelon4StateChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20)) return 0;
  iplugin::IByteChunk chunk;
  chunk.PutBytes(data, int(size));
  const int start = 0;
  auto state = std::make_unique<Ardelon4ChunkState>();
  const int end = Ardelon4ReadStateChunk(chunk, start, *state);
  if (end != start && end != -1 && (end < start || end > chunk.Size())) __builtin_trap();
  if (end <= start) return 0;
  if (!Ardelon4PresetIsSound(state->live)) __builtin_trap();
  iplugin::IByteChunk again;
  if (!Ardelon4WriteStateChunk(again, *state)) __builtin_trap();
  auto back = std::make_unique<Ardelon4ChunkState>();
  if (Ardelon4ReadStateChunk(again, 0, *back) != again.Size()) __builtin_trap();
  return 0;
}
