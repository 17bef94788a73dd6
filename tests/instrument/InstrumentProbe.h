// The instrument's one test accessor: its engine, the owners of its state and the few working fields tests check.
//
// Tests drive the instrument through its operations and look at the outcome here: what reached the engine's
// snapshot, what a slot or the live sound record holds, which keys are held. Each accessor returns the object
// itself, so a test may also arrange a state that no operation reaches (a spoiled slot, a learning request).
#pragma once

#include <atomic>
#include <cstdint>

#include "instrument/Ardelon4.h"

class Ardelon4TestAccess
{
public:
  explicit Ardelon4TestAccess(Ardelon4& plug) : mPlug(plug) {}

  Ardelon4Engine& Engine() { return mPlug.mDSP; }
  Ardelon4Sound& Sound() { return mPlug.mSound; }
  SlotBank& Slots() { return mPlug.mSlots; }
  PresetBrowseState& Browse() { return mPlug.mBrowse; }
  UserTunings& Tunings() { return mPlug.mUserTunings; }
  SpaceStackRef WaveStack(int osc) { return mPlug.WaveStack(osc); }
  OscSpaceTables& Space() { return mPlug.mSpace; }
  MorphBaker& Baker() { return mPlug.mMorphBaker; }
  const std::string& LastSpaceFallback(int osc) { return mPlug.mLastSpaceFallback[osc]; }

  // The tables as the instrument built them; the engine plays them once the audio thread took them (TakeTables).
  auto& EnvLUTs() { return mPlug.mEnvLUTs; }
  auto& MonoEnvLUTs() { return mPlug.mMonoEnvLUTs; }
  // What the audio thread does at the start of a block: the engine takes the tables published since the last.
  void TakeTables() { mPlug.TakePublishedTables(); }
  auto& MonoKeyCount() { return mPlug.mMonoKeyCount; }
  std::atomic<int32_t>& MonoHeldKeys() { return mPlug.mMonoHeldKeys; }
  std::atomic<int32_t>& PendingOversampleMode() { return mPlug.mPendingOversampleMode; }
  std::atomic<int32_t>& PendingVoiceCountIndex() { return mPlug.mPendingVoiceCountIndex; }
  std::atomic<int32_t>& CCLearnSlot() { return mPlug.mCCLearnSlot; }
  int32_t& HeldRootKeys() { return mPlug.mHeldRootKeys; }
  SharedValue<int32_t>& OctaveShift() { return mPlug.mOctaveShift; }
  SharedValue<int32_t>& Transpose() { return mPlug.mTranspose; }
  SharedValue<double>& VelocityShape() { return mPlug.mVelocityShape; }
  bool& SuppressKlsRebuild() { return mPlug.mSuppressKlsRebuild; }
  bool& StateRestoredFromChunk() { return mPlug.mStateRestoredFromChunk; }

private:
  Ardelon4& mPlug;
};

inline Ardelon4TestAccess Probe(Ardelon4& plug)
{
  return Ardelon4TestAccess(plug);
}
