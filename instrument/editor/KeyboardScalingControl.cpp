// The keyboard scaling editor: handle and break-point drags, the playing key strip and the drawing.
#include "instrument/editor/KeyboardScalingControl.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"
#include "IGraphics/IGEditorDelegate.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/CurveEditorCommon.h"

using iplugin::IMidiMsg;
using iplugin::igraphics::COLOR_GRAY;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;

namespace
{
constexpr float kGrabRadius2 = 144.f; // squared points: a handle within 12 points is grabbed
constexpr float kBreakGrip = 8.f;     // points either side of the break line that grab the break point
// The break point stops short of both edges, so each section keeps at least 2% of the width.
constexpr float kBreakMin = 0.02f, kBreakMax = 0.98f;
constexpr float kDiscRadius = 5.f;
constexpr int kCubicSegments = 64;
constexpr uint8_t kNoteOnStatus = 0x90, kNoteOffStatus = 0x80; // channel 1
constexpr uint8_t kStripVelocity = 100;
constexpr int kFaintAlpha = 102;
constexpr int kBreakLineAlpha = 216;

const IColor kWhite(255, 58, 58, 62);
const IColor kBlack(255, 30, 30, 34);

bool IsBlackKey(int note)
{
  // Counted in semitones from C: note 60 gives 0, a white key, and note 61 gives 1, a black one.
  switch (note % 12)
  {
  case 1:
  case 3:
  case 6:
  case 8:
  case 10:
    return true;
  default:
    return false;
  }
}
} // namespace

KeyboardScalingControl::KeyboardScalingControl(const IRECT& bounds, int osc, Ardelon4* plug)
    : IControl(bounds), mOsc(osc), mPlug(plug)
{
}

KeyboardScalingControl::~KeyboardScalingControl()
{
  // The editor can close while the mouse still holds a strip key; its mouse-up never comes, so the note ends here.
  // Only the delegate is used: the instrument may already be going away when the graphics object deletes us.
  if (mHeldNote >= 0 && mHeldNote < kKeys) SendNote(mHeldNote, false);
}

KlsHandles* KeyboardScalingControl::Record() const
{
  // The record is fetched anew for each use and not kept. The result can be null, so each caller
  // tests it before reading or writing.
  return mPlug ? mPlug->EditOscKlsHandles(mOsc) : nullptr;
}

void KeyboardScalingControl::SendNote(int note, bool on)
{
  // The cast to a byte below needs a value in 0 to 127, the range of a MIDI data byte; this also
  // stops kNoNote from being sent.
  if (note < 0 || note >= kKeys) return;
  if (auto* delegate = GetDelegate())
    delegate->SendMidiMsgFromUI(
        IMidiMsg(0, on ? kNoteOnStatus : kNoteOffStatus, static_cast<uint8_t>(note), on ? kStripVelocity : 0));
}

int KeyboardScalingControl::NoteAt(float x) const
{
  const float w = mRect.W() > 0.f ? mRect.W() : 1.f;
  // On a strip 640 wide each key takes 5 points, so 300 points from the left is 300 / 640 * 128 =
  // key 60. The right edge itself works out as 128 and is held to 127.
  return std::clamp(static_cast<int>((x - mRect.L) / w * kKeys), 0, kKeys - 1);
}

bool KeyboardScalingControl::InStrip(float y) const
{
  // DrawPianoStrip computes its top edge with the same fraction. The two must change together, or
  // presses would no longer match the drawn keys.
  return y >= mRect.B - mRect.H() / 8.f;
}

int KeyboardScalingControl::HitTest(float x, float y) const
{
  const KlsHandles* h = Record();
  if (!h) return kNone;
  // The ends are fixed in x at 0 and 1 and the break point is fixed at level 0.5; the remaining
  // coordinates come from the record.
  const struct
  {
    int code;
    float x, y;
  } candidates[] = {{kLeftEnd, 0.f, h->leftLevel},       {kRightEnd, 1.f, h->rightLevel},
                    {kBreak, h->breakX, 0.5f},           {kLeftC1, h->leftC1X, h->leftC1Y},
                    {kLeftC2, h->leftC2X, h->leftC2Y},   {kRightC1, h->rightC1X, h->rightC1Y},
                    {kRightC2, h->rightC2X, h->rightC2Y}};
  int best = kNone;
  // Starting from the limit lets one comparison serve both as the reach test and as the search for
  // the nearest. A handle exactly 12 points away still counts.
  float bestD = kGrabRadius2;
  for (const auto& c : candidates)
  {
    const float dx = ValueX(c.x) - x, dy = ValueY(c.y) - y;
    const float d = dx * dx + dy * dy;
    // On equal distances the later candidate wins.
    if (d <= bestD)
    {
      best = c.code;
      bestD = d;
    }
  }
  // The break line is tried after the handles, so a control lying close to the line can still be
  // grabbed.
  if (best != kNone) return best;
  if (y >= mRect.T && y <= mRect.B && std::fabs(x - ValueX(h->breakX)) <= kBreakGrip) return kBreak;
  return kNone;
}

