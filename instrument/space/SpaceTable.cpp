// Guard samples and cubic segments of a space table.
#include "instrument/space/SpaceTable.h"

#include "KIT/KIT_CubicSegment.h"

#include <cmath>

namespace spacetables
{
namespace
{
// The arrays in SpaceArray order.
constexpr std::vector<double> SpaceTable::*kArrays[kSpaceArrayCount] = {
    &SpaceTable::data,   &SpaceTable::extraA, &SpaceTable::extraB,
    &SpaceTable::extraC, &SpaceTable::extraD, &SpaceTable::extraE,
};

// Whether segments worked out now give the very bits a read working them out later would, in any floating-point
// mode. A sample of 0 or of magnitude 2^-900 .. 2^900 is a whole multiple of 2^-952, so every intermediate value
// of the segment arithmetic is 0 or a multiple of 2^-954, far above the denormal range, and none overflows: a
// thread that flushes denormals (as the audio thread does) computes the same values as one that does not, and no
// infinity or NaN, whose payload the order of the operands could change, arises.
bool Reproducible(const std::vector<double>& a)
{
  for (const double y : a)
  {
    const double m = std::fabs(y);
    if (y != 0.0 && !(m >= 0x1p-900 && m <= 0x1p900)) return false;
  }
  return true;
}
} // namespace

void FillSpaceGuards(SpaceTable& table)
{
  const int n = table.SampleCount();
  if (n <= 0) return;
  for (std::vector<double>* array :
       {&table.data, &table.extraB, &table.extraA, &table.extraC, &table.extraD, &table.extraE})
  {
    std::vector<double>& a = *array;
    if (a.size() != static_cast<size_t>(n) + kSpaceGuardSamples) continue;
    a[0] = a[n];
    a[n + 1] = a[1];
    a[n + 2] = a[2];
  }
}

void FinishSpaceTable(SpaceTable& table)
{
  FillSpaceGuards(table);
  const int n = table.SampleCount();
  for (int k = 0; k < kSpaceArrayCount; ++k)
  {
    const std::vector<double>& a = table.*kArrays[k];
    std::vector<SpaceSegment>& segments = table.segments[k];
    segments.clear();
    if (n <= 0 || table.frames > kSpaceSegmentMaxFrames || a.size() != static_cast<size_t>(n) + kSpaceGuardSamples ||
        !Reproducible(a))
      continue;
    segments.resize(static_cast<size_t>(n));
    for (int m = 0; m < n; ++m)
    {
      const KIT_CubicSegment<double> s = KIT_CatmullRomSegment(a[m], a[m + 1], a[m + 2], a[m + 3]);
      segments[m] = {s.a, s.b, s.c, s.d};
    }
  }
  for (int p = 0; p < kSpacePairCount; ++p)
  {
    const std::vector<SpaceSegment>& first = table.segments[kSpacePairArrays[p][0]];
    const std::vector<SpaceSegment>& second = table.segments[kSpacePairArrays[p][1]];
    std::vector<SpaceSegmentPair>& pairs = table.segmentPairs[p];
    pairs.clear();
    if (first.empty() || first.size() != second.size()) continue;
    pairs.resize(first.size());
    for (size_t m = 0; m < first.size(); ++m) pairs[m] = {first[m], second[m]};
  }
}

} // namespace spacetables
