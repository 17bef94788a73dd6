// The instrument's knobs: image, arc, ticks and pointer; the hover label; the double knob's ring drag and its
// "Dyn" range and meter arcs.
#include "instrument/editor/EditorKnobs.h"

#include <algorithm>
#include <cmath>

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"
#include "instrument/Ardelon4.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"

using namespace iplugin::igraphics;
using iplugin::IParam;

namespace
{
IRECT SquareAround(float cx, float cy, float side)
{
  const float half = 0.5f * side;
  return IRECT(cx - half, cy - half, cx + half, cy + half);
}

// A parameter value as the knob shows it: on the step grid, in range, normalised, 0..1.
double NormalisedShown(const IParam& p, double v)
{
  // The final clamp catches a result that lands a hair outside 0..1 after conversion, so angles
  // built from it stay inside the sweep.
  return std::clamp(p.ToNormalized(p.Constrain(v)), 0.0, 1.0);
}

// Uses the stock slider's own test, with false for "not the wheel", so a ring drag goes fine under
// the same modifier as a main drag.
bool Fine(const IMouseMod& mod)
{
  return ISliderControlBase::IsFineControl(mod, false);
}
} // namespace

// --- RuvKnob ---

float RuvKnob::TrackRadius() const
{
  // A 40 x 50 widget gives 0.95 * 0.5 * 40 = 19: the shorter side decides, so the track stays
  // round and inside the widget.
  return 0.95f * 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H());
}

// The bracketed term is a diameter, floored at 1 so that a tiny widget still has a disc of radius
// 0.5. With a track radius of 19 and a track distance of 4 it is 28.5, so the radius is 14.25. The
// double knob splits disc from ring presses at this radius.
float RuvKnob::HandleRadius() const
{
  return 0.5f * std::max(1.0f, (TrackRadius() - mTrackToHandleDistance) * 1.9f);
}

void RuvKnob::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IVKnobControl::OnMouseOver(x, y, mod);
}

// Goes straight to IControl, past the vector knob's own handler, so the value highlight has to be
// cleared here.
void RuvKnob::OnMouseOut()
{
  mValueMouseOver = false;
  IControl::OnMouseOut();
}

void RuvKnob::OnInit()
{
  IVKnobControl::OnInit();
  IGraphics* ui = GetUI();
  if (!ui) return;
  // A sweep of -135..135 is 270 degrees and takes the plain image; -180..180 is 360 and takes the
  // full-circle one.
  const char* name = std::fabs(mAngle1 - mAngle2) > 300.0f ? "MyKnob360.png" : "MyKnob.png";
  // A failed load leaves the bitmap empty; the knob then draws without it.
  mKnobBitmap = ui->LoadBitmap(name, 1, false);
}

void RuvKnob::DrawWidget(IGraphics& g)
{
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH();
  const float r = 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H());
  if (mKnobBitmap.IsValid())
    g.DrawFittedBitmap(mKnobBitmap, SquareAround(cx, cy, std::max(1.0f, 2.1f * r)), &GetBlend());
  const float rt = TrackRadius();
  const float hd = 2.0f * HandleRadius();
  const float angle = mAngle1 + static_cast<float>(GetValue(0)) * (mAngle2 - mAngle1);
  DrawPressableEllipse(g, SquareAround(cx, cy, hd), mMouseDown, mMouseIsOver, IsDisabled());
  DrawIndicatorTrack(g, angle, cx, cy, rt);
  DrawPointer(g, angle, cx, cy, 0.5f * hd);
}

void RuvKnob::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  const IColor& x1 = GetRoleColor(kX1);
  // The value may lie on either side of the anchor, so the two angles are sorted to give the arc a
  // start below its end.
  g.DrawArc(x1, cx, cy, radius, std::min(angle, mAnchorAngle), std::max(angle, mAnchorAngle), &GetBlend(),
            radius / 8.0f);
  for (float tick : {mAngle1, mAngle2, mAnchorAngle})
    g.DrawRadialLine(x1, cx, cy, tick, 0.96f * radius, 1.04f * radius, &GetBlend(), 2.0f);
}

