// The envelope-stage curve editor: handles, bend and marker gestures, the table and the drawing.
#include "instrument/editor/EnvelopeStageEditor.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4TableBuilders.h"
#include "instrument/editor/CurveEditorCommon.h"

using iplugin::igraphics::COLOR_BLACK;
using iplugin::igraphics::COLOR_GRAY;
using iplugin::igraphics::COLOR_LIGHT_GRAY;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IPattern;
using iplugin::igraphics::IRECT;

namespace
{
// Together with the handle radius this sets the grab distance from a handle's centre, so the mouse
// may miss the drawn disc slightly and still take it.
constexpr float kHitSlack = 3.f;       // points beyond the disc that still grab a handle
constexpr float kBendPerHeight = 0.8f; // bend per editor height of vertical travel
constexpr float kMaxBend = 0.4f;       // the bend's limit either way
constexpr int kDrawnSegments = 100;    // segments of the drawn composite curve
constexpr int kDiagonalAlpha = 102;

// Curve A's handles are gold, curve B's blue.
IColor HandleColour(int i)
{
  // Hue tells the curve and lightness the handle: each curve's first handle is darker than its
  // second. Handle 4 has no case of its own and takes the default.
  switch (i)
  {
  case 1:
    return IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.99f);
  case 2:
    return IColor::FromHSLA(0.12f, 0.5f, 0.45f, 0.99f);
  case 3:
    return IColor::FromHSLA(0.62f, 0.5f, 0.45f, 0.99f);
  default:
    return IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f);
  }
}

// Indexed by handle number, so entry 0 is a placeholder. The four real entries have x equal to y,
// which puts them on the diagonal.
const CubicBezierLUTControl::Handle kDefaultHandle[5] = {
    {0.f, 0.f}, {0.25f, 0.25f}, {0.75f, 0.75f}, {0.1f, 0.1f}, {0.9f, 0.9f}};
} // namespace

CubicBezierLUTControl::CubicBezierLUTControl(const IRECT& bounds, int count, bool showDiagonal, float handleRadius,
                                             bool flipVertical, bool showMarker)
    : IControl(bounds), mCount(std::min(count, kMaxCount)), mShowDiagonal(showDiagonal), mFlipVertical(flipVertical),
      mShowMarker(showMarker), mHandleRadius(handleRadius)
{
  // The count is capped above but not below: a count of 0 or less passes through, MakeTable
  // returns early and the table keeps its initial zeros. Otherwise the table is usable from
  // construction, before LoadHandles runs.
  MakeTable();
}

void CubicBezierLUTControl::MakeTable()
{
  if (mCount < 1) return;
  double rendered[kMaxCount];
  // The builder writes doubles while the editor stores floats, hence the temporary. Its fixed size
  // suffices because the constructor holds mCount to kMaxCount.
  BuildEnvStageLUT(mHandles, rendered, mCount);
  for (int i = 0; i < mCount; ++i) mTable[i] = static_cast<float>(rendered[i]);
}

float CubicBezierLUTControl::SolveForT(float x, float x1, float x2)
{
  // The leading :: picks the free function. Without it the name would find this member and call
  // itself without end.
  return ::SolveForT(x, x1, x2);
}

CubicBezierLUTControl::Handle CubicBezierLUTControl::GetHandle(int i) const
{
  switch (i)
  {
  case 1:
    return {mHandles.ax1, mHandles.ay1};
  case 2:
    return {mHandles.ax2, mHandles.ay2};
  case 3:
    return {mHandles.bx1, mHandles.by1};
  case 4:
    return {mHandles.bx2, mHandles.by2};
  default:
    return {};
  }
}

void CubicBezierLUTControl::SetHandle(int i, Handle value)
{
  // Clamping here covers drags, resets and loads alike, as all three write single handles through
  // this method.
  const float x = Clamp01(value.x), y = Clamp01(value.y);
  switch (i)
  {
  case 1:
    mHandles.ax1 = x, mHandles.ay1 = y;
    break;
  case 2:
    mHandles.ax2 = x, mHandles.ay2 = y;
    break;
  case 3:
    mHandles.bx1 = x, mHandles.by1 = y;
    break;
  case 4:
    mHandles.bx2 = x, mHandles.by2 = y;
    break;
  default:
    break;
  }
}

void CubicBezierLUTControl::LoadHandles(const EnvCurveHandles& handles)
{
  mHandles = handles;
  // Reading each pair back and storing it through SetHandle applies the clamp, so a stored 1.2
  // becomes 1. SetDirty(false) then repaints without running the action, so a load is not written
  // back as if it were an edit.
  for (int i = 1; i <= 4; ++i) SetHandle(i, GetHandle(i));
  MakeTable();
  SetDirty(false);
}

