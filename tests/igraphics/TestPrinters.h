// How the toolkit's value types read in test failure messages.
#pragma once

#include <ostream>

#include "IGraphics/IColor.h"
#include "IGraphics/IRECT.h"

namespace iplugin::igraphics
{

inline std::ostream& operator<<(std::ostream& os, const IRECT& r)
{
  return os << "(" << r.L << ", " << r.T << ", " << r.R << ", " << r.B << ")";
}

inline std::ostream& operator<<(std::ostream& os, const IColor& c)
{
  return os << "argb(" << c.A << ", " << c.R << ", " << c.G << ", " << c.B << ")";
}

} // namespace iplugin::igraphics
