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

void Ardelon4::NoteSpaceFallback(int osc, const std::string& message)
{
  if (!OscSpaceTables::Valid(osc) || message == mLastSpaceFallback[osc]) return;
  mLastSpaceFallback[osc] = message;
  if (message.empty()) return;
  constexpr size_t kMaxAlertLine = 255; // characters
  std::string line("Osc ");
  line.append(std::to_string(osc + 1)).append(": ").append(message);
  if (line.size() > kMaxAlertLine) line.resize(kMaxAlertLine);
  mSpace.FallbackAlerts().push_back(std::move(line));
}

void Ardelon4::FlushSpaceFallbackAlerts()
{
  if (mSpace.FallbackAlerts().empty()) return;
  if (mEditorView)
  {
    std::string text;
    for (const std::string& line : mSpace.FallbackAlerts())
    {
      if (!text.empty()) text.append("\n");
      text.append(line);
    }
    // An editor still being built has no alert yet: the lines wait for the flush that ends its layout.
    if (!mEditorView->ShowSpaceFallbackAlert(text)) return;
  }
  // Without an editor there is nowhere to show them.
  mSpace.FallbackAlerts().clear();
}

void Ardelon4::RefreshSpaceStatus(int)
{
  // The status line belongs to the editor: without one there is nothing to refresh.
}
