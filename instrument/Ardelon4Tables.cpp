// The lookup tables the voices read, rebuilt from the curve handles, and the morph baker's idle-tick pump.
//
// Main thread builds; the audio thread reads. The tables are built into the instrument's own copies and then
// published whole (NewestRecord): the audio thread takes the newest at the start of a block, pointing the
// envelopes and the snapshot's curve-table pointers at it and copying the key-scaling gains into the snapshot, so
// no table is rewritten while a voice reads it.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Writes only the instrument's own copy. The audio thread sees nothing of it until
// PublishEnvelopeTables runs, which lets callers build several stages and publish once.
void Ardelon4::BuildOscEnvLUT(int osc, int stage)
{
  if (!ValidOsc(osc) || !ValidStage(stage)) return;
  // Decay has its own handle record and fills two tables, level and blend; attack and release fill
  // one each.
  if (stage == kEnvStageDecay)
    BuildDecayAB<double>(mSound.oscDecayHandles[osc], mEnvLUTs[osc][kEnvStageDecay], mEnvDecayBlendLUTs[osc], kLUTSize);
  else
    BuildEnvStageLUT(mSound.oscEnvHandles[osc][stage], mEnvLUTs[osc][stage], kLUTSize);
}

void Ardelon4::RecalcOscEnvLUT(int osc, int stage)
{
  if (!ValidOsc(osc) || !ValidStage(stage)) return;
  BuildOscEnvLUT(osc, stage);
  PublishEnvelopeTables();
}

// Publishes once after the last stage, so the audio thread gets the whole set together rather than
// one record per stage.
void Ardelon4::RebuildAllOscEnvLUTs()
{
  for (int osc = 0; osc < kNumOscs; ++osc)
    for (int stage = 0; stage < kEnvStages; ++stage) BuildOscEnvLUT(osc, stage);
  PublishEnvelopeTables();
}

// Here decay is a two-curve stage like the others, without a blend table.
void Ardelon4::RecalcMonoEnvLUT(int stage)
{
  if (!ValidStage(stage)) return;
  BuildEnvStageLUT(mSound.monoEnvHandles[stage], mMonoEnvLUTs[stage], kLUTSize);
  PublishEnvelopeTables();
}

void Ardelon4::RebuildAllMonoEnvLUTs()
{
  for (int stage = 0; stage < kEnvStages; ++stage)
    BuildEnvStageLUT(mSound.monoEnvHandles[stage], mMonoEnvLUTs[stage], kLUTSize);
  PublishEnvelopeTables();
}

// Copies the complete set even if a single stage changed, because the reader points every envelope
// at one record. A partly filled record would leave some of them on stale shapes.
void Ardelon4::PublishEnvelopeTables()
{
  EnvelopeTables& out = mEnvelopeTables.Write();
  std::memcpy(out.osc, mEnvLUTs, sizeof(out.osc));
  std::memcpy(out.oscDecayBlend, mEnvDecayBlendLUTs, sizeof(out.oscDecayBlend));
  std::memcpy(out.mono, mMonoEnvLUTs, sizeof(out.mono));
  mEnvelopeTables.Publish();
}

void Ardelon4::PublishKlsTables()
{
  std::memcpy(mKlsTables.Write().gains, mKlsGains, sizeof(mKlsGains));
  mKlsTables.Publish();
}

// Skips the build when CurveTablesWanted finds no need for p against the power last published.
// That power is stored only after publishing, so it describes the tables handed over.
void Ardelon4::PublishCurveTables(double p)
{
  if (!CurveTablesWanted(p, mCurveTablesPower)) return;
  BuildCurveTables(mCurveTables.Write(), p);
  mCurveTables.Publish();
  mCurveTablesPower = p;
}

