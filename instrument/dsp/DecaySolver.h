// ar4decay::solveT: the Newton solver that finds a cubic Bezier's curve parameter for a given x.
#pragma once

namespace ar4decay
{
// Solves B(t) = x for the one-dimensional cubic Bezier with control values p0..p3, in single precision.
// The first guess is the linear position of x between p0 and p3 (0 when p3 <= p0, not clamped); up to six
// Newton steps follow, each clamped to 0..1, stopping early where the curve is flat (|B'| < 1e-6).
// Pure function, any thread; non-finite arguments give 0.
float solveT(float x, float p0, float p1, float p2, float p3);
} // namespace ar4decay
