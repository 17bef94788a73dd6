// OscSpaceTables: each oscillator's space-table key parts, its installed table, and the lock that orders installs.
//
// Job. An oscillator in wave mode Space plays a table named by its Space parameters plus key parts no parameter
// holds: the body numbers of the wave and of its modulator, and the modulating planet. This record keeps those
// parts, the flag that marks a whole key being written through the Space parameters (so that their dispatch
// neither resets the body numbers nor requests a table per parameter), the table installed for each oscillator
// and the texts of tables that fell back to another one, queued for the editor's alert. The wave stacks that an
// oscillator may average are part of the live sound record, not of this one.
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
  bool Installed(int osc) const
  {
    if (!Valid(osc)) return false;
    std::lock_guard<std::mutex> lock(mInstallMutex);
    return mInstalled[osc] != nullptr;
  }

  // Queued "Osc n: text" lines for the editor's alert.
  std::vector<std::string>& FallbackAlerts() { return mFallbackAlerts; }

private:
  Bodies mBodies[kNumOscs];
  bool mApplyingKey[kNumOscs] = {};
  spacetables::SharedSpaceTable mInstalled[kNumOscs];
  mutable std::mutex mInstallMutex;
  std::vector<std::string> mFallbackAlerts;
};