void RuvKnob::DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius)
{
  g.DrawRadialLine(GetRoleColor(kX1), cx, cy, angle, mInnerPointerFrac * radius, mOuterPointerFrac * radius,
                   &GetBlend(), mPointerThickness);
}

// --- RuvSmall ---

IRECT RuvSmall::TextRect() const
{
  const float mx = mWidgetBounds.MW(), top = mWidgetBounds.T;
  return IRECT(mx - 40.0f, top - 10.0f, mx + 40.0f, top + 10.0f);
}

void RuvSmall::OnResize()
{
  // The base lays out the value rectangle, so it must run before the widening below; a rectangle
  // without height means there is no value text to widen.
  IVKnobControl::OnResize();
  // The laid-out value rectangle is as wide as the text shown then, often a single digit, while the value is drawn
  // across the text rectangle. Its height stays: it lies above the widget, clear of the disc and the ring.
  if (mValueBounds.H() > 0.0f)
  {
    const IRECT text = TextRect();
    mValueBounds.L = text.L;
    mValueBounds.R = text.R;
  }
}

void RuvSmall::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A field as wide as the value rectangle measured at layout would show one typed character: it covers the text
  // rectangle the value is drawn in.
  if (!OverEditableValue(x, y))
  {
    IVKnobControl::OnMouseDown(x, y, mod);
    return;
  }
  // The typed text goes to slot 0, the main value, also on a double knob.
  PromptUserInput(TextRect(), 0);
  SetDirty(false);
}

// The label and the value share one rectangle, so the two flags are always switched together;
// otherwise the texts would be drawn over each other. SetDirty(false) asks for a redraw without
// sending a value to the parameter.
void RuvSmall::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IVKnobControl::OnMouseOver(x, y, mod);
  mShowLabel = false;
  mShowValue = true;
  SetDirty(false);
}

void RuvSmall::OnMouseOut()
{
  // As in the plain knob, the base handler is bypassed and the highlight is cleared by hand before
  // the label comes back.
  mValueMouseOver = false;
  IControl::OnMouseOut();
  mShowLabel = true;
  mShowValue = false;
  SetDirty(false);
}

void RuvSmall::DrawLabel(IGraphics& g)
{
  if (mShowLabel) g.DrawText(mStyle.labelText, mLabelStr.Get(), TextRect(), &GetBlend());
}

// Whether the text shows depends on the hover flag alone; the highlight argument is ignored.
void RuvSmall::DrawValue(IGraphics& g, bool)
{
  if (mShowValue) g.DrawText(mStyle.valueText, mValueStr.Get(), TextRect(), &GetBlend());
}

// --- DoubleKnob ---

DoubleKnob::DoubleKnob(const IRECT& bounds, int paramIdx, int dynParamIdx, int meterTarget, bool clampDyn,
                       const char* label, const IVStyle& style, float a1, float a2, float aAnchor, double gearing,
                       float trackSize)
    : RuvSmall(bounds, paramIdx, label, style, true, false, a1, a2, aAnchor, EDirection::Vertical, gearing, trackSize),
      mDynParamIdx(dynParamIdx), mClampDyn(clampDyn), mMeterTarget(meterTarget)
{
}

// Turns the one-parameter knob into a two-slot control. The main index is read before the slot
// count changes and written back after it, then the "Dyn" parameter is tied to slot 1. Slot 1 is
// filled from the parameter at once, so that a first ring drag starts from the real amount.
void DoubleKnob::OnInit()
{
  RuvKnob::OnInit();
  const int mainIdx = GetParamIdx(0);
  SetNVals(2);
  SetParamIdx(mainIdx, 0);
  SetParamIdx(mDynParamIdx, 1);
  if (const IParam* dyn = GetParam(1)) SetValue(NormalisedShown(*dyn, dyn->Value()), 1);
}

