// The knob modulation set-up pane and the geometry, drawing and clicks it shares with the strip's pane.
#include "instrument/editor/KnobSetPane.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"
#include "instrument/Ardelon4.h"
#include "instrument/Ardelon4EditorView.h"
#include "instrument/editor/EditorPalette.h"
#include "instrument/sound/Ardelon4ParamIds.h"

using namespace iplugin::igraphics;

namespace
{
using Dest = Ardelon4MatrixState::EModDest;
constexpr int kTargetsPerOsc = 6; // Phase, Sine, Cosine, CosPhase, A/B, AB/C
// Destinations below the first global one belong to the oscillators.
constexpr int kOscTargets = Ardelon4MatrixState::kDestAmDyn;
// Oscillator destinations come in blocks of six, so dest / 6 is the oscillator and dest % 6 the
// target: 14 is oscillator index 2, target 2. The assertion stops the build if the blocks no
// longer fill the range below the first global destination.
static_assert(kOscTargets == kTargetsPerOsc * Ardelon4MatrixState::kNumOscs);
constexpr int kSineTarget = Ardelon4MatrixState::kDestSine, kCosineTarget = Ardelon4MatrixState::kDestCosine;
constexpr float kPaneHeight = 500.f;
constexpr float kMarker = 13.f; // side of an item's marker square

bool InRange(int i, int count)
{
  // A negative i turns into a very large unsigned number, so the single comparison rejects both
  // ends.
  return static_cast<unsigned>(i) < static_cast<unsigned>(count);
}

// Indexed by dest % kTargetsPerOsc, so the order has to follow the destinations.
const char* const kTargetNames[kTargetsPerOsc] = {"Phase", "Sine", "Cosine", "CosPhase", "A/B", "AB/C"};
const char* const kSourceLabels[setpane::kNumSources] = {
    "Velocity", "Key", "Mod Wheel", "Aftertouch", "Foot", "Breath", "Expression", "User", "User", "User", "Random"};
const char* const kWaveModeLabels[kNumWaveModes] = {"Sine", "Table", "Morph", "Space"};
static_assert(kNumWaveModes == setpane::kNumModes, "a Sine target's mode rows are the wave modes");
// The row number is made of two bits, flip as 1 and modulation as 2: row 1 is flipped only, row 2
// modulated only and row 3 both. CurrentMode and SetMode rely on this order.
const char* const kCosineModeLabels[setpane::kNumModes] = {"+", "\xE2\x88\x92", "m+", "m-"};

// Pane gold text; text entries keep the framework's colours.
IText MakeStyle(float size, const char* font, ETextAlignH align)
{
  return IText(size, setpane::PaneGold(), font, align, ETextAlignV::Middle);
}
} // namespace

// --- What both panes share ---

namespace setpane
{

IColor PaneGold()
{
  // Built on the first call rather than at program start, so it does not depend on the order in
  // which other static objects are set up. The text styles below do the same.
  static const IColor gold = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.88f);
  return gold;
}

const IText& TitleStyle()
{
  static const IText style = MakeStyle(15.f, "Roboto-Bold", ETextAlignH::Centre);
  return style;
}
const IText& CloseMarkStyle()
{
  static const IText style = MakeStyle(16.f, "Roboto-Bold", ETextAlignH::Centre);
  return style;
}
const IText& HeaderStyle()
{
  static const IText style = MakeStyle(11.f, "Roboto-Bold", ETextAlignH::Left);
  return style;
}
const IText& ItemStyle()
{
  static const IText style = MakeStyle(12.f, "Roboto-Regular", ETextAlignH::Left);
  return style;
}
const IText& BadgeStyle()
{
  static const IText style = MakeStyle(11.f, "Roboto-Regular", ETextAlignH::Centre);
  return style;
}
const IText& EntryStyle()
{
  static const IText style = MakeStyle(13.f, "Roboto-Regular", ETextAlignH::Centre);
  return style;
}

