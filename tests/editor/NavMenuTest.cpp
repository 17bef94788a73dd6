// The oscillator navigation menu's choices: modes, strip mutes, and the oscillator and Speed envelope clipboards.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "IGraphics/IPopupMenu.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/NavContextMenu.h"
#include "tests/instrument/InstrumentRig.h"

namespace
{

using iplugin::igraphics::IPopupMenu;

// Members are built in declaration order and destroyed in reverse, so home exists before the
// plug-in is constructed and outlives it.
struct NavRig
{
  instrumenttest::TempHome home;
  std::unique_ptr<Ardelon4> plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});

  // Picks the entry by its text, as a user's click would, and hands the menu to the code under
  // test. A text that matches no entry leaves nothing chosen.
  void Choose(int osc, const char* text)
  {
    IPopupMenu menu(
        "", {"Osc", "Fix", "LFO", "Off", "", "Copy Osc", "Paste Osc", "Copy ADSR + Curves", "Paste ADSR + Curves"});
    for (int i = 0; i < menu.NItems(); ++i)
      if (std::string(menu.GetItemText(i)) == text) menu.SetChosenItemIdx(i);
    ApplyNavContextSelection(&menu, osc, plug.get());
  }
  bool On(int osc, int member) const { return plug->GetParam(OscParam(osc, member))->Value() >= 0.5; }
  // Setting the parameter only stores the value, so OnParamChange is called by hand to let the
  // plug-in react to it.
  void Set(int idx, double v)
  {
    plug->GetParam(idx)->Set(v);
    plug->OnParamChange(idx);
  }
};

TEST(NavContextMenu, ModeChoicesSetOnLfoAndFixedAndUnmute)
{
  struct Case
  {
    const char* choice;
    bool startLfo, startFixed;
    bool on, lfo, fixed;
  };
  // Start values differ from the expected ones wherever a choice must act: "Osc" starts with LFO
  // and fixed both set and has to clear both, while "LFO" starts fixed and has to swap the two.
  const Case cases[] = {
      {"Osc", true, true, true, false, false},
      {"Fix", false, false, true, false, true},
      {"LFO", false, true, true, true, false},
      // "Off" keeps the LFO and fixed settings as they were.
      {"Off", true, false, false, true, false},
      {"Off", false, true, false, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.choice);
    NavRig rig;
    const int osc = 4;
    rig.Set(OscParam(osc, kOscIsLFO), c.startLfo ? 1 : 0);
    rig.Set(OscParam(osc, kOscFixed), c.startFixed ? 1 : 0);
    // Muted before every choice, so even "Off" has to clear the strip mute.
    rig.plug->SetOscStripMute(osc, true);
    rig.Choose(osc, c.choice);
    EXPECT_EQ(rig.On(osc, kOscOn), c.on);
    EXPECT_EQ(rig.On(osc, kOscIsLFO), c.lfo);
    EXPECT_EQ(rig.On(osc, kOscFixed), c.fixed);
    EXPECT_EQ(rig.plug->Sound().oscStripMute[osc], 0);
  }
}

TEST(NavContextMenu, NoChoiceUnknownTextsAndBadOscillatorsChangeNothing)
{
  NavRig rig;
  // The mute is the telltale: a mode choice that got through to this oscillator would clear it.
  rig.plug->SetOscStripMute(2, true);
  IPopupMenu none("", {"Osc"});
  ApplyNavContextSelection(&none, 2, rig.plug.get()); // nothing chosen
  ApplyNavContextSelection(nullptr, 2, rig.plug.get());
  rig.Choose(2, ""); // the separator's empty text
  rig.Choose(-1, "Osc");
  rig.Choose(7, "Osc"); // the Speed section knows no oscillator modes
  EXPECT_EQ(rig.plug->Sound().oscStripMute[2], 1);
  EXPECT_TRUE(rig.On(2, kOscOn));
}

TEST(NavContextMenu, CopyAndPasteOscillatorAndSpeedEnvelope)
{
  NavRig rig;
  rig.Set(OscParam(0, kOscCoarse), 5);
  rig.Choose(0, "Copy Osc");
  rig.Choose(3, "Paste Osc");
  EXPECT_DOUBLE_EQ(rig.plug->GetParam(OscParam(3, kOscCoarse))->Value(), 5);

  iplugin::IParam* attack = rig.plug->GetParam(kParamSpdAttack);
  const double copied = attack->FromNormalized(0.25);
  rig.Set(kParamSpdAttack, copied);
  rig.Choose(6, "Copy ADSR + Curves");
  // Moves the attack away from the copied value; without this the final check would pass even if
  // the paste did nothing.
  rig.Set(kParamSpdAttack, attack->FromNormalized(0.75));
  rig.Choose(6, "Paste ADSR + Curves");
  EXPECT_DOUBLE_EQ(attack->Value(), copied);
}

} // namespace
