// OscSpaceTables: each oscillator's space-table key parts, its installed table, and the lock that orders installs.
//
// Job. An oscillator in wave mode Space plays a table named by its Space parameters plus key parts no parameter
// holds: the body numbers of the wave and of its modulator, and the modulating planet. This record keeps those
// parts, the flag that marks a whole key being written through the Space parameters (so that their dispatch
// neither resets the body numbers nor requests a table per parameter), the table installed for each oscillator
// the texts of tables that fell back to another one, waiting for the editor's alert, and the keys whose tables an
// oscillator waits for the space-table registry's worker to build. The wave stacks that an oscillator may average
// are part of the live sound record, not of this one.
//
// Data. Per oscillator 0..5: wave body and modulator body (0 = the parameters' own body), modulating planet
// (kNoModPlanet = none), the applying flag and the installed shared table (null: the oscillator plays its sine).
//
// Threads. Main thread today. Installing and asking whether a table is installed still take the install mutex,
// so that any thread but the audio thread may install (the space-table registry may be called with this mutex
// held; it never calls back out). The engine's raw pointer to an installed table is read by the audio thread
// without a lock (see SpaceTableInstall.h); a replaced table is retired, never freed under the voices.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/space/SpaceTable.h"
#include "instrument/space/SpaceTableInstall.h"

class OscSpaceTables
{
public:
  static constexpr int kNumOscs = kArdelon4NumOscs;
  static constexpr uint8_t kNoModPlanet = 255;

  struct Bodies
  {
    int32_t waveBody = 0;
    int32_t modBody = 0;
    uint8_t modPlanet = kNoModPlanet;
  };

  static bool Valid(int osc) { return osc >= 0 && osc < kNumOscs; }

  // Oscillator 0..5; another index reads the neutral bodies and writes nothing.
  Bodies BodiesOf(int osc) const { return Valid(osc) ? mBodies[osc] : Bodies{}; }
  void SetBodies(int osc, const Bodies& bodies)
  {
    if (Valid(osc)) mBodies[osc] = bodies;
  }
  // A hand edit of the planet or modulator parameter: the matching body numbers no longer apply.
  void ClearWaveBody(int osc)
  {
    if (Valid(osc)) mBodies[osc].waveBody = 0;
  }
  void ClearModBodies(int osc)
  {
    if (Valid(osc)) mBodies[osc].modBody = 0, mBodies[osc].modPlanet = kNoModPlanet;
  }

  bool ApplyingKey(int osc) const { return Valid(osc) && mApplyingKey[osc]; }
  void SetApplyingKey(int osc, bool applying)
  {
    if (Valid(osc)) mApplyingKey[osc] = applying;
  }

  // Makes table (may be null) oscillator osc's installed table and publishes it into the engine's pointer.
  void Install(int osc, spacetables::SharedSpaceTable table, spacetables::SpaceTablePtrSlot& published)
  {
    if (!Valid(osc)) return;
    std::lock_guard<std::mutex> lock(mInstallMutex);
    spacetables::InstallSpaceTable(mInstalled[osc], published, std::move(table));
  }
  // A reference to oscillator osc's installed table (null: none), taken under the install mutex.
  spacetables::SharedSpaceTable InstalledTable(int osc) const
  {
    if (!Valid(osc)) return nullptr;
    std::lock_guard<std::mutex> lock(mInstallMutex);
    return mInstalled[osc];
  }
  bool Installed(int osc) const
  {
    if (!Valid(osc)) return false;
    std::lock_guard<std::mutex> lock(mInstallMutex);
    return mInstalled[osc] != nullptr;
  }

  // What an oscillator waits for: keys whose tables the registry's worker is to build (asked: they were handed to
  // it) and keys it failed to build, which are looked for again only once the registry's back-off is over. Both
  // empty: the oscillator has what it asked for, or asked for nothing.
  struct Wait
  {
    std::vector<spacetables::SpaceTableKey> building;
    std::vector<spacetables::SpaceTableKey> failed;
    bool asked = false;

    void Clear()
    {
      building.clear();
      failed.clear();
      asked = false;
    }
  };
  // Oscillator osc's record; another index gets a spare one that nothing reads.
  Wait& WaitOf(int osc) { return Valid(osc) ? mWait[osc] : mSpareWait; }

  // The "Osc n: text" lines waiting for the editor's alert, at most one per oscillator and in oscillator order,
  // whatever order the builds ended in: a newer line of an oscillator takes the place of its waiting one, so a
  // key that was only passed through on the way to the final one (a recall writes the Space parameters one at a
  // time) leaves no stale line behind.
  void QueueFallbackAlert(int osc, std::string line)
  {
    if (!Valid(osc)) return;
    auto at = mFallbackAlerts.begin();
    while (at != mFallbackAlerts.end() && at->osc < osc) ++at;
    if (at != mFallbackAlerts.end() && at->osc == osc)
      at->line = std::move(line);
    else
      mFallbackAlerts.insert(at, {osc, std::move(line)});
  }
  // Drops oscillator osc's waiting line: its table was found after all.
  void WithdrawFallbackAlert(int osc)
  {
    for (auto it = mFallbackAlerts.begin(); it != mFallbackAlerts.end(); ++it)
      if (it->osc == osc)
      {
        mFallbackAlerts.erase(it);
        return;
      }
  }
  bool HasFallbackAlerts() const { return !mFallbackAlerts.empty(); }
  // The waiting lines, joined with newlines.
  std::string FallbackAlertText() const
  {
    std::string text;
    for (const PendingAlert& pending : mFallbackAlerts)
    {
      if (!text.empty()) text.append("\n");
      text.append(pending.line);
    }
    return text;
  }
  void ClearFallbackAlerts() { mFallbackAlerts.clear(); }

private:
  struct PendingAlert
  {
    int osc;
    std::string line;
  };

  Bodies mBodies[kNumOscs];
  bool mApplyingKey[kNumOscs] = {};
  spacetables::SharedSpaceTable mInstalled[kNumOscs];
  mutable std::mutex mInstallMutex;
  std::vector<PendingAlert> mFallbackAlerts;
  Wait mWait[kNumOscs];
  Wait mSpareWait;
};