IColor WithAlpha(IColor c, int alpha)
{
  // The colour arrives by value, so the caller's own is left unchanged.
  c.A = alpha;
  return c;
}

IRECT Layout::Header(int column) const
{
  const float l = pane.L + 14.f + kColumnPitch * column;
  // The header ends 52 points below the pane's top, which is where Row places row 0; change one
  // and the other must follow.
  return IRECT(l, pane.T + 30.f, l + kColumnWidth, pane.T + 52.f);
}

IRECT Layout::Row(int column, int row) const
{
  const float l = pane.L + 14.f + kColumnPitch * column;
  const float t = pane.T + 52.f + kRowHeight * row;
  return IRECT(l, t, l + kColumnWidth, t + kRowHeight);
}

IRECT Layout::Badge(int column, int row) const
{
  const IRECT r = Row(column, row);
  // The badge is 36 points wide at the right end of its row, inside the row's own rectangle. A
  // point on a badge is therefore also a point on the row.
  return IRECT(r.R - 38.f, r.T + 3.f, r.R - 2.f, r.B - 3.f);
}

int Layout::RowAt(int column, int rows, float x, float y) const
{
  const IRECT first = Row(column, 0);
  // Points above the first row must be turned away before the division: the cast cuts towards
  // zero, so a point slightly above would otherwise count as row 0.
  if (x < first.L || x >= first.R || y < first.T) return -1;
  const int row = static_cast<int>((y - first.T) / kRowHeight);
  return row < rows ? row : -1;
}

int Layout::BadgeAt(int column, float x, float y) const
{
  // The result is the user source's own number, counted from 0, and not the row it is shown in.
  for (int j = 0; j < kNumUserSources; ++j)
    if (Badge(column, kFirstUserRow + j).Contains(x, y)) return j;
  return -1;
}

void DrawFrame(IGraphics& g, const IRECT& all, const IRECT& pane, const IColor& border)
{
  // The dark veil covers the whole control first, so the pane painted after it stands out from the
  // dimmed editor.
  g.FillRect(IColor(150, 0, 0, 0), all);
  g.FillRoundRect(IColor(245, 22, 22, 24), pane, 6.f);
  g.DrawRoundRect(border, pane, 6.f, nullptr, 1.5f);
}

void DrawSourcesColumn(IGraphics& g, const Layout& layout, int column, const Ardelon4& plug, int dest,
                       const IColor& learnFill)
{
  const IRECT header = layout.Header(column);
  g.DrawText(HeaderStyle(), "Sources", IRECT(header.L + 19.f, header.T, header.R, header.B));
  // Bit i of the mask stands for source i: a mask of 5 ticks rows 0 and 2.
  const unsigned mask = plug.GetModRouting(dest).mask;
  for (int i = 0; i < kNumSources; ++i)
    KnobSetPane::DrawItem(g, layout.Row(column, i), KnobSetPane::SrcLabel(i), (mask >> i) & 1u, false);

  const int learning = plug.UserCCLearnSource();
  for (int j = 0; j < kNumUserSources; ++j)
  {
    const IRECT badge = layout.Badge(column, kFirstUserRow + j);
    // The L stays for the source that is waiting to learn its controller. Any other badge replaces
    // it with the assigned number, or with "set" when the stored value is negative, meaning none.
    char text[16] = "L";
    if (learning == j)
      g.FillRoundRect(WithAlpha(learnFill, 191), badge, 3.f);
    else
    {
      g.FillRoundRect(IColor(110, 90, 90, 90), badge, 3.f);
      const int cc = plug.Sound().userCC[j];
      if (cc < 0)
        std::snprintf(text, sizeof(text), "set");
      else
        std::snprintf(text, sizeof(text), "%d", cc);
    }
    g.DrawText(BadgeStyle(), text, badge);
  }
}

