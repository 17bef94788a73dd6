// The nominal period of a space table from the mean motions of its wheel and modulator.
#pragma once

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

// 360 / |wheel motion - modulator motion| days, or 1e9 when the two move within 0.0018 degrees a day.
double SpaceNominalPeriodDays(const SpaceTableKey& key);

} // namespace spacetables
