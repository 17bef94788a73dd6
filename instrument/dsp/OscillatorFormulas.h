// The per-oscillator formulas of the voice: the modulated sine and cosine levels, the phase offset, the cosine
// reading's position and the level stage, written once for every render path.
#pragma once

// The single render, the pair render and the lane kernel all call these, so that a change is made in one place
// and the paths cannot drift apart. The templates take a double or a vector of doubles (the compiler's vector
// types, whose arithmetic with a plain double applies it to every lane); each operation is written in the order
// the voice has always made it, and the build contracts no multiply-add, so every path gives the same bits.
// Settings that hold for a call (the levels with their modulation) are plain doubles: the lanes resolve them
// per voice before the kernel runs. Audio thread, pure functions.

#include <algorithm>
#include <cmath>

namespace oscformula
{
// A level limited to 0..1; a NaN gives 0.
inline double Unit(double v)
{
  return v > 0.0 ? std::min(v, 1.0) : 0.0;
}

// The direction the cosine level's modulation moves it: that of the level's own sign.
inline double CosineSign(double level)
{
  return level >= 0.0 ? 1.0 : -1.0;
}

// The sine level with its modulation (mod is the route's value, 0 when the depth is 0).
inline double SineLevel(double level, double depth, double mod)
{
  return Unit(level + mod * depth);
}

// The cosine level's magnitude with its modulation, which moves it away from 0 in the level's own direction.
inline double CosineLevel(double level, double depth, double mod)
{
  return Unit(std::fabs(level) + mod * CosineSign(level) * depth);
}

// The cosine phase's modulated part, in cycles (the depth is in degrees).
inline double CosinePhaseTerm(double depth, double mod)
{
  return mod * depth / 360.0;
}

// The phase offset in cycles: the modulated depth (depth times its route's value) scaled by the envelope, plus
// the fixed offset, both in degrees.
template <class T> inline T PhaseOffset(T modulatedDepth, T envelope, T degrees)
{
  return (modulatedDepth * envelope + degrees) / 360.0;
}

// Where the cosine side reads: between the two sides' phase-matrix offsets u0 and u1, then the cosine phase and
// its modulated part.
template <class T> inline T CosinePosition(T position, T u0, T u1, T cosPhase, T cosTerm)
{
  return position + (u0 + u1) * 0.5 + cosPhase + cosTerm;
}

// The cosine part on one side: at multiply k = 1 scaled by the magnitude of that side's sine reading, at 0 as it
// is. abs is the magnitude of a T.
template <class T, class Abs> inline T CosineSide(T cosPart, T k, T side, Abs abs)
{
  return cosPart * (k * (abs(side) - 1.0) + 1.0);
}

// The oscillator's output at gain (envelope times key scaling times the output scale): the cosine part adds on
// the left and subtracts on the right.
template <class T> inline T OutputLeft(T gain, T sinePart, T cosSide)
{
  return gain * (sinePart + cosSide);
}
template <class T> inline T OutputRight(T gain, T sinePart, T cosSide)
{
  return gain * (sinePart - cosSide);
}

// An LFO's published outputs at gain (envelope times key scaling): the mean of its sides, and its cosine part.
template <class T> inline T LfoSine(T sinePartL, T sinePartR, T gain)
{
  return (sinePartL + sinePartR) * gain * 0.5;
}
template <class T> inline T LfoCosine(T gain, T cosPart)
{
  return gain * cosPart;
}

// A space table's arrays (main and aux, at scales s1 and s2) blended into a reading at A/B ab: up to 100 % the
// optional array adds in at ab; past it, with a = 2 - ab and b = ab - 1, the blend moves toward that array alone.
template <class T> inline T SpaceBlendUpTo(T reading, T main, T aux, T ab, T s1, T s2)
{
  return reading + s1 * main + ab * s2 * aux;
}
template <class T> inline T SpaceBlendPast(T reading, T main, T aux, T a, T b, T s1, T s2)
{
  return a * (reading + s1 * main + s2 * aux) + b * aux;
}

// The blend mixed into the reading at AB/C k: up to 100 % from the reading toward the blend; past it from the
// blend toward the main array alone.
template <class T> inline T SpaceMixUpTo(T reading, T blend, T k)
{
  return reading + k * (blend - reading);
}
template <class T> inline T SpaceMixPast(T blend, T main, T k)
{
  return (2.0 - k) * blend + (k - 1.0) * main;
}
} // namespace oscformula