CubicBezierLUTControl::Handle CubicBezierLUTControl::ValueToPoint(Handle value) const
{
  // Screen y grows downwards, so the unflipped level is measured up from the bottom edge. With T =
  // 100 and B = 300, level 0.25 lands at 250 unflipped and at 150 flipped.
  return {mRect.L + value.x * mRect.W(), mFlipVertical ? mRect.T + value.y * mRect.H() : mRect.B - value.y * mRect.H()};
}

CubicBezierLUTControl::Handle CubicBezierLUTControl::PointToValue(float x, float y) const
{
  // A rectangle without width or height would divide by zero, so 1 stands in. The clamp lets a
  // drag run past the edges and stay at 0 or 1.
  const float w = mRect.W() > 0.f ? mRect.W() : 1.f, h = mRect.H() > 0.f ? mRect.H() : 1.f;
  const float v = (y - mRect.T) / h;
  return {Clamp01((x - mRect.L) / w), Clamp01(mFlipVertical ? v : 1.f - v)};
}

int CubicBezierLUTControl::HitTestHandle(float x, float y) const
{
  const float r = mHandleRadius + kHitSlack;
  // The first match wins, so where discs overlap the lowest-numbered handle is taken.
  for (int i = 1; i <= 4; ++i)
  {
    const Handle p = ValueToPoint(GetHandle(i));
    const float dx = p.x - x, dy = p.y - y;
    if (dx * dx + dy * dy <= r * r) return i;
  }
  return -1;
}

bool CubicBezierLUTControl::OnMarker(float x, float y) const
{
  return mShowMarker && y >= mRect.T && y <= mRect.B &&
         std::fabs(x - (mRect.L + mMarkerPos * mRect.W())) <= kMarkerGrip;
}

bool CubicBezierLUTControl::IsHit(float x, float y) const
{
  // Handles at 0 or 1 are drawn centred on the edge; half of each disc lies outside the rectangle.
  return IControl::IsHit(x, y) || HitTestHandle(x, y) >= 1 || OnMarker(x, y);
}

void CubicBezierLUTControl::FireAction()
{
  RunControlAction(*this);
}

void CubicBezierLUTControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  // Handles are tried before the marker and the marker before the bend, so a handle lying on the
  // marker line can still be grabbed. For a handle or the marker the DragStep below acts on the
  // press itself: the target jumps to the mouse before any movement.
  mDragTarget = HitTestHandle(x, y);
  if (mDragTarget >= 1)
  {
    DragStep(x, y);
    return;
  }
  if (OnMarker(x, y))
  {
    mDragTarget = kDragMarker;
    DragStep(x, y);
    return;
  }
  mDragTarget = kDragBend;
  // A bend changes nothing on the press. It records the starting height and handles, and each
  // later step is measured from them.
  mDragStartY = y;
  mDragStartHandles = mHandles;
}

void CubicBezierLUTControl::OnMouseUp(float, float, const IMouseMod&)
{
  // Nothing is reported here, because every drag step has already stored and announced its result.
  mDragTarget = kDragNone;
}

void CubicBezierLUTControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  DragStep(x, y);
}

void CubicBezierLUTControl::DragStep(float x, float y)
{
  if (mDragTarget == kDragNone) return;
  if (mDragTarget == kDragMarker)
  {
    // Only x counts for the marker. The curve is untouched, so neither the table nor the curve's
    // action is needed; the test guards against calling an empty std::function, which throws.
    mMarkerPos = PointToValue(x, y).x;
    if (mMarkerAction) mMarkerAction(mMarkerPos);
    SetDirty(false);
    return;
  }
  // With none and marker dealt with, the values left are 1 to 4 for a handle and 0 for the bend.
  if (mDragTarget >= 1)
    SetHandle(mDragTarget, PointToValue(x, y));
  else
  {
    // Up pulls both curves into an S that starts and ends slowly; curve B bends half as far.
    const float h = mRect.H() > 0.f ? mRect.H() : 1.f;
    // In an editor 200 high, a pull of 50 points up gives 50 / 200 * 0.8 = 0.2. The limit of 0.4
    // is reached after half the height.
    float d = ClampTo((mDragStartY - y) / h * kBendPerHeight, -kMaxBend, kMaxBend);
    // When level is drawn downwards the sign turns, so an upward pull still moves curve A's first
    // handle down the screen and its second up.
    if (mFlipVertical) d = -d;
    const EnvCurveHandles& s = mDragStartHandles;
    // Working from the snapshot keeps the gesture reversible. If ay1 starts at 0.25 and d = 0.4
    // clamps it to 0, moving back to the start gives 0.25 again; adding up small steps would lose
    // what the clamp cut off.
    mHandles.ax1 = Clamp01(s.ax1 + d);
    mHandles.ay1 = Clamp01(s.ay1 - d);
    mHandles.ax2 = Clamp01(s.ax2 - d);
    mHandles.ay2 = Clamp01(s.ay2 + d);
    mHandles.bx1 = Clamp01(s.bx1 + d / 2.f);
    mHandles.by1 = Clamp01(s.by1 - d / 2.f);
    mHandles.bx2 = Clamp01(s.bx2 - d / 2.f);
    mHandles.by2 = Clamp01(s.by2 + d / 2.f);
  }
  // The table is rendered before the action runs, so a callback that reads Table() or the handles
  // finds both in step.
  MakeTable();
  SetDirty(false);
  FireAction();
}

void CubicBezierLUTControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  const int hit = HitTestHandle(x, y);
  // A double-click on a handle resets that one alone; elsewhere it resets all four. The marker
  // position stays as it is.
  if (hit >= 1)
    SetHandle(hit, kDefaultHandle[hit]);
  else
    mHandles = EnvCurveHandles{};
  MakeTable();
  SetDirty(false);
  FireAction();
}

void CubicBezierLUTControl::DrawTangents(IGraphics& g) const
{
  constexpr float kWidth = 0.5f;
  const Handle origin = ValueToPoint({0.f, 0.f}), end = ValueToPoint({1.f, 1.f});
  // Slot 0 is empty so that h can be indexed by handle number. Each curve's first handle is tied
  // to the start point and its second to the end, as the arms of a cubic.
  const Handle h[5] = {{},
                       ValueToPoint(GetHandle(1)),
                       ValueToPoint(GetHandle(2)),
                       ValueToPoint(GetHandle(3)),
                       ValueToPoint(GetHandle(4))};
  g.DrawLine(HandleColour(1), origin.x, origin.y, h[1].x, h[1].y, &mBlend, kWidth);
  g.DrawLine(HandleColour(2), h[2].x, h[2].y, end.x, end.y, &mBlend, kWidth);
  g.DrawLine(HandleColour(3), origin.x, origin.y, h[3].x, h[3].y, &mBlend, kWidth);
  g.DrawLine(HandleColour(4), h[4].x, h[4].y, end.x, end.y, &mBlend, kWidth);
}

void CubicBezierLUTControl::DrawCombinedBezier(IGraphics& g, const IColor& colour, float width) const
{
  g.PathClear();
  for (int i = 0; i <= kDrawnSegments; ++i)
  {
    // The 101 points include both ends exactly. They are evaluated from the handles rather than
    // read from mTable, so the drawn smoothness does not depend on the table's count.
    const float x = static_cast<float>(i) / kDrawnSegments;
    const Handle p = ValueToPoint({x, EnvStageValue(mHandles, x)});
    if (i == 0)
      g.PathMoveTo(p.x, p.y);
    else
      g.PathLineTo(p.x, p.y);
  }
  g.PathStroke(IPattern(colour), width, iplugin::igraphics::IStrokeOptions(), &mBlend);
}

void CubicBezierLUTControl::Draw(IGraphics& g)
{
  if (mShowDiagonal)
  {
    const Handle a = ValueToPoint({0.f, 0.f}), b = ValueToPoint({1.f, 1.f});
    g.DrawLine(WithAlpha(COLOR_GRAY, kDiagonalAlpha), a.x, a.y, b.x, b.y, &mBlend, 1.f);
  }
  // Later calls paint over earlier ones: tangents and marker lie beneath the discs, and the
  // composite curve goes on top.
  DrawTangents(g);
  if (mShowMarker) DrawLowLevelMarker(g, mRect, mMarkerPos, &mBlend);
  for (int i = 1; i <= 4; ++i)
  {
    const Handle p = ValueToPoint(GetHandle(i));
    g.FillCircle(HandleColour(i), p.x, p.y, mHandleRadius, &mBlend);
    g.DrawCircle(COLOR_BLACK, p.x, p.y, mHandleRadius, &mBlend, 1.f);
  }
  // The component curves are left out: the composite is what the stage plays.
  DrawCombinedBezier(g, COLOR_LIGHT_GRAY, 1.5f);
}
