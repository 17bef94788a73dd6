// The morph table editor: corner and rounding drags, the shapes menu and the drawing of the rendered frame.
#include "instrument/editor/MorphTableControl.h"

#include <algorithm>
#include <cstdio>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4MorphWave.h"
#include "instrument/editor/CurveEditorCommon.h"

using iplugin::igraphics::COLOR_BLACK;
using iplugin::igraphics::COLOR_GRAY;
using iplugin::igraphics::ETextAlignH;
using iplugin::igraphics::ETextAlignV;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IPattern;
using iplugin::igraphics::IPopupMenu;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::IText;

// Levels of the ten points, the same for every shape: entry i pairs with x[i], so shapes and drags
// change only horizontal positions. Points 1 to 8 can be grabbed; 0 and 9 are the fixed ends.
const float kMorphPointY[10] = {0.f, 0.f, 1.f, 1.f, 0.f, 0.f, -1.f, -1.f, 0.f, 0.f};
// Rows follow the order of the shapes menu, whose chosen index selects the row. Positions never
// decrease along a row, and equal neighbours stack points vertically: in "Square", points 3 to 6
// share 0.5 while their levels go 1, 0, 0, -1.
const float kMorphShapeX[5][10] = {
    {0.f, 0.f, 0.f, 0.5f, 0.5f, 0.5f, 0.5f, 1.f, 1.f, 1.f},       // "Square"
    {0.f, 0.f, 0.f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.f}, // "Square50"
    {0.f, 0.f, 0.f, 0.15f, 0.15f, 0.15f, 0.15f, 1.f, 1.f, 1.f},   // "Pulse"
    {0.f, 0.f, 0.f, 0.f, 0.5f, 0.5f, 1.f, 1.f, 1.f, 1.f},         // "Saw"
    {0.f, 0.f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.f, 1.f}, // "Tri"
};

namespace
{
constexpr float kHitSlack = 4.f;        // points beyond the disc that still grab a corner
constexpr int kDrawnSamples = 256;      // samples of the drawn wave
constexpr float kTextInset = 4.f;       // points between the texts and the edges
constexpr float kShowRounding = 0.005f; // a smaller rounding shows no figure

const IColor& WaveColour()
{
  static const IColor c = IColor::FromHSLA(0.12f, 0.5f, 0.55f, 0.99f);
  return c;
}
const IText& TagText()
{
  static const IText t(12.f, COLOR_GRAY, "Roboto-Regular", ETextAlignH::Left, ETextAlignV::Top);
  return t;
}
const IText& RoundingText()
{
  static const IText t(12.f, COLOR_GRAY, "Roboto-Regular", ETextAlignH::Right, ETextAlignV::Top);
  return t;
}
} // namespace

// Edits go straight through the points pointer. It may be null: presses then grab no corner, and
// drawing ends after the grid.
MorphTableControl::MorphTableControl(const IRECT& bounds, MorphPoints* points, const char* label, float handleRadius)
    : IControl(bounds), mPoints(points), mLabel(label), mHandleRadius(handleRadius),
      mShapesMenu("", {"Square", "Square50", "Pulse", "Saw", "Tri"},
                  [this](IPopupMenu* menu)
                  {
                    // Set even when menu is null, so OnPopupMenuSelection knows this function has
                    // already run and does not apply the shape a second time.
                    mShapeMenuApplied = true;
                    if (menu) ApplyShape(menu->GetChosenItemIdx());
                  })
{
}

float MorphTableControl::ValueX(float x) const
{
  return mRect.L + Clamp01(x) * mRect.W();
}

float MorphTableControl::ValueY(float level) const
{
  return mRect.B - (ClampTo(level, -1.f, 1.f) + 1.f) / 2.f * mRect.H();
}

// The nearest corner within reach, or kNone. Starting bestD at the squared reach makes one test
// serve as both limit and comparison; on a tie the higher index wins. The ends are left out
// because DragStep reads both neighbours.
int MorphTableControl::HitTest(float x, float y) const
{
  if (!mPoints) return kNone;
  const float r = mHandleRadius + kHitSlack;
  int best = kNone;
  float bestD = r * r;
  for (int i = 1; i <= 8; ++i)
  {
    const float dx = ValueX(mPoints->x[i]) - x, dy = ValueY(kMorphPointY[i]) - y;
    const float d = dx * dx + dy * dy;
    if (d <= bestD)
    {
      best = i;
      bestD = d;
    }
  }
  return best;
}

void MorphTableControl::FireAction()
{
  RunControlAction(*this);
}

