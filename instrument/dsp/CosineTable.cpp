// Builds the shared cosine table and the cubics between its points once per process.
#include "instrument/dsp/CosineTable.h"

#include <array>
#include <numbers>

namespace tonwell_sinlut
{
namespace
{
// The points, and the cubics between them, built together: whoever warms the table before audio starts warms both.
struct Table
{
  std::array<double, kTableLength> mValues;
  alignas(32) std::array<double, 4 * kSize> mCubics;
  Table()
  {
    for (int k = -1; k <= kSize + 1; ++k) mValues[k + 1] = std::cos(2.0 * std::numbers::pi * k / kSize);
    for (int k = 0; k < kSize; ++k)
    {
      const double* y = &mValues[k];
      double* entry = &mCubics[4 * k];
      CatmullRomCoefficients(y[0], y[1], y[2], y[3], entry[0], entry[1], entry[2]);
      entry[3] = y[1];
    }
  }
};

const Table& TheTable()
{
  static const Table sTable; // one-time, thread-safe initialisation
  return sTable;
}
} // namespace

template <> const double* GetLUT<double>()
{
  return TheTable().mValues.data();
}

const double* GetCosineCubics()
{
  return TheTable().mCubics.data();
}
} // namespace tonwell_sinlut