bool KeyboardScalingControl::IsHit(float x, float y) const
{
  return IControl::IsHit(x, y) || HitTest(x, y) != kNone;
}

void KeyboardScalingControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  // Handles come before keys: one drawn low enough to lie over the strip is dragged, and no note
  // sounds.
  mDragTarget = HitTest(x, y);
  if (mDragTarget != kNone)
  {
    DragStep(x, y);
    return;
  }
  // NoteAt clamps its result, so without the x test a press beyond either side would sound the
  // first or last key.
  if (InStrip(y) && x >= mRect.L && x <= mRect.R)
  {
    mHeldNote = NoteAt(x);
    SendNote(mHeldNote, true);
  }
}

void KeyboardScalingControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  // The press decides what the drag does. While a note is held, only x is looked at, so the glide
  // goes on playing even when the mouse rises above the strip.
  if (mHeldNote >= 0)
  {
    // A gliding press plays one key at a time.
    if (x < mRect.L || x > mRect.R) return;
    const int note = NoteAt(x);
    // Staying within the same key must not strike it again. On a change the old note is ended
    // before the new one starts.
    if (note == mHeldNote) return;
    SendNote(mHeldNote, false);
    mHeldNote = note;
    SendNote(mHeldNote, true);
    return;
  }
  DragStep(x, y);
}

void KeyboardScalingControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragTarget = kNone;
  if (mHeldNote >= 0)
  {
    SendNote(mHeldNote, false);
    // Clearing the note keeps the destructor from sending a second note-off for it.
    mHeldNote = kNoNote;
  }
}

void KeyboardScalingControl::DragStep(float x, float y)
{
  KlsHandles* h = Record();
  // A drag that began on empty space has no target and ends here.
  if (!h || mDragTarget == kNone) return;
  const float u = Clamp01(mRect.W() > 0.f ? (x - mRect.L) / mRect.W() : 0.f);
  const float v = Clamp01(mRect.H() > 0.f ? 1.f - (y - mRect.T) / mRect.H() : 0.f);
  switch (mDragTarget)
  {
  case kLeftEnd:
  {
    // The first control travels with its end, so the curve keeps its shape near the end.
    const float d = v - h->leftLevel;
    // The difference has to be taken before the level is overwritten. Moving the end from 0.5 to
    // 0.7 gives d = 0.2, which carries a control at 0.4 to 0.6.
    h->leftLevel = v;
    h->leftC1Y = Clamp01(h->leftC1Y + d);
    break;
  }
  case kRightEnd:
  {
    // The right section runs from the break to the right edge, so the control next to this end is
    // its second one, not its first.
    const float d = v - h->rightLevel;
    h->rightLevel = v;
    h->rightC2Y = Clamp01(h->rightC2Y + d);
    break;
  }
  case kLeftC2:
    // Left controls may not pass the break in x, and u is already at least 0. The right controls
    // are held between the break and 1 in the same way.
    h->leftC2X = std::min(h->breakX, u);
    h->leftC2Y = v;
    break;
  case kLeftC1:
    h->leftC1X = std::min(h->breakX, u);
    h->leftC1Y = v;
    break;
  case kRightC1:
    h->rightC1X = std::min(1.f, std::max(h->breakX, u));
    h->rightC1Y = v;
    break;
  case kRightC2:
    h->rightC2X = std::min(1.f, std::max(h->breakX, u));
    h->rightC2Y = v;
    break;
  case kBreak:
  {
    // The two controls beside the break travel with it; the outer ones move only when it pushes them.
    const float breakX = ClampTo(u, kBreakMin, kBreakMax);
    // The shift is measured after the clamp, so the controls move by what the break really moved.
    // From 0.5 with the mouse at the right edge, the break goes to 0.98 and d is 0.48: leftC2X
    // goes from 0.4 to 0.88, rightC1X from 0.6 to 1.08 and is held to 1, and rightC2X at 0.8 is
    // pushed to 0.98, while leftC1X at 0.1 stays.
    const float d = breakX - h->breakX;
    h->breakX = breakX;
    h->leftC2X += d;
    h->rightC1X += d;
    h->leftC1X = std::min(h->breakX, std::max(h->leftC1X, 0.f));
    h->leftC2X = std::min(h->breakX, std::max(h->leftC2X, 0.f));
    h->rightC1X = std::min(1.f, std::max(h->breakX, h->rightC1X));
    h->rightC2X = std::min(1.f, std::max(h->breakX, h->rightC2X));
    break;
  }
  default:
    return;
  }
  Edited();
}

void KeyboardScalingControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  // The mouse position is ignored: a double-click wherever it lands puts the whole record back to
  // its defaults.
  KlsHandles* h = Record();
  if (!h) return;
  *h = KlsHandles{};
  Edited();
}

void KeyboardScalingControl::Edited()
{
  if (mPlug) mPlug->OnKlsHandlesEdited(mOsc);
  SetDirty(false);
}

void KeyboardScalingControl::DrawPianoStrip(IGraphics& g) const
{
  const IColor held = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.99f);
  const float top = mRect.B - mRect.H() / 8.f;
  // All keys are equally wide, black and white alike, which matches the division in NoteAt.
  const float keyW = mRect.W() / kKeys;
  for (int n = 0; n < kKeys; ++n)
  {
    // The light follows the instrument's flags, not mHeldNote, so a key pressed here lights once
    // the instrument reports it held.
    const bool isHeld = mPlug && mPlug->IsNoteHeld(n);
    const IColor& c = isHeld ? held : IsBlackKey(n) ? kBlack : kWhite;
    g.FillRect(c, IRECT(mRect.L + n * keyW, top, mRect.L + (n + 1) * keyW, mRect.B), &mBlend);
  }
  g.DrawLine(WithAlpha(COLOR_GRAY, kFaintAlpha), mRect.L, top, mRect.R, top, &mBlend, 1.f);
}

void KeyboardScalingControl::DrawCubic(IGraphics& g, const float (&p)[8], const IColor& colour, float width) const
{
  StrokeCubic(
      g, {{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, {p[6], p[7]}}, kCubicSegments,
      [this](const CurvePoint& v) {
        return CurvePoint{ValueX(v.x), ValueY(v.y)};
      },
      colour, width, &mBlend);
}

void KeyboardScalingControl::Draw(IGraphics& g)
{
  const IColor k1 = IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.99f);
  const IColor k2 = IColor::FromHSLA(0.12f, 0.5f, 0.45f, 0.99f);
  const IColor k3 = IColor::FromHSLA(0.62f, 0.5f, 0.45f, 0.99f);
  const IColor k4 = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f);

  // The strip needs no record, so it is drawn before the test that may end the drawing.
  DrawPianoStrip(g);
  const KlsHandles* rec = Record();
  if (!rec) return;
  const KlsHandles& h = *rec;
  const float unity = ValueY(0.5f);
  g.DrawLine(WithAlpha(COLOR_GRAY, kFaintAlpha), mRect.L, unity, mRect.R, unity, &mBlend, 1.f);
  const float bx = ValueX(h.breakX);
  g.DrawLine(WithAlpha(k2, kBreakLineAlpha), bx, mRect.T, bx, mRect.B, &mBlend, 1.f);

  // Each control is joined to the end of its own section that it steers; the break point serves
  // both sections.
  auto tangent = [&](const IColor& c, float x1, float y1, float x2, float y2)
  { g.DrawLine(c, ValueX(x1), ValueY(y1), ValueX(x2), ValueY(y2), &mBlend, 0.5f); };
  tangent(k1, 0.f, h.leftLevel, h.leftC1X, h.leftC1Y);
  tangent(k1, h.breakX, 0.5f, h.leftC2X, h.leftC2Y);
  tangent(k3, h.breakX, 0.5f, h.rightC1X, h.rightC1Y);
  tangent(k3, 1.f, h.rightLevel, h.rightC2X, h.rightC2Y);

  // The eight numbers are x, level pairs: start, two controls, end. Both sections use (breakX,
  // 0.5), so the curve has no gap there and passes through the unity line.
  DrawCubic(g, {0.f, h.leftLevel, h.leftC1X, h.leftC1Y, h.leftC2X, h.leftC2Y, h.breakX, 0.5f}, k2, 1.f);
  DrawCubic(g, {h.breakX, 0.5f, h.rightC1X, h.rightC1Y, h.rightC2X, h.rightC2Y, 1.f, h.rightLevel}, k4, 1.f);

  auto disc = [&](const IColor& c, float x, float y) { g.FillCircle(c, ValueX(x), ValueY(y), kDiscRadius, &mBlend); };
  // The four controls are painted last, in the order HitTest lists them. Where controls coincide,
  // the disc on top is therefore the one that gets grabbed.
  disc(k1, 0.f, h.leftLevel);
  disc(k2, h.breakX, 0.5f);
  disc(k4, 1.f, h.rightLevel);
  disc(k1, h.leftC1X, h.leftC1Y);
  disc(k2, h.leftC2X, h.leftC2Y);
  disc(k3, h.rightC1X, h.rightC1Y);
  disc(k4, h.rightC2X, h.rightC2Y);
}
