// Track controls: track and step layout, the stepped and continuous fills, and the range slider's handles.
#include "IGraphics/Controls/IVTrackControls.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

namespace
{
// Edges on all four sides count, unlike IRECT::Contains, so a fill that ends on a cell's far edge finds the cell.
bool ContainsInclusive(const IRECT& r, float x, float y)
{
  return !r.Empty() && x >= r.L && x <= r.R && y >= r.T && y <= r.B;
}
} // namespace

// --- IVTrackControlBase ---

IVTrackControlBase::IVTrackControlBase(const IRECT& bounds, const char* label, const IVStyle& style,
                                       const std::vector<int>& params, int steps, EDirection direction,
                                       const std::vector<const char*>& trackNames)
    : IControl(bounds), IVectorBase(style, false, false), mDirection(direction), mNSteps(std::max(steps, 0))
{
  // The slots must exist before parameters are assigned to them. Track i shows value slot i, which
  // is linked to params[i].
  SetNVals(static_cast<int>(params.size()));
  mTrackBounds.resize(params.size());
  for (size_t i = 0; i < params.size(); ++i) SetParamIdx(params[i], static_cast<int>(i));
  for (const char* name : trackNames) mTrackNames.emplace_back(name ? name : "");
  BindControl(this, label);
}

IRECT IVTrackControlBase::GetTrackBounds(int idx) const
{
  return idx >= 0 && idx < static_cast<int>(mTrackBounds.size()) ? mTrackBounds[idx] : IRECT();
}

void IVTrackControlBase::OnResize()
{
  // MakeRects has to run first, because both layouts below divide the widget rectangle it works
  // out.
  SetTargetRECT(MakeRects(mRect, false));
  MakeTrackRects(mWidgetBounds);
  MakeStepRects(mWidgetBounds, mNSteps);
  SetDirty(false);
}

void IVTrackControlBase::MakeTrackRects(const IRECT& bounds)
{
  const int n = NVals();
  // Sizing the list from the current number of values keeps one track for each value; with none,
  // the list ends up empty and nothing is drawn or hit.
  mTrackBounds.assign(static_cast<size_t>(std::max(n, 0)), IRECT());
  if (n <= 0) return;
  for (int i = 0; i < n; ++i)
  {
    if (mDirection == EDirection::Vertical)
    {
      // Vertical tracks stand side by side. Three tracks in a width of 300 get 100 each; with a
      // padding of 2, track 1 runs from 100 to 198, since the padding is taken from the right and
      // bottom only.
      const float w = bounds.W() / static_cast<float>(n);
      mTrackBounds[i] =
          IRECT(bounds.L + i * w, bounds.T, bounds.L + i * w + w - mTrackPadding, bounds.B - mTrackPadding);
    }
    else
    {
      // Horizontal tracks are stacked and padded above and below. Three in a height of 90 with a
      // padding of 2 put track 1 between 32 and 58.
      const float h = bounds.H() / static_cast<float>(n);
      mTrackBounds[i] =
          IRECT(bounds.L, bounds.T + i * h + mTrackPadding, bounds.R, bounds.T + i * h + h - mTrackPadding);
    }
  }
}

void IVTrackControlBase::MakeStepRects(const IRECT& bounds, int steps)
{
  mStepBounds.clear();
  // An empty list is also what tells DrawTrack to draw a continuous fill instead of cells.
  if (steps <= 0) return;
  // When the value zero has a cell of its own, it comes on top of the steps: 4 steps make 5 cells,
  // otherwise 4.
  const int count = mZeroValueStepHasBounds ? steps + 1 : steps;
  for (int k = 0; k < count; ++k)
  {
    const int fromFar = count - 1 - k; // cell 0 lies at the zero end
    if (mDirection == EDirection::Vertical)
    {
      // With 5 cells in a height of 100, cell 0 covers the lowest 20 points and cell 4 the
      // highest.
      const float h = bounds.H() / static_cast<float>(count);
      mStepBounds.emplace_back(bounds.L, bounds.T + fromFar * h, bounds.R, bounds.T + fromFar * h + h);
    }
    else
    {
      const float w = bounds.W() / static_cast<float>(count);
      mStepBounds.emplace_back(bounds.L + fromFar * w, bounds.T, bounds.L + fromFar * w + w, bounds.B);
    }
  }
}

