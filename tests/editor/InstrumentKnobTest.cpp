// The knobs bound to the instrument: the "Sine" label by wave source, the "A/B" limit in Morph mode and the
// "Mix" sign flip.
#include <gtest/gtest.h>

#include <memory>

#include "ControlRig.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/sound/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "tests/instrument/InstrumentRig.h"

using namespace editortest;

namespace
{
struct PlugRig
{
  instrumenttest::TempHome home;
  std::unique_ptr<Ardelon4> plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});
  IGraphicsSurface g{*plug, 200, 200};

  void SetWaveMode(int osc, int mode) { plug->GetParam(OscParam(osc, kOscWaveMode))->Set(mode); }
};
const IRECT kKnob(40, 40, 160, 160);
} // namespace

TEST(EditorInstrumentKnobs, SineLabelNamesTheWaveSource)
{
  PlugRig r;
  auto* knob = static_cast<SineDoubleKnob*>(
      r.g.AttachControl(new SineDoubleKnob(r.plug.get(), 1, kKnob, OscParam(1, 4), OscParam(1, 21), IVStyle())));
  EXPECT_EQ(knob->ModMeterTarget(), 7);
  const char* names[] = {"Sine", "Table", "Morph", "Space"};
  for (int mode = 0; mode < 4; ++mode)
  {
    r.SetWaveMode(1, mode);
    r.g.SetAllControlsDirty();
    r.g.RunFrame();
    EXPECT_STREQ(knob->GetLabelString(), names[mode]);
  }
}

TEST(EditorInstrumentKnobs, MixABStopsAtItsMidpointOnlyInMorphMode)
{
  struct Case
  {
    int mode;
    bool limited;
  } cases[] = {{kWaveModeMorph, true}, {kWaveModeTable, false}};
  for (const Case& c : cases)
  {
    PlugRig r;
    r.SetWaveMode(0, c.mode);
    auto* knob = static_cast<MixABDoubleKnob*>(
        r.g.AttachControl(new MixABDoubleKnob(r.plug.get(), 0, kKnob, OscParam(0, 12), OscParam(0, 25), IVStyle())));
    knob->SetValueFromDelegate(0.45, 0);
    const float cx = knob->GetWidgetBounds().MW(), cy = knob->GetWidgetBounds().MH();
    r.g.OnMouseDown({IMouseInfo{cx, cy, 0, 0, IMouseMod(true)}});
    r.g.OnMouseDrag({IMouseInfo{cx, cy - 40, 0, -40, IMouseMod(true)}});
    r.g.OnMouseUp({IMouseInfo{cx, cy - 40, 0, 0, IMouseMod(true)}});
    if (c.limited)
    {
      EXPECT_DOUBLE_EQ(knob->GetValue(0), 0.5) << c.mode;
      EXPECT_NEAR(r.plug->GetParam(OscParam(0, 12))->GetNormalized(), 0.5, 1e-9) << c.mode;
    }
    else
    {
      EXPECT_GT(knob->GetValue(0), 0.5) << c.mode;
    }
  }
}

TEST(EditorInstrumentKnobs, MixContextClickFlipsTheSign)
{
  PlugRig r;
  auto* knob = static_cast<MixFlipKnob*>(
      r.g.AttachControl(new MixFlipKnob(r.plug.get(), kKnob, kParamSpdMix, "Mix", IVStyle())));
  iplugin::igraphics::IPopupMenu menu;
  const bool before = knob->Flipped();
  knob->CreateContextMenu(menu);
  EXPECT_NE(knob->Flipped(), before);
  knob->CreateContextMenu(menu);
  EXPECT_EQ(knob->Flipped(), before);
  EXPECT_EQ(menu.NItems(), 0);
}
