// The "Speed" page: the Speed filter's type, knobs and mix, then two views chosen by its view buttons: the
// modulation view (pole counts, pitch envelope, key follow, master modulation, soft clip, sync and trigger sources,
// resonator, compressor) and the envelope view (the mono Speed envelope's fields and its three curve editors).
#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorPageParts.h"
#include "instrument/editor/EditorPages.h"

using iplugin::igraphics::IControl;
using iplugin::igraphics::IVStyle;
using iplugin::igraphics::IVToggleControl;

namespace
{
// The feedback knob and its opener both take this one constant, so the knob's depth and what it
// opens stay on the same matrix destination.
constexpr int kResoFeedbackDest = Ardelon4MatrixState::kDestResoFeedback;
constexpr float kTopKnobRow = -178.5f;
constexpr float kModsKnobRow = -42.f;
constexpr float kResoKnobRow = 57.f;
constexpr float kEnvFieldRow = -69.f;
constexpr float kPolesRow = 120.f;
constexpr float kKnobSize = 70.f;
} // namespace

// Attaches the page's controls in one pass and sorts them into two lists, one per view; controls
// shown with both views go into neither. The lists are only appended to here, so they should be
// empty when a build starts. Choosing which view shows is not done in these lines.
void Ardelon4Editor::BuildSpeedPage()
{
  using namespace Ardelon4Layout;
  using namespace pageparts;
  const char* group = EditorPage::kSpeed;
  // Colours follow the role of a control: green for the filter and its modulation, magenta for
  // pitch and resonator tuning, blue for times (C.Time, Attack, Decay, Release), gold for amounts
  // such as feedback and sustain, red for Soft and C.Thres. A new knob should take the colour of
  // its kind.
  const IVStyle green = mStyles.Knob(Ardelon4Colors::kGreen);
  const IVStyle gold = mStyles.Knob(Ardelon4Colors::kGold);
  const IVStyle magenta = mStyles.Knob(Ardelon4Colors::kMagenta);
  const IVStyle red = mStyles.Knob(Ardelon4Colors::kRed);
  const IVStyle blue = mStyles.Knob(Ardelon4Colors::kBlue);
  auto add = [this, group](IControl* control) { return Attach(control, kTagNone, group); };
  // Attaches through add, then records the control for the modulation view. A null result is
  // passed on but not stored, so users of the list need no null check. It holds add by reference
  // and must not outlive this function.
  auto mods = [this, &add](IControl* control)
  {
    IControl* attached = add(control);
    if (attached) mReg.mSpeedModsCtrls.push_back(attached);
    return attached;
  };
  // The same for the envelope view's list; it returns nothing, since no caller here keeps the
  // control.
  auto adsr = [this, &add](IControl* control)
  {
    IControl* attached = add(control);
    if (attached) mReg.mSpeedAdsrCtrls.push_back(attached);
  };

  // Always shown with the page: the filter type, the view buttons and the filter's knobs.
  add(Caption(0.f, yr2, 112.f, 21.f, kParamSpdType, mStyles.large));
  // The two view buttons go through add alone. In either view's list they would disappear with
  // that view and leave no way to switch back.
  add(new SpeedViewButton(PlaceRect(-28.f, -126.f, 56.f, 21.f), kSpeedViewEnvelope, "ADSR", &mInstrument,
                          mStyles.viewButton));
  add(new SpeedViewButton(PlaceRect(28.f, -126.f, 56.f, 21.f), kSpeedViewMods, "Mods", &mInstrument,
                          mStyles.viewButton));
  // The top row steps by 84 from -336 to 336 and leaves out the column at 0, so four knobs stand
  // on each side of it.
  add(Knob(-336.f, kTopKnobRow, kKnobSize, kKnobSize, kParamSpeed, "Speed", green, 135.f));
  add(Knob(-252.f, kTopKnobRow, kKnobSize, kKnobSize, kParamSpdPower, "Power", green, 0.f));
  add(Knob(-168.f, kTopKnobRow, kKnobSize, kKnobSize, kParamSpdReso, "Reso", green, -135.f));
  // Shares x = -168 with the Reso knob, 42 points away from that knob's row.
  add(new IVToggleControl(PlaceRect(-168.f, -220.5f, 42.f, 14.f), kParamSpdBrake, "", mStyles.brake, "~", "Brake"));
  add(Knob(-84.f, kTopKnobRow, kKnobSize, kKnobSize, kParamSpdPoleSpread, "Spread", green, -135.f));
  add(Knob(84.f, kTopKnobRow, kKnobSize, kKnobSize, kParamSpdFollowOwn, "Own Env", green, 0.f));
  add(Knob(168.f, kTopKnobRow, kKnobSize, kKnobSize, kParamSpdFollowSpd, "Spd Env", green, 0.f));
  add(Knob(252.f, kTopKnobRow, kKnobSize, kKnobSize, kParamSpdMonoToAmp, "to Amp", gold, 0.f));
  add(new MixFlipKnob(&mInstrument, PlaceRect(336.f, kTopKnobRow, kKnobSize, kKnobSize), kParamSpdMix, "Mix", green));

  // The modulation view.
  for (int osc = 0; osc < Ardelon4::kNumOscs; ++osc)
    mReg.mSpdPolesCaptions[osc] =
        mods(Caption(-336.f + 112.f * osc, kPolesRow, 42.f, 21.f, OscParam(osc, kOscSpdPoles), mStyles.large));
  // Takes the column after the oscillators' captions: index 5 stands at -336 + 112 * 5 = 224, and
  // one more step gives 336. Those captions are also kept by oscillator index in
  // mSpdPolesCaptions; this one is reachable only through the view's list.
  mods(Caption(336.f, kPolesRow, 42.f, 21.f, kParamSpdMasterPoles, mStyles.large));
  mods(Knob(-336.f, kModsKnobRow, kKnobSize, kKnobSize, kParamEgToPitch, "PEG", magenta, 0.f));
  mods(Text(-252.f, yr6, 84.f, 21.f, "PEG Src", mStyles.tiny));
  mods(Caption(-252.f, kModsKnobRow, 84.f, 21.f, kParamPitchSrc, mStyles.small));
  mods(Knob(112.f, kModsKnobRow, kKnobSize, kKnobSize, kParamSpdKeyFollow, "Key Flw", green, 0.f));
  mods(Knob(224.f, kModsKnobRow, kKnobSize, kKnobSize, kParamSpdSrcMaster, "M.Mod", green, 0.f));
  mods(Knob(336.f, kModsKnobRow, 63.f, 63.f, kParamSoftClip, "Soft", red, 135.f));
  mods(Text(28.f, yr6, 56.f, 21.f, "O.Sync", mStyles.tiny));
  mods(Caption(28.f, kModsKnobRow, 56.f, 21.f, kParamOscSync, mStyles.small));
  mods(Text(-28.f, yr6, 56.f, 21.f, "Trigg", mStyles.tiny));
  mods(Caption(-28.f, kModsKnobRow, 56.f, 21.f, kParamSpdMonoSrc, mStyles.small));
  mods(Text(-336.f, 15.f, 112.f, 21.f, "Resonator", mStyles.tiny));
  mods(Knob(-336.f, kResoKnobRow, kKnobSize, kKnobSize, kParamResoCoarse, "Nom", magenta, -135.f));
  mods(Knob(-224.f, kResoKnobRow, kKnobSize, kKnobSize, kParamResoDenom, "Denom", magenta, -135.f));
  mods(Knob(-112.f, kResoKnobRow, kKnobSize, kKnobSize, kParamResoDetune, "Detune", magenta, 0.f));
  // Held by its own type because SetOpener is called on it before it is handed over as a plain
  // IControl. It carries two parameters, the feedback and its kParamResoFbDyn companion.
  auto* feedback = new DoubleKnob(PlaceRect(0.f, kResoKnobRow, kKnobSize, kKnobSize), kParamResoFeedback,
                                  kParamResoFbDyn, kResoFeedbackDest, false, "FB", gold, -135.f, 135.f, 0.f);
  feedback->SetOpener(MakeKnobOpener(mInstrument, kResoFeedbackDest));
  mods(feedback);
  mods(Knob(112.f, kResoKnobRow, kKnobSize, kKnobSize, kParamResoMix, "Mix", gold, 0.f));
  mods(Knob(224.f, kResoKnobRow, kKnobSize, kKnobSize, kParamCompTime, "C.Time", blue, 0.f));
  mods(Knob(336.f, kResoKnobRow, kKnobSize, kKnobSize, kParamCompThresh, "C.Thres", red, 135.f));

  // The envelope view; its curve editors follow in the same list.
  adsr(Field(-252.f, kEnvFieldRow, 112.f, 35.f, kParamSpdAttack, "Attack", blue));
  adsr(Field(0.f, kEnvFieldRow, 112.f, 35.f, kParamSpdDecay, "Decay", blue));
  adsr(Field(126.f, kEnvFieldRow, 112.f, 35.f, kParamSpdSustain, "Sustain", gold));
  // Bound to the same parameter as the Sustain field above, so the two are two handles on one
  // value and must keep the same parameter index.
  adsr(EnvelopeSlider(126.f, yr8, 28.f, 232.f, kParamSpdSustain, mStyles.bare));
  adsr(Field(252.f, kEnvFieldRow, 112.f, 35.f, kParamSpdRelease, "Release", blue));
  // Runs last, so the five controls above stand ahead of the curve editors in mSpeedAdsrCtrls.
  AttachMonoEnvelopeEditors();
}
