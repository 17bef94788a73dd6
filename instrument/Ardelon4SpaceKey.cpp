// Writing a whole space-table key into an oscillator's Space parameters, and the wave browser's view of the
// oscillators: the instrument is the browser's host.
#include "instrument/Ardelon4.h"

#include "instrument/space/OscSpaceParams.h"

void Ardelon4::ApplySpaceTableKey(int osc, const spacetables::SpaceTableKey& key)
{
  // One way to write a key, the browser's: body numbers, then the Space parameters under the applying flag.
  spacetables::ApplySpaceTableKey(*this, osc, key);
}

spacetables::SpaceTableKey Ardelon4::OscSpaceKey(int osc)
{
  if (!OscSpaceTables::Valid(osc)) return {};
  spacetables::OscSpaceParams params;
  spacetables::ReadOscSpaceParams(
      osc, [this](int idx) { return ParamValue(idx); }, params);
  const OscSpaceTables::Bodies bodies = mSpace.BodiesOf(osc);
  params.waveBody = bodies.waveBody;
  params.modBody = bodies.modBody;
  params.modPlanet = bodies.modPlanet;
  return spacetables::SpaceKeyFromOscParams(params);
}

double Ardelon4::SpaceParam(int osc, spacetables::EOscSpaceParam which)
{
  return OscSpaceTables::Valid(osc) ? ParamValue(spacetables::OscSpaceParamIndex(osc, which)) : 0.0;
}

void Ardelon4::SetSpaceParam(int osc, spacetables::EOscSpaceParam which, double value)
{
  if (OscSpaceTables::Valid(osc)) SetParamFromSound(spacetables::OscSpaceParamIndex(osc, which), value);
}

void Ardelon4::SetOscBodies(int osc, int32_t waveBody, int32_t modBody, uint8_t modPlanet)
{
  mSpace.SetBodies(osc, {waveBody, modBody, modPlanet});
}

void Ardelon4::SetApplyingSpaceKey(int osc, bool applying)
{
  mSpace.SetApplyingKey(osc, applying);
}

std::vector<spacetables::SpaceTableKey> Ardelon4::WaveStackKeys(int osc)
{
  if (!OscSpaceTables::Valid(osc)) return {};
  const SpaceStackRef stack = WaveStack(osc);
  return {stack.begin(), stack.end()};
}

void Ardelon4::SetWaveStackKeys(int osc, const std::vector<spacetables::SpaceTableKey>& keys)
{
  if (OscSpaceTables::Valid(osc)) WaveStack(osc).assign(keys.data(), int(keys.size()));
}

void Ardelon4::InstallOscSpaceTable(int osc, spacetables::SharedSpaceTable table)
{
  if (OscSpaceTables::Valid(osc)) mSpace.Install(osc, std::move(table), mDSP.mState.mSpaceTable[osc]);
}

void Ardelon4::RefreshWaveBrowseUI(int row)
{
  // The wave-loader controls belong to the editor: without one there is nothing to show.
  if (mEditorView) mEditorView->RefreshWaveBrowseUI(row);
}
