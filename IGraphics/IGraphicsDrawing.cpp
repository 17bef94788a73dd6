// The drawing interface of the graphics object: text, bitmaps, lines and shapes, built on the back end's paths.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

namespace
{
constexpr float kPi = 3.14159265358979323846f;

// Geometry with a NaN or an infinity is dropped before it reaches the back end.
bool Finite(std::initializer_list<float> values)
{
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

bool Finite(const IRECT& r)
{
  return Finite({r.L, r.T, r.R, r.B});
}

bool Finite(const float* values, int count)
{
  // A count of zero or less passes as finite, so callers test the count themselves.
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

IStrokeOptions Dashed(float dashLength)
{
  IStrokeOptions options;
  options.dash.count = 1;
  options.dash.lengths[0] = dashLength;
  options.dash.offset = 0.0f;
  return options;
}

// The inner and outer point of a radial line; angle 0 points up.
void RadialPoints(float cx, float cy, float angle, float rMin, float rMax, float p[4])
{
  // Subtracting 90 turns the zero direction from right to up. Angle 0 gives cosine 0 and sine -1,
  // the point straight above the centre since y grows downwards; angle 90 gives the point to its
  // right, so angles run clockwise.
  const float a = (angle - 90.0f) / 180.0f * kPi;
  p[0] = cx + rMin * std::cos(a);
  p[1] = cy + rMin * std::sin(a);
  p[2] = cx + rMax * std::cos(a);
  p[3] = cy + rMax * std::sin(a);
}
} // namespace

// --- Text ---

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!str || !str[0] || !Finite(bounds)) return;
  DoDrawText(text, str, bounds, blend);
}

void IGraphics::DrawText(const IText& text, const char* str, float x, float y, const IBlend* blend)
{
  // The point becomes a box without width or height, so all its sides lie on the point and
  // alignment works from there.
  DrawText(text, str, IRECT(x, y, x, y), blend);
}

float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  // The early return leaves bounds as the caller passed it.
  if (!str || !str[0] || !Finite(bounds)) return 0.0f;
  return DoMeasureText(text, str, bounds);
}

void IGraphics::DrawMultiLineText(const IText& text, const char*, const IRECT& bounds, const IBlend* blend)
{
  if (!Finite(bounds)) return;
  DoDrawText(text, "Unsupported", bounds, blend);
}

void IGraphics::DoMeasureTextRotation(const IText& text, const IRECT& bounds, IRECT& rect) const
{
  // Both must start at zero, because CalculateTextRotation leaves them alone when the text is not
  // rotated.
  double tx = 0.0, ty = 0.0;
  CalculateTextRotation(text, bounds, rect, tx, ty);
  rect.Translate(static_cast<float>(tx), static_cast<float>(ty));
}

// Takes rect as the unrotated text box and replaces it with the upright box around the rotated
// one, then sets tx and ty to the shift that aligns this box within bounds. At angle 0 nothing is
// written, so the caller must have set tx and ty.
void IGraphics::CalculateTextRotation(const IText& text, const IRECT& bounds, IRECT& rect, double& tx, double& ty) const
{
  if (text.angle == 0.0f) return;
  IMatrix m;
  m.Rotate(text.angle);
  // The corners run top left, top right, bottom right, bottom left. The pairing below depends on
  // this order: 0 and 3 are the left corners, 1 and 2 the right ones.
  double x[4] = {rect.L, rect.R, rect.R, rect.L};
  double y[4] = {rect.T, rect.T, rect.B, rect.B};
  for (int i = 0; i < 4; ++i) m.TransformPoint(x[i], y[i]);
  // The box of the left corners joined with the box of the right corners.
  const double l0 = std::min(x[0], x[3]), l1 = std::max(x[0], x[3]);
  const double t0 = std::min(y[0], y[3]), t1 = std::max(y[0], y[3]);
  const double r0 = std::min(x[1], x[2]), r1 = std::max(x[1], x[2]);
  const double s0 = std::min(y[1], y[2]), s1 = std::max(y[1], y[2]);
  rect = IRECT(static_cast<float>(std::min(l0, r0)), static_cast<float>(std::min(t0, s0)),
               static_cast<float>(std::max(l1, r1)), static_cast<float>(std::max(t1, s1)));
  // Rotation moves the box away from where it was aligned, so the shift is measured from the new
  // box. If it spans -4 to 0 and bounds spans 0 to 100, Centre gives 50 - (-2) = 52 and the box
  // lands on 48 to 52.
  switch (text.align)
  {
  case ETextAlignH::Left:
    tx = bounds.L - rect.L;
    break;
  case ETextAlignH::Centre:
    tx = (bounds.L + bounds.R) * 0.5 - (rect.L + rect.R) * 0.5;
    break;
  case ETextAlignH::Right:
    tx = bounds.R - rect.R;
    break;
  }
  switch (text.valign)
  {
  case ETextAlignV::Top:
    ty = bounds.T - rect.T;
    break;
  case ETextAlignV::Middle:
    ty = (bounds.T + bounds.B) * 0.5 - (rect.T + rect.B) * 0.5;
    break;
  case ETextAlignV::Bottom:
    ty = bounds.B - rect.B;
    break;
  }
}

