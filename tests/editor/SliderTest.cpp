// The strip faders on the image-surface graphics object: state tints, modulation band and marker, hover text,
// context click, and the master fader's meter feed and meters.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "ControlRig.h"
#include "instrument/editor/EditorSliders.h"

using namespace editortest;

namespace
{
IVStyle StripStyle()
{
  IVStyle s;
  s.drawShadows = false;
  s.showLabel = true;
  s.showValue = false;
  return s;
}

const IRECT kStrip(60, 20, 116, 201);
} // namespace

TEST(EditorSliders, BackgroundTintFollowsTheOscillatorState)
{
  struct Case
  {
    const char* what;
    bool master, muted;
    double on, lfo;
    IColor expected;
  } cases[] = {
      {"playing", false, false, 1, 0, IColor::FromHSLA(0.12f, 0.5f, 0.4f, 0.35f)},
      {"off", false, false, 0, 0, IColor::FromHSLA(0.f, 0.f, 0.f, 0.15f)},
      {"off LFO", false, false, 0, 1, IColor::FromHSLA(0.f, 0.f, 0.f, 0.15f)},
      {"LFO", false, false, 1, 1, IColor::FromHSLA(0.787f, 0.5f, 0.34f, 0.15f)},
      {"muted, off and LFO", false, true, 0, 1, IColor::FromHSLA(0.12f, 0.5f, 0.4f, 0.15f)},
      {"master", true, true, 0, 0, IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.35f)},
  };
  for (const Case& c : cases)
  {
    ControlRig rig;
    rig.delegate.GetParam(kOn)->Set(c.on);
    rig.delegate.GetParam(kLfo)->Set(c.lfo);
    auto* s = rig.Attach(new RuvSlider(kStrip, kMain, StripStyle(), c.master ? -1 : kOn, c.master ? -1 : kLfo));
    s->SetIsMuted([&] { return c.muted; });
    const IColor got = s->StateBgColor();
    EXPECT_TRUE(got == c.expected) << c.what;
  }
  // Without a graphics object and delegate, and with no mute predicate, the playing tint.
  RuvSlider loose(kStrip, kMain, StripStyle(), kOn, kLfo);
  EXPECT_TRUE(loose.StateBgColor() == IColor::FromHSLA(0.12f, 0.5f, 0.4f, 0.35f));
}

TEST(EditorSliders, ModulationMarkerAndBandLieOnTheTrack)
{
  ControlRig rig;
  auto* s = rig.Attach(new RuvSlider(kStrip, kMain, StripStyle(), kOn, kLfo));
  const IRECT track = s->GetTrack();
  struct Case
  {
    float pos, y;
  } cases[] = {{1.4f, track.T}, {-0.2f, track.B}, {0.5f, track.MH()}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(s->TrackY(c.pos), c.y) << c.pos;

  const IColor marker = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.95f);
  const float x = s->GetWidgetBounds().MW() + 0.3f * s->GetWidgetBounds().W() / 2.f; // clear of the handle
  s->mModDisplay.on = true;
  s->mModDisplay.pos = 1.4f;
  rig.Draw();
  EXPECT_TRUE(rig.NearAround(x, track.T, marker, 30)) << "marker at the top";

  // A band from 0.2 to 0.4 tints the track between; lo = hi draws none.
  const IColor bandless = rig.Pixel(x, s->TrackY(0.3f));
  s->mModDisplay.lo = 0.2f;
  s->mModDisplay.hi = 0.4f;
  rig.Draw();
  const IColor banded = rig.Pixel(x, s->TrackY(0.3f));
  EXPECT_FALSE(Near(banded, bandless, 3)) << "band drawn";
  s->mModDisplay.hi = 0.2f;
  rig.Draw();
  EXPECT_TRUE(Near(rig.Pixel(x, s->TrackY(0.3f)), bandless, 1)) << "lo = hi: no band";
}

TEST(EditorSliders, HoverSwapsTheLabelForTheValueAndContextClickOpens)
{
  ControlRig rig;
  auto* s = rig.Attach(new RuvSlider(kStrip, kMain, StripStyle(), kOn, kLfo));
  int opened = 0;
  iplugin::igraphics::IPopupMenu menu;
  s->CreateContextMenu(menu); // no opener yet
  s->SetOpener([&] { ++opened; });
  s->CreateContextMenu(menu);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(menu.NItems(), 0);

  rig.g.OnMouseOver(kStrip.MW(), kStrip.MH(), IMouseMod());
  EXPECT_TRUE(s->ShowsValue());
  EXPECT_FALSE(s->ShowsLabel());
  rig.g.OnMouseOut();
  EXPECT_TRUE(s->ShowsLabel());
  EXPECT_FALSE(s->ShowsValue());
}

TEST(EditorSliders, MasterFaderTakesOnlyWholeMeterMessagesAndDrawsTheLevels)
{
  ControlRig rig;
  auto* m = rig.Attach(new MasterFader(kStrip, kMain, StripStyle(), -1, -1));
  const float good[3] = {2.0f, 0.5f, 0.25f};
  const float longer[4] = {0.7f, 0.7f, 0.7f, 0.7f};
  m->OnMsgFromDelegate(kMsgTagMeters, 16, longer);
  m->OnMsgFromDelegate(kMsgTagMeters + 1, 12, longer);
  m->OnMsgFromDelegate(kMsgTagMeters, 12, nullptr);
  EXPECT_EQ(m->Meter(0), 0.f) << "messages of another size or tag, or without data, are ignored";
  m->OnMsgFromDelegate(kMsgTagMeters, 12, good);
  EXPECT_EQ(m->Meter(0), 2.0f);
  EXPECT_EQ(m->Meter(2), 0.25f);
  EXPECT_EQ(kMsgTagMeters, 0x634D4554);

  // m0 = 2 fills the red band over the whole height (its scale is half); near the bottom-left, clear of the
  // handle, red shows.
  rig.Draw();
  const IRECT w = m->GetWidgetBounds();
  const IColor low = rig.Pixel(w.L + 3, w.B - 3);
  EXPECT_GT(low.R, low.G + 40) << "red band reaches the bottom";

  // Without the red band: m2 = 0.25 runs the cyan bar a quarter of the height down the right edge; m0 = 0.001
  // draws nothing.
  const float faint[3] = {0.001f, 0.0f, 0.25f};
  m->OnMsgFromDelegate(kMsgTagMeters, 12, faint);
  rig.Draw();
  const IColor cyan = rig.Pixel(w.R - 2, w.T + 0.2f * w.H());
  EXPECT_GT(cyan.B, cyan.R + 40) << "cyan bar";
  const IColor belowBar = rig.Pixel(w.R - 2, w.T + 0.3f * w.H());
  EXPECT_LT(belowBar.B, belowBar.R + 40) << "cyan bar ends at a quarter";
  const IColor none = rig.Pixel(w.L + 3, w.B - 3);
  EXPECT_LT(none.R, none.G + 40) << "m0 = 0.001 draws nothing";

  const float bad[3] = {std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f};
  m->OnMsgFromDelegate(kMsgTagMeters, 12, bad);
  EXPECT_EQ(m->Meter(0), 0.f) << "a level that is not a number reads as silence";
}
