// The oscillators' space tables: the dispatch of the Space parameters, the table request with its stacked
// average and fallbacks, the fallback alerts and the status lines.
#include "instrument/Ardelon4.h"

#include <algorithm>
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
  // Only a table that is heard is worth building; for the others the wave bank is only looked at.
  const bool heard = OscInSpaceMode(osc);
  OscSpaceTables::Wait& wait = mSpace.WaitOf(osc);
  const std::vector<spacetables::SpaceTableKey> waitedFor = std::move(wait.building);
  wait.Clear();
  std::vector<std::string> reasons;
  // A key the wave bank lacks: a build that failed within the registry's back-off gives its reason now; otherwise
  // the worker is to build it (the idle tick hands it over, so that the keys a recall passes through on the way
  // to its last one are never built).
  const auto missingKey = [&](const spacetables::SpaceTableKey& k)
  {
    if (!heard) return;
    std::string error;
    if (spacetables::BuildState(k, &error) != spacetables::SpaceBuildState::kFailed)
    {
      wait.building.push_back(k);
      return;
    }
    wait.failed.push_back(k);
    if (error.empty()) error = "unknown reason";
    if (std::find(reasons.begin(), reasons.end(), error) == reasons.end()) reasons.push_back(error);
  };
  const auto notFound = [&](const std::string& names)
  {
    std::string text = names + " not found on disk";
    if (reasons.empty()) return text + ", ";
    text.append(" and could not be built (").append(reasons.front());
    for (size_t r = 1; r < reasons.size(); ++r) text.append("; ").append(reasons[r]);
    return text + "), ";
  };

  spacetables::SharedSpaceTable table;
  std::string message;
  std::vector<std::string> missing, found;
  std::vector<spacetables::SpaceTableKey> missingKeys;

  // Two or more stacked keys play their average; a stack of one is no stack.
  const SpaceStackRef stack = WaveStack(osc);
  if (stack.size() >= 2)
  {
    table = spacetables::BuildStackedAverage({stack.begin(), stack.end()}, key, &missing, &found, &missingKeys);
    for (const spacetables::SpaceTableKey& k : missingKeys) missingKey(k);
    if (table && !missing.empty())
      message.append(notFound(spacetables::JoinDisplayNames(missing)))
          .append("using average of: ")
          .append(spacetables::JoinDisplayNames(found));
  }
  if (!table && wait.building.empty())
  {
    table = spacetables::Acquire(key);
    if (!table) missingKey(key);
    if (!missing.empty())
    {
      message.append(notFound(spacetables::JoinDisplayNames(missing)));
      if (table)
        message.append("reverting to: ").append(spacetables::WaveLibraryDisplayName(key));
      else
        message.append("switching to: Sine mode");
    }
    else if (!table)
    {
      message.append(notFound(spacetables::WaveLibraryDisplayName(key))).append("switching to: Sine mode");
    }
  }
  // Tables on their way: the sine plays until all of them are there (a stack is averaged whole), and nothing has
  // failed yet.
  if (!wait.building.empty())
  {
    table = nullptr;
    message.clear();
  }
  // An oscillator that does not play its table has nothing to fall back from: its Space parameters may name a
  // table that is not there without the user hearing any difference.
  if (!heard) message.clear();
  NoteSpaceFallback(osc, message);
  // Keys this oscillator waited for and no longer does (a date swept on, a planet changed while its table was being
  // built): the worker need not build them for it.
  for (const spacetables::SpaceTableKey& k : waitedFor)
    if (std::find(wait.building.begin(), wait.building.end(), k) == wait.building.end())
      spacetables::Withdraw(k, &wait);

  // A missing table installs none: the oscillator plays its sine until one is found.
  InstallOscSpaceTable(osc, std::move(table));
}

void Ardelon4::PollOscSpaceBuilds(int osc)
{
  if (!OscSpaceTables::Valid(osc)) return;
  OscSpaceTables::Wait& wait = mSpace.WaitOf(osc);
  if (!wait.building.empty())
  {
    // The built tables are held until the request has them: the registry may evict a table only it holds.
    std::vector<spacetables::SharedSpaceTable> built;
    bool done = true;
    for (const spacetables::SpaceTableKey& k : wait.building)
    {
      // Handed to the worker once; a file that turned up meanwhile answers at once.
      spacetables::SharedSpaceTable table = wait.asked ? nullptr : spacetables::AcquireOrBuild(k, &wait);
      if (!table) table = spacetables::Cached(k);
      if (table)
        built.push_back(std::move(table));
      else if (spacetables::BuildState(k) == spacetables::SpaceBuildState::kPending)
        done = false;
      // Otherwise failed, or built and evicted again: the request looks once more.
    }
    wait.asked = true;
    if (done) RequestOscSpaceTable(osc);
    return;
  }
  if (mSpace.Installed(osc)) return;
  // Nothing to play and nothing asked for yet.
  if (wait.failed.empty())
  {
    RequestOscSpaceTable(osc);
    return;
  }
  // Once the registry's back-off is over, the keys that failed are handed back to it (it looks on disk first,
  // then builds). The message stays as it is, so a retry that fails the same way says nothing new.
  for (const spacetables::SpaceTableKey& k : wait.failed)
    if (spacetables::BuildState(k) != spacetables::SpaceBuildState::kFailed)
    {
      wait.building.swap(wait.failed);
      wait.failed.clear();
      wait.asked = false;
      return;
    }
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

void Ardelon4::NoteUnreadableWave(int osc, const std::string& line)
{
  if (!OscSpaceTables::Valid(osc) || line.empty()) return;
  std::string text("Osc ");
  text.append(std::to_string(osc + 1)).append(": ").append(line);
  mSpace.QueueFallbackAlert(osc, std::string(spacetables::Utf8Prefix(text, kMaxAlertLine)));
}

void Ardelon4::FlushSpaceFallbackAlerts()
{
  if (!mSpace.HasFallbackAlerts()) return;
  // Without an editor, or with one still being built (no alert yet), the lines wait for the flush that ends its
  // layout: a fallback at start, before the window opens, is still shown.
  if (!mEditorView || !mEditorView->ShowSpaceFallbackAlert(mSpace.FallbackAlertText())) return;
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
