// Fuzz target for the tuning-file reader: any bytes must neither crash nor enter a degree outside the tuning
// range, and a table that was read must write as a tuning file and read back within the written decimals.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "instrument/presets/ScalaFile.h"
#include "instrument/sound/Ardelon4Tuning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double table[kScalaDegrees];
  for (int d = 0; d < kScalaDegrees; ++d) table[d] = 0.5 * d;
  std::string problem;
  if (!ParseScalaText(text, table, problem))
  {
    // Refused: the table as it was, and a message that names a line, or says that the bytes are no text.
    for (int d = 0; d < kScalaDegrees; ++d)
      if (table[d] != 0.5 * d) __builtin_trap();
    if (problem.rfind("line ", 0) != 0 && problem != "the file is not a text file") __builtin_trap();
    return 0;
  }
  if (table[0] != 0.0) __builtin_trap();
  for (double degree : table)
    if (!TuningDegreeFits(degree)) __builtin_trap();

  const std::string written = ScalaFileText("fuzz.scl", table);
  if (written.empty()) __builtin_trap();
  double back[kScalaDegrees];
  if (!ParseScalaText(written, back, problem)) __builtin_trap();
  // Five decimals of cents: half of 1e-5 cents is 5e-8 semitones.
  for (int d = 0; d < kScalaDegrees; ++d)
    if (!(std::fabs(back[d] - table[d]) <= 1e-7)) __builtin_trap();
  return 0;
}
