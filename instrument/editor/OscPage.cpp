// An oscillator's page: its title and ratio, ratio knobs, sine and cosine levels and phases, mix knobs, the view
// buttons with the envelope view's fields, the places of the curve editors and of the wave-loader section, and the
// date and place fields and status line of its Space tables.
#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorPageParts.h"
#include "instrument/editor/EditorPages.h"

using iplugin::igraphics::IControl;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::ITextControl;
using iplugin::igraphics::IVStyle;
using iplugin::igraphics::IVToggleControl;

namespace
{
// Modulation destinations of an oscillator's knobs: 6 osc + k, k one of the engine's first six destinations.
using enum Ardelon4MatrixState::EModDest;
constexpr int kDestsPerOsc = 6;
constexpr int kFirstLfoOsc = 3; // oscillators 4 to 6 may run as LFOs

// The view buttons share the title's width, x 288..512, y 164..184 once inset; the glue lays them out again by
// wave mode.
constexpr float kViewRowLeft = Ardelon4Layout::cx - 112.f;
constexpr float kViewRowTop = Ardelon4Layout::cy + Ardelon4Layout::yr4 + 10.5f;
constexpr float kViewCell = 224.f / 3.f;
constexpr float kViewHeight = 21.f;
constexpr float kInset = 0.5f;

constexpr float kKnobSize = 70.f;
constexpr float kUpperKnobRow = -210.f;
constexpr float kEnvFieldRow = -69.f;

// The date and place fields, in the order of the Space parameters they edit.
constexpr const char* kDateLoc[] = {"Year", "Month", "Day", "Lon", "Lat"};

IRECT ViewCell(int k)
{
  return IRECT(kViewRowLeft + kViewCell * k + kInset, kViewRowTop + kInset, kViewRowLeft + kViewCell * (k + 1) - kInset,
               kViewRowTop + kViewHeight - kInset);
}
} // namespace

