// Writes the state chunk of a default state to the file named by argv[1]: the chunk fuzz target's seed.
#include <cstdio>
#include <memory>

#include "instrument/presets/Ardelon4StateChunk.h"

int main(int argc, char** argv)
{
  if (argc < 2) return 2;
  auto state = std::make_unique<Ardelon4ChunkState>();
  state->userTableNames[0] = "Ab";
  iplugin::IByteChunk chunk;
  if (!Ardelon4WriteStateChunk(chunk, *state)) return 1;
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(chunk.GetData(), 1, size_t(chunk.Size()), f) == size_t(chunk.Size());
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
