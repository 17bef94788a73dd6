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

namespace
{
struct Cubics
{
  alignas(32) std::array<double, 4 * kSize> mValues;
  Cubics()
  {
    const double* y = GetLUT<double>();
    for (int k = 0; k < kSize; ++k)
    {
      double* entry = &mValues[4 * k];
      CatmullRomCoefficients(y[k], y[k + 1], y[k + 2], y[k + 3], entry[0], entry[1], entry[2]);
      entry[3] = y[k + 1];
    }
  }
};
} // namespace

const double* GetCosineCubics()
{
  static const Cubics sCubics;
  return sCubics.mValues.data();
}
} // namespace tonwell_sinlut
