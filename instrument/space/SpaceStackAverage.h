// The stacked average: one table made from the tables of an oscillator's wave stack, and the list of names its
// fallback messages are worded with.
//
// An oscillator whose wave stack holds two or more keys plays the sample-by-sample average of their tables
// instead of a single one. Each array is averaged in its own units (stored sample times its scale) over the
// tables that have it, then renormalised to a peak of 1 with the peak as the new scale, so the voices read the
// result exactly like a table from a file. The result is built fresh at every request and never cached: it
// lives in the oscillator that installed it and, once replaced, on the registry's retired list.
//
// Main thread. The tables are taken from the registry, which reads any missing file with its own lock released.
#pragma once

#include <string>
#include <vector>

#include "instrument/space/SpaceRegistry.h"

namespace spacetables
{

// The average of the tables of `keys`, each asked for with the curve of `current`. A key whose averaged file is
// missing is tried again as its tuned variant. The display names of the keys whose tables were used are
// appended to `found`, of the others to `missing`, and the keys of the others, with the curve of `current`, to
// `missingKeys` (any of them may be null). Null when fewer than two tables load.
// The result has the smallest frame count of the used tables, the key of the first stacked key with the curve
// of `current`, and the period, figures and carried header values of the first used table.
SharedSpaceTable BuildStackedAverage(const std::vector<SpaceTableKey>& keys, const SpaceTableKey& current,
                                     std::vector<std::string>* missing, std::vector<std::string>* found,
                                     std::vector<SpaceTableKey>* missingKeys = nullptr,
                                     SpaceRegistry& registry = SpaceRegistry::Instance());

// The names joined with ", "; empty for none.
std::string JoinDisplayNames(const std::vector<std::string>& names);

} // namespace spacetables
