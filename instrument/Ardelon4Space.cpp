// The oscillators' space tables: the dispatch of the Space parameters and the table request.
#include "instrument/Ardelon4.h"

#include "instrument/space/OscSpaceParams.h"
#include "instrument/space/SpaceTableInstall.h"

void Ardelon4::DispatchSpaceParam(int osc, int member)
{
  // ApplySpaceTableKey writes a whole key through these parameters and requests its table once at the end.
  if (mSpaceApplyingKey[osc]) return;
  if (member == kOscSpacePlanet) mSpacePlanetBody[osc] = 0;
  if (member == kOscSpaceMod)
  {
    mSpaceModBody[osc] = 0;
    mSpaceModPlanet[osc] = kNoModPlanet;
  }
  // A hand edit of a Space parameter leaves stacked averaging.
  if (member != kOscSpaceCurve && mSlotTracking && !WaveStack(osc).empty())
  {
    WaveStack(osc).clear();
    SyncActiveSlotNonParamState();
  }
  RequestOscSpaceTable(osc);
  if (mSlotTracking) FlushSpaceFallbackAlerts();
}

void Ardelon4::RequestOscSpaceTable(int osc)
{
  if (osc < 0 || osc >= kNumOscs) return;
  spacetables::OscSpaceParams params;
  spacetables::ReadOscSpaceParams(
      osc, [this](int idx) { return ParamValue(idx); }, params);
  params.waveBody = mSpacePlanetBody[osc];
  params.modBody = mSpaceModBody[osc];
  params.modPlanet = mSpaceModPlanet[osc];
  // A missing table installs none: the oscillator plays its sine until one is found.
  spacetables::SharedSpaceTable table = spacetables::Acquire(spacetables::SpaceKeyFromOscParams(params));
  std::lock_guard<std::mutex> lock(mSpaceMutex);
  spacetables::InstallSpaceTable(mSpaceTables[osc], mDSP.mState.mSpaceTable[osc], std::move(table));
}

void Ardelon4::FlushSpaceFallbackAlerts()
{
  if (mSpaceFallbackAlerts.empty()) return;
  if (mEditorView)
  {
    std::string text;
    for (const std::string& line : mSpaceFallbackAlerts)
    {
      if (!text.empty()) text.append("\n");
      text.append(line);
    }
    // An editor still being built has no alert yet: the lines wait for the flush that ends its layout.
    if (!mEditorView->ShowSpaceFallbackAlert(text)) return;
  }
  // Without an editor there is nowhere to show them.
  mSpaceFallbackAlerts.clear();
}

void Ardelon4::RefreshSpaceStatus(int)
{
  // The status line belongs to the editor: without one there is nothing to refresh.
}
