// The oscillator and master clipboards, shared by every instance in the process under one mutex.
//
// Main thread of each instance. The mutex makes a copy into or out of a clipboard whole with respect to other
// instances; a paste takes its own copy under the mutex and applies it after releasing it, with slot tracking on,
// so that everything it sets also lands in the active slot.
#include <algorithm>
#include <mutex>

#include "instrument/Ardelon4.h"
#include "instrument/presets/Ardelon4PresetCheck.h"

namespace
{

constexpr int kOscs = Ardelon4::kNumOscs;
constexpr int kRoutesPerOsc = 6; // destinations 6s..6s + 5 belong to oscillator s
constexpr int kMasterParams = 4; // "Spd Attack", "Spd Decay", "Spd Sustain", "Spd Release"

// One oscillator with everything that belongs to it.
struct OscClipboard
{
  bool filled = false;
  int32_t source = 0;
  double params[kOscParamCount] = {};
  // Its row of each matrix (its inputs from the six oscillators and "M") with the cell modes.
  double amRow[kMatrixSources] = {};
  uint8_t amRowMode[kMatrixSources] = {};
  double fmRow[kMatrixSources] = {};
  uint8_t fmRowMode[kMatrixSources] = {};
  // Its column of each matrix (what the six oscillators take from it); the AM column ends with its output level.
  double amColumn[kMatrixDestinations + 1] = {};
  uint8_t amColumnMode[kMatrixDestinations + 1] = {};
  double fmColumn[kMatrixDestinations] = {};
  uint8_t fmColumnMode[kMatrixDestinations] = {};
  EnvCurveHandles env[Ardelon4::kEnvStages];
  DecayHandles decay;
  TableHandles table;
  MorphPoints morph[2];
  KlsHandles kls;
  bool cosineFlip = false;
  bool cosineMod = false;
  uint8_t pageView = 0;
  Ardelon4MatrixState::ModRoute routes[kRoutesPerOsc];
  uint8_t stackCount = 0;
  spacetables::SpaceTableKey stack[Ardelon4::kMaxStackKeys];
};

// The Speed envelope.
struct MasterClipboard
{
  bool filled = false;
  double params[kMasterParams] = {};
  EnvCurveHandles env[Ardelon4::kEnvStages];
};

std::mutex sClipboardMutex;
OscClipboard sOscClipboard;
MasterClipboard sMasterClipboard;

bool ValidOsc(int osc)
{
  return osc >= 0 && osc < kOscs;
}

// A matrix index that named the source oscillator names the target after a paste.
int Remap(int index, int source, int target)
{
  return index == source ? target : index;
}

// Whether the copied cell at this index of the source's row or column lands on its remapped cell. Moved to another
// oscillator, the cell that named the target would land on the target's own cell (its feedback) too; the source's
// own cell belongs there, so that one is left out and the source's feedback goes with it, whichever way it moves.
bool Lands(int index, int source, int target)
{
  return source == target || index != target;
}

} // namespace

void Ardelon4::CopyOscToClipboard(int s)
{
  if (!ValidOsc(s)) return;
  const Ardelon4MatrixState& state = mDSP.mState;
  std::lock_guard<std::mutex> lock(sClipboardMutex);
  OscClipboard& c = sOscClipboard;
  c.source = s;
  for (int k = 0; k < kOscParamCount; ++k) c.params[k] = ParamValue(OscParam(s, k));
  for (int col = 0; col < kMatrixSources; ++col)
  {
    c.amRow[col] = ParamValue(AmMatrixParam(s, col));
    c.amRowMode[col] = state.mAmpMode[s][col];
    c.fmRow[col] = ParamValue(FmMatrixParam(s, col));
    c.fmRowMode[col] = state.mPhaseMode[s][col];
  }
  for (int row = 0; row < kMatrixDestinations; ++row)
  {
    c.amColumn[row] = ParamValue(AmMatrixParam(row, s));
    c.fmColumn[row] = ParamValue(FmMatrixParam(row, s));
    c.fmColumnMode[row] = state.mPhaseMode[row][s];
  }
  c.amColumn[kMatrixDestinations] = ParamValue(OscLevelParam(s));
  for (int row = 0; row <= kMatrixDestinations; ++row) c.amColumnMode[row] = state.mAmpMode[row][s];
  std::copy(std::begin(mSound.oscEnvHandles[s]), std::end(mSound.oscEnvHandles[s]), std::begin(c.env));
  c.decay = mSound.oscDecayHandles[s];
  c.table = mSound.oscTableHandles[s];
  c.morph[0] = mSound.morphFirst[s];
  c.morph[1] = mSound.morphLast[s];
  c.kls = mSound.oscKlsHandles[s];
  c.cosineFlip = mSound.cosineFlip[s];
  c.cosineMod = mSound.cosineMod[s];
  c.pageView = mSound.showTable[s];
  std::copy_n(mSound.modRouting + kRoutesPerOsc * s, kRoutesPerOsc, c.routes);
  const int count = std::min<int>(int(WaveStack(s).size()), kMaxStackKeys);
  for (int k = 0; k < kMaxStackKeys; ++k) c.stack[k] = k < count ? WaveStack(s)[k] : spacetables::SpaceTableKey{};
  c.stackCount = uint8_t(count);
  c.filled = true;
}

