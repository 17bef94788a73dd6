// The drawn popup menu on the headless back end (text 7 points a byte and 14 high at size 14) and the manual
// clock: panel layout and placement, hover, submenus opening to the side that fits, scrolling arrows, columns,
// the answer to the asking control, requests while a menu is shown, and a panel with no room for a row.
#include "DrawnPromptsRig.h"

#include "IGraphics/Controls/IPopupMenuControl.h"
#include "IGraphics/Controls/ITextEntryControl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace drawn_test;

struct MenuRig : DrawnRig
{
  IPopupMenuControl* popup = nullptr;
  AnswerControl* owner = nullptr;
  MenuRig()
  {
    AttachPopupMenuControl(graphics, IText(14.0f, COLOR_BLACK));
    popup = dynamic_cast<IPopupMenuControl*>(graphics.GetPopupMenuControl());
    owner = Attach(new AnswerControl(IRECT(100, 100, 140, 120)));
  }
  void Open(IPopupMenu& menu, const IRECT& anchor = IRECT(100, 100, 140, 120), AnswerControl* asker = nullptr)
  {
    graphics.CreatePopupMenu(asker ? *asker : *owner, menu, anchor, 0);
  }
  // Lets the fade-in end.
  void Settle() { Step(110); }
  void Over(const IRECT& cell) { graphics.OnMouseOver(cell.MW(), cell.MH(), IMouseMod()); }
  void Click(const IRECT& cell)
  {
    Press(cell.MW(), cell.MH());
    Release(cell.MW(), cell.MH());
  }
  MenuPanel& Panel(int i) { return *popup->GetPanel(i); }
};

TEST(DrawnPopupMenu, RootPanelLayoutAndPlacement)
{
  MenuRig rig;
  IPopupMenu menu("", {"Alpha", "Beta", "Gamma"});
  float w = 0, h = 0;
  rig.popup->GetPanelDimensions(menu, w, h);
  EXPECT_FLOAT_EQ(w, 35 + 2 * 5 + 10 + 8);
  EXPECT_FLOAT_EQ(h, 3 * 14 + 2 * 2);

  // Room below: centred under the anchor.
  rig.Open(menu);
  ASSERT_EQ(rig.popup->NPanels(), 1);
  EXPECT_EQ(rig.popup->GetCalloutDirection(), 2);
  MenuPanel& panel = rig.Panel(0);
  EXPECT_EQ(panel.mBackgroundBounds, IRECT(88.5f, 120, 88.5f + 73, 176));
  EXPECT_EQ(panel.mOuterBounds, IRECT(78.5f, 110, 171.5f, 186));
  EXPECT_EQ(*panel.Cell(1), IRECT(93.5f, 141, 156.5f, 155));
  EXPECT_EQ(rig.popup->GetRECT(), panel.mOuterBounds);

  // Near the bottom right corner: above and pushed left, inside the UI less the shadow margin.
  MenuRig corner;
  corner.Open(menu, IRECT(760, 570, 790, 590));
  const IRECT& bg = corner.Panel(0).mBackgroundBounds;
  EXPECT_EQ(corner.popup->GetCalloutDirection(), 0);
  EXPECT_GE(bg.L, 10.0f);
  EXPECT_LE(bg.R, 790.0f);
  EXPECT_LE(bg.B, 590.0f);
  EXPECT_LE(bg.B, 570.0f); // above the anchor
}