// Draws each byte of str as one frame of a character strip, in rows of perLine characters. Bytes
// are not decoded, so a multi-byte character takes several places.
void IGraphics::DrawBitmapedText(const IBitmap& bitmap, const IRECT& bounds, IText& text, const IBlend* blend,
                                 const char* str, bool vCenter, bool multiline, int charWidth, int charHeight,
                                 int charOffset)
{
  // A character width or height of zero or less, or a box without width, has no place for a character.
  if (!str || !str[0] || charWidth <= 0 || charHeight <= 0 || !Finite(bounds) || bounds.W() <= 0.0f) return;
  const int n = static_cast<int>(std::strlen(str));
  const float baseY = vCenter ? bounds.T + (bounds.H() - charHeight) * 0.5f : bounds.T;
  const int lineWidth = charWidth * n;
  float baseX = bounds.L;
  if (text.align == ETextAlignH::Right)
    baseX = bounds.R - lineWidth;
  else if (text.align == ETextAlignH::Centre)
    baseX = bounds.L + (bounds.W() - lineWidth) * 0.5f;
  int perLine = n;
  int lines = 1;
  // With left alignment, 25 characters of width 8 in a box 100 wide need 200, so perLine is 12 and
  // lines is 2 + 1 = 3, giving rows of 12, 12 and 1. Without multiline only the first 12 are
  // drawn. The test on c ends the loops early when the text runs out.
  if (!multiline || lineWidth > bounds.W()) perLine = static_cast<int>(bounds.W() / charWidth);
  if (multiline && lineWidth > bounds.W()) lines = static_cast<int>(lineWidth / bounds.W()) + 1;
  // A box narrower than one character draws nothing.
  if (perLine < 1) return;
  int c = 0;
  for (int i = 0; i < lines && c < n; ++i)
    for (int j = 0; j < perLine && c < n; ++j, ++c)
    {
      const float x = baseX + j * (charWidth + charOffset);
      const float y = baseY + i * charHeight;
      const int code = static_cast<signed char>(str[c]);
      // Frame 1 is the space, code 32, so 'A' with code 65 is frame 34. Control codes, and bytes
      // above 127 that turn negative as signed char, fall back to frame 1; codes past the strip
      // use the last frame. The inner max keeps the upper limit from dropping below the lower one,
      // which std::clamp does not allow.
      const int frame = std::clamp(code - 31, 1, std::max(1, bitmap.N()));
      DrawBitmap(bitmap, IRECT(x, y, x + charWidth, y + charHeight), frame, blend);
    }
}

// --- Bitmaps ---

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend)
{
  if (!Finite(bounds)) return;
  const int count = bitmap.N();
  frame = std::min(frame, count);
  int srcX = 0, srcY = 0;
  // Frames above 1 imply a count above 1, so the division cannot meet a zero. Multiplying first
  // keeps rounding from adding up: width 200 with 3 frames puts frame 3 at 400 / 3 = 133, where 66
  // * 2 would give 132.
  if (frame > 1)
  {
    if (bitmap.GetFramesAreHorizontal())
      srcX = bitmap.W() * (frame - 1) / count;
    else
      srcY = bitmap.H() * (frame - 1) / count;
  }
  DrawBitmap(bitmap, bounds, srcX, srcY, blend);
}