// Disc or ring is decided once, at the press, and holds until the button is released, even if the
// mouse crosses the edge on the way. The unrounded drag value is seeded from slot 1 for
// OnMouseDrag to build on.
void DoubleKnob::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  const double hr = HandleRadius();
  const double dx = x - mWidgetBounds.MW(), dy = y - mWidgetBounds.MH();
  // A press on the disc's edge belongs to the disc: the margin absorbs the rounding of the mouse position.
  mDragRing = std::sqrt(dx * dx + dy * dy) > hr + 1e-3;
  mDynDragValue = GetValue(1);
  RuvSmall::OnMouseDown(x, y, mod);
}

void DoubleKnob::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  mDragRing = false;
  IVKnobControl::OnMouseUp(x, y, mod);
}

void DoubleKnob::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  // A press on the disc leaves the whole drag to the stock knob, which edits slot 0.
  if (!mDragRing)
  {
    IVKnobControl::OnMouseDrag(x, y, dX, dY, mod);
    return;
  }
  if (!GetDelegate()) return;
  const double gearing = Fine(mod) ? mGearing * 10.0 : mGearing;
  const IRECT r = GetKnobDragBounds();
  // Top minus bottom is negative, and so is dY on the way up, so dragging up raises the amount.
  // With bounds 100 high, a gearing of 4 and dY = -20, the change is -20 / -100 / 4 = 0.05, or
  // 0.005 in fine mode.
  const double extent = r.T - r.B;
  // Drag bounds without height or a zero gearing would divide by zero.
  if (extent == 0.0 || gearing == 0.0 || !std::isfinite(extent)) return;
  // The running value is kept apart from the stepped one below. With a step of 0.1, three moves of
  // 0.02 add up to 0.06 and round to 0.1; adding to the rounded value would throw each small move
  // away and the knob would stick.
  mDynDragValue = std::clamp(mDynDragValue + dY / extent / gearing, 0.0, 1.0);
  double v = mDynDragValue;
  if (const IParam* dyn = GetParam(1); dyn && (dyn->GetFlags() & IParam::kFlagStepped) && dyn->GetStep() > 0.0)
    v = NormalisedShown(*dyn, dyn->FromNormalized(v));
  SetValue(v, 1);
  // Only slot 1 is sent, so a ring drag leaves the main parameter alone.
  SetDirty(true, 1);
}

// Adds no items to the menu: the right click serves only to run the opener, if one is set.
void DoubleKnob::CreateContextMenu(IPopupMenu&)
{
  if (mOpener) mOpener();
  SetDirty(false);
}

void DoubleKnob::Draw(IGraphics& g)
{
  // The ring arcs go on last, over the finished knob.
  IVKnobControl::Draw(g);
  DrawDynRange(g);
}

void DoubleKnob::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // Pulls the main value's arc and ticks in to the handle's edge, by the same formula as
  // HandleRadius(), which frees the outer track for the "Dyn" and meter arcs. Change the two
  // together.
  RuvKnob::DrawIndicatorTrack(g, angle, cx, cy, 0.5f * std::max(1.0f, (radius - mTrackToHandleDistance) * 1.9f));
}

void DoubleKnob::SetModMeter(float, float b)
{
  // Written as a negated "greater than" so that a NaN level is dropped too. The comparison is with
  // the last level kept, not the last one received, so a slow drift still gets through once it
  // adds up to more than 0.001.
  if (!(std::fabs(b - mModMeter) > 0.001f)) return;
  float from = 0.f, to = 0.f, newFrom = 0.f, newTo = 0.f;
  // MeterArc() reads mModMeter, so the old arc must be taken before the assignment and the new one
  // after it.
  const bool shown = MeterArc(from, to);
  mModMeter = b;
  const bool shows = MeterArc(newFrom, newTo);
  // The meters move on every idle tick while notes play, for the knobs of every page: only a change of the arc on
  // screen is worth a frame. A hidden knob is drawn afresh when it is shown; one without a "Dyn" range, or with
  // its arc held at the end of the sweep, looks the same.
  if (IsHidden() || (shown == shows && (!shown || (from == newFrom && to == newTo)))) return;
  SetDirty(false);
}