// Runs on the audio thread at the start of a block. Each kind of table is taken separately, and
// one with nothing new keeps what the engine already uses.
void Ardelon4::TakePublishedTables()
{
  if (mCurveTables.TakeNewest()) UseCurveTables(mDSP.mState, mCurveTables.Read());
  if (mEnvelopeTables.TakeNewest())
  {
    const EnvelopeTables& tables = mEnvelopeTables.Read();
    // The envelopes keep pointers into this record rather than copies, so it has to stay unchanged
    // for as long as they read it.
    mDSP.SetOscEnvLUTs(tables.osc, tables.oscDecayBlend);
    LUTEnvelope<double>& env = mDSP.mSpeedEnv;
    env.mAttackLUT = tables.mono[kEnvStageAttack];
    env.mDecayLUT = tables.mono[kEnvStageDecay];
    env.mReleaseLUT = tables.mono[kEnvStageRelease];
  }
  if (mKlsTables.TakeNewest())
  {
    const KlsTables& tables = mKlsTables.Read();
    // The gains are copied into the snapshot, so the voices do not depend on this record
    // afterwards.
    for (int osc = 0; osc < kNumOscs; ++osc)
      std::copy(std::begin(tables.gains[osc]), std::end(tables.gains[osc]), std::begin(mDSP.mState.mKlsGain[osc]));
  }
}

// Builds nothing itself: it marks the oscillator for the morph baker, whose work is driven by
// PumpMorphBaker.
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

// Overwrites the oscillator's key-scaling handles, including any edited by hand, with ones derived
// from its five keyboard parameters. The break note is cut to a whole key, so 60.9 counts as 60.
// The gains stay as they were until BuildOscKlsLut runs.
void Ardelon4::BuildKlsHandlesFromParams(int osc)
{
  if (!ValidOsc(osc)) return;
  const double breakNote = ParamValue(OscParam(osc, kOscKbdBreak));
  Ardelon4BuildKlsHandles(std::trunc(breakNote), ParamValue(OscParam(osc, kOscKbdLDepth)),
                          ParamValue(OscParam(osc, kOscKbdRDepth)), ParamValue(OscParam(osc, kOscKbdLCurve)),
                          ParamValue(OscParam(osc, kOscKbdRCurve)), mSound.oscKlsHandles[osc]);
}

void Ardelon4::BuildOscKlsLut(int osc)
{
  if (ValidOsc(osc)) BuildKlsLut(mSound.oscKlsHandles[osc], mKlsGains[osc]);
}

void Ardelon4::RebuildOscKlsLut(int osc)
{
  if (!ValidOsc(osc)) return;
  BuildOscKlsLut(osc);
  PublishKlsTables();
}

void Ardelon4::RebuildAllOscKlsLuts()
{
  for (int osc = 0; osc < kNumOscs; ++osc) BuildOscKlsLut(osc);
  PublishKlsTables();
}

// Expects the edited handles to be in mSound already. They are copied to the active slot only
// while tracking is on; UnserializeState turns it off while restoring, so that the stored slots
// come back as saved.
void Ardelon4::OnKlsHandlesEdited(int osc)
{
  if (!ValidOsc(osc)) return;
  RebuildOscKlsLut(osc);
  if (mSlots.Tracking()) mSlots.ActiveSlot().sound.oscKlsHandles[osc] = mSound.oscKlsHandles[osc];
}

// The handles must come first, since the gains are built from them. Unlike a hand edit, this does
// not write the handles to the active slot.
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

// Hands the baker the current wave modes, the live table handles and morph ends, and the engine's
// wave frames to bake for. Called from the idle tick on the main thread.
void Ardelon4::PumpMorphBaker()
{
  int modes[kNumOscs];
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    const double v = ParamValue(OscParam(osc, kOscWaveMode));
    // Converting a NaN or infinity to int is undefined in C++, so such a value counts as mode 0.
    modes[osc] = std::isfinite(v) ? static_cast<int>(v) : 0;
  }
  mMorphBaker.PumpMorphBaker(modes, mSound.oscTableHandles, mSound.morphFirst, mSound.morphLast,
                             mDSP.mState.mWaveFrames);
}