void IGraphics::DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend)
{
  // An empty bitmap would make the scale factors below divide by zero.
  if (!Finite(bounds) || bitmap.W() <= 0 || bitmap.H() <= 0) return;
  PathTransformSave();
  // The bitmap is drawn at its own size at the origin and the transform fits it to bounds: 200
  // wide into 50 scales by 0.25. The move comes first so that the scale does not act on the
  // offset.
  PathTransformTranslate(bounds.L, bounds.T);
  PathTransformScale(bounds.W() / static_cast<float>(bitmap.W()), bounds.H() / static_cast<float>(bitmap.H()));
  DrawBitmap(bitmap, IRECT(0.0f, 0.0f, static_cast<float>(bitmap.W()), static_cast<float>(bitmap.H())), 0, 0, blend);
  PathTransformRestore();
}

void IGraphics::DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, double angle, const IBlend* blend)
{
  if (!Finite({cx, cy, static_cast<float>(angle)})) return;
  const float w = bitmap.W() / bitmap.GetDrawScale();
  const float h = bitmap.H() / bitmap.GetDrawScale();
  PathTransformSave();
  PathTransformTranslate(cx, cy);
  PathTransformRotate(static_cast<float>(angle));
  // The rectangle is centred on the origin, so the rotation turns the bitmap about its middle,
  // which the translation has placed at cx, cy.
  DrawBitmap(bitmap, IRECT(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f), 0, 0, blend);
  PathTransformRestore();
}

// --- Lines ---

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness)
{
  // The test comes before PathClear, here and in the other drawing calls, so a rejected call
  // leaves a path under construction as it was. Once past it, clearing keeps older segments out of
  // this stroke.
  if (!Finite({x1, y1, x2, y2, thickness})) return;
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                               float thickness, float dashLength)
{
  if (!Finite({x1, y1, x2, y2, thickness, dashLength})) return;
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(color, thickness, Dashed(dashLength), blend);
}

void IGraphics::DrawPoint(const IColor& color, float x, float y, const IBlend* blend)
{
  // The point is the top left corner of a square one unit wide, not its centre.
  FillRect(color, IRECT(x, y, x + 1.0f, y + 1.0f), blend);
}

void IGraphics::DrawHorizontalLine(const IColor& color, const IRECT& bounds, float y, const IBlend* blend,
                                   float thickness)
{
  // y is a fraction measured up from the bottom: with T 10 and B 110, 0.25 gives 110 - 25 = 85.
  // Values outside 0 to 1 land on the nearest edge.
  y = std::clamp(y, 0.0f, 1.0f);
  const float yPos = bounds.B - y * (bounds.B - bounds.T);
  DrawLine(color, bounds.L, yPos, bounds.R, yPos, blend, thickness);
}

void IGraphics::DrawVerticalLine(const IColor& color, const IRECT& bounds, float x, const IBlend* blend,
                                 float thickness)
{
  x = std::clamp(x, 0.0f, 1.0f);
  // The distance from the left edge is cut to a whole unit: half of a width of 101 is 50.5 and
  // becomes 50. The finite test must come before the cast, since converting a NaN or an infinity
  // to int is undefined.
  const float offset = (bounds.R - bounds.L) * x;
  if (!std::isfinite(offset)) return;
  const float xPos = bounds.L + static_cast<float>(static_cast<int>(offset));
  DrawLine(color, xPos, bounds.T, xPos, bounds.B, blend, thickness);
}

void IGraphics::DrawLineAcross(const IColor& color, const IRECT& bounds, EDirection dir, float pos, const IBlend* blend,
                               float thickness)
{
  // pos counts from the bottom for a horizontal line and from the left for a vertical one.
  if (dir == EDirection::Horizontal)
    DrawHorizontalLine(color, bounds, pos, blend, thickness);
  else
    DrawVerticalLine(color, bounds, pos, blend, thickness);
}

void IGraphics::DrawHorizontalLine(const IColor& color, float yi, float xLo, float xHi, const IBlend* blend,
                                   float thickness)
{
  DrawLine(color, xLo, yi, xHi, yi, blend, thickness);
}