void DrawModsColumn(IGraphics& g, const Layout& layout, int column, const Ardelon4& plug, int dest)
{
  const IRECT header = layout.Header(column);
  g.DrawText(HeaderStyle(), "Mods", IRECT(header.L + 19.f, header.T, header.R, header.B));
  // The routing holds a single law, so at most one row is marked, whereas several sources can be
  // ticked together.
  const int law = plug.GetModRouting(dest).law;
  for (int i = 0; i < kNumLaws; ++i)
    KnobSetPane::DrawItem(g, layout.Row(column, i), KnobSetPane::ModLabel(i).Get(), i == law, true);
}

bool ClickSources(Ardelon4& plug, const Layout& layout, int column, int dest, float x, float y)
{
  // Badges are tested first because they lie within the rows; otherwise a click meant for a badge
  // would switch the source on or off.
  const int badge = layout.BadgeAt(column, x, y);
  if (badge >= 0)
  {
    // A second click on the badge that is learning stops the learning; a click on another badge
    // starts it for that one.
    if (plug.UserCCLearnSource() == badge)
      plug.CancelUserCCLearn();
    else
      plug.StartUserCCLearn(badge);
    return true;
  }
  const int row = layout.RowAt(column, kNumSources, x, y);
  if (row < 0) return false;
  if (InRange(dest, kNumDests))
  {
    const auto route = plug.GetModRouting(dest);
    // The exclusive or flips one source and leaves the rest: with mask 5, row 1 gives 7 and row 2
    // gives 1. The law is passed back as read, since the call sets both together.
    plug.SetModRouting(dest, static_cast<uint16_t>(route.mask ^ (1u << row)), route.law);
  }
  return true;
}

bool ClickMods(Ardelon4& plug, const Layout& layout, int column, int dest, float x, float y)
{
  const int row = layout.RowAt(column, kNumLaws, x, y);
  if (row < 0) return false;
  // The law already chosen is written again all the same: the engine and the slot take the routing as shown.
  if (InRange(dest, kNumDests)) plug.SetModRouting(dest, plug.GetModRouting(dest).mask, row);
  return true;
}

bool OpenControllerEntry(IControl& control, const Ardelon4& plug, const Layout& layout, int column, float x, float y)
{
  const int j = layout.BadgeAt(column, x, y);
  IGraphics* ui = control.GetUI();
  // With no badge under the mouse, or no graphics object to host the entry, nothing opens.
  if (j < 0 || !ui) return false;
  char text[16] = "";
  const int cc = plug.Sound().userCC[j];
  if (cc >= 0) std::snprintf(text, sizeof(text), "%d", cc);
  // The source number j travels as the entry's value index and comes back as valIdx in
  // OnTextEntryCompletion, which is how the typed text finds its source.
  ui->CreateTextEntry(control, EntryStyle(), layout.Badge(column, kFirstUserRow + j), text, j);
  return true;
}

bool ParseControllerNumber(const char* text, int& number)
{
  if (!text) text = "";
  // Accepted are blanks, one optional plus sign, digits and trailing blanks: " 74 " gives 74 and
  // "+7" gives 7. Rejected are "-1", "7a", a lone "+" and "128", and number then keeps its old
  // value.
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '\0')
  {
    // Blank text is a valid answer that clears the assignment, -1 being the stored form of no
    // controller.
    number = -1;
    return true;
  }
  if (*p == '+') ++p;
  int value = 0;
  int digits = 0;
  // Past 127 the value only needs to stay out of range, so it stops growing whatever the length of the text.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) value = std::min(value * 10 + (*p - '0'), 1000);
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  // The cap of 1000 cannot turn a long number into a valid one: "99999" runs 9, 99, 999, 1000,
  // 1000 and fails here.
  if (digits == 0 || *p != '\0' || value > 127) return false;
  number = value;
  return true;
}