float DoubleKnob::LimitToSweep(float a) const
{
  // Sorting the end angles lets a sweep that runs backwards work as well, since std::clamp needs
  // its low bound first. Without mClampDyn the arc may run past the ends.
  return mClampDyn ? std::clamp(a, std::min(mAngle1, mAngle2), std::max(mAngle1, mAngle2)) : a;
}

// The "Dyn" amount is in the main parameter's units, so it is scaled by sweep over range: with a
// main range of 0..1, a sweep of 270 degrees and an amount of 0.25, dynDeg is 67.5. A negative
// amount gives a negative angle. Both values come from the parameters, not from the control's
// slots.
bool DoubleKnob::DynGeometry(float& aV, float& dynDeg) const
{
  const IParam* main = GetParam(0);
  const IParam* dyn = NVals() > 1 ? GetParam(1) : nullptr;
  if (!main || !dyn) return false;
  const double range = main->GetMax() - main->GetMin();
  if (!(range > 0.0)) return false;
  const float span = mAngle2 - mAngle1;
  dynDeg = static_cast<float>(dyn->Value() * span / range);
  // Less than half a degree counts as no range; the negated form also turns away NaN.
  if (!(std::fabs(dynDeg) >= 0.5f)) return false;
  aV = mAngle1 + static_cast<float>(NormalisedShown(*main, main->Value())) * span;
  return true;
}

bool DoubleKnob::DynArc(float& from, float& to) const
{
  float aV, dynDeg;
  if (!DynGeometry(aV, dynDeg)) return false;
  // With the main value at 0.9 on a -135..135 sweep, aV is 108; adding 67.5 gives 175.5, which the
  // limit cuts to 135. A negative amount puts the end before aV, hence the sorting.
  const float end = LimitToSweep(aV + dynDeg);
  from = std::min(aV, end);
  to = std::max(aV, end);
  return true;
}

// The "Dyn" arc scaled by the live level, which is capped at 1: a level of 0.5 on a 67.5 degree
// range reaches 33.75 degrees from the main value. A negative or NaN level, or one of 0.001 or
// less, gives no arc.
bool DoubleKnob::MeterArc(float& from, float& to) const
{
  float aV, dynDeg;
  if (!DynGeometry(aV, dynDeg) || !(mModMeter >= 0.0f)) return false;
  const float f = mModMeter > 1.0f ? 1.0f : mModMeter;
  if (f <= 0.001f) return false;
  const float end = LimitToSweep(aV + dynDeg * f);
  from = std::min(aV, end);
  to = std::max(aV, end);
  return true;
}

void DoubleKnob::DrawDynRange(IGraphics& g)
{
  const float rt = 0.95f * 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H());
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH();
  float from, to;
  if (!DynArc(from, to)) return;
  g.DrawArc(IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.5f), cx, cy, rt, from, to, nullptr, rt / 8.0f);
  // Reuses from and to, which is fine once the range is drawn. The meter's line is 0.72 as thick,
  // so the range stays visible along both its edges.
  if (MeterArc(from, to))
    g.DrawArc(IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.45f), cx, cy, rt, from, to, nullptr, 0.72f * rt / 8.0f);
}

// --- The instrument's own double knobs ---

namespace
{
// The oscillator's wave source, or -1 without an instrument or a usable value.
int OscWaveMode(const Ardelon4* plug, int osc)
{
  // The unsigned casts let one comparison refuse negative numbers as well as those past the last
  // oscillator.
  if (!plug || static_cast<unsigned>(osc) >= static_cast<unsigned>(kArdelon4NumOscs)) return -1;
  const IParam* p = plug->GetParam(OscParam(osc, kOscWaveMode));
  // Converting a NaN or infinite double to int is undefined, so it is refused before the cast.
  if (!p || !std::isfinite(p->Value())) return -1;
  return static_cast<int>(p->Value());
}

// Oscillator osc's modulation destination k (one of the engine's first six, kDestPhase .. kDestABC).
constexpr int OscDest(int osc, Ardelon4MatrixState::EModDest k)
{
  // Each oscillator owns six consecutive targets: oscillator 2 with destination number 1 is target
  // 13.
  return 6 * osc + k;
}

const IText kBadgeText(10.0f, COLOR_WHITE, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Middle);
} // namespace