void Ardelon4Editor::BuildOscPage(int osc)
{
  using namespace Ardelon4Layout;
  using namespace pageparts;
  if (osc < 0 || osc >= Ardelon4::kNumOscs) return;
  const char* group = kTabGroup[osc];
  const auto p = [osc](int member) { return OscParam(osc, member); };
  const int dest = kDestsPerOsc * osc;
  const IVStyle magenta = mStyles.Knob(Ardelon4Colors::kMagenta);
  const IVStyle gold = mStyles.Knob(Ardelon4Colors::kGold);
  const IVStyle blue = mStyles.Knob(Ardelon4Colors::kBlue);
  auto add = [this, group](IControl* control) { return Attach(control, kTagNone, group); };
  auto addTo = [&add](EditorCtrlList& list, IControl* control)
  {
    IControl* attached = add(control);
    if (attached) list.push_back(attached);
    return attached;
  };
  auto hidden = [](IControl* control)
  {
    control->Hide(true);
    return control;
  };

  // Title, ratio and the ratio knobs.
  add(new OscTitleToggle(PlaceRect(0.f, yr2, 224.f, 21.f), osc, &mInstrument, mStyles.large, osc >= kFirstLfoOsc));
  mReg.mRatioReadouts[osc] =
      add(new RatioReadout(PlaceRect(-140.f, yr2, 112.f, 21.f), osc, &mInstrument, mStyles.large));
  add(Knob(-112.f, yr3, kKnobSize, kKnobSize, p(kOscCoarse), "Nom", magenta, -135.f));
  add(Knob(0.f, yr3, kKnobSize, kKnobSize, p(kOscDenom), "Denom", magenta, -135.f));
  // "Fine" is the detune in steps; the fine frequency parameter has no control here.
  add(Knob(112.f, yr3, kKnobSize, kKnobSize, p(kOscDetune), "Fine", magenta, 0.f));

  // The keyboard scaling's fields stay hidden: its editor shows and edits the same values.
  EditorCtrlList& hiddenList = mReg.mOscHiddenCtrls[osc];
  addTo(hiddenList, hidden(Field(-84.f, yr3, 89.6f, 21.f, p(kOscKbdLDepth), "L.Dep", magenta)));
  addTo(hiddenList, hidden(Field(84.f, yr3, 89.6f, 21.f, p(kOscKbdRDepth), "R.Dep", magenta)));
  addTo(hiddenList, hidden(Field(0.f, -168.f, 89.6f, 21.f, p(kOscKbdBreak), "Break", magenta)));
  addTo(hiddenList, hidden(Field(-84.f, yr4, 89.6f, 21.f, p(kOscKbdLCurve), "L.Crv", magenta)));
  addTo(hiddenList, hidden(Field(84.f, yr4, 89.6f, 21.f, p(kOscKbdRCurve), "R.Crv", magenta)));

  // View buttons: wave view, envelope, key scaling.
  EditorCtrlList& viewButtons = mReg.mOscViewButtons[osc];
  addTo(viewButtons, new OscPageViewButton(ViewCell(0), osc, kOscViewWave, "Table", &mInstrument, mStyles.viewButton));
  addTo(viewButtons,
        new OscPageViewButton(ViewCell(1), osc, kOscViewEnvelope, "ADSR", &mInstrument, mStyles.viewButton));
  addTo(viewButtons,
        new OscPageViewButton(ViewCell(2), osc, kOscViewKeyScaling, "KeyS", &mInstrument, mStyles.viewButton));

  // Levels, phases and mixes with their "Dyn" rings.
  auto* sine = new SineDoubleKnob(&mInstrument, osc, PlaceRect(-336.f, kUpperKnobRow, kKnobSize, kKnobSize),
                                  p(kOscSine), p(kOscSineDyn), gold);
  sine->SetOpener(MakeKnobOpener(mInstrument, dest + kDestSine));
  add(sine);
  auto* cosine = new CosineDoubleKnob(&mInstrument, osc, PlaceRect(-224.f, kUpperKnobRow, kKnobSize, kKnobSize),
                                      p(kOscCosine), p(kOscCosineDyn), gold);
  cosine->SetOpener(MakeKnobOpener(mInstrument, dest + kDestCosine));
  add(cosine);
  auto* cosPhase = new DoubleKnob(PlaceRect(-224.f, yr4, kKnobSize, kKnobSize), p(kOscCosPhase), p(kOscCosPhaseDyn),
                                  dest + kDestCosPhase, false, "CosPhase", magenta, -180.f, 180.f, 0.f);
  cosPhase->SetOpener(MakeKnobOpener(mInstrument, dest + kDestCosPhase));
  add(cosPhase);
  auto* mixAB = new MixABDoubleKnob(&mInstrument, osc, PlaceRect(224.f, kUpperKnobRow, kKnobSize, kKnobSize), p(kOscAB),
                                    p(kOscABDyn), gold);
  mixAB->SetOpener(MakeKnobOpener(mInstrument, dest + kDestAB));
  mReg.mOscMixABKnob[osc] = add(mixAB);
  auto* mixABC = new DoubleKnob(PlaceRect(224.f, yr4, kKnobSize, kKnobSize), p(kOscABC), p(kOscABCDyn), dest + kDestABC,
                                true, "AB/C", gold, -135.f, 135.f, -135.f);
  mixABC->SetOpener(MakeKnobOpener(mInstrument, dest + kDestABC));
  mReg.mOscABCKnob[osc] = add(mixABC);
  auto* phase = new DoubleKnob(PlaceRect(-336.f, yr4, kKnobSize, kKnobSize), p(kOscPhase), p(kOscPhaseDyn),
                               dest + kDestPhase, false, "Phase", magenta, -180.f, 180.f, 0.f);
  phase->SetOpener(MakeKnobOpener(mInstrument, dest + kDestPhase));
  add(phase);

  // An LFO's clock: the host's tempo or the key.
  if (osc >= kFirstLfoOsc)
    addTo(mReg.mOscLfoCtrls[osc], hidden(new IVToggleControl(PlaceRect(-280.f, yr4, 28.f, 21.f), p(kOscKeyMode), "",
                                                             mStyles.bare, "DAW", "Key")));

  // The envelope view's fields and sliders.
  EditorCtrlList& adsr = mReg.mOscAdsrCtrls[osc];
  addTo(adsr, Field(-252.f, kEnvFieldRow, 112.f, 35.f, p(kOscAttack), "Attack", blue));
  addTo(adsr, Field(-126.f, kEnvFieldRow, 112.f, 35.f, p(kOscKbdRate), "KeyR", blue));
  addTo(adsr, EnvelopeSlider(-126.f, yr8, 28.f, 232.f, p(kOscKbdRate), mStyles.bare));
  addTo(adsr, Field(0.f, kEnvFieldRow, 112.f, 35.f, p(kOscDecay), "Decay", blue));
  addTo(adsr, Field(126.f, kEnvFieldRow, 112.f, 35.f, p(kOscSustain), "Sustain", gold));
  addTo(adsr, EnvelopeSlider(126.f, yr8, 28.f, 232.f, p(kOscSustain), mStyles.bare));
  addTo(adsr, Field(252.f, kEnvFieldRow, 112.f, 35.f, p(kOscRelease), "Release", blue));

  AttachOscCurveEditors(osc);

  // The wave-loader section: the cross-fade field, the loader row and the Space captions, the date and place
  // fields, the status line.
  AttachWaveRowCtrl(osc, WaveRowRole::Space, Field(0.f, -84.f, 112.f, 35.f, p(kOscSpaceXFade), "XFade", blue));
  AttachOscWaveLoaderRow(osc);
  AttachOscSpaceCaptions(osc);
  for (int i = 0; i < 5; ++i)
  {
    IControl* field = AttachWaveRowCtrl(
        osc, WaveRowRole::Idle, Field(56.f * (2 * i - 4), yr9, 112.f, 35.f, p(kOscSpaceYear + i), kDateLoc[i], blue));
    if (field) mReg.mOscEarthCtrls[osc].push_back(field);
  }
  mReg.mOscSpaceStatus[osc] = addTo(mReg.mOscSpaceCtrls[osc], Text(0.f, 137.5f, 384.f, 21.f, "", mStyles.small));
}
