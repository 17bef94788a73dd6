// What the oscillator wave browser needs of the instrument that owns the oscillators.
//
// The instrument holds each oscillator's Space parameters, its body fields, its wave stack and its installed
// table; the browser reads and changes them only through this interface, so it can be driven by a stand-in in
// tests. Every call is made on the main thread with an oscillator 0..5.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/space/OscSpaceParams.h"
#include "instrument/space/SpaceTable.h"

namespace spacetables
{

class WaveBrowserHost
{
public:
  virtual ~WaveBrowserHost() = default;

  // The key the oscillator's Space parameters and body fields ask for now.
  virtual SpaceTableKey OscSpaceKey(int osc) = 0;
  // A Space parameter's value in display units.
  virtual double SpaceParam(int osc, EOscSpaceParam which) = 0;
  // Sets a Space parameter as the user would: rounded to its step (halves away from zero), clamped to its
  // range, the editor told the new value, then the instrument's parameter dispatch run.
  virtual void SetSpaceParam(int osc, EOscSpaceParam which, double value) = 0;
  // The key parts that no parameter holds.
  virtual void SetOscBodies(int osc, int32_t waveBody, int32_t modBody, uint8_t modPlanet) = 0;
  // While set, the dispatch of the oscillator's Space parameters requests no table.
  virtual void SetApplyingSpaceKey(int osc, bool applying) = 0;
  // The oscillator's wave stack (catalogue identities, at most 8), read and replaced whole: the instrument keeps it
  // in its sound record, not as a list.
  virtual std::vector<SpaceTableKey> WaveStackKeys(int osc) = 0;
  virtual void SetWaveStackKeys(int osc, const std::vector<SpaceTableKey>& keys) = 0;
  // Copies the instrument's non-parameter state into the active sound slot while slot tracking is on.
  virtual void SyncActiveSlotNonParamState() = 0;
  virtual void InstallOscSpaceTable(int osc, SharedSpaceTable table) = 0;
  virtual void RequestOscSpaceTable(int osc) = 0;
  virtual void FlushSpaceFallbackAlerts() = 0;
  // A wave the user picked could not be read; the line (which wave, which file) joins the fallback alert's lines,
  // shown at the next FlushSpaceFallbackAlerts.
  virtual void NoteUnreadableWave(int osc, const std::string& line) = 0;
  // Shows, hides and relabels the row's wave-loader controls; nothing while the editor is closed.
  virtual void RefreshWaveBrowseUI(int row) = 0;
};

} // namespace spacetables