SineDoubleKnob::SineDoubleKnob(Ardelon4* plug, int osc, const IRECT& bounds, int paramIdx, int dynParamIdx,
                               const IVStyle& style)
    : DoubleKnob(bounds, paramIdx, dynParamIdx, OscDest(osc, Ardelon4MatrixState::kDestSine), true, "Sine", style,
                 -135.f, 135.f, -135.f),
      mPlug(plug), mOsc(osc)
{
}

void SineDoubleKnob::Draw(IGraphics& g)
{
  // Entries follow the wave mode numbers. The array takes its size from kNumWaveModes, so a new
  // mode needs a name here; without one its entry is null and would reach SetLabelString().
  static const char* const kNames[kNumWaveModes] = {"Sine", "Table", "Morph", "Space"};
  const int mode = OscWaveMode(mPlug, mOsc);
  // Set on every draw, so the label follows a mode change at the next repaint; an unusable mode
  // keeps the last label.
  if (mode >= 0 && mode < kNumWaveModes) SetLabelString(kNames[mode]);
  DoubleKnob::Draw(g);
}

CosineDoubleKnob::CosineDoubleKnob(Ardelon4* plug, int osc, const IRECT& bounds, int paramIdx, int dynParamIdx,
                                   const IVStyle& style)
    : DoubleKnob(bounds, paramIdx, dynParamIdx, OscDest(osc, Ardelon4MatrixState::kDestCosine), true, "Cosine", style,
                 -135.f, 135.f, -135.f),
      mPlug(plug), mOsc(osc)
{
}

// Returns string literals, never null, so Draw() can test the first character directly; it also
// relies on 'm' coming first to pick the wider badge.
const char* CosineDoubleKnob::BadgeText() const
{
  if (!mPlug || static_cast<unsigned>(mOsc) >= static_cast<unsigned>(kArdelon4NumOscs)) return "";
  const bool flip = mPlug->Sound().cosineFlip[mOsc] != 0, mod = mPlug->Sound().cosineMod[mOsc] != 0;
  if (mod) return flip ? "m-" : "m+";
  return flip ? "-" : "";
}

void CosineDoubleKnob::Draw(IGraphics& g)
{
  DoubleKnob::Draw(g);
  const char* badge = BadgeText();
  if (!*badge) return;
  const bool mod = badge[0] == 'm';
  const float w = mod ? 22.0f : 12.0f;
  g.DrawText(kBadgeText, badge, IRECT(mWidgetBounds.R - w, mWidgetBounds.T, mWidgetBounds.R, mWidgetBounds.T + 12.0f));
}

MixABDoubleKnob::MixABDoubleKnob(Ardelon4* plug, int osc, const IRECT& bounds, int paramIdx, int dynParamIdx,
                                 const IVStyle& style)
    : DoubleKnob(bounds, paramIdx, dynParamIdx, OscDest(osc, Ardelon4MatrixState::kDestAB), true, "A/B", style, -135.f,
                 135.f, -135.f),
      mPlug(plug), mOsc(osc)
{
}

void MixABDoubleKnob::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  // The normal drag runs first and may already have sent a value above the middle; the correction
  // then puts slot 0 back to 0.5 and sends that, so the parameter ends at the midpoint.
  DoubleKnob::OnMouseDrag(x, y, dX, dY, mod);
  if (OscWaveMode(mPlug, mOsc) == kWaveModeMorph && GetValue(0) > 0.5)
  {
    SetValue(0.5, 0);
    SetDirty(true, 0);
  }
}

MixFlipKnob::MixFlipKnob(Ardelon4* plug, const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style)
    : RuvSmall(bounds, paramIdx, label, style, true, false, -135.f, 135.f, -135.f, EDirection::Vertical, 4.0, 2.0f),
      mPlug(plug)
{
}

