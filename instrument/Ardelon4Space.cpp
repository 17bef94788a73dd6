// The oscillators' space tables: the dispatch of the Space parameters and the table request.
#include "instrument/Ardelon4.h"

#include "instrument/space/OscSpaceParams.h"
#include "instrument/space/SpaceTableInstall.h"

void Ardelon4::DispatchSpaceParam(int osc, int member)
{
  // ApplySpaceTableKey writes a whole key through these parameters and requests its table once at the end.
  if (mSpace.ApplyingKey(osc)) return;
  if (member == kOscSpacePlanet) mSpace.ClearWaveBody(osc);
  if (member == kOscSpaceMod) mSpace.ClearModBodies(osc);
  // A hand edit of a Space parameter leaves stacked averaging.
  if (member != kOscSpaceCurve && mSlots.Tracking() && !WaveStack(osc).empty())
  {
    WaveStack(osc).clear();
    SyncActiveSlotNonParamState();
  }
  RequestOscSpaceTable(osc);
  if (mSlots.Tracking()) FlushSpaceFallbackAlerts();
}

void Ardelon4::RequestOscSpaceTable(int osc)
{
  if (!OscSpaceTables::Valid(osc)) return;
  // A missing table installs none: the oscillator plays its sine until one is found.
  InstallOscSpaceTable(osc, spacetables::Acquire(OscSpaceKey(osc)));
}

void Ardelon4::FlushSpaceFallbackAlerts()
{
  // Without an editor there is nowhere to show them.
  mSpace.FallbackAlerts().clear();
}

void Ardelon4::RefreshSpaceStatus(int)
{
  // The status line belongs to the editor: without one there is nothing to refresh.
}