void Ardelon4::PasteOscFromClipboard(int d)
{
  if (!ValidOsc(d)) return;
  OscClipboard c;
  {
    std::lock_guard<std::mutex> lock(sClipboardMutex);
    if (!sOscClipboard.filled) return;
    c = sOscClipboard;
  }
  const int s = c.source;
  if (!ValidOsc(s)) return;
  Ardelon4MatrixState& state = mDSP.mState;

  // Non-parameter state first, so that the parameters below dispatch against it.
  std::copy(std::begin(c.env), std::end(c.env), std::begin(mSound.oscEnvHandles[d]));
  mSound.oscDecayHandles[d] = c.decay;
  mSound.oscTableHandles[d] = c.table;
  mSound.morphFirst[d] = c.morph[0];
  mSound.morphLast[d] = c.morph[1];
  mSound.oscKlsHandles[d] = c.kls;
  mSound.cosineFlip[d] = c.cosineFlip;
  mSound.cosineMod[d] = c.cosineMod;
  state.mCosineMultiply[d] = c.cosineMod ? 1.0 : 0.0;
  std::copy_n(c.routes, kRoutesPerOsc, mSound.modRouting + kRoutesPerOsc * d);
  PushModStateToEngine();
  mSound.showTable[d] = c.pageView < kArdelon4PageViews ? c.pageView : 0;
  ApplyRestoredHandles();

  // The keyboard-scaling members leave the pasted curve as it is.
  mSuppressKlsRebuild = true;
  for (int k = 0; k < kOscPhaseDyn; ++k) SetParamFromSound(OscParam(d, k), c.params[k]);
  mSuppressKlsRebuild = false;
  for (int k = kOscPhaseDyn; k < kOscParamCount; ++k) SetParamFromSound(OscParam(d, k), c.params[k]);

  for (int col = 0; col < kMatrixSources; ++col)
  {
    if (!Lands(col, s, d)) continue;
    const int to = Remap(col, s, d);
    SetParamFromSound(AmMatrixParam(d, to), c.amRow[col]);
    StoreShared(state.mAmpMode[d][to], c.amRowMode[col]);
    SetParamFromSound(FmMatrixParam(d, to), c.fmRow[col]);
    StoreShared(state.mPhaseMode[d][to], c.fmRowMode[col]);
  }
  for (int row = 0; row < kMatrixDestinations; ++row)
  {
    if (!Lands(row, s, d)) continue;
    const int to = Remap(row, s, d);
    SetParamFromSound(AmMatrixParam(to, d), c.amColumn[row]);
    StoreShared(state.mAmpMode[to][d], c.amColumnMode[row]);
  }
  SetParamFromSound(OscLevelParam(d), c.amColumn[kMatrixDestinations]);
  StoreShared(state.mAmpMode[kMatrixDestinations][d], c.amColumnMode[kMatrixDestinations]);
  for (int row = 0; row < kMatrixDestinations; ++row)
  {
    if (!Lands(row, s, d)) continue;
    const int to = Remap(row, s, d);
    SetParamFromSound(FmMatrixParam(to, d), c.fmColumn[row]);
    StoreShared(state.mPhaseMode[to][d], c.fmColumnMode[row]);
  }

  // The Space parameters above emptied the target's stack; the pasted one replaces it.
  const int count = std::min<int>(c.stackCount, kMaxStackKeys);
  WaveStack(d).assign(c.stack, count);
  if (count >= 2)
  {
    ApplySpaceTableKey(d, c.stack[0]);
    RequestOscSpaceTable(d);
    FlushSpaceFallbackAlerts();
  }
  SyncActiveSlotNonParamState();
  // The oscillator's page, its LFO-only controls and the disabled states follow here once the editor exists.
}

void Ardelon4::CopyMasterToClipboard()
{
  std::lock_guard<std::mutex> lock(sClipboardMutex);
  for (int i = 0; i < kMasterParams; ++i) sMasterClipboard.params[i] = ParamValue(kParamSpdAttack + i);
  std::copy(std::begin(mSound.monoEnvHandles), std::end(mSound.monoEnvHandles), std::begin(sMasterClipboard.env));
  sMasterClipboard.filled = true;
}

void Ardelon4::PasteMasterFromClipboard()
{
  MasterClipboard c;
  {
    std::lock_guard<std::mutex> lock(sClipboardMutex);
    if (!sMasterClipboard.filled) return;
    c = sMasterClipboard;
  }
  std::copy(std::begin(c.env), std::end(c.env), std::begin(mSound.monoEnvHandles));
  ApplyRestoredHandles();
  for (int i = 0; i < kMasterParams; ++i) SetParamFromSound(kParamSpdAttack + i, c.params[i]);
  SyncActiveSlotNonParamState();
}
