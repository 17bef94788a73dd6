// The vector menu button: its inner button's look and text by pixels, a click whose menu the prompt service's
// test responder answers, values from the plug-in, and hiding, disabling and removal reaching the inner button.
#include "VectorControlsRig.h"

#include <algorithm>

#include "IGraphics/Controls/IVMenuButtonControl.h"

namespace vector_controls_test
{
namespace
{

const IRECT kBounds(20, 20, 200, 60);

std::vector<std::string> ItemTexts(const platform::MenuPrompt& menu)
{
  std::vector<std::string> texts;
  for (const auto& item : menu.items) texts.push_back(item.text);
  return texts;
}

// The top and bottom rows of r holding ink.
void InkRows(const VRig& rig, const IRECT& r, int& top, int& bottom)
{
  top = -1;
  bottom = -1;
  for (int y = static_cast<int>(r.T); y < r.B; ++y)
    if (rig.Ink(IRECT(r.L, static_cast<float>(y), r.R, static_cast<float>(y + 1)), 80) > 0)
    {
      if (top < 0) top = y;
      bottom = y;
    }
}

TEST(VectorMenuButton, InnerButtonShowsTheDisplayTextCentredVertically)
{
  struct Case
  {
    const char* what;
    IVStyle style;
    int param;
    const char* text;
    IColor body;
  };
  IVStyle blue;
  blue.drawShadows = false;
  blue.colorSpec.SetColor(kFG, IColor(255, 120, 160, 255));
  const Case cases[] = {
      {"default style, enumerated", DEFAULT_STYLE, kWave, "Sine", Grey(200)},
      {"own colours, a value with its unit", blue, kLevel, "25.0 %", IColor(255, 120, 160, 255)},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* menu = rig.Attach(new IVMenuButtonControl(kBounds, c.param, "", c.style));
    IVButtonControl* button = menu->GetButton();
    ASSERT_NE(button, nullptr) << c.what;
    EXPECT_EQ(menu->NChildren(), 1) << c.what;
    EXPECT_EQ(button->GetParent(), menu) << c.what;
    EXPECT_EQ(button->GetRECT(), kBounds) << c.what;
    EXPECT_STREQ(button->GetValueString(), c.text) << c.what;
    EXPECT_EQ(button->GetStyle().valueText.valign, ETextAlignV::Middle) << c.what;
    // The button lies above the container and takes the mouse.
    EXPECT_EQ(rig.g.GetMouseControl(100, 40, false), button) << c.what;

    rig.Draw();
    const IRECT w = button->GetWidgetBounds();
    EXPECT_TRUE(Near(rig.Pixel(w.L + 8, w.T + 6), c.body)) << c.what << ": " << Str(rig.Pixel(w.L + 8, w.T + 6));
    int top, bottom;
    InkRows(rig, w, top, bottom);
    ASSERT_GE(top, 0) << c.what;
    // Glyph ink sits a little above the text box's middle (descenders are rare); within 4 points.
    EXPECT_NEAR(0.5f * (top + bottom), w.MH(), 4.0f) << c.what;
  }
}

TEST(VectorMenuButton, ClickOffersTheValuesAndTheAnswerSetsThem)
{
  struct Case
  {
    const char* what;
    std::vector<int> answer;
    double value; // units
    int sent;
    const char* text;
  };
  const Case cases[] = {
      {"another item", {0}, 0.0, 1, "Saw"},
      {"the current item", {2}, 2.0, 0, "Sine"},
      {"dismissed", {}, 2.0, 0, "Sine"},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* menu = rig.Attach(new IVMenuButtonControl(kBounds, kWave, "Wave"));
    menu->SetValueFromDelegate(2.0 / 3);
    IVButtonControl* button = menu->GetButton();
    rig.responder.onMenu = [&](const platform::MenuPrompt&) { return c.answer; };

    rig.Click(100, 40);
    EXPECT_EQ(button->GetValue(), 1.0) << c.what;
    EXPECT_TRUE(rig.responder.menus.empty()) << c.what << ": the menu waits for the click's animation";
    rig.FinishAnimations();
    EXPECT_EQ(button->GetValue(), 0.0) << c.what;
    ASSERT_EQ(rig.responder.menus.size(), 1u) << c.what;
    const platform::MenuPrompt& shown = rig.responder.menus[0];
    EXPECT_EQ(ItemTexts(shown), (std::vector<std::string>{"Saw", "Square", "Sine", "Noise"})) << c.what;
    const IRECT w = button->GetWidgetBounds();
    EXPECT_NEAR(shown.x, w.L, 1.0) << c.what;
    EXPECT_NEAR(shown.y, w.T, 1.0) << c.what;

    EXPECT_EQ(rig.delegate.SentCount(kWave), c.sent) << c.what;
    EXPECT_EQ(rig.delegate.GetParam(kWave)->Value(), c.value) << c.what;
    EXPECT_NEAR(menu->GetValue(), c.value / 3, 1e-9) << c.what;
    EXPECT_STREQ(button->GetValueString(), c.text) << c.what;
  }
}

TEST(VectorMenuButton, PlugInChangesStylesHidingAndDisablingReachTheButton)
{
  VRig rig;
  auto* menu = rig.Attach(new IVMenuButtonControl(kBounds, kWave, "Wave"));
  IVButtonControl* button = menu->GetButton();

  // A preset recall from the plug-in side: the parameter is set, then the value handed on.
  rig.delegate.GetParam(kWave)->Set(3.0);
  menu->SetValueFromDelegate(1.0);
  EXPECT_STREQ(button->GetValueString(), "Noise");

  IVStyle style;
  style.roundness = 0.5f;
  menu->SetStyle(style);
  EXPECT_EQ(button->GetStyle().roundness, 0.5f);
  EXPECT_EQ(button->GetStyle().valueText.valign, ETextAlignV::Middle);

  menu->SetDisabled(true);
  EXPECT_TRUE(button->IsDisabled());
  rig.Draw();
  const IRECT w = button->GetWidgetBounds();
  EXPECT_TRUE(Near(rig.Pixel(w.L + 8, w.T + 6), Grey(137))) << Str(rig.Pixel(w.L + 8, w.T + 6));
  menu->SetDisabled(false);
  menu->Hide(true);
  EXPECT_TRUE(button->IsHidden());
  menu->Hide(false);
  EXPECT_FALSE(button->IsHidden());

  // Once the graphics object has removed the button, the container no longer reaches for it.
  rig.g.RemoveControl(button);
  EXPECT_EQ(menu->GetButton(), nullptr);
  menu->SetValueFromDelegate(0.0);
  menu->SetStyle(DEFAULT_STYLE);
  EXPECT_EQ(menu->GetValue(), 0.0);
}

} // namespace
} // namespace vector_controls_test
