// The lookup tables the voices read, rebuilt from the curve handles, and the morph baker's idle-tick pump.
//
// Main thread. The envelope tables are rewritten in place while the audio thread may read them (each point is one
// aligned double store; a voice may see a mixture of old and new points for one block). The envelopes are
// pointed at the tables once, at construction, before any audio runs.
#include "instrument/Ardelon4.h"

#include <cmath>

#include "instrument/Ardelon4TableBuilders.h"

namespace
{
bool ValidOsc(int osc)
{
  return osc >= 0 && osc < Ardelon4::kNumOscs;
}
bool ValidStage(int stage)
{
  return stage >= 0 && stage < Ardelon4::kEnvStages;
}
} // namespace

void Ardelon4::RecalcOscEnvLUT(int osc, int stage)
{
  if (!ValidOsc(osc) || !ValidStage(stage)) return;
  if (stage == kEnvStageDecay)
    BuildDecayAB<double>(mSound.oscDecayHandles[osc], mEnvLUTs[osc][kEnvStageDecay], mEnvDecayBlendLUTs[osc], kLUTSize);
  else
    BuildEnvStageLUT(mSound.oscEnvHandles[osc][stage], mEnvLUTs[osc][stage], kLUTSize);
}

void Ardelon4::RebuildAllOscEnvLUTs()
{
  for (int osc = 0; osc < kNumOscs; ++osc)
    for (int stage = 0; stage < kEnvStages; ++stage) RecalcOscEnvLUT(osc, stage);
  if (!mOscEnvLUTsAttached)
  {
    mDSP.SetOscEnvLUTs(mEnvLUTs, mEnvDecayBlendLUTs);
    mOscEnvLUTsAttached = true;
  }
}

void Ardelon4::RecalcMonoEnvLUT(int stage)
{
  if (ValidStage(stage)) BuildEnvStageLUT(mSound.monoEnvHandles[stage], mMonoEnvLUTs[stage], kLUTSize);
}

void Ardelon4::RebuildAllMonoEnvLUTs()
{
  for (int stage = 0; stage < kEnvStages; ++stage) RecalcMonoEnvLUT(stage);
  if (!mMonoEnvLUTsAttached)
  {
    LUTEnvelope<double>& env = mDSP.mSpeedEnv;
    env.mAttackLUT = mMonoEnvLUTs[0];
    env.mDecayLUT = mMonoEnvLUTs[1];
    env.mReleaseLUT = mMonoEnvLUTs[2];
    mMonoEnvLUTsAttached = true;
  }
}

void Ardelon4::RebuildOscWaveLUT(int osc)
{
  MarkOscMorphDirty(osc);
}

void Ardelon4::RebuildAllOscWaveLUTs()
{
  for (int osc = 0; osc < kNumOscs; ++osc) RebuildOscWaveLUT(osc);
}

void Ardelon4::MarkOscMorphDirty(int osc)
{
  mMorphBaker.MarkOscMorphDirty(osc);
}

void Ardelon4::BuildKlsHandlesFromParams(int osc)
{
  if (!ValidOsc(osc)) return;
  const double breakNote = ParamValue(OscParam(osc, kOscKbdBreak));
  Ardelon4BuildKlsHandles(std::trunc(breakNote), ParamValue(OscParam(osc, kOscKbdLDepth)),
                          ParamValue(OscParam(osc, kOscKbdRDepth)), ParamValue(OscParam(osc, kOscKbdLCurve)),
                          ParamValue(OscParam(osc, kOscKbdRCurve)), mSound.oscKlsHandles[osc]);
}

void Ardelon4::RebuildOscKlsLut(int osc)
{
  if (ValidOsc(osc)) BuildKlsLut(mSound.oscKlsHandles[osc], mDSP.mState.mKlsGain[osc]);
}

void Ardelon4::RebuildAllOscKlsLuts()
{
  for (int osc = 0; osc < kNumOscs; ++osc) RebuildOscKlsLut(osc);
}

void Ardelon4::OnKlsHandlesEdited(int osc)
{
  if (!ValidOsc(osc)) return;
  RebuildOscKlsLut(osc);
  if (mSlots.Tracking()) mSlots.ActiveSlot().sound.oscKlsHandles[osc] = mSound.oscKlsHandles[osc];
}

void Ardelon4::RebuildOscKlsFromParams(int osc)
{
  BuildKlsHandlesFromParams(osc);
  RebuildOscKlsLut(osc);
  if (mEditorView) mEditorView->MarkKlsEditorDirty(osc);
}

void Ardelon4::EnsureMorphPool()
{
  mMorphBaker.EnsureMorphPool();
}

void Ardelon4::PumpMorphBaker()
{
  int modes[kNumOscs];
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    const double v = ParamValue(OscParam(osc, kOscWaveMode));
    modes[osc] = std::isfinite(v) ? static_cast<int>(v) : 0;
  }
  mMorphBaker.PumpMorphBaker(modes, mSound.oscTableHandles, mSound.morphFirst, mSound.morphLast,
                             mDSP.mState.mWaveFrames);
}