int IVTrackControlBase::GetValIdxForPos(float x, float y) const
{
  // The padding between tracks belongs to none of them, so a pointer there gives -1 and no track
  // is highlighted.
  for (size_t i = 0; i < mTrackBounds.size(); ++i)
    if (mTrackBounds[i].Contains(x, y)) return static_cast<int>(i);
  return -1;
}

void IVTrackControlBase::OnMouseOver(float x, float y, const IMouseMod&)
{
  mMouseOverTrack = GetValIdxForPos(x, y);
  SetDirty(false);
}

void IVTrackControlBase::OnMouseOut()
{
  mMouseOverTrack = -1;
  SetDirty(false);
}

void IVTrackControlBase::DrawWidget(IGraphics& g)
{
  for (int i = 0; i < static_cast<int>(mTrackBounds.size()); ++i) DrawTrack(g, mTrackBounds[i], i);
}

void IVTrackControlBase::DrawBackground(IGraphics& g, const IRECT& r)
{
  g.FillRect(GetRoleColor(kBG), r, &mBlend);
  // A base of zero coincides with the track's end, so only a base above it gets a line.
  if (mBaseValue <= 0.0) return;
  const float base = static_cast<float>(mBaseValue);
  if (mDirection == EDirection::Vertical)
    g.DrawHorizontalLine(GetRoleColor(kSH), r, base, nullptr, 1.0f);
  else
    g.DrawVerticalLine(GetRoleColor(kSH), r, base, nullptr, 1.0f);
}

void IVTrackControlBase::DrawTrack(IGraphics& g, const IRECT& r, int chIdx)
{
  DrawTrackBackground(g, r, chIdx);
  if (!mTrackNames.empty()) DrawTrackName(g, r, chIdx);

  const float v = static_cast<float>(GetValue(chIdx));
  const float b = static_cast<float>(mBaseValue);
  const bool above = v > b;
  IRECT fill;
  // With a raised base the fill spans from base to value, whichever is larger. For a base of 0.5,
  // a value of 0.25 and a track 100 high, it lies between 25 and 50 points above the bottom.
  if (b > 0.0f)
  {
    const float lo = std::min(v, b), hi = std::max(v, b);
    fill = mDirection == EDirection::Vertical ? IRECT(r.L, r.B - hi * r.H(), r.R, r.B - lo * r.H())
                                              : IRECT(r.L + lo * r.W(), r.T, r.L + hi * r.W(), r.B);
  }
  else
  {
    fill = mDirection == EDirection::Vertical ? IRECT(r.L, r.B - v * r.H(), r.R, r.B)
                                              : IRECT(r.L, r.T, r.L + v * r.W(), r.B);
  }

  if (!mStepBounds.empty())
  {
    // At zero the fill has no height. Moving its top to the top of cell 0 makes the search below
    // find that cell, which is tested before the neighbour sharing the edge.
    if (mDirection == EDirection::Vertical && b <= 0.0f && mZeroValueStepHasBounds && v == 0.0f)
      fill.T = mStepBounds[0].T;
    // The fill shrinks to the single cell holding its top right corner. With 4 vertical cells and
    // no padding, 0.6 lights cell 2. A value of 0.5 lies on the edge between cells 1 and 2 and
    // lights cell 1, because the search stops at the first match.
    for (const IRECT& cell : mStepBounds)
    {
      if (!ContainsInclusive(cell, fill.R, fill.T)) continue;
      if (mDirection == EDirection::Horizontal)
      {
        fill.L = cell.L;
        fill.R = cell.R;
      }
      else
      {
        fill.T = cell.T;
        fill.B = cell.B;
      }
      break;
    }
    // Without a cell for zero, a value of zero must leave the track unlit, although the search may
    // have matched a cell.
    if (mZeroValueStepHasBounds || v > 0.0f) DrawTrackHandle(g, fill, chIdx, above);
  }
  else
  {
    DrawTrackHandle(g, fill, chIdx, above);
    // The peak marks the end of the fill that moves with the value: the top or right end above the
    // base, the bottom or left end otherwise.
    IRECT peak;
    if (mDirection == EDirection::Vertical)
      peak =
          above ? IRECT(fill.L, fill.T, fill.R, fill.T + mPeakSize) : IRECT(fill.L, fill.B - mPeakSize, fill.R, fill.B);
    else
      peak =
          above ? IRECT(fill.R - mPeakSize, fill.T, fill.R, fill.B) : IRECT(fill.L, fill.T, fill.L + mPeakSize, fill.B);
    DrawPeak(g, peak, chIdx, above);
  }

  if (mStyle.drawFrame && mDrawTrackFrame) g.DrawRect(GetRoleColor(kFR), r, &mBlend, mStyle.frameThickness);
}

