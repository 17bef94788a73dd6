// How the toolkit's value types read in test failure messages.
#pragma once

#include <ostream>

#include "IGraphics/IRECT.h"

namespace iplugin::igraphics
{

inline std::ostream& operator<<(std::ostream& os, const IRECT& r)
{
  return os << "(" << r.L << ", " << r.T << ", " << r.R << ", " << r.B << ")";
}

} // namespace iplugin::igraphics
