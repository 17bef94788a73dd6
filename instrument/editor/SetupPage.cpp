// The setup page (tuning, root, pitch bend, transpose, oversampling, voices, glide, the user tuning rows) and the
// bottom strip of oscillator level faders and the master fader.
#include <vector>

#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/Controls/IVMenuButtonControl.h"
#include "IGraphics/Controls/ITextControls.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EditorSliders.h"
#include "instrument/editor/TuningRows.h"

using iplugin::igraphics::EDirection;
using iplugin::igraphics::EVShape;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::ITextControl;
using iplugin::igraphics::IVButtonControl;
using iplugin::igraphics::IVMenuButtonControl;
using iplugin::igraphics::IVStyle;
using iplugin::igraphics::IVTabSwitchControl;
using namespace Ardelon4Layout;

namespace
{

// Builds two parts of the editor: the setup page, and the row of level faders that is filed under
// the bottom strip instead of a page of its own. Controls are created with a rectangle, a style
// and usually a parameter, then handed to Attach with a tag and the page they belong to. Two of
// them are hidden before that hand-over and start out of sight. For the faders a single strip
// number picks the position, the parameters, the callbacks and the slot in mReg, so these must
// keep the same order.
const IColor kNoBg(0, 0, 0, 0);
constexpr float kKnobSize = 70.f;
constexpr float kAnchorLow = -135.f, kAnchorCentre = 0.f;

// The setup page's small knobs; pitch bend and transpose take no typed value.
RuvSmall* SetupKnob(float dx, float dy, int param, const char* label, const IVStyle& style, float anchor,
                    bool valueEditable)
{
  // The dial turns from -135 to 135 degrees, and the anchor is an angle on that sweep: kAnchorLow
  // equals its start and kAnchorCentre its middle. If the sweep changes, both anchor constants
  // have to change with it.
  return new RuvSmall(PlaceRect(dx, dy, kKnobSize, kKnobSize), param, label, style, valueEditable, false, -135.f, 135.f,
                      anchor, EDirection::Vertical, 4.0, 2.0f);
}

// The strip: seven faders on one row, 112 points apart, below the pages.
constexpr int kStripCount = 7;
// The row is symmetric about dx 0: strip 0 sits at -336, strip 3 at -336 + 3 * 112 = 0 and strip 6
// at 336. A different strip count or pitch needs a new first offset to stay centred.
constexpr float kStripFirstDx = -336.f, kStripPitch = 112.f, kStripDy = 184.5f;
constexpr float kStripW = 56.f, kStripH = 181.f;

} // namespace

void Ardelon4Editor::BuildSetupPage()
{
  const char* const page = EditorPage::kSetup;
  // One style is shared by the five knobs of this page, so a change here recolours them together.
  const IVStyle knob = mStyles.Knob(Ardelon4Colors::kMagenta);

  Attach(new ITextControl(PlaceRect(0.f, yr2, 336.f, 21.f), "Setup", mStyles.large, kNoBg), kTagNone, page);
  Attach(SetupKnob(-224.f, yr3, kParamTuneA, "TuneA", knob, kAnchorCentre, true), kTagNone, page);
  Attach(new IVMenuButtonControl(PlaceRect(0.f, yr3, 112.f, 42.f), kParamTuning, "Tuning", mStyles.menu,
                                 EVShape::Rectangle),
         kTagNone, page);

  // Hidden until something shows it; its own tag lets it be looked up after the page is built.
  auto* edit = new IVButtonControl(PlaceRect(112.f, yr3, 56.f, 21.f), MakeEditAction(mInstrument), "Edit",
                                   mStyles.Button(), true, true, EVShape::Rectangle);
  edit->Hide(true);
  Attach(edit, kTagTuningEdit, page);

  Attach(new IVMenuButtonControl(PlaceRect(224.f, yr3, 56.f, 42.f), kParamRootOctave, "Silent", mStyles.menu,
                                 EVShape::Rectangle),
         kTagSilent, page);
  Attach(new IVMenuButtonControl(PlaceRect(0.f, yr4, 56.f, 42.f), kParamRootNote, "Root", mStyles.menu,
                                 EVShape::Rectangle),
         kTagSetupRoot, page);

  Attach(SetupKnob(-112.f, yr6, kParamPbLo, "PB Lo", knob, kAnchorLow, false), kTagPBLo, page);
  Attach(SetupKnob(0.f, yr6, kParamPbHi, "PB Hi", knob, kAnchorLow, false), kTagPBHi, page);
  Attach(SetupKnob(112.f, yr6, kParamTranspose, "Trans.", knob, kAnchorLow, false), kTagTranspose, page);

  Attach(new ITextControl(PlaceRect(0.f, 15.f, 252.f, 21.f), "Oversample", mStyles.tiny, kNoBg), kTagOversampleLabel,
         page);
  // The tab's position sets the normalised value, index over count minus one: "4x" is index 2 of
  // five, so 0.5. Adding, dropping or reordering labels therefore changes what the other tabs
  // select. The switch's own label is empty because the text control above names it.
  Attach(new IVTabSwitchControl(PlaceRect(0.f, yr8, 252.f, 21.f), kParamOversample, {"Off", "2x", "4x", "8x", "16x"},
                                "", mStyles.tab, EVShape::Rectangle, EDirection::Horizontal),
         kTagOversample, page);
  Attach(new ITextControl(PlaceRect(0.f, 57.f, 252.f, 21.f), "Max Voices", mStyles.tiny, kNoBg), kTagMaxVoicesLabel,
         page);
  // The same rule with six tabs: "8" is index 3, so 3 / 5 = 0.6.
  Attach(new IVTabSwitchControl(PlaceRect(0.f, yr9, 252.f, 21.f), kParamMaxVoices, {"1", "2", "4", "8", "16", "32"}, "",
                                mStyles.tab, EVShape::Rectangle, EDirection::Horizontal),
         kTagMaxVoices, page);

  // Kept in a local so that it can be hidden before it is attached.
  RuvSmall* glide = SetupKnob(-168.f, yr9, kParamGlide, "Glide", knob, kAnchorLow, true);
  glide->Hide(true);
  Attach(glide, kTagGlide, page);

  AttachScaleRow(*this, 0, yr5 + 21.f);
  AttachScaleRow(*this, 1, yr7 + 21.f);
}

void Ardelon4Editor::BuildBottomStrip()
{
  for (int k = 0; k < kStripCount; ++k)
  {
    const IRECT bounds = PlaceRect(kStripFirstDx + kStripPitch * k, kStripDy, kStripW, kStripH);
    // The last strip, number 6, is the master; strips 0 to 5 pass their number on as the
    // oscillator index.
    const bool master = k == kStripCount - 1;
    // The master gets -1 where an oscillator fader gets its on and LFO switch parameters, since it
    // has neither.
    RuvSlider* slider = master ? new MasterFader(bounds, kParamMaster, mStyles.plainKnob, -1, -1)
                               : new RuvSlider(bounds, OscLevelParam(k), mStyles.plainKnob, OscParam(k, kOscOn),
                                               OscParam(k, kOscIsLFO));
    slider->SetOpener(MakeStripOpener(mInstrument, k));
    // The master strip has no oscillator to mute.
    if (!master) slider->SetIsMuted(MakeStripMuted(mInstrument, k));
    slider->SetIsFlipped(MakeStripFlipped(mInstrument, k));
    // The pointer is stored by strip number, so a fader can be reached without a tag; the master
    // has one as well.
    mReg.mStripSliders[k] = Attach(slider, master ? kTagMasterFader : kTagNone, EditorPage::kBottom);
  }
}
