// What the curve and table editors share: a point of a cubic section for drawing, the low-level marker of the
// envelope editors, and clamping.
//
// The editors draw their curves by stepping the sections' parameter t; the tables the voices play come from the
// instrument's builders (Ardelon4TableBuilders.h, Ardelon4MorphWave.h), never from here. Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "IGraphics/IColor.h"

namespace iplugin::igraphics
{
class IGraphics;
class IControl;
struct IRECT;
struct IBlend;
} // namespace iplugin::igraphics

struct CurvePoint
{
  float x = 0.f;
  float y = 0.f;
};

// The point at t (0..1) of the cubic Bezier section p0, p1, p2, p3, in both coordinates.
inline CurvePoint CubicPoint(const CurvePoint& p0, const CurvePoint& p1, const CurvePoint& p2, const CurvePoint& p3,
                             float t)
{
  const float u = 1.f - t;
  const float a = u * u * u, b = 3.f * u * u * t, c = 3.f * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// v held to lo..hi; a NaN becomes lo, so nothing from a file or the mouse leaves a handle undefined.
inline float ClampTo(float v, float lo, float hi)
{
  return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}
inline float Clamp01(float v)
{
  return ClampTo(v, 0.f, 1.f);
}

// colour with its alpha replaced by alpha (0..255).
inline iplugin::igraphics::IColor WithAlpha(iplugin::igraphics::IColor colour, int alpha)
{
  colour.A = alpha;
  return colour;
}

// Runs control's action function with it, when it has one (the editors call it after redrawing without
// triggering).
void RunControlAction(iplugin::igraphics::IControl& control);

// Strokes the cubic section p[0..3] through steps straight segments; toPoint maps a value point to the drawing.
void StrokeCubic(iplugin::igraphics::IGraphics& g, const CurvePoint (&p)[4], int steps,
                 const std::function<CurvePoint(const CurvePoint&)>& toPoint, const iplugin::igraphics::IColor& colour,
                 float width, const iplugin::igraphics::IBlend* blend);

// The wave editors' grid in COLOR_GRAY at alpha 89, width 1: the zero line across the middle of bounds, then
// vertical lines at a quarter, a half and three quarters of its width.
void DrawWaveGrid(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& bounds,
                  const iplugin::igraphics::IBlend* blend);

// How far (points) from the marker line a press still grabs the marker.
constexpr float kMarkerGrip = 6.f;

// The low-level marker of the envelope and decay editors: a vertical line at markerPos (0..1) of bounds' width
// with a pennant at its top.
void DrawLowLevelMarker(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& bounds, float markerPos,
                        const iplugin::igraphics::IBlend* blend);
