// The decay curve editor: hit order, the drag rules of each handle, the sustain line and the drawing.
#include "instrument/editor/DecayCurveEditor.h"

#include "IGraphics/IGraphics.h"
#include "instrument/editor/CurveEditorCommon.h"

using iplugin::igraphics::COLOR_BLACK;
using iplugin::igraphics::COLOR_LIGHT_GRAY;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IPattern;
using iplugin::igraphics::IRECT;

namespace
{
constexpr float kHitSlack = 4.f;     // points beyond the base radius that still grab a handle
constexpr int kSectionSegments = 60; // drawn segments per section
constexpr float kMinDX = 0.005f;     // a tangent keeps at least this x distance from its point
constexpr float kKneeGap = 0.01f;    // start and end tangents stay this far from the knee and the ends
constexpr float kCurveGap = 0.001f;  // drawn control x values stay this far inside their section

const IColor& Grid()
{
  static const IColor c = IColor::FromHSLA(0.12f, 0.1f, 0.3f, 0.4f);
  return c;
}
} // namespace

DecayCurveControl::DecayCurveControl(const IRECT& bounds, float handleRadius, bool showMarker)
    : IControl(bounds), mHandleRadius(handleRadius), mShowMarker(showMarker)
{
}

void DecayCurveControl::LoadHandles(const DecayHandles& handles)
{
  mHandles = handles;
  mHandles.startLevel = Clamp01(handles.startLevel);
  mHandles.kneeLevel = Clamp01(handles.kneeLevel);
  mHandles.kneeX = ClampTo(handles.kneeX, kKneeMin, kKneeMax);
  SetDirty(false);
}

float DecayCurveControl::SustainLevel() const
{
  return mSustainSource ? Clamp01(mSustainSource()) : 1.f;
}

float DecayCurveControl::LevelToY(float v) const
{
  const float top = mRect.T + Pad(), bottom = mRect.B - Pad();
  return ClampTo(top + (1.f - v) * (bottom - top), top, bottom);
}

float DecayCurveControl::YToLevel(float y) const
{
  const float top = mRect.T + Pad(), bottom = mRect.B - Pad();
  return bottom > top ? 1.f - (y - top) / (bottom - top) : 0.f;
}

float DecayCurveControl::PointX(int target) const
{
  const DecayHandles& h = mHandles;
  float x = 0.f;
  switch (target)
  {
  case kStart:
    return mRect.L + Pad();
  case kEnd:
    return mRect.R - Pad();
  case kKnee:
    x = h.kneeX;
    break;
  case kKneeIn:
    x = Clamp01(h.kneeX + h.kneeInDX);
    break;
  case kKneeOut:
    x = Clamp01(h.kneeX + h.kneeOutDX);
    break;
  case kStartTan:
    x = Clamp01(h.startOutX);
    break;
  case kEndTan:
    x = Clamp01(1.f + h.endInDX);
    break;
  default:
    break;
  }
  return mRect.L + x * mRect.W();
}

float DecayCurveControl::PointY(int target) const
{
  const DecayHandles& h = mHandles;
  switch (target)
  {
  case kStart:
    return LevelToY(h.startLevel);
  case kEnd:
    return LevelToY(mEndLevel);
  case kKnee:
    return LevelToY(h.kneeLevel);
  case kKneeIn:
    return LevelToY(Clamp01(h.kneeLevel + h.kneeInDY));
  case kKneeOut:
    return LevelToY(Clamp01(h.kneeLevel + h.kneeOutDY));
  case kStartTan:
    return LevelToY(Clamp01(h.startLevel + h.startOutDY));
  case kEndTan:
    return LevelToY(Clamp01(mEndLevel + h.endInY));
  default:
    return mRect.T;
  }
}

int DecayCurveControl::HitTest(float x, float y) const
{
  const float r = mHandleRadius + kHitSlack;
  for (int target : {kStartTan, kKneeIn, kKneeOut, kEndTan, kKnee, kStart, kEnd})
  {
    const float dx = PointX(target) - x, dy = PointY(target) - y;
    if (dx * dx + dy * dy <= r * r) return target;
  }
  if (mShowMarker && y >= mRect.T && y <= mRect.B && std::fabs(x - (mRect.L + mMarkerPos * mRect.W())) <= kMarkerGrip)
    return kMarker;
  return kNone;
}

bool DecayCurveControl::IsHit(float x, float y) const
{
  return IControl::IsHit(x, y) || HitTest(x, y) != kNone;
}

void DecayCurveControl::FireAction()
{
  RunControlAction(*this);
}

void DecayCurveControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  mDragTarget = HitTest(x, y);
  if (mDragTarget != kNone) DragStep(x, y);
}

void DecayCurveControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  DragStep(x, y);
}

