// The modulation routing and the user controller numbers as the set-up panes edit them: the live sound's copy and
// the engine's are written together and the change is filed into the active slot.
#include "instrument/Ardelon4.h"

namespace
{
bool InRange(int i, int count)
{
  return static_cast<unsigned>(i) < static_cast<unsigned>(count);
}
} // namespace

Ardelon4MatrixState::ModRoute Ardelon4::GetModRouting(int dest) const
{
  if (!InRange(dest, Ardelon4Sound::kModRoutes)) return Ardelon4MatrixState::ModRoute{};
  return mSound.modRouting[dest];
}

void Ardelon4::SetModRouting(int dest, uint16_t mask, int law)
{
  if (!InRange(dest, Ardelon4Sound::kModRoutes) || !InRange(law, kNumModLaws)) return;
  Ardelon4MatrixState::ModRoute route;
  route.mask = static_cast<uint16_t>(mask & Ardelon4Sound::kSourceMask);
  route.law = static_cast<uint8_t>(law);
  mSound.modRouting[dest] = route;
  // The audio thread reads the entry without a lock; a block may see the new mask with the old law.
  StoreShared(mDSP.mState.mModRoute[dest], route);
  SyncActiveSlotNonParamState();
}

void Ardelon4::SetUserCC(int source, int number)
{
  if (!InRange(source, Ardelon4Preset::kUserCCs) || number < -1 || number > 127) return;
  mSound.userCC[source] = number;
  mDSP.mState.mUserCC[source] = number;
  SyncActiveSlotNonParamState();
}
