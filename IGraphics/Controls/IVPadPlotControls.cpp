// The XY pad's handle and drag, the plot's grid and sampled functions, the group frame's outline and the colour
// swatch's cells and prompt.
#include "IGraphics/Controls/IVPadPlotControls.h"

#include <algorithm>
#include <cmath>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

// --- IVXYPadControl ---

IVXYPadControl::IVXYPadControl(const IRECT& bounds, std::initializer_list<int> params, const char* label,
                               const IVStyle& style, float handleRadius, bool trackClipsHandle, bool drawCross)
    : IControl(bounds, params), IVectorBase(style, false, false), mHandleRadius(handleRadius),
      mTrackClipsHandle(trackClipsHandle), mDrawCross(drawCross)
{
  // The handle and the drag use slots 0 and 1 without checking, so both must exist even when the
  // parameter list is shorter.
  SetNVals(2);
  mShape = EVShape::Ellipse;
  BindControl(this, label);
}

void IVXYPadControl::OnResize()
{
  SetTargetRECT(MakeRects(mRect, false));
  SetDirty(false);
}

void IVXYPadControl::Draw(IGraphics& g)
{
  // The order sets what covers what: the handle comes last, so it lies over the frame instead of
  // being crossed by it.
  DrawBackground(g, mRect);
  DrawLabel(g);
  if (mStyle.drawFrame) g.DrawRect(GetRoleColor(kFR), mWidgetBounds, &mBlend, mStyle.frameThickness);
  DrawWidget(g);
}

// With clipping on, the handle's centre may reach the widget's edges, because DrawHandle cuts off
// whatever sticks out. Without it the area shrinks by the radius to keep the whole handle inside:
// for a width of 200 and a radius of 10 the centre runs from 10 to 190.
IRECT IVXYPadControl::HandleArea() const
{
  return mTrackClipsHandle ? mWidgetBounds : mWidgetBounds.GetPadded(-mHandleRadius);
}

IRECT IVXYPadControl::GetHandleBounds() const
{
  const IRECT area = HandleArea();
  const float cx = area.L + static_cast<float>(GetValue(0)) * area.W();
  // Screen y grows downwards, so the vertical value is measured up from the bottom. In an area 200
  // wide and 100 high, the values 0.25 and 0.75 put the centre 50 right of the left edge and 75
  // above the bottom.
  const float cy = area.B - static_cast<float>(GetValue(1)) * area.H();
  return IRECT(cx - mHandleRadius, cy - mHandleRadius, cx + mHandleRadius, cy + mHandleRadius);
}

void IVXYPadControl::DrawWidget(IGraphics& g)
{
  DrawTrack(g);
  DrawHandle(g, HandleArea(), GetHandleBounds());
}

void IVXYPadControl::DrawTrack(IGraphics& g)
{
  if (!mDrawCross) return;
  // The lines cross in the middle of the widget, where the handle's centre lies when both values
  // are 0.5, whether or not the handle area is inset.
  g.DrawVerticalLine(GetRoleColor(kSH), mWidgetBounds, 0.5f, nullptr, 1.0f);
  g.DrawHorizontalLine(GetRoleColor(kSH), mWidgetBounds, 0.5f, nullptr, 1.0f);
}

void IVXYPadControl::DrawHandle(IGraphics& g, const IRECT& trackBounds, const IRECT& handleBounds)
{
  // The clip is inset by half the frame's thickness so that the handle does not paint over the
  // inner half of the frame's stroke.
  if (mTrackClipsHandle) g.PathClipRegion(trackBounds.GetPadded(-0.5f * mStyle.frameThickness));
  DrawPressableShape(g, mShape, handleBounds, mMouseDown, mMouseIsOver, mDisabled);
}

void IVXYPadControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseDown = true;
  if (mStyle.hideCursor && GetUI()) GetUI()->HideMouseCursor(true, false);
  // A press is handled as a drag without movement, so the values jump to the pointer at once and
  // both gestures share one mapping.
  OnMouseDrag(x, y, 0.0f, 0.0f, mod);
}

void IVXYPadControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (mStyle.hideCursor && GetUI()) GetUI()->HideMouseCursor(false, true);
  mMouseDown = false;
  SetDirty(true);
}

void IVXYPadControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  // A pad without area has no position to read.
  if (mRect.W() <= 0.0f || mRect.H() <= 0.0f) return;
  // A drag can go on outside the control; holding the point to the rectangle keeps both values
  // within 0..1.
  x = std::clamp(x, mRect.L, mRect.R);
  y = std::clamp(y, mRect.T, mRect.B);
  SetValue((x - mRect.L) / mRect.W(), 0);
  // The vertical value is flipped because y grows downwards: a point a quarter of the way down
  // gives 0.75.
  SetValue(1.0 - (y - mRect.T) / mRect.H(), 1);
  SetDirty(true);
}

