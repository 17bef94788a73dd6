// The curve and table editors on the oscillator pages and the Speed page: their construction from the
// instrument's records and the actions that carry every edit back into the instrument.
//
// The envelope and decay editors edit copies: their actions write the whole record back, rebuild the stage's
// table and file the sound into the active slot, so the record and the table follow every drag step. The key
// scaling, table and morph editors hold the instrument's records themselves; the key scaling editor rebuilds its
// gains on its own, the table and morph editors call the wave-table rebuild. Main thread only.
#include <algorithm>
#include <cmath>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/DecayCurveEditor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EnvelopeStageEditor.h"
#include "instrument/editor/KeyboardScalingControl.h"
#include "instrument/editor/MorphTableControl.h"
#include "instrument/editor/TableBuilderControl.h"

using Ardelon4Layout::PlaceRect;
using Ardelon4Layout::yr8;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IRECT;

namespace
{
constexpr int kStageTableCount = 1024; // points of an envelope editor's table, as many as the engine's stage
constexpr float kHandleRadius = 5.f;
constexpr float kEnvEditorSize = 224.f;
constexpr float kEnvEditorDX = 252.f; // attack left of the centre, release right of it
constexpr int kStageAttack = 0, kStageDecay = 1, kStageRelease = 2;

// The envelope editors' squares: attack, decay, release.
IRECT StageRect(int stage)
{
  return PlaceRect((stage - 1) * kEnvEditorDX, yr8, kEnvEditorSize, kEnvEditorSize);
}

// A level parameter 0..100 as a fraction 0..1.
float PercentFraction(const Ardelon4& plug, int paramIdx)
{
  const auto* param = plug.GetParam(paramIdx);
  const double v = param ? param->Value() / 100.0 : 0.0;
  return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : 0.f;
}

// A marker moved to p (0..1): the low-level parameter takes p x 100 through the framework's parameter path, and
// every control bound to it follows.
std::function<void(float)> MakeDecayLoAction(Ardelon4& plug, int paramIdx)
{
  return [&plug, paramIdx](float p)
  {
    const auto* param = plug.GetParam(paramIdx);
    if (!param) return;
    const double n = std::clamp(param->ToNormalized(static_cast<double>(p) * 100.0), 0.0, 1.0);
    plug.SetParameterValue(paramIdx, n);
    plug.SendParameterValueFromDelegate(paramIdx, n, true);
  };
}

// Oscillator osc's attack, decay or release editor, registered and attached to its page.
void AddOscEnvEditor(Ardelon4Editor& editor, int osc, int stage)
{
  Ardelon4& plug = editor.Instrument();
  EditorRegistries& reg = editor.Registries();
  const Ardelon4Sound& sound = plug.Sound();
  IControl* control = nullptr;
  if (stage == kStageDecay)
  {
    auto* decay = new DecayCurveControl(StageRect(stage), kHandleRadius, true);
    decay->LoadHandles(sound.oscDecayHandles[osc]);
    const int sustainIdx = OscParam(osc, kOscSustain);
    decay->mSustainSource = [&plug, sustainIdx] { return PercentFraction(plug, sustainIdx); };
    decay->SetActionFunction(
        [&plug, osc](IControl* c)
        {
          auto* edited = dynamic_cast<DecayCurveControl*>(c);
          if (!edited) return;
          plug.SetOscDecayHandles(osc, edited->mHandles);
          plug.RecalcOscEnvLUT(osc, kStageDecay);
          plug.SyncActiveSlotNonParamState();
        });
    const int decayLoIdx = OscParam(osc, kOscDecayLo);
    decay->mMarkerPos = PercentFraction(plug, decayLoIdx);
    decay->SetDirty(false);
    decay->mMarkerAction = MakeDecayLoAction(plug, decayLoIdx);
    reg.mDecayEditors[osc] = decay;
    reg.mOscStageEditors[osc][stage] = nullptr;
    control = decay;
  }
  else
  {
    auto* env = new CubicBezierLUTControl(StageRect(stage), kStageTableCount, true, kHandleRadius,
                                          stage != kStageAttack, false);
    env->LoadHandles(sound.oscEnvHandles[osc][stage]);
    env->SetActionFunction(
        [&plug, osc, stage](IControl* c)
        {
          auto* edited = dynamic_cast<CubicBezierLUTControl*>(c);
          if (!edited) return;
          plug.SetOscEnvHandles(osc, stage, edited->mHandles);
          plug.RecalcOscEnvLUT(osc, stage);
          plug.SyncActiveSlotNonParamState();
        });
    reg.mOscStageEditors[osc][stage] = env;
    control = env;
  }
  reg.mOscEnvEditors[osc].push_back(control);
  editor.Attach(control, kTagNone, kTabGroup[osc]);
}

// One stage editor of the Speed envelope, registered, attached to the Speed page and listed in its envelope view.
void AddMonoEnvEditor(Ardelon4Editor& editor, int stage)
{
  Ardelon4& plug = editor.Instrument();
  EditorRegistries& reg = editor.Registries();
  auto* env = new CubicBezierLUTControl(StageRect(stage), kStageTableCount, true, kHandleRadius, stage != kStageAttack,
                                        stage == kStageDecay);
  env->LoadHandles(plug.Sound().monoEnvHandles[stage]);
  env->SetActionFunction(
      [&plug, stage](IControl* c)
      {
        auto* edited = dynamic_cast<CubicBezierLUTControl*>(c);
        if (!edited) return;
        plug.SetMonoEnvHandles(stage, edited->mHandles);
        plug.RecalcMonoEnvLUT(stage);
        plug.SyncActiveSlotNonParamState();
      });
  if (stage == kStageDecay)
  {
    env->mMarkerPos = PercentFraction(plug, kParamSpdDecayLo);
    env->SetDirty(false);
    env->mMarkerAction = MakeDecayLoAction(plug, kParamSpdDecayLo);
  }
  reg.mMonoEnvEditors[stage] = env;
  if (IControl* attached = editor.Attach(env, kTagNone, EditorPage::kSpeed)) reg.mSpeedAdsrCtrls.push_back(attached);
}
} // namespace

