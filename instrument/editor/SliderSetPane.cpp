// The slider modulation set-up pane: the strip's scale row and drag, on the knob pane's shared columns.
#include "instrument/editor/SliderSetPane.h"

#include <cmath>
#include <cstdio>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/Ardelon4EditorView.h"
#include "instrument/editor/EditorPalette.h"

using namespace iplugin::igraphics;

namespace
{
// Shows and edits the modulation settings of one bottom-strip fader in a centred pane. A press is
// tested first for closing, then for the scale row, then against the source and modulation
// columns; a press on the scale row starts a drag whose steps go straight to the instrument.
// Drawing and hit testing derive their rectangles from the same layout, so they agree. mStrip and
// mDest must both be set for the strip before the pane is used: the scale follows the first, the
// routing columns the second.
constexpr float kPaneWidth = 506.f;
constexpr float kPaneHeight = 498.f;
constexpr double kScalePerPoint = 0.5; // percent per point of upward drag
constexpr double kUnknownStripScale = 50.0;
constexpr float kPi = 3.14159265358979f;
} // namespace

SliderSetPane::SliderSetPane(const IRECT& bounds, Ardelon4* owner) : EditorSheet(bounds), mInstrument(owner)
{
  Hide(true);
}

IRECT SliderSetPane::PaneRect() const
{
  // On a control spanning 0 to 1000 across, the middle is 500 and the pane runs from 247 to 753.
  const float l = mRect.MW() - kPaneWidth / 2.f, t = mRect.MH() - kPaneHeight / 2.f;
  return IRECT(l, t, l + kPaneWidth, t + kPaneHeight);
}

IRECT SliderSetPane::ScaleRow() const
{
  return PaneLayout().Row(KnobSetPane::kColMode, 0);
}

double SliderSetPane::Scale() const
{
  // The unsigned cast turns a negative strip into a huge number, so one comparison rejects both
  // ends before the array is indexed.
  if (!mInstrument || static_cast<unsigned>(mStrip) >= static_cast<unsigned>(Ardelon4Sound::kStripSliders))
    return kUnknownStripScale;
  return mInstrument->Sound().stripModScale[mStrip];
}

KIT_String SliderSetPane::Title() const
{
  KIT_String title;
  // Strips count from 0 but titles from 1: strip 5 reads "Osc6  Strip".
  if (mStrip == kMasterStrip)
    title.Set("Master  Strip");
  else
    title.SetFormatted(32, "Osc%d  Strip", mStrip + 1);
  return title;
}

const IColor& SliderSetPane::StripColour() const
{
  return mStrip == kMasterStrip ? Ardelon4Colors::kClrAM : Ardelon4Colors::kClrDyn;
}

void SliderSetPane::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (!mInstrument) return;
  Ardelon4& plug = *mInstrument;
  const setpane::Layout layout = PaneLayout();
  // A press outside the pane closes it just as the close button does. Closing also ends a drag and
  // cancels controller learning, which would otherwise stay pending behind a hidden pane.
  if (!layout.pane.Contains(x, y) || layout.CloseButton().Contains(x, y))
  {
    mDragging = false;
    plug.CancelUserCCLearn();
    Hide(true);
    SetDirty(false);
    return;
  }
  if (ScaleRow().Contains(x, y))
  {
    // Nothing changes until the mouse moves.
    mDragging = true;
    // The first drag step is measured from this point, so the press itself cannot make the scale
    // jump.
    mDragAnchor = y;
    return;
  }
  // The modulation column is tried only if the sources did not take the click, and the pane
  // redraws only if one of them did.
  if (setpane::ClickSources(plug, layout, KnobSetPane::kColSources, mDest, x, y) ||
      setpane::ClickMods(plug, layout, KnobSetPane::kColMods, mDest, x, y))
    SetDirty(false);
}

void SliderSetPane::OnMouseUp(float, float, const IMouseMod&)
{
  mDragging = false;
}

