// The wave table builder editor: hit order, point and control drags, and the drawing.
#include "instrument/editor/TableBuilderControl.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"
#include "instrument/editor/CurveEditorCommon.h"
#include "instrument/sound/Ardelon4CurveHandles.h"

using iplugin::igraphics::COLOR_BLACK;
using iplugin::igraphics::COLOR_GRAY;
using iplugin::igraphics::COLOR_LIGHT_GRAY;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;

namespace
{
// With the default handle radius of 5 a point is grabbed within 9 points of its centre, although
// it is drawn with radius 6 and a control with radius 4.
constexpr float kHitSlack = 4.f;  // points beyond the base radius that still grab a point
constexpr float kMinGap = 0.001f; // the three points keep this x distance from each other and the cycle's ends
constexpr int kSegmentSteps = 64;
constexpr int kTangentAlpha = 127, kControlAlpha = 153;

// Control cN (1..8): section (N - 1) / 2, its first or second control point.
float* ControlX(TableHandles& h, int n)
{
  // Points at the control's x, with its y right behind it, so callers use [0] and [1]. For n = 4
  // this is section[1][2], the second control of the second section.
  return &h.section[(n - 1) / 2][(n - 1) % 2 * 2];
}
} // namespace

// Keeps only the pointer, so the record has to outlive the control.
TableBuilderControl::TableBuilderControl(const IRECT& bounds, TableHandles* handles, float handleRadius)
    : IControl(bounds), mHandles(handles), mHandleRadius(handleRadius)
{
}

float TableBuilderControl::ValueX(float x) const
{
  return mRect.L + Clamp01(x) * mRect.W();
}

float TableBuilderControl::ValueY(float level) const
{
  // Level 1 lands on the top edge, 0 on the middle and -1 on the bottom; in a height of 200, level
  // 0.5 lies 150 above the bottom.
  return mRect.B - (ClampTo(level, -1.f, 1.f) + 1.f) / 2.f * mRect.H();
}

bool TableBuilderControl::HitPt(float vx, float vy, float mx, float my, float radius) const
{
  const float dx = ValueX(vx) - mx, dy = ValueY(vy) - my;
  // Compares squares, which spares the root; a mouse exactly on the radius counts as a hit.
  return dx * dx + dy * dy <= radius * radius;
}

int TableBuilderControl::HitTest(float x, float y) const
{
  if (!mHandles) return kNone;
  TableHandles& h = *mHandles;
  const float r = mHandleRadius + kHitSlack;
  // Controls first: they win over the points they hang from.
  for (int n = 1; n <= 8; ++n)
  {
    const float* c = ControlX(h, n);
    // Maps n = 1..8 to targets 11..18. Where controls overlap, the lowest number wins.
    if (HitPt(c[0], c[1], x, y, r)) return kControlFirst + n - 1;
  }
  // Peak, zero, trough is also the order of precedence when points lie close together. The cycle's
  // two ends are drawn but cannot be grabbed.
  if (HitPt(h.anchor1X, h.anchor1Y, x, y, r)) return kPeak;
  if (HitPt(h.anchor2X, 0.f, x, y, r)) return kZero;
  if (HitPt(h.anchor3X, h.anchor3Y, x, y, r)) return kTrough;
  return kNone;
}

void TableBuilderControl::FireAction()
{
  RunControlAction(*this);
}

void TableBuilderControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  mDragTarget = HitTest(x, y);
  // Applies the first step at once, so a mere click already moves the target to the mouse and
  // fires the action.
  if (mDragTarget != kNone) DragStep(x, y);
}

void TableBuilderControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragTarget = kNone;
}

void TableBuilderControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  DragStep(x, y);
}

void TableBuilderControl::DragStep(float x, float y)
{
  // A drag that began on empty ground has no target and ends here.
  if (!mHandles || mDragTarget == kNone) return;
  TableHandles& h = *mHandles;
  const float u = mRect.W() > 0.f ? (x - mRect.L) / mRect.W() : 0.f;
  // The inverse of ValueY, clamped to the level range. u above stays unclamped because each case
  // sets its own limits.
  const float t = ClampTo(mRect.H() > 0.f ? 2.f * (mRect.B - y) / mRect.H() - 1.f : 0.f, -1.f, 1.f);
  // A point carries the controls beside it by its own change.
  auto carry = [](float* c, float dx, float dy)
  {
    c[0] += dx;
    c[1] += dy;
  };
  switch (mDragTarget)
  {
  case kPeak:
  {
    // With the zero crossing at 0.5, u = 0.7 gives 0.499 and u = -0.2 gives 0.001; a negative
    // level becomes 0.
    const float nx = std::min(h.anchor2X - kMinGap, std::max(kMinGap, u)), ny = std::max(0.f, t);
    // The change is taken before the anchor is overwritten and after clamping, so the controls
    // stop when the point does.
    const float dx = nx - h.anchor1X, dy = ny - h.anchor1Y;
    h.anchor1X = nx;
    h.anchor1Y = ny;
    carry(ControlX(h, 2), dx, dy);
    carry(ControlX(h, 3), dx, dy);
    break;
  }
  case kZero:
  {
    const float nx = std::min(h.anchor3X - kMinGap, std::max(h.anchor1X + kMinGap, u));
    const float dx = nx - h.anchor2X;
    h.anchor2X = nx;
    // Only x is carried, since the crossing stays at level 0.
    carry(ControlX(h, 4), dx, 0.f);
    carry(ControlX(h, 5), dx, 0.f);
    break;
  }
  case kTrough:
  {
    const float nx = std::min(1.f - kMinGap, std::max(h.anchor2X + kMinGap, u)), ny = std::min(0.f, t);
    const float dx = nx - h.anchor3X, dy = ny - h.anchor3Y;
    h.anchor3X = nx;
    h.anchor3Y = ny;
    carry(ControlX(h, 6), dx, dy);
    carry(ControlX(h, 7), dx, dy);
    break;
  }
  default:
    // Any other target leaves without a redraw or an action.
    if (mDragTarget < kControlFirst || mDragTarget > kControlLast) return;
    {
      float* c = ControlX(h, mDragTarget - kControlFirst + 1);
      // A control is held inside the cycle but not between its neighbouring points, so it may pass
      // them in x.
      c[0] = Clamp01(u);
      c[1] = t;
    }
    break;
  }
  SetDirty(false);
  FireAction();
}

