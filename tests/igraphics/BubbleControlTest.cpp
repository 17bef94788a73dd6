// The value bubble on the headless back end and the manual clock: size and placement (with the flips at the
// edges), following a dragged control, holding while it is pressed, and fading out after the release.
#include "DrawnPromptsRig.h"

#include "IGraphics/Controls/IBubbleControl.h"
#include "IGraphics/IControlActions.h"

#include <gtest/gtest.h>

namespace
{

using namespace drawn_test;

struct BubbleRig : DrawnRig
{
  IBubbleControl* bubble = nullptr;
  BubbleRig()
  {
    AttachBubbleControl(graphics, IText(14.0f, COLOR_BLACK));
    bubble = dynamic_cast<IBubbleControl*>(graphics.GetBubbleControl(0));
  }
};

TEST(BubbleControl, SizeAndPlacement)
{
  BubbleRig rig;
  ASSERT_NE(rig.bubble, nullptr);
  AnswerControl* knob = rig.Attach(new AnswerControl(IRECT(100, 100, 140, 140)));

  // Empty text: the minimum content, or nothing, plus the padding and shadow margins.
  rig.bubble->ShowBubble(knob, 140, 120, "", EDirection::Horizontal, IRECT(0, 0, 50, 30));
  EXPECT_EQ(rig.bubble->GetBubbleBounds(), IRECT(140, 95, 220, 145));
  EXPECT_EQ(rig.bubble->GetArrowDir(), 3);
  rig.bubble->ShowBubble(knob, 140, 120, "", EDirection::Horizontal, IRECT());
  EXPECT_EQ(rig.bubble->GetBubbleBounds(), IRECT(140, 110, 170, 130));
  // "0.50": 4 bytes at 7 points is 28 wide and 14 high, larger than a small minimum.
  rig.bubble->ShowBubble(knob, 140, 120, "0.50", EDirection::Horizontal, IRECT(0, 0, 10, 10));
  EXPECT_EQ(rig.bubble->GetBubbleBounds(), IRECT(140, 103, 198, 137));

  struct Case
  {
    float x, y;
    EDirection dir;
    IRECT expected;
    int arrow;
  };
  AnswerControl* edge = rig.Attach(new AnswerControl(IRECT(700, 0, 727, 40)));
  const Case cases[] = {
      // Right edge exactly at 800 - 15 stays; one point further flips left of the control.
      {727, 20, EDirection::Horizontal, IRECT(727, 3, 785, 37), 3},
      {728, 20, EDirection::Horizontal, IRECT(642, 3, 700, 37), 1},
      // Top exactly at 0 stays above; higher goes below the control.
      {713, 34, EDirection::Vertical, IRECT(684, 0, 742, 34), 2},
      {713, 0, EDirection::Vertical, IRECT(684, 40, 742, 74), 0},
  };
  for (const Case& c : cases)
  {
    rig.bubble->ShowBubble(edge, c.x, c.y, "0.50", c.dir, IRECT());
    EXPECT_EQ(rig.bubble->GetBubbleBounds(), c.expected) << c.x << " " << c.y;
    EXPECT_EQ(rig.bubble->GetArrowDir(), c.arrow);
  }
}

TEST(BubbleControl, FollowsADraggedKnobAndFadesOnTheClock)
{
  BubbleRig rig;
  AnswerControl* knob = rig.Attach(new AnswerControl(IRECT(100, 100, 140, 140)));
  rig.Press(120, 120);
  ASSERT_TRUE(rig.graphics.ControlIsCaptured(knob));

  rig.graphics.ShowBubbleControl(knob, 140, 120, "0.50");
  EXPECT_EQ(rig.bubble->GetState(), IBubbleControl::kFadingIn);
  EXPECT_FALSE(rig.bubble->IsHidden());
  rig.Step(100);
  EXPECT_NEAR(rig.bubble->GetBubbleBlend().weight, 0.475f, 1e-3f);
  // The drag moves it: text and place follow, the fade goes on.
  rig.graphics.ShowBubbleControl(knob, 140, 130, "0.75");
  EXPECT_STREQ(rig.bubble->GetBubbleText(), "0.75");
  EXPECT_EQ(rig.bubble->GetBubbleBounds().MH(), 130.0f);
  // The rectangle covers both places so the old one is redrawn.
  EXPECT_LE(rig.bubble->GetRECT().T, 103.0f);
  rig.Step(150);
  EXPECT_EQ(rig.bubble->GetState(), IBubbleControl::kShown);
  EXPECT_FLOAT_EQ(rig.bubble->GetBubbleBlend().weight, 0.95f);

  // Held: never fades, however long.
  for (int i = 0; i < 20; ++i) rig.Step(250);
  EXPECT_EQ(rig.bubble->GetState(), IBubbleControl::kShown);

  rig.Release(120, 120);
  rig.Step(250); // the running wait ends: fade-out starts
  EXPECT_EQ(rig.bubble->GetState(), IBubbleControl::kFadingOut);
  rig.Step(100);
  EXPECT_NEAR(rig.bubble->GetBubbleBlend().weight, 0.475f, 0.05f);
  rig.Step(150);
  EXPECT_EQ(rig.bubble->GetState(), IBubbleControl::kHidden);
  EXPECT_TRUE(rig.bubble->IsHidden());

  // Drawn: shadow, body with its arrow, text.
  rig.graphics.ShowBubbleControl(knob, 140, 120, "0.50");
  rig.Step(50);
  rig.graphics.ClearLog();
  rig.bubble->SetDirty(false);
  rig.graphics.RunFrame();
  int arcs = 0;
  bool text = false;
  for (const std::string& line : rig.graphics.Log())
  {
    if (line.rfind("PathArc", 0) == 0) ++arcs;
    if (line.rfind("DoDrawText 0.50", 0) == 0) text = true;
  }
  EXPECT_EQ(arcs, 4);
  EXPECT_TRUE(text);
}

TEST(BubbleControl, NoBubbleAttachedShowsNothing)
{
  DrawnRig rig;
  AnswerControl* knob = rig.Attach(new AnswerControl(IRECT(100, 100, 140, 140)));
  rig.graphics.ShowBubbleControl(knob, 140, 120, "0.50");
  EXPECT_EQ(rig.graphics.NBubbleControls(), 0);
}

} // namespace

