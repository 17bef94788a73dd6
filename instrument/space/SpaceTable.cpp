// Guard samples of a space table.
#include "instrument/space/SpaceTable.h"

namespace spacetables
{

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

} // namespace spacetables
