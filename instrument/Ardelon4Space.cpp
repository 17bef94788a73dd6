// The oscillators' space tables: the dispatch of the Space parameters, the table request with its stacked
// average and fallbacks, the fallback alerts and the status lines.
#include "instrument/Ardelon4.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "instrument/sound/Ardelon4ParamConvert.h"
#include "instrument/space/OscSpaceParams.h"
#include "instrument/space/SpaceStackAverage.h"
#include "instrument/space/SpaceTableInstall.h"
#include "instrument/space/Utf8Cut.h"
#include "instrument/space/WaveDisplayNames.h"

namespace
{
constexpr size_t kMaxAlertLine = 255;     // bytes of one "Osc n: ..." line
constexpr size_t kStatusTextSize = 160;   // a status line of at most 159 bytes and its terminating zero
constexpr double kShortPeriodDays = 10.0; // shorter periods are shown with four decimals
} // namespace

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

bool Ardelon4::OscInSpaceMode(int osc) const
{
  return TruncParam(ParamValue(OscParam(osc, kOscWaveMode))) == kWaveModeSpace;
}

void Ardelon4::RequestOscSpaceTable(int osc)
{
  if (!OscSpaceTables::Valid(osc)) return;
  const spacetables::SpaceTableKey key = OscSpaceKey(osc);
  spacetables::SharedSpaceTable table;
  std::string message;
  std::vector<std::string> missing, found;

  // Two or more stacked keys play their average; a stack of one is no stack.
  const SpaceStackRef stack = WaveStack(osc);
  if (stack.size() >= 2)
  {
    table = spacetables::BuildStackedAverage({stack.begin(), stack.end()}, key, &missing, &found);
    if (table && !missing.empty())
      message.append(spacetables::JoinDisplayNames(missing))
          .append(" not found on disk, using average of: ")
          .append(spacetables::JoinDisplayNames(found));
  }
  if (!table)
  {
    table = spacetables::Acquire(key);
    if (!missing.empty())
    {
      message.append(spacetables::JoinDisplayNames(missing)).append(" not found on disk, ");
      if (table)
        message.append("reverting to: ").append(spacetables::WaveLibraryDisplayName(key));
      else
        message.append("switching to: Sine mode");
    }
    else if (!table)
    {
      message.append(spacetables::WaveLibraryDisplayName(key)).append(" not found on disk, switching to: Sine mode");
    }
  }
  // An oscillator that does not play its table has nothing to fall back from: its Space parameters may name a
  // table that is not there without the user hearing any difference.
  if (!OscInSpaceMode(osc)) message.clear();
  NoteSpaceFallback(osc, message);

  // A missing table installs none: the oscillator plays its sine until one is found.
  InstallOscSpaceTable(osc, std::move(table));
}

void Ardelon4::NoteSpaceFallback(int osc, const std::string& message)
{
  if (!OscSpaceTables::Valid(osc) || message == mLastSpaceFallback[osc]) return;
  mLastSpaceFallback[osc] = message;
  if (message.empty())
  {
    // The oscillator has its table now: a line it queued before (for a key on the way to this one) no longer
    // holds.
    mSpace.WithdrawFallbackAlert(osc);
    return;
  }
  std::string line("Osc ");
  line.append(std::to_string(osc + 1)).append(": ").append(message);
  mSpace.QueueFallbackAlert(osc, std::string(spacetables::Utf8Prefix(line, kMaxAlertLine)));
}

void Ardelon4::FlushSpaceFallbackAlerts()
{
  if (!mSpace.HasFallbackAlerts()) return;
  // An editor still being built has no alert yet: the lines wait for the flush that ends its layout.
  if (mEditorView && !mEditorView->ShowSpaceFallbackAlert(mSpace.FallbackAlertText())) return;
  // Shown, or dropped: without an editor there is nowhere to show them.
  mSpace.ClearFallbackAlerts();
}

void Ardelon4::ShowSpaceFallbackAlert(const std::string& text)
{
  if (!text.empty() && mEditorView) mEditorView->ShowSpaceFallbackAlert(text);
}

std::string Ardelon4::SpaceStatusText(int osc)
{
  if (!OscSpaceTables::Valid(osc)) return {};
  char text[kStatusTextSize];
  // The registry speaks first about a key it is building or failed to build.
  if (spacetables::GetStatus(OscSpaceKey(osc), text, sizeof(text))) return text;
  const spacetables::SharedSpaceTable table = mSpace.InstalledTable(osc);
  if (!table) return "\u2026";
  const char* format = table->periodDays < kShortPeriodDays ? "%d p \u00b7 a %.4f d \u00b7 x %.2f  \u00b7 d %.2f"
                                                            : "%d p \u00b7 a %.2f d \u00b7 x %.2f  \u00b7 d %.2f";
  std::snprintf(text, sizeof(text), format, table->frames, table->periodDays, table->maxDev, table->avgDev);
  return std::string(spacetables::Utf8Prefix(text, kStatusTextSize - 1));
}

void Ardelon4::RefreshSpaceStatus(int osc)
{
  if (!OscSpaceTables::Valid(osc) || !mEditorView) return;
  ISpaceStatusLine* line = mEditorView->SpaceStatusLine(osc);
  if (!line) return;
  const std::string text = SpaceStatusText(osc);
  if (text != line->Text()) line->SetText(text);
}

void Ardelon4::ClearWaveStack(int osc)
{
  if (!OscSpaceTables::Valid(osc) || WaveStack(osc).empty()) return;
  WaveStack(osc).clear();
  SyncActiveSlotNonParamState();
}

void Ardelon4::RebuildOscSpaceStackTable(int osc)
{
  if (!OscSpaceTables::Valid(osc) || WaveStack(osc).size() < 2) return;
  const spacetables::SpaceTableKey first = WaveStack(osc)[0];
  ApplySpaceTableKey(osc, first);
  RequestOscSpaceTable(osc);
  FlushSpaceFallbackAlerts();
}