void IGraphics::DrawVerticalLine(const IColor& color, float xi, float yLo, float yHi, const IBlend* blend,
                                 float thickness)
{
  DrawLine(color, xi, yLo, xi, yHi, blend, thickness);
}

void IGraphics::DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                               const IBlend* blend, float thickness)
{
  float p[4];
  // No test is needed here: a bad input makes a bad point, which DrawLine drops.
  RadialPoints(cx, cy, angle, rMin, rMax, p);
  DrawLine(color, p[0], p[1], p[2], p[3], blend, thickness);
}

void IGraphics::PathRadialLine(float cx, float cy, float angle, float rMin, float rMax)
{
  float p[4];
  RadialPoints(cx, cy, angle, rMin, rMax, p);
  // Testing the computed points covers all the inputs at once. The line is only added to the
  // current path, so a caller can gather several and stroke them together.
  if (!Finite({p[0], p[1], p[2], p[3]})) return;
  PathMoveTo(p[0], p[1]);
  PathLineTo(p[2], p[3]);
}

void IGraphics::DrawGrid(const IColor& color, const IRECT& bounds, float gridSizeH, float gridSizeV,
                         const IBlend* blend, float thickness)
{
  if (!Finite(bounds) || !Finite({gridSizeH, gridSizeV, thickness})) return;
  PathClear();
  // A spacing of 1 or less switches that direction off, which also keeps a zero or negative step
  // from looping without end. Lines start one step in and stop short of the far edge: width 100
  // with spacing 25 gives 25, 50 and 75, and no border.
  if (gridSizeH > 1.0f)
    for (float x = bounds.L + gridSizeH; x < bounds.R; x += gridSizeH)
    {
      PathMoveTo(x, bounds.T);
      PathLineTo(x, bounds.B);
    }
  if (gridSizeV > 1.0f)
    for (float y = bounds.T + gridSizeV; y < bounds.B; y += gridSizeV)
    {
      PathMoveTo(bounds.L, y);
      PathLineTo(bounds.R, y);
    }
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

// Plots count values as a connected line, with 0 at the bottom of bounds and 1 at the top. Values
// are not clamped, so 1.2 lands above the box. Without normXPoints the points are spread evenly
// from the left edge to the right.
void IGraphics::DrawData(const IColor& color, const IRECT& bounds, const float* normYPoints, int count,
                         const float* normXPoints, const IBlend* blend, float thickness, const IColor* fillColor)
{
  if (count <= 0 || !normYPoints || !Finite(bounds) || !Finite(normYPoints, count) || !std::isfinite(thickness)) return;
  if (normXPoints && !Finite(normXPoints, count)) return;
  PathClear();
  // Five points have four gaps, so a width of 100 gives a step of 25. A single point has no gap,
  // and its step of 0 avoids dividing by zero.
  const float step = count > 1 ? (bounds.R - bounds.L) / static_cast<float>(count - 1) : 0.0f;
  for (int i = 0; i < count; ++i)
  {
    const float x = normXPoints ? bounds.L + (bounds.R - bounds.L) * normXPoints[i] : bounds.L + i * step;
    const float y = bounds.B - (bounds.B - bounds.T) * normYPoints[i];
    if (i == 0)
      PathMoveTo(x, y);
    else
      PathLineTo(x, y);
  }
  if (fillColor)
  {
    IFillOptions fill;
    // The fill must keep the path, because the stroke below uses the same one. Filling first puts
    // the line on top.
    fill.preserve = true;
    PathFill(*fillColor, fill, blend);
  }
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

// --- Shapes ---

void IGraphics::DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend, float thickness)
{
  if (!Finite({x1, y1, x2, y2, x3, y3, thickness})) return;
  PathClear();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend)
{
  if (!Finite({x1, y1, x2, y2, x3, y3})) return;
  PathClear();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  PathFill(color, IFillOptions(), blend);
}

void IGraphics::PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
  // The path builders test their input again because they can also be called directly, between a
  // caller's own path calls. A rejected shape adds nothing to the path.
  if (!Finite({x1, y1, x2, y2, x3, y3})) return;
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathLineTo(x3, y3);
  PathClose();
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  if (!Finite(bounds) || !std::isfinite(thickness)) return;
  PathClear();
  PathRect(bounds);
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  if (!Finite(bounds)) return;
  PathClear();
  PathRect(bounds);
  PathFill(color, IFillOptions(), blend);
}

