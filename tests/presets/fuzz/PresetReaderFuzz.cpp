// Fuzz target for the preset-file reader: any bytes, read over a fresh record, must neither crash nor leave a
// record the check refuses, and whatever loads must save and load again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "instrument/presets/Ardelon4PresetCheck.h"
#include "instrument/presets/Ardelon4PresetJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = std::make_unique<Ardelon4Preset>();
  if (!ParseArdelon4PresetJson(text, *record)) return 0;
  if (!Ardelon4PresetIsSound(*record)) __builtin_trap();
  auto again = std::make_unique<Ardelon4Preset>();
  if (!ParseArdelon4PresetJson(Ardelon4PresetJsonText(*record, "fuzz"), *again)) __builtin_trap();
  return 0;
}
