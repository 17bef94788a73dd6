// The editor's title, its page navigation button and the main page "M": the top bar, the slot buttons, the
// preset browser's rows, the "Root" menu, "Octave" and the five large knobs of the global sound.
#include "IGraphics/Controls/IVMenuButtonControl.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/TopBarControls.h"

using namespace iplugin::igraphics;
using Ardelon4Layout::PlaceRect;
using Ardelon4Layout::yr0;
using Ardelon4Layout::yr2;
using Ardelon4Layout::yr4;
using Ardelon4Layout::yr7;

namespace
{
constexpr const char* kTitleText = "Ardelon 4";
// The maker's page, which a click on the title opens.
constexpr const char* kMakerPage = "https://norvelquin.example/ardelon4";

constexpr float kButtonW = 42.f, kButtonH = 21.f;
// The slot buttons sit one row height below the top bar.
constexpr float kSlotRow = yr2 + kButtonH;
constexpr float kSlotSpacing = 56.f;
constexpr float kLargeKnob = 98.f;
constexpr float kLargeKnobSpacing = 140.f;

// Knob sweep and handling shared by every knob of the page.
constexpr float kSweepStart = -135.f, kSweepEnd = 135.f;
constexpr double kKnobGearing = 4.0;
constexpr float kKnobTrack = 2.f;

// The four double knobs, left to right after "Dyn": main parameter, "Dyn" amount, meter destination, label,
// colour and anchor. Each clamps its "Dyn" arcs to the sweep except "Time", whose arc may run past it.
struct DoubleKnobRow
{
  int param;
  int dynParam;
  int destination;
  const char* label;
  const IColor* color;
  float anchor;
  bool clampDyn;
};
const DoubleKnobRow kDoubleKnobs[] = {
    {kParamAmMaster, kParamAmDyn, Ardelon4MatrixState::kDestAmDyn, "AM", &Ardelon4Colors::kCyan, -135.f, true},
    {kParamFmMaster, kParamFmDyn, Ardelon4MatrixState::kDestFmDyn, "FM", &Ardelon4Colors::kMagenta, -135.f, true},
    {kParamSpeed, kParamSpeedDyn, Ardelon4MatrixState::kDestSpeedDyn, "Speed", &Ardelon4Colors::kGreen, 135.f, true},
    {kParamTime, kParamTimeDyn, Ardelon4MatrixState::kDestTimeDyn, "Time", &Ardelon4Colors::kBlue, 0.f, false},
};
} // namespace

void Ardelon4Editor::AttachTitleAndNav()
{
  Attach(
      new TitleLinkControl(PlaceRect(0.f, yr0, 336.f, 21.f), kTitleText, kMakerPage, mStyles.title, IColor(0, 0, 0, 0)),
      kTagNone, EditorPage::kNone);
  Attach(new PageNavButton(PlaceRect(364.f, yr2, kButtonW, kButtonH), EditorPage::kSetup, "Set", &mInstrument,
                           mStyles.Button(), -1, true),
         kTagNone, EditorPage::kNav);
}

void Ardelon4Editor::BuildMainPage()
{
  const char* const page = EditorPage::kMain;
  Ardelon4* plug = &mInstrument;

  Attach(new IVButtonControl(PlaceRect(-364.f, yr2, kButtonW, kButtonH), MakeSaveAction(mInstrument), "Save",
                             mStyles.Button(), true, true, EVShape::Rectangle),
         kTagNone, page);
  Attach(new LoadButton(PlaceRect(-308.f, yr2, kButtonW, kButtonH), plug, mStyles.Button()), kTagLoad, page);
  static const char* const kSlotLabels[Ardelon4::kNumSlots] = {"A", "B", "C"};
  for (int slot = 0; slot < Ardelon4::kNumSlots; ++slot)
    Attach(new SlotButton(PlaceRect(kSlotSpacing * (slot - 1), kSlotRow, kButtonW, kButtonH), kSlotLabels[slot], slot,
                          plug, mStyles.Button()),
           kTagSlotFirst + slot, page);
  Attach(new RuvSmall(PlaceRect(224.f, kSlotRow, 70.f, 70.f), kParamOctave, "Octave",
                      mStyles.Knob(Ardelon4Colors::kMagenta), true, false, kSweepStart, kSweepEnd, 0.f,
                      EDirection::Vertical, kKnobGearing, kKnobTrack),
         kTagNone, page);

  AttachPresetBrowserRows();

  Attach(new IVMenuButtonControl(PlaceRect(0.f, yr4, 56.f, 42.f), kParamRootNote, "Root", mStyles.menu,
                                 EVShape::Rectangle),
         kTagRootMenu, page);
  Attach(new RuvSmall(PlaceRect(-2.f * kLargeKnobSpacing, yr7, kLargeKnob, kLargeKnob), kParamDyn, "Dyn",
                      mStyles.Knob(Ardelon4Colors::kGold), true, false, kSweepStart, kSweepEnd, 0.f,
                      EDirection::Vertical, kKnobGearing, kKnobTrack),
         kTagNone, page);
  float dx = -kLargeKnobSpacing;
  for (const DoubleKnobRow& row : kDoubleKnobs)
  {
    auto* knob = new DoubleKnob(PlaceRect(dx, yr7, kLargeKnob, kLargeKnob), row.param, row.dynParam, row.destination,
                                row.clampDyn, row.label, mStyles.Knob(*row.color), kSweepStart, kSweepEnd, row.anchor,
                                kKnobGearing, kKnobTrack);
    knob->SetOpener(MakeKnobOpener(mInstrument, row.destination));
    Attach(knob, kTagNone, page);
    dx += kLargeKnobSpacing;
  }
}