// --- IVPlotControl ---

IVPlotControl::IVPlotControl(const IRECT& bounds, const std::vector<Plot>& plots, int numPoints, const char* label,
                             const IVStyle& style, float min, float max, bool useLayer)
    : IControl(bounds), IVectorBase(style, false, false), mMin(min), mMax(max), mUseLayer(useLayer),
      mPoints(static_cast<size_t>(std::max(numPoints, 2)), 0.0f)
{
  BindControl(this, label);
  // The constructor adds its plots through AddPlotFunc, so they are stored the same way as later
  // ones. No layer exists yet, which is why that method tests for one.
  for (const Plot& plot : plots) AddPlotFunc(plot.color, plot.func);
}

void IVPlotControl::AddPlotFunc(const IColor& color, const std::function<double(double)>& func)
{
  mPlots.push_back({color, func});
  // A cached layer still holds the picture without the new function. Invalidating it makes the
  // next Draw render the content again.
  if (mLayer) mLayer->Invalidate();
  SetDirty(false);
}

void IVPlotControl::OnResize()
{
  SetTargetRECT(MakeRects(mRect, false));
  SetDirty(false);
}

IRECT IVPlotControl::GetPlotBounds() const
{
  const IRECT& w = mWidgetBounds;
  // The two extra rows are the free ones at top and bottom. With 10 divisions and a height of 120
  // a row is 10 high, so the plot area starts 10 below the top and ends 10 above the bottom.
  // DrawContent must use the same step, or grid and curves drift apart.
  const float yStep = mVerticalDivisions > 0 ? w.H() / static_cast<float>(mVerticalDivisions + 2) : 0.0f;
  return IRECT(w.L, w.T + yStep, w.R, w.B - yStep);
}

void IVPlotControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  DrawLabel(g);
  if (!mUseLayer)
  {
    DrawContent(g);
    return;
  }
  // The functions are sampled only when the layer is no longer valid; otherwise the stored picture
  // is drawn again. A function whose result changes between draws therefore needs the layer off,
  // or invalidated.
  if (!g.CheckLayer(mLayer))
  {
    g.StartLayer(this, mRect, false);
    DrawContent(g);
    mLayer = g.EndLayer();
  }
  g.DrawLayer(mLayer, &mBlend);
}

void IVPlotControl::DrawContent(IGraphics& g)
{
  const IRECT& w = mWidgetBounds;
  // Zero divisions draw no lines that way; a step of 0 tells the grid so.
  const float xStep = mHorizontalDivisions > 0 ? w.W() / static_cast<float>(mHorizontalDivisions) : 0.0f;
  const float yStep = mVerticalDivisions > 0 ? w.H() / static_cast<float>(mVerticalDivisions + 2) : 0.0f;
  g.DrawGrid(GetRoleColor(kSH), w, xStep, yStep, &mBlend, 1.0f);

  const IRECT plotArea = GetPlotBounds();
  const int n = static_cast<int>(mPoints.size());
  const double range = static_cast<double>(mMax) - mMin;
  for (const Plot& plot : mPlots)
  {
    for (int j = 0; j < n; ++j)
    {
      // The first sample falls on 0 and the last on 1. The constructor keeps at least two points,
      // so the divisor is never zero.
      const float x = static_cast<float>(j) / static_cast<float>(n - 1);
      const double y = plot.func ? plot.func(x) : 0.0;
      // A result is scaled from the range to 0..1: with a range of -1..1, a result of 0.5 is
      // stored as 0.75. Results outside the range are not clamped here. The buffer is reused for
      // each plot, so it must be drawn before the next one is sampled.
      mPoints[j] = range != 0.0 ? static_cast<float>((y - mMin) / range) : 0.5f;
    }
    g.DrawData(plot.color, plotArea, mPoints.data(), n, nullptr, &mBlend, mTrackSize);
  }
  if (mStyle.drawFrame) g.DrawRect(GetRoleColor(kFR), w, &mBlend, mStyle.frameThickness);
}

// --- IVGroupControl ---

IVGroupControl::IVGroupControl(const IRECT& bounds, const char* label, float labelOffset, const IVStyle& style,
                               IContainerFunc attachFunc, IContainerFunc resizeFunc)
    : IContainerBase(bounds, std::move(attachFunc), std::move(resizeFunc)), IVectorBase(style, false, false),
      mLabelOffset(labelOffset)
{
  // The frame covers the controls it surrounds, so it ignores the mouse to leave clicks and
  // hovering to them.
  mIgnoreMouse = true;
  BindControl(this, label);
}