TEST(DrawnPopupMenu, ClickAnswersTheAskingControlAndCollapses)
{
  struct Case
  {
    int item;
    int chosen;
  };
  // Plain item, disabled item, separator, title, submenu item.
  const Case cases[] = {{0, 0}, {2, 2}, {1, -1}, {3, -1}, {4, -1}, {5, -1}};
  for (const Case& c : cases)
  {
    MenuRig rig;
    IPopupMenu menu("", {"Alpha", "Beta", "Gamma"});
    menu.SetItemEnabled(1, false);
    menu.AddItem("", IPopupMenu::kAppend, IPopupMenu::kSeparator);
    menu.AddItem("Title", IPopupMenu::kAppend, IPopupMenu::kTitle);
    menu.AddItem("More", new IPopupMenu("", {"x"}));
    int selections = 0;
    menu.SetFunction([&](IPopupMenu*) { ++selections; });
    rig.Open(menu);
    rig.Settle();
    ASSERT_EQ(rig.popup->GetState(), IPopupMenuControl::kExpanded);
    rig.Click(*rig.Panel(0).Cell(c.item));
    ASSERT_EQ(rig.owner->mChoices.size(), 1u) << c.item;
    EXPECT_EQ(rig.owner->mChoices[0], c.chosen) << c.item;
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(rig.popup->IsHidden());
    for (int i = 0; i < 3; ++i) rig.Step(110);
    EXPECT_EQ(rig.popup->GetState(), IPopupMenuControl::kCollapsed);
    EXPECT_EQ(rig.popup->NPanels(), 0);
  }

  // A click outside every cell ends the menu without a choice; the wheel does nothing.
  MenuRig rig;
  IPopupMenu menu("", {"Alpha"});
  rig.Open(menu);
  rig.Settle();
  rig.graphics.OnMouseWheel(120, 130, IMouseMod(), 1.0f);
  EXPECT_TRUE(rig.owner->mChoices.empty());
  rig.Press(700, 500);
  EXPECT_EQ(rig.owner->mChoices, std::vector<int>{-1});
}

TEST(DrawnPopupMenu, SubmenusOpenToTheSideThatFitsAndAreReused)
{
  for (const float anchorX : {100.0f, 700.0f})
  {
    MenuRig rig;
    IPopupMenu menu("", {"Alpha"});
    auto* sub = new IPopupMenu("", {"One", "Two"});
    menu.AddItem("More", sub);
    rig.Open(menu, IRECT(anchorX, 100, anchorX + 40, 120));
    rig.Settle();
    const IRECT moreCell = *rig.Panel(0).Cell(1);
    rig.Over(moreCell);
    ASSERT_EQ(rig.popup->NPanels(), 2);
    const MenuPanel& subPanel = rig.Panel(1);
    if (anchorX < 400.0f)
    {
      EXPECT_TRUE(rig.popup->GetSubmenuOnRight());
      EXPECT_GT(subPanel.mBackgroundBounds.L, moreCell.R);
    }
    else
    {
      EXPECT_FALSE(rig.popup->GetSubmenuOnRight());
      EXPECT_LT(subPanel.mBackgroundBounds.R, moreCell.L);
    }
    EXPECT_EQ(rig.popup->GetState(), IPopupMenuControl::kSubmenuAppearing);
    rig.Step(210);
    EXPECT_EQ(rig.popup->GetState(), IPopupMenuControl::kExpanded);

    // A plain item hides the submenu; back on "More" the same panel shows again.
    rig.Over(*rig.Panel(0).Cell(0));
    EXPECT_FALSE(rig.Panel(1).mShouldDraw);
    rig.Over(moreCell);
    EXPECT_EQ(rig.popup->NPanels(), 2);
    EXPECT_TRUE(rig.Panel(1).mShouldDraw);

    // Into the submenu and choose its second item: the submenu is the answer.
    const IRECT two = *rig.Panel(1).Cell(1);
    rig.Over(two);
    EXPECT_EQ(rig.popup->GetActivePanel(), &rig.Panel(1));
    rig.Step(210);
    rig.Click(two);
    ASSERT_EQ(rig.owner->mChoices, std::vector<int>{1});
    EXPECT_EQ(rig.owner->mMenus[0], sub);
  }
}

