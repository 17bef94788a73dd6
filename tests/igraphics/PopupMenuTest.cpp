// The popup menu model: insertion by index and in sorted order, submenus and their selection function, check
// marks across the tree, pruning and clearing.
#include "IGraphics/IPopupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using iplugin::igraphics::IPopupMenu;

// Collects the texts of this menu's own items in order; the items inside a submenu are not
// visited.
std::vector<std::string> Texts(const IPopupMenu& menu)
{
  std::vector<std::string> texts;
  for (int i = 0; i < menu.NItems(); ++i) texts.emplace_back(menu.GetItemText(i));
  return texts;
}

TEST(PopupMenuTest, InsertionByIndex)
{
  struct Case
  {
    int index;
    std::vector<std::string> expected;
  };
  // Each case starts again from three items. Index 99 ends up as 3, the end, and 2 puts the new
  // item in front of "c".
  const Case cases[] = {
      {IPopupMenu::kAppend, {"a", "b", "c", "new"}},
      {99, {"a", "b", "c", "new"}}, // clamped to the end
      {-5, {"new", "a", "b", "c"}}, // other negatives insert first
      {0, {"new", "a", "b", "c"}},
      {2, {"a", "b", "new", "c"}},
  };
  for (const Case& c : cases)
  {
    IPopupMenu menu("Root", 0, false, {"a", "b", "c"});
    // The returned pointer must be the inserted item wherever it landed, so the check mark is read
    // through it. No tag was given, hence -1.
    IPopupMenu::Item* item = menu.AddItem("new", c.index, IPopupMenu::kChecked);
    EXPECT_EQ(Texts(menu), c.expected) << "index " << c.index;
    EXPECT_TRUE(item->GetChecked());
    EXPECT_EQ(item->GetTag(), -1);
  }
}

TEST(PopupMenuTest, SortedInsertionIgnoresCase)
{
  IPopupMenu menu;
  // Each item is placed among those already there: "alpha" goes before "Alpha", then "" comes
  // first, then "Beta" goes before "beta".
  for (const char* text : {"beta", "Alpha", "gamma", "alpha", "", "Beta"}) menu.AddItem(text, IPopupMenu::kSorted);
  const std::vector<std::string> texts = Texts(menu);
  // Stops the test on a wrong count, since the lines below index up to texts[5].
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "");
  // Equal texts (ignoring case) sit together, the later one before the one the search met.
  EXPECT_EQ(texts[1], "alpha");
  EXPECT_EQ(texts[2], "Alpha");
  EXPECT_EQ(texts[3], "Beta");
  EXPECT_EQ(texts[4], "beta");
  EXPECT_EQ(texts[5], "gamma");
}

TEST(PopupMenuTest, SubmenusTakeTheParentsSelectionFunctionWhenAdded)
{
  // The two functions add different amounts, 1 for root's and 100 for plain's, so the total tells
  // which of them ran.
  int calls = 0;
  IPopupMenu root("Presets", {"Init"}, [&calls](IPopupMenu*) { ++calls; });
  auto* bank = new IPopupMenu("Bank", 0, false, {"Pad", "Lead"});
  root.AddItem("Bank", bank);
  auto* earlier = new IPopupMenu("Earlier", 0, false, {"x"});
  IPopupMenu plain;
  plain.AddItem("Earlier", earlier); // plain has no function: nothing to copy
  plain.SetFunction([&calls](IPopupMenu*) { calls += 100; });

  ASSERT_EQ(root.GetItem(1)->GetSubmenu(), bank);
  // Both the choice and the call are made on the submenu itself, so calls reaches 1 only if
  // AddItem gave bank root's function.
  bank->SetChosenItemIdx(1);
  bank->ExecFunction();
  EXPECT_EQ(calls, 1);
  EXPECT_STREQ(bank->GetChosenItem()->GetText(), "Lead");
  EXPECT_EQ(root.GetChosenItemIdx(), -1) << "a choice in a submenu is that submenu's";
  earlier->ExecFunction();
  EXPECT_EQ(calls, 1) << "a function set on the parent later does not reach a submenu added before";
}

TEST(PopupMenuTest, CheckItemAloneMarksOneItemInTheWholeTree)
{
  IPopupMenu root("", 0, true, {"a", "b"});
  auto* sub = new IPopupMenu("", 0, true, {"c", "d"});
  auto* other = new IPopupMenu("", 0, true, {"e"});
  root.AddItem("sub", sub);
  root.AddItem("other", other);
  // Marks everything first, so each unchecked item below was cleared by CheckItemAlone and was not
  // merely unchecked from the start.
  for (IPopupMenu* menu : {&root, sub, other})
    for (int i = 0; i < menu->NItems(); ++i) menu->CheckItem(i, true);

  root.CheckItemAlone(sub->GetItem(1));
  EXPECT_FALSE(root.IsItemChecked(0));
  EXPECT_FALSE(root.IsItemChecked(1));
  EXPECT_FALSE(root.IsItemChecked(2)) << "an item opening a submenu keeps no mark";
  EXPECT_FALSE(sub->IsItemChecked(0));
  EXPECT_TRUE(sub->IsItemChecked(1));
  EXPECT_FALSE(other->IsItemChecked(0));

  root.CheckItemAlone(nullptr);
  EXPECT_FALSE(sub->IsItemChecked(1)) << "an item not in the tree clears every mark";
}

TEST(PopupMenuTest, PruningAndClearing)
{
  int calls = 0;
  IPopupMenu menu("Title", {"plain"}, [&calls](IPopupMenu*) { ++calls; });
  menu.AddItem("empty", new IPopupMenu());
  menu.AddItem("full", new IPopupMenu("", 0, false, {"x"}));
  // Pruning must drop only "empty"; the disabled state shows that "plain", which has no submenu at
  // all, came through unchanged.
  menu.GetItem(0)->SetEnabled(false);
  menu.RemoveEmptySubmenus();
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"plain", "full"}));
  EXPECT_FALSE(menu.GetItem(0)->GetEnabled());
  // Two items remain, so index 5 is out of range: the item is null, but the text is an empty
  // string that can be used without a null check.
  EXPECT_EQ(menu.GetItem(5), nullptr);
  EXPECT_STREQ(menu.GetItemText(5), "");

  // Moves the settings off their defaults, so the checks after Clear() can tell a reset from a
  // value that never changed.
  menu.SetPrefix(2);
  menu.SetMultiCheck(true);
  menu.SetChosenItemIdx(1);
  menu.Clear();
  EXPECT_EQ(menu.NItems(), 0);
  EXPECT_EQ(menu.GetPrefix(), 0);
  EXPECT_EQ(menu.GetChosenItemIdx(), -1);
  EXPECT_FALSE(menu.GetCanMultiCheck());
  EXPECT_STREQ(menu.GetRootTitle(), "Title");
  // Clear() keeps the title but drops the selection function, so this call has nothing to run and
  // calls stays 0.
  menu.ExecFunction();
  EXPECT_EQ(calls, 0);
}

} // namespace