bool CompleteControllerEntry(Ardelon4& plug, const char* text, int source)
{
  if (!InRange(source, kNumUserSources)) return false;
  // The clicks of the double-click that opened the entry also pass through ClickSources and may
  // have left learning on. It ends before the text is judged, so it is off even when the text is
  // rejected.
  plug.CancelUserCCLearn();
  int number = -1;
  // Text that does not parse leaves the source's present controller in place.
  if (!ParseControllerNumber(text, number)) return false;
  plug.SetUserCC(source, number);
  return true;
}

} // namespace setpane

// --- KnobSetPane ---

KnobSetPane::KnobSetPane(const IRECT& bounds, Ardelon4* owner) : EditorSheet(bounds), mInstrument(owner)
{
  // The pane starts hidden, so building the editor does not cover it.
  Hide(true);
}

bool KnobSetPane::HasModeColumn() const
{
  // The range test has to come first: global destinations also have a remainder by six and could
  // pass for a Sine or Cosine target.
  if (!InRange(mDest, kOscTargets)) return false;
  const int k = mDest % kTargetsPerOsc;
  return k == kSineTarget || k == kCosineTarget;
}

IRECT KnobSetPane::PaneRect() const
{
  const int columns = HasModeColumn() ? 3 : 2;
  // There is a 14-point gap before each column and one after the last: 42 points in all for two
  // columns, 56 for three. The width follows mDest, so the pane is recomputed and centred anew
  // when the destination changes.
  const float w = std::max(1.f, setpane::kColumnWidth * columns + 14.f * columns + 14.f);
  const float cx = mRect.MW(), cy = mRect.MH();
  const float l = cx - w / 2.f, t = cy - kPaneHeight / 2.f;
  return IRECT(l, t, l + w, t + kPaneHeight);
}

int KnobSetPane::ColumnOf(EColKind kind) const
{
  if (kind == kColMode) return HasModeColumn() ? 0 : -1;
  // The kinds are numbered with the mode column first. Without it, sources and mods each move one
  // place to the left.
  return HasModeColumn() ? kind : kind - 1;
}

KIT_String KnobSetPane::TargetName() const
{
  KIT_String name;
  // Destination 7 gives 7 / 6 + 1 = 2 and 7 % 6 = 1, shown as "Osc2  Sine".
  if (InRange(mDest, kOscTargets))
    name.SetFormatted(64, "Osc%d  %s", mDest / kTargetsPerOsc + 1, kTargetNames[mDest % kTargetsPerOsc]);
  else
    switch (mDest)
    {
    case Dest::kDestAmDyn:
      name.Set("AM Dyn");
      break;
    case Dest::kDestFmDyn:
      name.Set("FM Dyn");
      break;
    case Dest::kDestSpeedDyn:
      name.Set("Speed Dyn");
      break;
    case Dest::kDestTimeDyn:
      name.Set("Time Dyn");
      break;
    case Dest::kDestResoFeedback:
      name.Set("FB Dyn");
      break;
    default:
      name.Set("Modulation");
      break;
    }
  return name;
}

KIT_String KnobSetPane::ModLabel(int law)
{
  // Every law from kModLawOsc1 up to, but not including, kModLawMPeak is labelled as an
  // oscillator, so a new law numbered in between would get an OSC label too. The string is
  // returned by value; a caller using Get() on the result directly may rely on the pointer only
  // within that expression.
  KIT_String label;
  // The envelope laws are numbered from the first oscillator's up to the Speed envelope's: "ADSR 1" .. "ADSR 7".
  if (law >= kModLawEnv1 && law <= kModLawSpeedEnv)
    label.SetFormatted(16, "ADSR %d", law - kModLawEnv1 + 1);
  else if (law >= kModLawOsc1 && law < kModLawMPeak)
    label.SetFormatted(16, "OSC %d", law - kModLawOsc1 + 1);
  else
    switch (law)
    {
    case kModLawResonator:
      label.Set("Reso");
      break;
    case kModLawMPeak:
      label.Set("M.Peak");
      break;
    case kModLawDetector:
      label.Set("M.VURMS");
      break;
    case kModLawCompGain:
      label.Set("M.C.CV");
      break;
    case kModLawRandom:
      label.Set("Random");
      break;
    default: // kModLawPlain, and a law past the list, which the engine passes unshaped as well
      label.Set("1\xC3\x97 (off)");
      break;
    }
  return label;
}

