// The knobs bound to the instrument: the "Sine" label by wave source, the "A/B" limit in Morph mode, the "Mix"
// sign flip and the polarity badges of the cosine and "Mix" knobs.
#include <gtest/gtest.h>

#include <memory>

#include "ControlRig.h"
#include "IGraphics/Controls/IContainerControls.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "tests/instrument/InstrumentRig.h"

using namespace editortest;

namespace
{
// An instrument with a bare drawing surface and no editor. The surface is built on *plug, so it
// must be declared after plug; it is then also destroyed first.
struct PlugRig
{
  instrumenttest::TempHome home;
  std::unique_ptr<Ardelon4> plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});
  IGraphicsSurface g{*plug, 200, 200};

  // Stores the mode without announcing it, so a knob has to read the parameter itself to notice
  // the change.
  void SetWaveMode(int osc, int mode) { plug->GetParam(OscParam(osc, kOscWaveMode))->Set(mode); }
};
// A square of 120 points centred on the 200 by 200 surface.
const IRECT kKnob(40, 40, 160, 160);

// Light pixels of area after a full redraw: text drawn in white over the black panel, with its antialiased edge.
int LightPixels(IGraphicsSurface& g, const IRECT& area)
{
  // Marks everything dirty first, because a frame redraws just what is dirty and the pixels could
  // otherwise predate the last change.
  g.SetAllControlsDirty();
  g.RunFrame();
  int n = 0;
  // The right and bottom edges are excluded, so neighbouring areas that share an edge at a whole
  // coordinate count no pixel twice.
  for (int y = static_cast<int>(area.T); y < area.B; ++y)
    for (int x = static_cast<int>(area.L); x < area.R; ++x) n += Near(g.Pixel(x, y), COLOR_WHITE, 160);
  return n;
}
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
    // The label is read after a frame has run, since SetWaveMode tells the knob nothing.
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
    // A fresh rig for each case, so the value dragged in one mode cannot carry over into the next.
    PlugRig r;
    r.SetWaveMode(0, c.mode);
    auto* knob = static_cast<MixABDoubleKnob*>(
        r.g.AttachControl(new MixABDoubleKnob(r.plug.get(), 0, kKnob, OscParam(0, 12), OscParam(0, 25), IVStyle())));
    // Starts just below the midpoint, so that the upward drag of 40 points is enough to cross 0.5
    // where nothing stops it.
    knob->SetValueFromDelegate(0.45, 0);
    const float cx = knob->GetWidgetBounds().MW(), cy = knob->GetWidgetBounds().MH();
    r.g.OnMouseDown({IMouseInfo{cx, cy, 0, 0, IMouseMod(true)}});
    r.g.OnMouseDrag({IMouseInfo{cx, cy - 40, 0, -40, IMouseMod(true)}});
    r.g.OnMouseUp({IMouseInfo{cx, cy - 40, 0, 0, IMouseMod(true)}});
    if (c.limited)
    {
      EXPECT_DOUBLE_EQ(knob->GetValue(0), 0.5) << c.mode;
      // The limit must hold for the parameter as well as the knob, or the sound would go past what
      // the knob shows.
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
  // Asking for the context menu is itself the flip. The knob adds no items, so the menu stays
  // empty and a second request restores the sign.
  knob->CreateContextMenu(menu);
  EXPECT_NE(knob->Flipped(), before);
  knob->CreateContextMenu(menu);
  EXPECT_EQ(knob->Flipped(), before);
  EXPECT_EQ(menu.NItems(), 0);
}

// The polarity badges: white text in the top-right corner of the widget, 22 points wide with the cosine's "m",
// 12 without; "Mix" shows its "-" only while flipped.
TEST(EditorInstrumentKnobs, PolarityBadgesDrawAtTheWidgetsTopRight)
{
  PlugRig r;
  AttachPanelBackground(r.g, COLOR_BLACK);
  r.g.LoadFont("Roboto-Regular", kControlFont);
  IVStyle style;
  // Label, value and shadows are switched off so that they add no light pixels to the areas being
  // counted.
  style.showLabel = false;
  style.showValue = false;
  style.drawShadows = false;
  auto* cosine = static_cast<CosineDoubleKnob*>(
      r.g.AttachControl(new CosineDoubleKnob(r.plug.get(), 0, kKnob, OscParam(0, 5), OscParam(0, 22), style)));
  const IRECT w = cosine->GetWidgetBounds();
  const IRECT corner(w.R - 12.f, w.T, w.R, w.T + 12.f);        // every badge
  const IRECT mStrip(w.R - 22.f, w.T, w.R - 12.f, w.T + 12.f); // only the two-letter badges
  const auto ink = [&](const IRECT& area) { return LightPixels(r.g, area); };
  // Baseline with neither flip nor modulation. The knob's own drawing may put light pixels in
  // these areas, so the badges are judged by the increase over these counts.
  r.plug->SetCosineMode(0, false, false);
  const int cornerBase = ink(corner), stripBase = ink(mStrip);
  struct Case
  {
    bool flip, mod;
    const char* badge;
  } cases[] = {{true, false, "-"}, {false, true, "m+"}, {true, true, "m-"}};
  for (const Case& c : cases)
  {
    r.plug->SetCosineMode(0, c.flip, c.mod);
    ASSERT_STREQ(cosine->BadgeText(), c.badge);
    // Asks for at least two more light pixels than the baseline, so a single stray pixel does not
    // pass for a badge.
    EXPECT_GT(ink(corner), cornerBase + 1) << c.badge;
    if (c.mod)
    {
      EXPECT_GT(ink(mStrip), stripBase + 1) << c.badge;
    }
    else
    {
      // The lone "-" is narrow and must stay within the corner; ink here would mean that it was
      // drawn as wide as the "m" badges.
      EXPECT_LE(ink(mStrip), stripBase) << c.badge;
    }
  }

  // A second rig, because both knobs use the same rectangle and the cosine knob's drawing would
  // mix with this one's.
  PlugRig m;
  AttachPanelBackground(m.g, COLOR_BLACK);
  m.g.LoadFont("Roboto-Regular", kControlFont);
  auto* mix =
      static_cast<MixFlipKnob*>(m.g.AttachControl(new MixFlipKnob(m.plug.get(), kKnob, kParamSpdMix, "Mix", style)));
  const IRECT mw = mix->GetWidgetBounds();
  const IRECT mixCorner(mw.R - 12.f, mw.T, mw.R, mw.T + 12.f);
  const auto mixInk = [&] { return LightPixels(m.g, mixCorner); };
  m.plug->GetParam(kParamSpdMixFlip)->Set(0.0);
  const int plain = mixInk();
  // The flip is stored straight in its parameter, and the redraw inside mixInk must pick it up.
  // The unflipped count serves as the baseline.
  m.plug->GetParam(kParamSpdMixFlip)->Set(1.0);
  EXPECT_GT(mixInk(), plain + 1);
}
