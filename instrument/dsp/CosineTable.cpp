// Builds the shared cosine table once per process.
#include "instrument/dsp/CosineTable.h"

#include <array>
#include <numbers>

namespace tonwell_sinlut
{
namespace
{
struct Table
{
  std::array<double, kTableLength> mValues;
  Table()
  {
    for (int k = -1; k <= kSize + 1; ++k) mValues[k + 1] = std::cos(2.0 * std::numbers::pi * k / kSize);
  }
};
} // namespace

template <> const double* GetLUT<double>()
{
  static const Table sTable; // one-time, thread-safe initialisation
  return sTable.mValues.data();
}
} // namespace tonwell_sinlut