void SliderSetPane::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  // Outside the pane the drag pauses; the anchor stays at the last point inside.
  if (!mDragging || !mInstrument || !PaneRect().Contains(x, y)) return;
  // y grows downwards, so moving up gives a positive step: from y 200 to 190 is 10 points, which
  // raises a scale of 50 to 55.
  const double step = mDragAnchor - y;
  // Moved on at each accepted step, because Scale() already includes the earlier ones. After a
  // pause the whole gap counts at once: leaving at 200 and returning at 240 lowers the scale by
  // 20.
  mDragAnchor = y;
  if (static_cast<unsigned>(mStrip) < static_cast<unsigned>(Ardelon4Sound::kStripSliders))
    mInstrument->SetStripModScale(mStrip, Scale() + step * kScalePerPoint);
  SetDirty(false);
}

void SliderSetPane::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  if (mInstrument) setpane::OpenControllerEntry(*this, *mInstrument, PaneLayout(), KnobSetPane::kColSources, x, y);
}

void SliderSetPane::OnMsgFromDelegate(int msgTag, int, const void*)
{
  if (msgTag == kMsgTagUserCC) SetDirty(false);
}

void SliderSetPane::OnTextEntryCompletion(const char* text, int valIdx)
{
  // valIdx is the user source the entry was opened for; the cast rejects negative indices too.
  if (!mInstrument || static_cast<unsigned>(valIdx) >= static_cast<unsigned>(setpane::kNumUserSources)) return;
  setpane::CompleteControllerEntry(*mInstrument, text, valIdx);
  SetDirty(false);
}

void SliderSetPane::DrawScaleRow(IGraphics& g, const IRECT& r) const
{
  const double v = Scale();
  char text[32];
  std::snprintf(text, sizeof(text), "Scale  %+.0f%%", v);
  g.DrawText(setpane::ItemStyle(), text, IRECT(r.L + 4.f, r.T, r.R, r.B));

  // The dial sweeps 270 degrees: -100 points up and left, 0 right, +100 down and left (y grows downwards).
  const IColor gold = setpane::PaneGold();
  const float cx = r.R - 12.5f, cy = r.MH();
  // Maps -100..100 to -135..135 degrees in radians. For 50: 1.5 pi * 150 / 200 - 0.75 pi = 0.375
  // pi, or 67.5 degrees, which points down and slightly right.
  const float a = 1.5f * kPi * static_cast<float>(v + 100.0) / 200.f - 0.75f * kPi;
  g.DrawCircle(gold, cx, cy, 6.5f, nullptr, 1.5f);
  // The hand is 4.55 long, 0.7 of the circle's radius, so it ends inside the ring.
  g.DrawLine(gold, cx, cy, cx + 4.55f * std::cos(a), cy + 4.55f * std::sin(a), nullptr, 2.f);
}

// Dereferences mInstrument without a test; Draw has already returned if there is none.
void SliderSetPane::DrawColumn(IGraphics& g, int column, EColKind kind)
{
  const setpane::Layout layout = PaneLayout();
  if (kind == KnobSetPane::kColSources)
    setpane::DrawSourcesColumn(g, layout, column, *mInstrument, mDest, StripColour());
  else if (kind == KnobSetPane::kColMods)
    setpane::DrawModsColumn(g, layout, column, *mInstrument, mDest);
  else
  {
    const IRECT header = layout.Header(column);
    g.DrawText(setpane::HeaderStyle(), "Mode", IRECT(header.L + 19.f, header.T, header.R, header.B));
    DrawScaleRow(g, layout.Row(column, 0));
  }
}

void SliderSetPane::Draw(IGraphics& g)
{
  if (!mInstrument) return;
  const setpane::Layout layout = PaneLayout();
  // The frame goes first so that the title, close button and columns are painted over it.
  setpane::DrawFrame(g, mRect, layout.pane, StripColour());
  g.DrawText(setpane::TitleStyle(), Title().Get(), layout.TitleRect());
  DrawCloseButton(g, layout.CloseButton());
  // The kind is passed as the column number too, as the hit tests do, so reordering the kinds
  // moves the drawn columns and their click areas together.
  DrawColumn(g, KnobSetPane::kColMode, KnobSetPane::kColMode);
  DrawColumn(g, KnobSetPane::kColSources, KnobSetPane::kColSources);
  DrawColumn(g, KnobSetPane::kColMods, KnobSetPane::kColMods);
}