void IGraphics::PathRect(const IRECT& bounds)
{
  if (!Finite(bounds)) return;
  // Corners run clockwise on screen from the top left when the box is not inverted. The direction
  // matters when the path is filled by winding.
  PathMoveTo(bounds.L, bounds.T);
  PathLineTo(bounds.R, bounds.T);
  PathLineTo(bounds.R, bounds.B);
  PathLineTo(bounds.L, bounds.B);
  PathClose();
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend,
                              float thickness)
{
  DrawRoundRect(color, bounds, cornerRadius, cornerRadius, cornerRadius, cornerRadius, blend, thickness);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend)
{
  FillRoundRect(color, bounds, cornerRadius, cornerRadius, cornerRadius, cornerRadius, blend);
}

void IGraphics::PathRoundRect(const IRECT& bounds, float cornerRadius)
{
  PathRoundRect(bounds, cornerRadius, cornerRadius, cornerRadius, cornerRadius);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR,
                              const IBlend* blend, float thickness)
{
  if (!Finite(bounds) || !Finite({cRTL, cRTR, cRBL, cRBR, thickness})) return;
  PathClear();
  PathRoundRect(bounds, cRTL, cRTR, cRBL, cRBR);
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR,
                              const IBlend* blend)
{
  if (!Finite(bounds) || !Finite({cRTL, cRTR, cRBL, cRBR})) return;
  PathClear();
  PathRoundRect(bounds, cRTL, cRTR, cRBL, cRBR);
  PathFill(color, IFillOptions(), blend);
}

void IGraphics::PathRoundRect(const IRECT& b, float cRTL, float cRTR, float cRBL, float cRBR)
{
  if (!Finite(b) || !Finite({cRTL, cRTR, cRBL, cRBR})) return;
  // Only when no corner is rounded is the plain rectangle built; one positive radius is enough to
  // take the arcs.
  if (cRTL <= 0.0f && cRTR <= 0.0f && cRBL <= 0.0f && cRBR <= 0.0f)
  {
    PathMoveTo(b.L, b.T);
    PathLineTo(b.R, b.T);
    PathLineTo(b.R, b.B);
    PathLineTo(b.L, b.B);
  }
  else
  {
    // Runs clockwise from the left edge just below the top left corner, with angle 0 pointing up.
    // The straight sides are not drawn explicitly: PathArc has to join the current point to its
    // start. For a box from 0 to 100 with radius 10, the first arc goes from (0, 10) to (10, 0)
    // and the next starts at (90, 0).
    PathMoveTo(b.L, b.T + cRTL);
    PathArc(b.L + cRTL, b.T + cRTL, cRTL, 270.0f, 360.0f, EWinding::CW);
    PathArc(b.R - cRTR, b.T + cRTR, cRTR, 0.0f, 90.0f, EWinding::CW);
    PathArc(b.R - cRBR, b.B - cRBR, cRBR, 90.0f, 180.0f, EWinding::CW);
    PathArc(b.L + cRBL, b.B - cRBL, cRBL, 180.0f, 270.0f, EWinding::CW);
  }
  PathClose();
}