const char* KnobSetPane::SrcLabel(int source)
{
  return InRange(source, setpane::kNumSources) ? kSourceLabels[source] : "";
}

const char* KnobSetPane::ModeLabel(int mode) const
{
  if (!HasModeColumn() || !InRange(mode, setpane::kNumModes)) return "";
  return mDest % kTargetsPerOsc == kSineTarget ? kWaveModeLabels[mode] : kCosineModeLabels[mode];
}

int KnobSetPane::CurrentMode() const
{
  // -1 equals no row number, so DrawColumn then marks no mode.
  if (!HasModeColumn() || !mInstrument) return -1;
  const int osc = mDest / kTargetsPerOsc;
  if (mDest % kTargetsPerOsc == kSineTarget)
  {
    const auto* param = mInstrument->GetParam(OscParam(osc, kOscWaveMode));
    return param ? static_cast<int>(param->Value()) : -1;
  }
  const Ardelon4Sound& sound = mInstrument->Sound();
  // Flip and modulation both set give 1 + 2 = 3, the "m-" row.
  return sound.cosineFlip[osc] + 2 * sound.cosineMod[osc];
}

void KnobSetPane::SetMode(int mode)
{
  if (!HasModeColumn() || !mInstrument || !InRange(mode, setpane::kNumModes)) return;
  Ardelon4& plug = *mInstrument;
  const int osc = mDest / kTargetsPerOsc;
  // The two targets keep their mode in different places: Sine in a parameter, Cosine in two
  // switches of the sound. For Cosine the row is split back into its bits, so row 2 means not
  // flipped but modulated.
  if (mDest % kTargetsPerOsc == kSineTarget)
  {
    const int idx = OscParam(osc, kOscWaveMode);
    const auto* param = plug.GetParam(idx);
    if (!param) return;
    // The parameter calls below take a value from 0 to 1, so the row is first held to the
    // parameter's own range and then normalised.
    const double normalised = std::clamp(param->ToNormalized(param->Constrain(mode)), 0.0, 1.0);
    plug.SetParameterValue(idx, normalised);
    // The first call sets the parameter; this one passes the value to the controls bound to it, so
    // the rest of the editor shows the new mode.
    plug.SendParameterValueFromDelegate(idx, normalised, true);
  }
  else
    plug.SetCosineMode(osc, (mode & 1) != 0, (mode & 2) != 0);
  SetDirty(false);
}

void KnobSetPane::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (!mInstrument) return;
  Ardelon4& plug = *mInstrument;
  const setpane::Layout layout = PaneLayout();
  // A click outside the pane closes it just as the close button does. Learning is cancelled first,
  // since its badge disappears with the pane.
  if (!layout.pane.Contains(x, y) || layout.CloseButton().Contains(x, y))
  {
    plug.CancelUserCCLearn();
    Hide(true);
    SetDirty(false);
    return;
  }
  if (HasModeColumn())
  {
    // The column is looked up only when it exists, because ColumnOf gives -1 without it. A hit
    // ends the handling here, and SetMode does the repaint.
    const int row = layout.RowAt(ColumnOf(kColMode), setpane::kNumModes, x, y);
    if (row >= 0)
    {
      SetMode(row);
      return;
    }
  }
  // The second test runs only if the first did not take the click, so one click changes one thing.
  // A click on an empty part of the pane changes nothing and keeps it open.
  if (setpane::ClickSources(plug, layout, ColumnOf(kColSources), mDest, x, y) ||
      setpane::ClickMods(plug, layout, ColumnOf(kColMods), mDest, x, y))
    SetDirty(false);
}

void KnobSetPane::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  if (mInstrument) setpane::OpenControllerEntry(*this, *mInstrument, PaneLayout(), ColumnOf(kColSources), x, y);
}