TEST(DrawnPopupMenu, TallMenusScrollWithArrowCells)
{
  MenuRig rig;
  IPopupMenu menu;
  for (int i = 0; i < 60; ++i) menu.AddItem(("Item " + std::to_string(i)).c_str());
  rig.Open(menu);
  rig.Settle();
  MenuPanel& panel = rig.Panel(0);
  // Rows of 14 + 2 between the top (5 + 10) and the bottom (600 - 5) of the UI.
  EXPECT_TRUE(panel.mScroller);
  ASSERT_EQ(panel.NCells(), 36);
  EXPECT_FLOAT_EQ(panel.Cell(0)->T, 15.0f);
  EXPECT_FALSE(panel.IsUpArrowCell(0));
  EXPECT_TRUE(panel.IsDownArrowCell(35));

  const IRECT last = *panel.Cell(35);
  rig.Over(last);
  rig.Over(last);
  EXPECT_EQ(panel.mScrollItemOffset, 2);
  EXPECT_TRUE(panel.IsUpArrowCell(0));
  rig.Over(*panel.Cell(0));
  EXPECT_EQ(panel.mScrollItemOffset, 1);
  for (int i = 0; i < 40; ++i) rig.Over(last);
  EXPECT_EQ(panel.mScrollItemOffset, 60 - 36);
  EXPECT_FALSE(panel.IsDownArrowCell(35));

  // Cell 3 shows item 3 + offset; an arrow cell chooses nothing.
  rig.Over(*panel.Cell(3));
  rig.Click(*panel.Cell(3));
  EXPECT_EQ(rig.owner->mChoices, std::vector<int>{3 + 60 - 36});
  for (int i = 0; i < 3; ++i) rig.Step(110);
  rig.Open(menu);
  rig.Settle();
  rig.Over(*rig.Panel(0).Cell(35));
  rig.Click(*rig.Panel(0).Cell(35));
  EXPECT_EQ(rig.owner->mChoices.back(), -1);
}

TEST(DrawnPopupMenu, ColumnsWhenScrollingIsOff)
{
  MenuRig rig;
  rig.popup->SetMaxColumnItems(4);
  rig.popup->SetScrollIfTooBig(false);
  IPopupMenu menu;
  for (int i = 0; i < 10; ++i) menu.AddItem("Item");
  rig.Open(menu);
  MenuPanel& panel = rig.Panel(0);
  ASSERT_EQ(panel.NCells(), 10);
  const float w = panel.mSingleCellBounds.W();
  for (int i = 0; i < 10; ++i)
  {
    EXPECT_FLOAT_EQ(panel.Cell(i)->L, panel.Cell(0)->L + static_cast<float>(i / 4) * (w + 2.0f)) << i;
    EXPECT_FLOAT_EQ(panel.Cell(i)->T, panel.Cell(0)->T + static_cast<float>(i % 4) * 16.0f) << i;
  }
}

TEST(DrawnPopupMenu, APanelWithNoRoomDrawsOnlyItsBackgroundAndHitsNothing)
{
  MenuRig rig;
  rig.popup->SetMaxBounds(IRECT(0, 0, 800, 20));
  IPopupMenu menu("", {"Alpha", "Beta", "Gamma"});
  rig.Open(menu);
  rig.Settle();
  MenuPanel& panel = rig.Panel(0);
  EXPECT_EQ(panel.NCells(), 0);
  EXPECT_EQ(panel.HitTestCells(panel.mBackgroundBounds.MW(), panel.mBackgroundBounds.MH()), nullptr);
  rig.graphics.ClearLog();
  rig.popup->SetDirty(false);
  rig.graphics.RunFrame();
  int fills = 0, texts = 0;
  for (const std::string& line : rig.graphics.Log())
  {
    if (line.rfind("PathFill", 0) == 0) ++fills;
    if (line.rfind("DoDrawText", 0) == 0) ++texts;
  }
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(texts, 0);
  rig.Press(panel.mBackgroundBounds.MW(), panel.mBackgroundBounds.MH());
  EXPECT_EQ(rig.owner->mChoices, std::vector<int>{-1});
}