IVGroupControl::IVGroupControl(const char* label, const char* groupName, float marginL, float marginT, float marginR,
                               float marginB, const IVStyle& style)
    : IContainerBase(IRECT()), IVectorBase(style, false, false), mGroupName(groupName ? groupName : ""),
      mMarginL(marginL), mMarginT(marginT), mMarginR(marginR), mMarginB(marginB), mLabelOffset(10.0f)
{
  mIgnoreMouse = true;
  BindControl(this, label);
}

void IVGroupControl::OnInit()
{
  // The search runs once, on attachment, so it can only frame controls that are in the group by
  // then. After later additions SetBoundsBasedOnGroup has to be called again.
  if (!mGroupName.empty()) SetBoundsBasedOnGroup(mGroupName.c_str(), mMarginL, mMarginT, mMarginR, mMarginB);
}

void IVGroupControl::SetBoundsBasedOnGroup(const char* groupName, float marginL, float marginT, float marginR,
                                           float marginB)
{
  mGroupName = groupName ? groupName : "";
  IRECT bounds;
  if (IGraphics* g = GetUI())
  {
    g->ForControlInGroup(mGroupName.c_str(),
                         [&bounds](IControl* control)
                         {
                           const IRECT& r = control->GetRECT();
                           // The first rectangle replaces the empty start value instead of being
                           // joined to it, which would pull the frame towards the origin. Controls
                           // with an empty rectangle are left out for the same reason.
                           if (bounds.Empty())
                             bounds = r;
                           else if (!r.Empty())
                             bounds = bounds.Union(r);
                         });
  }
  mRect = IRECT(bounds.L - marginL, bounds.T - marginT, bounds.R + marginR, bounds.B + marginB);
  // The rectangle was assigned directly, so the widget and label areas derived from it must be
  // worked out again here.
  OnResize();
}

float IVGroupControl::CornerRadius() const
{
  // Roundness is a share of half the shorter side: a frame of 200 by 100 with roundness 0.2 gets a
  // radius of 10.
  return std::min(mWidgetBounds.W(), mWidgetBounds.H()) * 0.5f * mStyle.roundness;
}

void IVGroupControl::OnResize()
{
  SetTargetRECT(MakeRects(mRect, false));
  const float ft = mStyle.frameThickness;
  // The top is raised by half the label's height, and by half the stroke because DrawWidget insets
  // its path by that much. Where the widget area begins at the label's lower edge, the top line
  // then runs through the label's middle.
  mWidgetBounds.T -= 0.5f * mLabelBounds.H() + 0.5f * ft;
  // An empty label rectangle stays empty, so that the frame closes over the top.
  if (!mLabelBounds.Empty())
  {
    // The width is read before the left edge moves, since it is derived from both edges. The
    // corner radius depends on the widget height, so this must follow the raising of the top. A
    // label 60 wide with a padding of 10 gets an opening of 80, starting past the rounded corner.
    const float width = mLabelBounds.W();
    mLabelBounds.L = mRect.L + ft + mLabelOffset + CornerRadius();
    mLabelBounds.R = mLabelBounds.L + width + 2.0f * mLabelPadding;
  }
  SetDirty(false);
}

void IVGroupControl::Draw(IGraphics& g)
{
  // No background is filled, so the framed controls and whatever lies beneath stay visible.
  DrawLabel(g);
  DrawWidget(g);
}

void IVGroupControl::DrawWidget(IGraphics& g)
{
  const IRECT& w = mWidgetBounds;
  const float ft = mStyle.frameThickness;
  const float h = 0.5f * ft;
  const float cr = CornerRadius();
  // Without a label both ends of the opening fall on the middle of the top edge, so the outline
  // meets itself and leaves no gap.
  const float gl = mLabelBounds.Empty() ? mRect.MW() : mLabelBounds.L;
  const float gr = mLabelBounds.Empty() ? mRect.MW() : mLabelBounds.R;
  g.PathClear();
  // The path starts at the opening's right end and goes clockwise round the four corners to its
  // left end. Every point is inset by half the stroke, which keeps the line's outer edge on the
  // widget rectangle.
  g.PathMoveTo(gr, w.T + h);
  g.PathArc(w.R - cr - h, w.T + cr + h, cr, 0.0f, 90.0f);
  g.PathArc(w.R - cr - h, w.B - cr - h, cr, 90.0f, 180.0f);
  g.PathArc(w.L + cr + h, w.B - cr - h, cr, 180.0f, 270.0f);
  g.PathArc(w.L + cr + h, w.T + cr + h, cr, 270.0f, 360.0f);
  g.PathLineTo(gl, w.T + h);
  g.PathStroke(mStyle.drawShadows ? GetRoleColor(kSH) : GetRoleColor(kFR), ft, IStrokeOptions());
}

// --- IVColorSwatchControl ---