bool MixFlipKnob::Flipped() const
{
  const IParam* p = mPlug ? mPlug->GetParam(kParamSpdMixFlip) : nullptr;
  return p && p->Value() >= 0.5;
}

// Toggles the switch instead of opening a menu. The new state is set in the instrument and then
// sent to the editor's controls, with true marking the value as normalised, so that other controls
// on this parameter follow.
void MixFlipKnob::CreateContextMenu(IPopupMenu&)
{
  const IParam* p = mPlug ? mPlug->GetParam(kParamSpdMixFlip) : nullptr;
  if (p)
  {
    const double normalised = p->ToNormalized(p->Value() >= 0.5 ? 0.0 : 1.0);
    mPlug->SetParameterValue(kParamSpdMixFlip, normalised);
    mPlug->SendParameterValueFromDelegate(kParamSpdMixFlip, normalised, true);
  }
  SetDirty(false);
}

void MixFlipKnob::Draw(IGraphics& g)
{
  IVKnobControl::Draw(g);
  if (!Flipped()) return;
  const IText minus(14.0f, COLOR_WHITE, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Middle);
  g.DrawText(minus, "-", IRECT(mWidgetBounds.R - 12.0f, mWidgetBounds.T, mWidgetBounds.R, mWidgetBounds.T + 12.0f));
}

// --- MatrixKnobControl ---

namespace
{
// The position in each list is the mode number that gets stored, so the order matters. The lengths
// 3 and 5 are repeated in CreateContextMenu() and OnContextSelection() and must change with the
// lists.
const char* const kAmpModeNames[] = {"AM", "Ring", "Pong"};
const char* const kPhaseScaleNames[] = {"x0.1", "x1.0", "x10.0", "sqrt", "isqrt"};
} // namespace

MatrixKnobControl::MatrixKnobControl(const IRECT& bounds, int paramIdx, int i, int j, bool isAmp, const IVStyle& style,
                                     MatrixCellAccess access)
    : RuvSmall(bounds, paramIdx, "", style, true, false, -135.f, 135.f, 0.f, EDirection::Vertical, 4.0, 2.0f), mRow(i),
      mColumn(j), mIsAmp(isAmp), mAccess(std::move(access))
{
}

void MatrixKnobControl::CreateContextMenu(IPopupMenu& menu)
{
  const int count = mIsAmp ? 3 : 5;
  const char* const* names = mIsAmp ? kAmpModeNames : kPhaseScaleNames;
  int current = mAccess.mode ? mAccess.mode(mIsAmp, mRow, mColumn) : -1;
  // A stored mode outside the list marks the neutral choice: "AM", or "x1.0".
  if (current < 0 || current >= count) current = mIsAmp ? 0 : 1;
  for (int k = 0; k < count; ++k)
    menu.AddItem(names[k], IPopupMenu::kAppend, k == current ? IPopupMenu::kChecked : IPopupMenu::kNoFlags);
}

void MatrixKnobControl::OnContextSelection(int itemIdx)
{
  // A negative index means that nothing was chosen, so the stored mode stays as it is.
  if (itemIdx < 0) return;
  if (itemIdx < (mIsAmp ? 3 : 5) && mAccess.setMode) mAccess.setMode(mIsAmp, mRow, mColumn, itemIdx);
  SetDirty(false);
}

void MatrixKnobControl::Draw(IGraphics& g)
{
  IVKnobControl::Draw(g);
  // Asked for on every draw, so a changed label shows at the next repaint.
  const std::string label = mAccess.label ? mAccess.label(mIsAmp, mRow, mColumn) : std::string();
  if (label.empty()) return;
  const IText text(9.0f, COLOR_LIGHT_GRAY, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Bottom);
  // The text sits at the bottom of the cell and its rectangle reaches 3 units below the control's
  // own.
  g.DrawText(text, label.c_str(), IRECT(mRect.L, mRect.T, mRect.R, mRect.B + 3.0f));
}