void IVTrackControlBase::DrawTrackBackground(IGraphics& g, const IRECT& r, int chIdx)
{
  g.FillRect(chIdx == mHighlightedTrack ? GetRoleColor(kHL) : COLOR_TRANSPARENT, r);
}

void IVTrackControlBase::DrawTrackName(IGraphics& g, const IRECT& r, int chIdx)
{
  // The list of names may be shorter than the number of tracks; those beyond it get an empty text.
  const bool has = chIdx >= 0 && chIdx < static_cast<int>(mTrackNames.size());
  g.DrawText(mText, has ? mTrackNames[chIdx].c_str() : "", r);
}

void IVTrackControlBase::DrawTrackHandle(IGraphics& g, const IRECT& r, int chIdx, bool)
{
  g.FillRect(chIdx == mHighlightedTrack ? GetRoleColor(kX1) : GetRoleColor(kFG), r, &mBlend);
  // The hover colour is painted over the fill, so this must come second.
  if (chIdx == mMouseOverTrack) g.FillRect(GetRoleColor(kHL), r);
}

void IVTrackControlBase::DrawPeak(IGraphics& g, const IRECT& r, int, bool)
{
  g.FillRect(GetRoleColor(kFR), r, &mBlend);
}

// --- IVRangeSliderControl ---

IVRangeSliderControl::IVRangeSliderControl(const IRECT& bounds, const std::vector<int>& params, const char* label,
                                           const IVStyle& style, EDirection direction, float handleSize,
                                           float trackSize)
    : IVTrackControlBase(bounds, label, style, params, 0, direction), mHandleSize(handleSize)
{
  // The bar's thickness is a member of a base class, so it cannot be set in the initializer list.
  mTrackSize = trackSize;
}

void IVRangeSliderControl::MakeTrackRects(const IRECT& bounds)
{
  const int n = NVals();
  mTrackBounds.assign(static_cast<size_t>(std::max(n, 0)), IRECT());
  // A handle reaches one handle size either way along the bar. Insetting the bar by that much
  // keeps handles at 0 and 1 inside the bounds.
  const IRECT a = bounds.GetPadded(-mHandleSize);
  IRECT bar;
  if (mDirection == EDirection::Vertical)
    bar = IRECT(a.MW() - mTrackSize, a.T, a.MW() + mTrackSize, a.B);
  else
    bar = IRECT(a.L, a.MH() - mTrackSize, a.R, a.MH() + mTrackSize);
  // All values share one bar, so their track rectangles are identical and only the handles tell
  // them apart.
  for (IRECT& t : mTrackBounds) t = bar;
}

IRECT IVRangeSliderControl::GetHandleBounds(int chIdx) const
{
  if (chIdx < 0 || chIdx >= static_cast<int>(mTrackBounds.size())) return IRECT();
  const IRECT& t = mTrackBounds[chIdx];
  const float v = static_cast<float>(GetValue(chIdx));
  const float shift = mStyle.drawShadows && mShape != EVShape::Ellipse ? mStyle.shadowOffset * 0.5f : 0.0f;
  const float hs = mHandleSize, ts = mTrackSize;
  // Even and odd handles sit on opposite sides of the bar, so neighbouring handles stay apart even
  // at equal values. In a vertical slider with handle size 5, track size 2, the bar's middle at 50
  // and no shift, an even handle spans 40 to 50 and an odd one 52 to 62.
  const bool even = chIdx % 2 == 0;
  if (mDirection == EDirection::Vertical)
  {
    const float y = t.B - v * t.H();
    const float cx = t.MW() + shift;
    return even ? IRECT(cx - 2 * hs, y - hs, cx, y + hs) : IRECT(cx + ts, y - hs, cx + ts + 2 * hs, y + hs);
  }
  const float x = t.L + v * t.W();
  const float cy = t.MH() + shift;
  return even ? IRECT(x - hs, cy + ts, x + hs, cy + ts + 2 * hs) : IRECT(x - hs, cy - 2 * hs, x + hs, cy);
}

void IVRangeSliderControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  DrawLabel(g);
  DrawWidget(g);
}

void IVRangeSliderControl::DrawWidget(IGraphics& g)
{
  const int n = static_cast<int>(mTrackBounds.size());
  // Without values there is no bar to draw, nor a track 0 to read.
  if (n == 0) return;
  DrawTrackBackground(g, mTrackBounds[0], 0);
  // Each pair of neighbouring values colours the stretch between them, so three values give two
  // spans and a single value none. Taking the smaller and larger position keeps the rectangle
  // valid when the values are out of order.
  for (int i = 0; i + 1 < n; ++i)
  {
    const IRECT& a = mTrackBounds[i];
    const IRECT& b = mTrackBounds[i + 1];
    const float va = static_cast<float>(GetValue(i)), vb = static_cast<float>(GetValue(i + 1));
    IRECT span;
    if (mDirection == EDirection::Vertical)
    {
      const float ya = a.B - va * a.H(), yb = b.B - vb * b.H();
      span = IRECT(a.L, std::min(ya, yb), a.R, std::max(ya, yb));
    }
    else
    {
      const float xa = a.L + va * a.W(), xb = b.L + vb * b.W();
      span = IRECT(std::min(xa, xb), a.T, std::max(xa, xb), a.B);
    }
    g.FillRect(GetRoleColor(kX1), span, &mBlend);
  }
  if (mStyle.drawFrame && mDrawTrackFrame)
    g.DrawRect(GetRoleColor(kFR), mTrackBounds[0], &mBlend, mStyle.frameThickness);
  // The handles come last so that the spans and the frame do not cover them.
  for (int i = 0; i < n; ++i) DrawTrack(g, mTrackBounds[i], i);
}

void IVRangeSliderControl::DrawTrack(IGraphics& g, const IRECT&, int chIdx)
{
  const bool even = chIdx % 2 == 0;
  // The two sides of the bar get triangles half a turn apart, matching the sides chosen in
  // GetHandleBounds.
  const float angle = mDirection == EDirection::Horizontal ? (even ? 0.0f : 180.0f) : (even ? 90.0f : 270.0f);
  const bool over = chIdx == mMouseOverHandle;
  DrawPressableTriangle(g, GetHandleBounds(chIdx), over && mDragging, over, angle, mDisabled);
}

void IVRangeSliderControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  // Handles extend beyond the bar, so they are searched separately from the track. Where two
  // overlap, the one with the lower index wins.
  mMouseOverHandle = -1;
  for (int i = 0; i < NVals(); ++i)
    if (GetHandleBounds(i).Contains(x, y))
    {
      mMouseOverHandle = i;
      break;
    }
  mMouseOverTrack = GetValIdxForPos(x, y);
  SetDirty(false);
}

void IVRangeSliderControl::OnMouseOut()
{
  mMouseOverHandle = -1;
  mMouseOverTrack = -1;
  SetDirty(false);
}

void IVRangeSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mDragging = true;
  // The press does not look for a handle itself; it moves the one recorded by the last
  // OnMouseOver.
  OnMouseDrag(x, y, 0.0f, 0.0f, mod);
}

void IVRangeSliderControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragging = false;
}

void IVRangeSliderControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  const int h = mMouseOverHandle;
  // A press away from every handle moves nothing.
  if (h < 0 || h >= NVals()) return;
  // A handle can move only between its neighbours, which keeps ordered values in order. With 0.2,
  // 0.5 and 0.9, handle 1 is held to 0.2..0.9 and handle 0 to 0..0.5; the outer handles use the
  // ends of the range.
  const double lo = h == 0 ? 0.0 : GetValue(h - 1);
  const double hi = h == NVals() - 1 ? 1.0 : GetValue(h + 1);
  SnapToMouse(x, y, mDirection, mWidgetBounds, h, lo, hi);
}

} // namespace iplugin::igraphics