IVColorSwatchControl::IVColorSwatchControl(const IRECT& bounds, const char* label, ColorChangedFunc func,
                                           const IVStyle& style, ECellLayout layout,
                                           const std::vector<EVColor>& colorIds, const std::vector<const char*>& labels)
    : IControl(bounds), IVectorBase(style, false, false), mColorChangedFunc(std::move(func)), mLayout(layout),
      mCellRects(colorIds.size()), mColorIds(colorIds)
{
  // The texts are copied, so the caller's strings need not outlive the constructor. A null entry
  // becomes an empty label, which is drawn as an unlabelled cell.
  for (const char* text : labels) mLabels.emplace_back(text ? text : "");
  mStyle.valueText.align = ETextAlignH::Right;
  mText.align = ETextAlignH::Right;
  BindControl(this, label);
}

IRECT IVColorSwatchControl::GetCellBounds(int idx) const
{
  return idx >= 0 && idx < NCells() ? mCellRects[idx] : IRECT();
}

void IVColorSwatchControl::OnResize()
{
  SetTargetRECT(MakeRects(mRect, true));
  const int n = NCells();
  // An empty swatch has nothing to lay out, and a row or column of zero cells would divide by zero
  // below.
  if (n == 0) return;
  int columns = 3, rows = 3;
  if (mLayout == ECellLayout::Row)
  {
    columns = n;
    rows = 1;
  }
  else if (mLayout == ECellLayout::Column)
  {
    columns = 1;
    rows = n;
  }
  const IRECT& w = mWidgetBounds;
  const float cw = w.W() / static_cast<float>(columns), ch = w.H() / static_cast<float>(rows);
  for (int c = 0; c < n; ++c)
  {
    // A row or column has a place for each cell, but the grid has only nine, so index 9 and above
    // gets the whole widget area.
    if (c >= columns * rows)
    {
      mCellRects[c] = w.GetPadded(-2.0f);
      continue;
    }
    // Cells fill row by row: in the grid, index 5 lands in row 1, column 2. The padding of 2 on
    // each side leaves 4 points between neighbours.
    const int row = c / columns, column = c % columns;
    mCellRects[c] =
        IRECT(w.L + column * cw, w.T + row * ch, w.L + column * cw + cw, w.T + row * ch + ch).GetPadded(-2.0f);
  }
  SetDirty(false);
}

void IVColorSwatchControl::Draw(IGraphics& g)
{
  DrawWidget(g);
  DrawLabel(g);
}

void IVColorSwatchControl::DrawWidget(IGraphics& g)
{
  for (int i = 0; i < NCells(); ++i)
  {
    const IRECT& r = mCellRects[i];
    const float w = r.W();
    // There may be fewer labels than cells; the remaining cells count as unlabelled and the colour
    // fills them.
    const char* label = i < static_cast<int>(mLabels.size()) ? mLabels[i].c_str() : "";
    const bool labelled = label[0] != '\0';
    // In a labelled cell 100 wide the text takes the first 70 points and the colour the last 25,
    // with 5 left between them.
    const IRECT swatch = labelled ? IRECT(r.R - 0.25f * w, r.T, r.R, r.B) : r;
    g.FillRect(GetRoleColor(mColorIds[i]), swatch, &mBlend);
    g.DrawRect(i == mCellOver ? COLOR_GRAY : COLOR_DARK_GRAY, swatch.GetPadded(0.5f), &mBlend, 1.0f);
    if (labelled) g.DrawText(mStyle.valueText, label, IRECT(r.L, r.T, r.L + 0.7f * w, r.B), &mBlend);
  }
}

int IVColorSwatchControl::CellAt(float x, float y) const
{
  for (int i = 0; i < NCells(); ++i)
    if (mCellRects[i].Contains(x, y)) return i;
  return -1;
}

void IVColorSwatchControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  mCellOver = CellAt(x, y);
  SetDirty(true);
}

void IVColorSwatchControl::OnMouseOut()
{
  mCellOver = -1;
  SetDirty(true);
}

void IVColorSwatchControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int cell = CellAt(x, y);
  IGraphics* g = GetUI();
  // A click in the gap between cells opens no prompt.
  if (cell < 0 || !g) return;
  IColor current = GetRoleColor(mColorIds[cell]);
  const std::weak_ptr<int> alive = mLifeToken;
  // The prompt may answer after this call, even after the swatch is gone: the token says whether it still is.
  g->PromptForColor(current, "Choose a color",
                    [this, alive, cell](const IColor& color)
                    {
                      // This test must come first, because everything after it uses the swatch
                      // through this.
                      if (alive.expired()) return;
                      // The style changes before the callback runs, so a callback that reads the
                      // swatch's style finds the new colour there.
                      mStyle.colorSpec.SetColor(mColorIds[cell], color);
                      SetDirty(false);
                      if (mColorChangedFunc) mColorChangedFunc(cell, color);
                    });
}

} // namespace iplugin::igraphics