TEST(BubbleControl, StockActionFunctionsShowTheParameterBesideOrAboveTheControl)
{
  BubbleRig rig;
  AnswerControl* knob = rig.Attach(new AnswerControl(IRECT(100, 100, 140, 140), kFreq));
  KIT_String expected;
  rig.delegate.GetParam(kFreq)->GetDisplayWithLabel(expected);
  ASSERT_NE(std::string(expected.Get()).find("Hz"), std::string::npos);

  ShowBubbleHorizontalActionFunc(knob);
  EXPECT_STREQ(rig.bubble->GetBubbleText(), expected.Get());
  EXPECT_EQ(rig.bubble->GetArrowDir(), 3); // to the right of the control's right edge
  EXPECT_FLOAT_EQ(rig.bubble->GetBubbleBounds().L, 140.0f);
  EXPECT_FLOAT_EQ(rig.bubble->GetBubbleBounds().MH(), 120.0f);

  ShowBubbleVerticalActionFunc(knob);
  EXPECT_EQ(rig.bubble->GetArrowDir(), 2); // above the control's top edge
  EXPECT_FLOAT_EQ(rig.bubble->GetBubbleBounds().B, 100.0f);
  EXPECT_FLOAT_EQ(rig.bubble->GetBubbleBounds().MW(), 120.0f);

  // Without a parameter there is nothing to show.
  AnswerControl* plain = rig.Attach(new AnswerControl(IRECT(300, 300, 340, 340)));
  ShowBubbleHorizontalActionFunc(plain);
  EXPECT_STREQ(rig.bubble->GetBubbleText(), expected.Get());
}