void DecayCurveControl::DragStep(float x, float y)
{
  if (mDragTarget == kNone) return;
  const float u = Clamp01(mRect.W() > 0.f ? (x - mRect.L) / mRect.W() : 0.f);
  const float v = Clamp01(YToLevel(y));
  DecayHandles& h = mHandles;
  switch (mDragTarget)
  {
  case kMarker:
    mMarkerPos = u;
    if (mMarkerAction) mMarkerAction(u);
    SetDirty(false);
    return;
  case kStart:
    h.startLevel = v;
    break;
  case kKnee:
    h.kneeX = ClampTo(u, kKneeMin, kKneeMax);
    h.kneeLevel = v;
    break;
  case kKneeIn:
    h.kneeInDX = ClampTo(u - h.kneeX, kKneeGap - h.kneeX, -kMinDX);
    h.kneeInDY = ClampTo(v - h.kneeLevel, -1.f, 1.f);
    break;
  case kKneeOut:
    h.kneeOutDX = ClampTo(u - h.kneeX, kMinDX, 1.f - kKneeGap - h.kneeX);
    h.kneeOutDY = ClampTo(v - h.kneeLevel, -1.f, 1.f);
    break;
  case kEnd:
    // The end point belongs to the picture: it moves, but the record and the tables stay.
    mEndLevel = std::min(SustainLevel(), v);
    SetDirty(false);
    return;
  case kStartTan:
    h.startOutX = ClampTo(u, kMinDX, h.kneeX - kKneeGap);
    h.startOutDY = ClampTo(v - h.startLevel, -1.f, 1.f);
    break;
  case kEndTan:
    h.endInDX = ClampTo(u - 1.f, h.kneeX - (1.f - kKneeGap), -kMinDX);
    h.endInY = ClampTo(v - mEndLevel, -1.f, 1.f);
    break;
  default:
    return;
  }
  SetDirty(false);
  FireAction();
}

void DecayCurveControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  mHandles = DecayHandles{};
  mEndLevel = SustainLevel();
  SetDirty(false);
  FireAction();
}

void DecayCurveControl::DrawCurve(IGraphics& g) const
{
  const DecayHandles& h = mHandles;
  const float k = h.kneeX;
  const CurvePoint start{0.f, h.startLevel}, knee{k, h.kneeLevel}, end{1.f, mEndLevel};
  // The control levels are taken as they are, as the decay table takes them: a tangent that reaches past the top
  // or the bottom (a point moved after its tangent was set) bends the stage that far, and the level it plays is
  // clamped only afterwards, as each drawn point is. Clamping the controls instead would draw a gentler curve
  // than the one heard, for instance a dip where the decay falls silent.
  const CurvePoint s1{ClampTo(h.startOutX, kCurveGap, k - kCurveGap), h.startLevel + h.startOutDY};
  const CurvePoint s2{ClampTo(k + h.kneeInDX, kCurveGap, k - kCurveGap), h.kneeLevel + h.kneeInDY};
  const CurvePoint e1{ClampTo(k + h.kneeOutDX, k + kCurveGap, 1.f - kCurveGap), h.kneeLevel + h.kneeOutDY};
  const CurvePoint e2{ClampTo(1.f + h.endInDX, k + kCurveGap, 1.f - kCurveGap), mEndLevel + h.endInY};
  auto to = [&](const CurvePoint& p, bool first)
  {
    const float px = mRect.L + Clamp01(p.x) * mRect.W(), py = LevelToY(p.y);
    if (first)
      g.PathMoveTo(px, py);
    else
      g.PathLineTo(px, py);
  };
  g.PathClear();
  for (int i = 0; i <= kSectionSegments; ++i)
    to(CubicPoint(start, s1, s2, knee, static_cast<float>(i) / kSectionSegments), i == 0);
  for (int j = 0; j <= kSectionSegments; ++j)
    to(CubicPoint(knee, e1, e2, end, static_cast<float>(j) / kSectionSegments), false);
  g.PathStroke(IPattern(COLOR_LIGHT_GRAY), 1.5f, iplugin::igraphics::IStrokeOptions(), &mBlend);
}

void DecayCurveControl::Draw(IGraphics& g)
{
  const IColor c2 = IColor::FromHSLA(0.12f, 0.5f, 0.6f, 1.f);
  const IColor c3 = IColor::FromHSLA(0.62f, 0.5f, 0.45f, 0.99f);
  const IColor c4 = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f);
  const IColor c5 = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 1.f);
  const IColor sustainColour = IColor::FromHSLA(0.12f, 0.3f, 0.55f, 0.9f);

  g.DrawRect(Grid(), mRect, &mBlend, 1.f);
  for (int k = 1; k <= 3; ++k)
  {
    const float gx = mRect.L + k * mRect.W() / 4.f, gy = mRect.T + k * mRect.H() / 4.f;
    g.DrawLine(Grid(), gx, mRect.T, gx, mRect.B, &mBlend, 0.5f);
    g.DrawLine(Grid(), mRect.L, gy, mRect.R, gy, &mBlend, 0.5f);
  }

  // The end point follows the sustain level down, never up.
  const float s = SustainLevel();
  if (mEndLevel > s) mEndLevel = s;
  const float sy = LevelToY(s);
  g.DrawLine(sustainColour, mRect.L, sy, mRect.R, sy, &mBlend, 1.f);
  if (mShowMarker) DrawLowLevelMarker(g, mRect, mMarkerPos, &mBlend);
  DrawCurve(g);

  auto line = [&](const IColor& c, int from, int to)
  { g.DrawLine(c, PointX(from), PointY(from), PointX(to), PointY(to), &mBlend, 0.5f); };
  line(c2, kStart, kStartTan);
  line(c3, kKnee, kKneeIn);
  line(c3, kKnee, kKneeOut);
  line(c5, kEnd, kEndTan);

  auto disc = [&](const IColor& c, int target, float r)
  {
    g.FillCircle(c, PointX(target), PointY(target), r, &mBlend);
    g.DrawCircle(COLOR_BLACK, PointX(target), PointY(target), r, &mBlend, 1.f);
  };
  const float point = mHandleRadius * 1.3f, tangent = mHandleRadius * 0.8f;
  disc(c2, kStart, point);
  disc(c4, kKnee, point);
  disc(c5, kEnd, point);
  disc(c2, kStartTan, tangent);
  disc(c3, kKneeIn, tangent);
  disc(c3, kKneeOut, tangent);
  disc(c5, kEndTan, tangent);
}
