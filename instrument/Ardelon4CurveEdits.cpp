// The instrument's side of its curve editors: the records they edit and the held keys their key strip shows.
#include <atomic>

#include "instrument/Ardelon4.h"

namespace
{
bool InRange(int i, int count)
{
  return static_cast<unsigned>(i) < static_cast<unsigned>(count);
}
} // namespace

KlsHandles* Ardelon4::EditOscKlsHandles(int osc)
{
  return InRange(osc, kNumOscs) ? &mSound.oscKlsHandles[osc] : nullptr;
}

TableHandles* Ardelon4::EditOscTableHandles(int osc)
{
  return InRange(osc, kNumOscs) ? &mSound.oscTableHandles[osc] : nullptr;
}

MorphPoints* Ardelon4::EditOscMorphPoints(int osc, bool last)
{
  if (!InRange(osc, kNumOscs)) return nullptr;
  return last ? &mSound.morphLast[osc] : &mSound.morphFirst[osc];
}

void Ardelon4::SetOscEnvHandles(int osc, int stage, const EnvCurveHandles& handles)
{
  if (InRange(osc, kNumOscs) && InRange(stage, kEnvStages)) mSound.oscEnvHandles[osc][stage] = handles;
}

void Ardelon4::SetOscDecayHandles(int osc, const DecayHandles& handles)
{
  if (InRange(osc, kNumOscs)) mSound.oscDecayHandles[osc] = handles;
}

void Ardelon4::SetMonoEnvHandles(int stage, const EnvCurveHandles& handles)
{
  if (InRange(stage, kEnvStages)) mSound.monoEnvHandles[stage] = handles;
}

bool Ardelon4::IsNoteHeld(int note) const
{
  if (!InRange(note, 128)) return false;
  // The audio thread stores the counts with single-byte relaxed stores (Ardelon4Midi.cpp); a count that changes
  // during a redraw only colours one key wrongly until the next redraw.
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(mMonoKeyCount[note])).load(std::memory_order_relaxed) > 0;
}