void KnobSetPane::OnMsgFromDelegate(int msgTag, int, const void*)
{
  // The message's data is not read: Draw takes the controller numbers and the learning state
  // afresh from the instrument.
  if (msgTag == kMsgTagUserCC) SetDirty(false);
}

void KnobSetPane::OnTextEntryCompletion(const char* text, int valIdx)
{
  if (!mInstrument || !InRange(valIdx, setpane::kNumUserSources)) return;
  setpane::CompleteControllerEntry(*mInstrument, text, valIdx);
  // Repainted even when the text was rejected, because learning was cancelled all the same and the
  // badge has to show it.
  SetDirty(false);
}

void KnobSetPane::DrawCloseButton(IGraphics& g, const IRECT& r)
{
  g.FillRoundRect(IColor(110, 60, 60, 60), r, 4.f);
  g.DrawRoundRect(setpane::WithAlpha(setpane::PaneGold(), 127), r, 4.f, nullptr, 1.f);
  g.DrawText(setpane::CloseMarkStyle(), "\xC3\x97", r);
}

void KnobSetPane::DrawItem(IGraphics& g, const IRECT& r, const char* text, bool selected, bool circular)
{
  const IColor gold = setpane::PaneGold();
  const float my = r.MH();
  // The marker is centred on the row's height. Text starts 19 points in, the 13 of the marker plus
  // a gap of 6, and the column headers use the same offset to line up with it.
  const IRECT marker(r.L, my - kMarker / 2.f, r.L + kMarker, my + kMarker / 2.f);
  // Round markers are for lists with one choice, laws and modes; square ones are for sources,
  // which are switched independently.
  if (circular)
  {
    g.DrawCircle(gold, marker.MW(), marker.MH(), 6.5f, nullptr, 1.f);
    if (selected) g.FillCircle(gold, marker.MW(), marker.MH(), 4.5f);
  }
  else
  {
    g.DrawRoundRect(gold, marker, 2.f, nullptr, 1.f);
    if (selected) g.FillRoundRect(gold, marker.GetPadded(-2.f), 1.5f);
  }
  g.DrawText(setpane::ItemStyle(), text, IRECT(r.L + 19.f, r.T, r.R, r.B));
}

void KnobSetPane::DrawColumn(IGraphics& g, int column, EColKind kind)
{
  const setpane::Layout layout = PaneLayout();
  // The instrument is dereferenced without a test here; Draw, which calls this, has already
  // returned if there is none.
  if (kind == kColSources)
    setpane::DrawSourcesColumn(g, layout, column, *mInstrument, mDest, Ardelon4Colors::kClrDyn);
  else if (kind == kColMods)
    setpane::DrawModsColumn(g, layout, column, *mInstrument, mDest);
  else
  {
    const IRECT header = layout.Header(column);
    g.DrawText(setpane::HeaderStyle(), "Mode", IRECT(header.L + 19.f, header.T, header.R, header.B));
    const int current = CurrentMode();
    for (int i = 0; i < setpane::kNumModes; ++i) DrawItem(g, layout.Row(column, i), ModeLabel(i), i == current, true);
  }
}

void KnobSetPane::Draw(IGraphics& g)
{
  if (!mInstrument) return;
  // Drawing and mouse handling both take their rectangles from PaneLayout, so what is clicked
  // matches what is shown. The frame goes first, as its veil would darken anything painted before
  // it.
  const setpane::Layout layout = PaneLayout();
  setpane::DrawFrame(g, mRect, layout.pane, Ardelon4Colors::kClrDyn);
  g.DrawText(setpane::TitleStyle(), TargetName().Get(), layout.TitleRect());
  DrawCloseButton(g, layout.CloseButton());
  if (HasModeColumn()) DrawColumn(g, ColumnOf(kColMode), kColMode);
  DrawColumn(g, ColumnOf(kColSources), kColSources);
  DrawColumn(g, ColumnOf(kColMods), kColMods);
}