// Replaces the positions only; the rounding stays. An index outside the table, such as -1 for no
// choice, changes nothing.
void MorphTableControl::ApplyShape(int shape)
{
  if (!mPoints || shape < 0 || shape >= kShapes) return;
  std::copy(std::begin(kMorphShapeX[shape]), std::end(kMorphShapeX[shape]), mPoints->x);
  // With false this only requests a redraw; the action is run separately by FireAction.
  SetDirty(false);
  FireAction();
}

void MorphTableControl::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  // Some platforms run the menu's own function before answering; where none did, the answer is applied here.
  if (!mShapeMenuApplied && menu) ApplyShape(menu->GetChosenItemIdx());
  mShapeMenuApplied = false;
}

void MorphTableControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mod.R)
  {
    if (IGraphics* ui = GetUI())
    {
      // Cleared before the menu opens, because the answer can arrive before CreatePopupMenu
      // returns.
      mShapeMenuApplied = false;
      ui->CreatePopupMenu(*this, mShapesMenu, IRECT(x, y, x, y), 0);
    }
    return;
  }
  mDragTarget = HitTest(x, y);
  if (mDragTarget != kNone)
  {
    // The corner moves to the pointer's x on the press itself, before any drag.
    DragStep(x, y);
    return;
  }
  // A press away from the corners drags the rounding, measured from this starting height and
  // value. The redraw shows its figure at once.
  mDragTarget = kRounding;
  mDragStartY = y;
  mDragStartRounding = mPoints ? mPoints->rounding : 0.f;
  SetDirty(false);
}

void MorphTableControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragTarget = kNone;
  SetDirty(false);
}

void MorphTableControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  DragStep(x, y);
}

void MorphTableControl::DragStep(float x, float y)
{
  if (!mPoints || mDragTarget == kNone) return;
  // Upward movement increases the rounding: from 0.2, a rise of a quarter of kRoundingTravel gives
  // 0.45, before the limit.
  if (mDragTarget == kRounding)
    mPoints->rounding = ClampTo((mDragStartY - y) / kRoundingTravel + mDragStartRounding, 0.f, kMaxRounding);
  else
  {
    // A corner stops at its neighbours, so the ten positions stay in order.
    const int i = mDragTarget;
    // The pointer may leave the control, so u can fall outside 0..1; the neighbours bound it
    // below. With neighbours at 0.25 and 0.5, a u of 0.7 stores 0.5.
    const float u = mRect.W() > 0.f ? (x - mRect.L) / mRect.W() : 0.f;
    mPoints->x[i] = std::min(std::max(u, mPoints->x[i - 1]), mPoints->x[i + 1]);
  }
  SetDirty(false);
  FireAction();
}

void MorphTableControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  // The default points replace everything, rounding included.
  if (!mPoints) return;
  *mPoints = MorphPoints{};
  SetDirty(false);
  FireAction();
}

void MorphTableControl::Draw(IGraphics& g)
{
  g.FillRect(IColor(255, 24, 24, 28), mRect, &mBlend);
  DrawWaveGrid(g, mRect, &mBlend);
  if (!mPoints) return;

  float wave[kDrawnSamples], scratch[kDrawnSamples];
  RenderMorphWave<float>(mPoints->x, mPoints->rounding, wave, scratch, kDrawnSamples);
  g.PathClear();
  for (int i = 0; i < kDrawnSamples; ++i)
  {
    // Sample i sits at i/256, so the line ends at 255/256, just short of the right edge.
    const float px = ValueX(static_cast<float>(i) / kDrawnSamples), py = ValueY(wave[i]);
    if (i == 0)
      g.PathMoveTo(px, py);
    else
      g.PathLineTo(px, py);
  }
  g.PathStroke(IPattern(WaveColour()), 1.4f, iplugin::igraphics::IStrokeOptions(), &mBlend);

  for (int i = 0; i < MorphPoints::kCorners; ++i)
  {
    const float px = ValueX(mPoints->x[i]), py = ValueY(kMorphPointY[i]);
    g.FillCircle(i == 0 || i == 9 ? COLOR_GRAY : WaveColour(), px, py, mHandleRadius, &mBlend);
    g.DrawCircle(COLOR_BLACK, px, py, mHandleRadius, &mBlend, 1.f);
  }

  const IRECT inner = mRect.GetPadded(-kTextInset);
  if (mLabel) g.DrawText(TagText(), mLabel, inner, &mBlend);
  // The figure also shows during a rounding drag, even at zero.
  if (mPoints->rounding > kShowRounding || mDragTarget == kRounding)
  {
    char figure[16];
    // Adding 0.5 before truncation rounds to the nearest percent: 0.237 becomes 24.
    std::snprintf(figure, sizeof figure, "%d ", static_cast<int>(mPoints->rounding * 100.f + 0.5f));
    g.DrawText(RoundingText(), figure, inner, &mBlend);
  }
}