void IGraphics::DrawConvexPolygon(const IColor& color, const float* x, const float* y, int count, const IBlend* blend,
                                  float thickness)
{
  if (count <= 0 || !x || !y || !Finite(x, count) || !Finite(y, count) || !std::isfinite(thickness)) return;
  PathClear();
  PathConvexPolygon(x, y, count);
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillConvexPolygon(const IColor& color, const float* x, const float* y, int count, const IBlend* blend)
{
  if (count <= 0 || !x || !y || !Finite(x, count) || !Finite(y, count)) return;
  PathClear();
  PathConvexPolygon(x, y, count);
  PathFill(color, IFillOptions(), blend);
}

// Joins the points in the order given and closes back to the first. x and y must both hold count
// values. Nothing checks that the outline is convex.
void IGraphics::PathConvexPolygon(const float* x, const float* y, int count)
{
  if (count <= 0 || !x || !y || !Finite(x, count) || !Finite(y, count)) return;
  PathMoveTo(x[0], y[0]);
  for (int i = 1; i < count; ++i) PathLineTo(x[i], y[i]);
  PathClose();
}

void IGraphics::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend,
                        float thickness)
{
  if (!Finite({cx, cy, r, a1, a2, thickness})) return;
  PathClear();
  // The arc is left open, so only the curve is stroked, without a chord or radii.
  PathArc(cx, cy, r, a1, a2, EWinding::CW);
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend)
{
  if (!Finite({cx, cy, r, a1, a2})) return;
  PathClear();
  // Starting at the centre makes the filled shape a pie slice; without this point the fill would
  // be cut off along the chord.
  PathMoveTo(cx, cy);
  PathArc(cx, cy, r, a1, a2, EWinding::CW);
  PathClose();
  PathFill(color, IFillOptions(), blend);
}

void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend, float thickness)
{
  if (!Finite({cx, cy, r, thickness})) return;
  PathClear();
  PathCircle(cx, cy, r);
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend)
{
  if (!Finite({cx, cy, r})) return;
  PathClear();
  PathCircle(cx, cy, r);
  PathFill(color, IFillOptions(), blend);
}

void IGraphics::PathCircle(float cx, float cy, float r)
{
  if (!Finite({cx, cy, r})) return;
  // The top of the circle is where the arc at angle 0 begins, so no stray line leads in from an
  // earlier point of the path.
  PathMoveTo(cx, cy - r);
  PathArc(cx, cy, r, 0.0f, 360.0f, EWinding::CW);
  PathClose();
}

void IGraphics::DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  // The centre and half the sides describe the same ellipse: a box from (0, 0) to (100, 40) gives
  // centre (50, 20) and radii 50 and 20.
  DrawEllipse(color, bounds.MW(), bounds.MH(), bounds.W() / 2.0f, bounds.H() / 2.0f, 0.0f, blend, thickness);
}

void IGraphics::FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  FillEllipse(color, bounds.MW(), bounds.MH(), bounds.W() / 2.0f, bounds.H() / 2.0f, 0.0f, blend);
}

void IGraphics::PathEllipse(const IRECT& bounds)
{
  PathEllipse(bounds.MW(), bounds.MH(), bounds.W() / 2.0f, bounds.H() / 2.0f, 0.0f);
}

void IGraphics::DrawEllipse(const IColor& color, float x, float y, float r1, float r2, float angle, const IBlend* blend,
                            float thickness)
{
  if (!Finite({x, y, r1, r2, angle, thickness})) return;
  PathClear();
  PathEllipse(x, y, r1, r2, angle);
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillEllipse(const IColor& color, float x, float y, float r1, float r2, float angle, const IBlend* blend)
{
  if (!Finite({x, y, r1, r2, angle})) return;
  PathClear();
  PathEllipse(x, y, r1, r2, angle);
  PathFill(color, IFillOptions(), blend);
}

void IGraphics::PathEllipse(float x, float y, float r1, float r2, float angle)
{
  // A zero radius would flatten the transform so that it cannot be inverted, so such an ellipse
  // adds nothing to the path.
  if (!Finite({x, y, r1, r2, angle}) || r1 <= 0.0f || r2 <= 0.0f) return;
  PathTransformSave();
  // The unit circle is stretched first, then turned, then moved, which is the reverse of the order
  // of these calls. Scaling outside the rotation would skew a tilted ellipse.
  PathTransformTranslate(x, y);
  PathTransformRotate(angle);
  PathTransformScale(r1, r2);
  PathCircle(0.0f, 0.0f, 1.0f);
  // Restored before the caller strokes, so the radii do not act on the line thickness.
  PathTransformRestore();
}

void IGraphics::DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness,
                               float dashLength)
{
  if (!Finite(bounds) || !Finite({thickness, dashLength})) return;
  PathClear();
  PathRect(bounds);
  // The outline is the one DrawRect uses; only the stroke options differ.
  PathStroke(color, thickness, Dashed(dashLength), blend);
}

} // namespace iplugin::igraphics
