// The instrument's whole state to and from the state chunk: gathered from and applied to the live members.
//
// Main thread. The byte layer reads the whole chunk and checks every value before anything here changes, so a
// chunk that is cut short or holds a value that may not reach the engine leaves the instrument as it was. A chunk
// that was read is applied in a fixed order: parameters, live sound state, handles and tables, the active slot,
// the slots as stored with the wave stacks of the active one, the user tuning tables, routings and strip settings,
// and last the active tuning table from the restored parameters. No slot is recalled: the slots come back as
// stored records and the live sound from the chunk's own blocks.
#include <algorithm>
#include <memory>

#include "instrument/Ardelon4.h"
#include "instrument/presets/Ardelon4StateChunk.h"

bool Ardelon4::SerializeState(iplugin::IByteChunk& chunk) const
{
  // About 30 KB: kept off the stack.
  const auto state = std::make_unique<Ardelon4ChunkState>();
  Ardelon4Preset& live = state->live;
  for (int p = 0; p < kNumArdelon4Params; ++p) live.params[p] = ParamValue(p);
  CaptureNonParamState(live);
  const LiveTuning::Record tuning = mLiveTuning.Current();
  std::copy(std::begin(tuning.degrees), std::end(tuning.degrees), std::begin(live.sound.tuningTable));
  state->rootPitchClass = tuning.rootPitchClass;
  state->activeSlot = mSlots.Active();
  for (int s = 0; s < kNumSlots; ++s) state->slots[s] = mSlots.Slot(s);
  static_assert(Ardelon4ChunkState::kUserTables == UserTunings::kNumTables);
  for (int t = 0; t < Ardelon4ChunkState::kUserTables; ++t)
  {
    const UserTunings::Tables& tables = mUserTunings.Values();
    std::copy(std::begin(tables[t]), std::end(tables[t]), std::begin(state->userTables[t]));
    state->userTableNames[t] = mUserTunings.Name(t);
  }
  return Ardelon4WriteStateChunk(chunk, *state);
}

int Ardelon4::UnserializeState(const iplugin::IByteChunk& chunk, int startPos)
{
  const auto state = std::make_unique<Ardelon4ChunkState>();
  const int end = Ardelon4ReadStateChunk(chunk, startPos, *state);
  // A chunk of this format always moves the position; the start position back means another format.
  if (end < 0 || end == startPos) return end;

  mStateRestoredFromChunk = true;
  const bool tracking = mSlots.Tracking();
  mSlots.SetTracking(false);
  const Ardelon4Preset& live = state->live;

  // Every parameter stored (stepped and clamped), then all of them dispatched.
  for (int p = 0; p < kNumArdelon4Params; ++p) GetParam(p)->Set(live.params[p]);
  OnParamReset(iplugin::kParamSourcePresetRecall);

  // The live sound from the chunk's own block; its wave stacks come from the active slot below.
  Ardelon4Sound sound = live.sound;
  Ardelon4NormaliseSound(sound);
  std::copy(std::begin(mSound.tuningTable), std::end(mSound.tuningTable), std::begin(sound.tuningTable));
  mSound = sound;
  ApplyMatrixModes();
  // The chunk's root pitch class and played table are what its "Root Note", "Tuning" and user tables give; the
  // played table is published from those below.
  ApplyCosineFlags();
  // The cosine amounts take their sign from the flags.
  for (int n = 0; n < kNumOscs; ++n)
  {
    OnParamChange(OscParam(n, kOscCosine));
    OnParamChange(OscParam(n, kOscCosineDyn));
  }
  ApplyRestoredHandles();

  mSlots.SetActive(state->activeSlot);
  for (int s = 0; s < kNumSlots; ++s) mSlots.Slot(s) = state->slots[s];
  RestoreSpaceStackFromSlot(mSlots.ActiveSlot());
  RequestStackedSpaceTables();

  for (int t = 0; t < Ardelon4ChunkState::kUserTables; ++t)
  {
    mUserTunings.SetTable(t, state->userTables[t]);
    mUserTunings.SetName(t, state->userTableNames[t].c_str());
  }
  mLiveTuning.PublishUserTables(mUserTunings.Values());

  PushModStateToEngine();

  RebuildActiveTuningTable();
  FlushSpaceFallbackAlerts();
  mSlots.SetTracking(tracking);
  return end;
}