// Resets all points and controls to the defaults of TableHandles, wherever the click lands.
void TableBuilderControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (!mHandles) return;
  *mHandles = TableHandles{};
  SetDirty(false);
  FireAction();
}

void TableBuilderControl::DrawSegment(IGraphics& g, const float (&p)[8], const IColor& colour) const
{
  StrokeCubic(
      g, {{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, {p[6], p[7]}}, kSegmentSteps,
      [this](const CurvePoint& v) {
        return CurvePoint{ValueX(v.x), ValueY(v.y)};
      },
      colour, 1.4f, &mBlend);
}

void TableBuilderControl::Draw(IGraphics& g)
{
  const IColor k1 = IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.99f);
  const IColor s1 = IColor::FromHSLA(0.12f, 0.5f, 0.55f, 0.99f);
  const IColor k3 = IColor::FromHSLA(0.62f, 0.5f, 0.45f, 0.99f);
  const IColor s2 = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f);

  g.FillRect(IColor(255, 33, 24, 28), mRect, &mBlend);
  DrawWaveGrid(g, mRect, &mBlend);
  if (!mHandles) return;
  TableHandles& h = *mHandles;

  // The fixed ends at level 0 complete the three movable points, so section s runs from points[s]
  // to points[s + 1].
  const float points[5][2] = {
      {0.f, 0.f}, {h.anchor1X, h.anchor1Y}, {h.anchor2X, 0.f}, {h.anchor3X, h.anchor3Y}, {1.f, 0.f}};
  auto tangent = [&](const IColor& c, int point, int control)
  {
    const float* cp = ControlX(h, control);
    g.DrawLine(WithAlpha(c, kTangentAlpha), ValueX(points[point][0]), ValueY(points[point][1]), ValueX(cp[0]),
               ValueY(cp[1]), &mBlend, 0.6f);
  };
  // These pairs must match the controls carried in DragStep: peak with 2 and 3, zero with 4 and 5,
  // trough with 6 and 7.
  tangent(k1, 0, 1);
  tangent(s1, 1, 2);
  tangent(s1, 1, 3);
  tangent(k1, 2, 4);
  tangent(k3, 2, 5);
  tangent(s2, 3, 6);
  tangent(s2, 3, 7);
  tangent(k3, 4, 8);

  for (int s = 0; s < 4; ++s)
  {
    const float* c = h.section[s];
    DrawSegment(g, {points[s][0], points[s][1], c[0], c[1], c[2], c[3], points[s + 1][0], points[s + 1][1]},
                s < 2 ? s1 : s2);
  }

  const IColor pointColour[5] = {COLOR_GRAY, s1, COLOR_LIGHT_GRAY, s2, COLOR_GRAY};
  const float pointR = mHandleRadius + 1.f, controlR = mHandleRadius - 1.f;
  for (int p = 0; p < 5; ++p)
  {
    const float px = ValueX(points[p][0]), py = ValueY(points[p][1]);
    g.FillCircle(pointColour[p], px, py, pointR, &mBlend);
    g.DrawCircle(COLOR_BLACK, px, py, pointR, &mBlend, 1.f);
  }
  // Indexed by n - 1, in the same colours as the tangents above. Controls are drawn last, on top
  // of the points, just as HitTest prefers them.
  const IColor controlColour[8] = {k1, s1, s1, k1, k3, s2, s2, k3};
  for (int n = 1; n <= 8; ++n)
  {
    const float* c = ControlX(h, n);
    const float px = ValueX(c[0]), py = ValueY(c[1]);
    g.FillCircle(WithAlpha(controlColour[n - 1], kControlAlpha), px, py, controlR, &mBlend);
    g.DrawCircle(COLOR_BLACK, px, py, controlR, &mBlend, 0.8f);
  }
}