TEST(DrawnPopupMenu, ARequestWhileAMenuIsShownOrFadingIsAnsweredAtOnceWithNoChoice)
{
  MenuRig rig;
  AnswerControl* other = rig.Attach(new AnswerControl(IRECT(300, 300, 340, 320)));
  IPopupMenu first("", {"Alpha"});
  IPopupMenu second("", {"Beta"});
  rig.Open(first);
  rig.Settle();
  rig.Open(second, IRECT(300, 300, 340, 320), other);
  EXPECT_EQ(other->mChoices, std::vector<int>{-1});
  EXPECT_TRUE(rig.owner->mChoices.empty()); // the menu on screen still answers its own asker
  EXPECT_EQ(&rig.Panel(0).mMenu, &first);

  // Also in the fade after a choice.
  rig.Click(*rig.Panel(0).Cell(0));
  EXPECT_EQ(rig.owner->mChoices, std::vector<int>{0});
  rig.Open(second, IRECT(300, 300, 340, 320), other);
  EXPECT_EQ(other->mChoices, (std::vector<int>{-1, -1}));
  // Once collapsed, a request opens again.
  for (int i = 0; i < 3; ++i) rig.Step(110);
  rig.Open(second, IRECT(300, 300, 340, 320), other);
  EXPECT_EQ(rig.popup->GetState(), IPopupMenuControl::kExpanding);
}

TEST(DrawnPopupMenu, SeparatorsShowOnlyOnceThePanelIsFullyShown)
{
  MenuRig rig;
  IPopupMenu menu("", {"Alpha"});
  menu.AddItem("", IPopupMenu::kAppend, IPopupMenu::kSeparator);
  menu.AddItem("Beta");
  rig.Open(menu);
  EXPECT_FLOAT_EQ(rig.Panel(0).Cell(1)->H(), 2.0f);
  auto separatorFills = [&]
  {
    rig.graphics.ClearLog();
    rig.popup->SetDirty(false);
    rig.graphics.RunFrame();
    int n = 0;
    for (const std::string& line : rig.graphics.Log())
      if (line.rfind("PathFill", 0) == 0 && line.find("blend 0 0.25") != std::string::npos) ++n;
    return n;
  };
  rig.clock.Advance(0.05);
  EXPECT_EQ(separatorFills(), 0); // half faded in
  rig.Settle();
  EXPECT_EQ(separatorFills(), 1);
}

TEST(DrawnPopupMenu, TheTextEntryContextMenuCutsCopiesAndPastes)
{
  MenuRig rig;
  AttachTextEntryControl(rig.graphics);
  auto* entry = dynamic_cast<ITextEntryControl*>(rig.graphics.GetTextEntryControl());
  rig.graphics.CreateTextEntry(*rig.owner, IText(14.0f, COLOR_BLACK), IRECT(100, 100, 300, 120), "abc", -1);
  // Right click inside the entry: Cut, Copy, Paste.
  rig.Press(150, 110, IMouseMod(false, true));
  rig.Release(150, 110, IMouseMod(false, true));
  ASSERT_EQ(rig.popup->NPanels(), 1);
  ASSERT_EQ(rig.Panel(0).mMenu.NItems(), 3);
  EXPECT_STREQ(rig.Panel(0).mMenu.GetItemText(0), "Cut");
  rig.Settle();
  const IRECT cut = *rig.Panel(0).Cell(0);
  rig.Over(cut);
  rig.Click(cut);
  EXPECT_EQ(rig.graphics.mClipboard, "abc");
  EXPECT_EQ(entry->GetStr(), "");
  EXPECT_TRUE(entry->GetEditing());
  for (int i = 0; i < 3; ++i) rig.Step(110);

  rig.Press(150, 110, IMouseMod(false, true));
  rig.Release(150, 110, IMouseMod(false, true));
  rig.Settle();
  const IRECT paste = *rig.Panel(0).Cell(2);
  rig.Over(paste);
  rig.Click(paste);
  EXPECT_EQ(entry->GetStr(), "abc");
  // The entry's owner was never answered by the menu.
  EXPECT_TRUE(rig.owner->mChoices.empty());
}

} // namespace
