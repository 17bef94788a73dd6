// Averaging the tables of a wave stack into one table.
#include "instrument/space/SpaceStackAverage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "instrument/space/WaveDisplayNames.h"

namespace spacetables
{
namespace
{

// One array of a table with the scale that pairs with it, in the order the arrays are averaged.
struct ArrayAndScale
{
  std::vector<double> SpaceTable::*array;
  double SpaceTable::*scale;
};

constexpr ArrayAndScale kArrays[] = {
    {&SpaceTable::data, &SpaceTable::scale},    {&SpaceTable::extraB, &SpaceTable::scaleB},
    {&SpaceTable::extraA, &SpaceTable::scaleA}, {&SpaceTable::extraC, &SpaceTable::scaleC},
    {&SpaceTable::extraD, &SpaceTable::scaleD}, {&SpaceTable::extraE, &SpaceTable::scaleE},
};

SharedSpaceTable AcquireStacked(SpaceRegistry& registry, const SpaceTableKey& key)
{
  SharedSpaceTable table = registry.Acquire(key);
  if (table && table->frames > 0) return table;
  // A wave the library lists may exist only as its tuned variant: better that than a gap in the stack.
  if (key.tune == 0)
  {
    SpaceTableKey tuned = key;
    tuned.tune = 1;
    table = registry.Acquire(tuned);
    if (table && table->frames > 0) return table;
  }
  return nullptr;
}

// Averages one array of the used tables into `out` (N = samples): element m is the mean, in the curve's own
// units, over the tables that have the array; the result is renormalised to peak 1. Returns the new scale, or
// leaves `out` empty when no table has the array.
double AverageArray(const std::vector<SharedSpaceTable>& used, const ArrayAndScale& which, size_t samples,
                    std::vector<double>& out)
{
  size_t n = 0;
  for (const SharedSpaceTable& t : used)
    if (((*t).*which.array).size() > samples) ++n;
  if (n == 0) return 1.0;

  out.assign(samples + kSpaceGuardSamples, 0.0);
  for (const SharedSpaceTable& t : used)
  {
    const std::vector<double>& in = (*t).*which.array;
    if (in.size() <= samples) continue;
    const double scale = (*t).*which.scale;
    for (size_t m = 1; m <= samples; ++m) out[m] += in[m] * scale;
  }
  double peak = 0.0;
  for (size_t m = 1; m <= samples; ++m)
  {
    out[m] /= double(n);
    peak = std::max(peak, std::fabs(out[m]));
  }
  if (!(peak > 0.0)) return 1.0;
  const double gain = 1.0 / peak;
  for (size_t m = 1; m <= samples; ++m) out[m] *= gain;
  return peak;
}

} // namespace

SharedSpaceTable BuildStackedAverage(const std::vector<SpaceTableKey>& keys, const SpaceTableKey& current,
                                     std::vector<std::string>* missing, std::vector<std::string>* found,
                                     std::vector<SpaceTableKey>* missingKeys, SpaceRegistry& registry)
{
  std::vector<SharedSpaceTable> used;
  int frames = 0;
  for (const SpaceTableKey& stacked : keys)
  {
    SpaceTableKey key = stacked;
    key.curve = current.curve;
    SharedSpaceTable table = AcquireStacked(registry, key);
    std::vector<std::string>* names = table ? found : missing;
    if (names) names->push_back(WaveLibraryDisplayName(stacked));
    if (!table)
    {
      if (missingKeys) missingKeys->push_back(key);
      continue;
    }
    frames = used.empty() ? table->frames : std::min(frames, table->frames);
    used.push_back(std::move(table));
  }
  if (used.size() < 2 || frames <= 0) return nullptr;

  auto result = std::make_shared<SpaceTable>();
  result->key = keys.front();
  result->key.curve = current.curve;
  result->frames = frames;
  // Only the first `frames` frames of every table take part; a longer table's tail is left out.
  const size_t samples = size_t(frames) * kSpaceFrameSamples;
  for (const ArrayAndScale& which : kArrays)
    (*result).*which.scale = AverageArray(used, which, samples, (*result).*which.array);
  if (result->data.empty()) return nullptr;
  FinishSpaceTable(*result);

  const SpaceTable& first = *used.front();
  result->periodDays = first.periodDays;
  result->maxDev = first.maxDev;
  result->avgDev = first.avgDev;
  result->vel = first.vel;
  result->elli = first.elli;
  result->carriedInt = first.carriedInt;
  result->carriedBlock = first.carriedBlock;
  result->carriedValue = first.carriedValue;
  return result;
}

std::string JoinDisplayNames(const std::vector<std::string>& names)
{
  std::string joined;
  for (const std::string& name : names)
  {
    if (!joined.empty()) joined.append(", ");
    joined.append(name);
  }
  return joined;
}

} // namespace spacetables