void Ardelon4Editor::AttachOscCurveEditors(int osc)
{
  if (osc < 0 || osc >= 6) return;
  for (int stage : {kStageAttack, kStageDecay, kStageRelease}) AddOscEnvEditor(*this, osc, stage);

  const char* group = kTabGroup[osc];
  auto* kls = new KeyboardScalingControl(PlaceRect(0.f, yr8, 728.f, kEnvEditorSize), osc, &mInstrument);
  mReg.mKlsEditors[osc] = kls;
  mReg.mOscKeySCtrls[osc].push_back(kls);
  Attach(kls, kTagNone, group);

  auto* table = new TableBuilderControl(PlaceRect(0.f, yr8, 384.f, kEnvEditorSize),
                                        mInstrument.EditOscTableHandles(osc), kHandleRadius);
  table->SetActionFunction(MakeWaveTableRebuild(mInstrument, osc));
  mReg.mTableEditors[osc] = table;
  mReg.mOscTableCtrls[osc].push_back(table);
  Attach(table, kTagNone, group);

  constexpr float kMorphDX = 185.f, kMorphWidth = 358.f;
  auto* first = new MorphTableControl(PlaceRect(-kMorphDX, yr8, kMorphWidth, kEnvEditorSize),
                                      mInstrument.EditOscMorphPoints(osc, false), "1", kHandleRadius);
  first->SetActionFunction(MakeWaveTableRebuild(mInstrument, osc));
  mReg.mMorphFirstEditors[osc] = first;
  mReg.mOscMorphCtrls[osc].push_back(first);
  Attach(first, kTagNone, group);

  auto* last = new MorphTableControl(PlaceRect(kMorphDX, yr8, kMorphWidth, kEnvEditorSize),
                                     mInstrument.EditOscMorphPoints(osc, true), "0", kHandleRadius);
  last->SetActionFunction(MakeWaveTableRebuild(mInstrument, osc));
  mReg.mMorphLastEditors[osc] = last;
  mReg.mOscMorphCtrls[osc].push_back(last);
  Attach(last, kTagNone, group);
}

void Ardelon4Editor::AttachMonoEnvelopeEditors()
{
  for (int stage : {kStageAttack, kStageDecay, kStageRelease}) AddMonoEnvEditor(*this, stage);
}
