// The rational saturation curve shared by the filters, the resonator and the master chain.
#pragma once

// y (y^2 + 27) / (9 y^2 + 27): a cheap tanh-like curve, odd, slope 1 at 0. Beyond |y| = 5 it holds at the
// sign of y; at 5 the rational part is 1.0317, so the curve steps down there. Pure function, any thread.
inline double SaturationCurve(double y)
{
  if (y > 5.0) return 1.0;
  if (y < -5.0) return -1.0;
  const double y2 = y * y;
  return y * (y2 + 27.0) / (9.0 * y2 + 27.0);
}
