// Drawing and action helpers the curve editors share: the low-level marker, cubic strokes and the wave grid.
#include "instrument/editor/CurveEditorCommon.h"

#include "IGraphics/IControl.h"
#include "IGraphics/IGraphics.h"

using iplugin::igraphics::IColor;

// Runs a control's action and draws what the curve editors have in common: a stepped cubic, the
// wave grid and the low-level marker. The drawing functions keep no state and issue their calls at
// once, so the order in which an editor calls them decides what lies on top.
void RunControlAction(iplugin::igraphics::IControl& control)
{
  if (const auto& action = control.GetActionFunction()) action(&control);
}

void StrokeCubic(iplugin::igraphics::IGraphics& g, const CurvePoint (&p)[4], int steps,
                 const std::function<CurvePoint(const CurvePoint&)>& toPoint, const IColor& colour, float width,
                 const iplugin::igraphics::IBlend* blend)
{
  g.PathClear();
  const CurvePoint start = toPoint(p[0]);
  g.PathMoveTo(start.x, start.y);
  // The path already stands on p[0], so the steps begin at 1. The last has t = 1 exactly and ends
  // the stroke on p[3]: with steps 4 the points lie at t 0.25, 0.5, 0.75 and 1.
  for (int i = 1; i <= steps; ++i)
  {
    const CurvePoint q = toPoint(CubicPoint(p[0], p[1], p[2], p[3], static_cast<float>(i) / steps));
    g.PathLineTo(q.x, q.y);
  }
  g.PathStroke(iplugin::igraphics::IPattern(colour), width, iplugin::igraphics::IStrokeOptions(), blend);
}

void DrawWaveGrid(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& bounds,
                  const iplugin::igraphics::IBlend* blend)
{
  constexpr int kGridAlpha = 89;
  const IColor grid = WithAlpha(iplugin::igraphics::COLOR_GRAY, kGridAlpha);
  g.DrawLine(grid, bounds.L, bounds.MH(), bounds.R, bounds.MH(), blend, 1.f);
  for (float f : {0.25f, 0.5f, 0.75f})
  {
    const float x = bounds.L + f * bounds.W();
    g.DrawLine(grid, x, bounds.T, x, bounds.B, blend, 1.f);
  }
}

void DrawLowLevelMarker(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& bounds, float markerPos,
                        const iplugin::igraphics::IBlend* blend)
{
  constexpr float kPennantLength = 14.f, kPennantHeight = 10.f; // points
  // markerPos is not clamped here, so callers keep it in 0..1. The pennant points right from the
  // line: at markerPos 1 it reaches 14 points beyond bounds.
  const float fx = bounds.L + markerPos * bounds.W();
  g.DrawLine(IColor::FromHSLA(0.62f, 0.5f, 0.5f, 0.9f), fx, bounds.T, fx, bounds.B, blend, 2.f);
  g.FillTriangle(IColor::FromHSLA(0.62f, 0.5f, 0.5f, 0.85f), fx, bounds.T, fx + kPennantLength,
                 bounds.T + kPennantHeight / 2.f, fx, bounds.T + kPennantHeight, blend);
}
