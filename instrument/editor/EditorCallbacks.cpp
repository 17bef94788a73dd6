// The layout's function objects for its controls.
#include "instrument/editor/EditorCallbacks.h"

#include "instrument/Ardelon4.h"

namespace
{
// Builds the closures through which the layout's controls act on the instrument or ask it
// something. Each holds the instrument by reference, so the instrument must outlive the controls.
// Parameters and records are read when a closure is called, not when it is made, so a later change
// needs no new closure.
constexpr unsigned kEarthPlanetMask = 0xFE03FE; // Earth: the Moon, the nodes, the Liliths, Priapus, Ascendant
// The two planet masks share no bit and together fill bits 0 to 23, so each of these items is
// available in exactly one of the modes. Item 16, the Ascendant, is set here and clear in the
// Earth mask.
constexpr unsigned kCosmicPlanetMask = 0x1FC01; // Cosmic: Mercury to Pluto and the minor bodies
constexpr int kPlanetAscendant = 16;
// 62 sets bits 1 to 5 and leaves item 0; 60 sets bits 2 to 5 and leaves items 0 and 1.
constexpr unsigned kCurveMaskAscendant = 62; // Longitude only
constexpr unsigned kCurveMaskDefault = 60;   // Longitude and Latitude

int IntParam(const Ardelon4& plug, int idx)
{
  const auto* param = plug.GetParam(idx);
  return param ? static_cast<int>(param->Value()) : 0;
}
} // namespace

EditorButtonAction Momentary(EditorButtonAction action)
{
  return [action = std::move(action)](iplugin::igraphics::IControl* control)
  {
    // The action runs before the value is reset, and runs even for a null control; only the reset
    // needs one.
    if (action) action(control);
    if (!control) return;
    control->SetValue(0.0, 0);
    control->SetDirty(false);
  };
}

EditorButtonAction MakeSaveAction(Ardelon4& plug)
{
  return Momentary([&plug](iplugin::igraphics::IControl*) { plug.PromptSavePreset(); });
}

EditorButtonAction MakeEditAction(Ardelon4& plug)
{
  return Momentary([&plug](iplugin::igraphics::IControl*) { plug.ToggleTuningEdit(); });
}

std::function<void()> MakeKnobOpener(Ardelon4& plug, int destination)
{
  return [&plug, destination] { plug.OpenKnobSetPane(destination); };
}

std::function<void()> MakeStripOpener(Ardelon4& plug, int strip)
{
  return [&plug, strip] { plug.OpenSliderSetPane(strip); };
}

std::function<bool()> MakeStripMuted(Ardelon4& plug, int strip)
{
  // The range test comes first because it guards the array index; a strip without an oscillator is
  // never muted.
  return [&plug, strip] { return strip >= 0 && strip < Ardelon4::kNumOscs && plug.Sound().oscStripMute[strip] != 0; };
}

std::function<bool()> MakeStripFlipped(Ardelon4& plug, int strip)
{
  return [&plug, strip]
  {
    const auto* flip = plug.GetParam(FlipParam(strip));
    return strip >= 0 && strip < kMatrixSources && flip && flip->Value() >= 0.5;
  };
}

EditorButtonAction MakeWaveTableRebuild(Ardelon4& plug, int osc)
{
  return [&plug, osc](iplugin::igraphics::IControl*)
  {
    plug.RebuildOscWaveLUT(osc);
    plug.SyncActiveSlotNonParamState();
  };
}

std::function<unsigned()> MakePlanetMask(Ardelon4& plug, int osc)
{
  return [&plug, osc]
  {
    return IntParam(plug, OscParam(osc, kOscSpaceMode)) == spacetables::kSpaceModeEarth ? kEarthPlanetMask
                                                                                        : kCosmicPlanetMask;
  };
}

std::function<unsigned()> MakeCurveMask(Ardelon4& plug, int osc)
{
  return [&plug, osc]
  {
    const bool ascendant = IntParam(plug, OscParam(osc, kOscSpacePlanet)) == kPlanetAscendant;
    // The Ascendant loses Latitude only while the key's waveBody is 0 or less; a positive one
    // brings back the default mask.
    return ascendant && plug.OscSpaceKey(osc).waveBody <= 0 ? kCurveMaskAscendant : kCurveMaskDefault;
  };
}
