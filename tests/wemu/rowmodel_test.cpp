// The list view's row model and the tree view's item model as tables: sorted places, the stable sort with its
// selection, insertion and removal moving the selection, the wrapping text search, look-up and shown rows.
#include "wemu/wemu-rowmodel.h"
#include "wemu/wemu-treemodel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Each row gets one cell and its starting index as param, so a comparator that sees params sorts
// by the original places.
WemuRowModel Rows(const std::vector<std::string>& texts)
{
  WemuRowModel model;
  for (const std::string& t : texts)
  {
    WEMU_ListView_Row row;
    row.cells.resize(1);
    row.cells[0].text = t;
    row.param = LPARAM(model.Count());
    model.Insert(model.Count(), std::move(row));
  }
  return model;
}

// "a b* c " stands for three rows with the middle one selected; each row ends in a space, the last
// one too.
std::string Texts(const WemuRowModel& model)
{
  std::string out;
  for (int i = 0; i < model.Count(); i++)
    out += std::string(model.CellText(i, 0)) + (model.IsSelected(i) ? "*" : "") + " ";
  return out;
}
} // namespace

TEST(RowModel, SortedPlaceKeepsEveryListInOrder)
{
  // Against a plain search: for any sorted list of distinct keys, a new key goes where it keeps the order, and
  // an existing key goes at its equal row.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 400; trial++)
  {
    const int n = int(rng() % 12);
    std::vector<int> keys;
    // Steps of ten with a jitter of 0 to 4 keep the keys distinct and rising without a sort.
    for (int i = 0; i < n; i++) keys.push_back(int(i * 10 + rng() % 5));
    // Reaches from -5 to n * 10 + 14, so keys before the first row and after the last come up as
    // well.
    const int key = int(rng() % (n * 10 + 20)) - 5;
    const int place = WemuRowModel::SortedPlace(
        n, [&](int row) { return key < keys[size_t(row)] ? -1 : (key > keys[size_t(row)] ? 1 : 0); });
    SCOPED_TRACE(testing::Message() << "n " << n << " key " << key << " place " << place);
    ASSERT_GE(place, 0);
    ASSERT_LE(place, n);
    // The neighbours on both sides must enclose the key; at place 0 or n one of them does not
    // exist.
    if (place > 0)
    {
      EXPECT_LE(keys[size_t(place - 1)], key);
    }
    if (place < n)
    {
      EXPECT_GE(keys[size_t(place)], key);
    }
  }
}

TEST(RowModel, SortIsStableAndTheSelectionTravels)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> texts;
    std::vector<int> selected; // before the sort
    int (*compare)(LPARAM, LPARAM);
    const char* expect; // texts after, * selected
    int expectSelectedRow;
  } cases[] = {
      {"all equal keep order and selection", {"a", "b", "c"}, {1}, [](LPARAM, LPARAM) { return 0; }, "a b* c ", 1},
      {"reverse by param",
       {"a", "b", "c", "d"},
       {0, 2},
       [](LPARAM x, LPARAM y) { return int(y - x); },
       "d c* b a* ",
       1},
      {"parity, stable inside",
       {"0", "1", "2", "3", "4"},
       {3},
       [](LPARAM x, LPARAM y) { return int(x % 2 - y % 2); },
       "0 2 4 1 3* ",
       4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    WemuRowModel model = Rows(c.texts);
    // true keeps the rows selected earlier, which the reverse case needs for its rows 0 and 2.
    for (int s : c.selected) model.Select(s, true);
    model.Sort(c.compare);
    EXPECT_EQ(Texts(model), c.expect);
    // In the reverse case params 0 1 2 3 become 3 2 1 0, so the selected a and c end at rows 3 and
    // 1, and SelectedRow gives the first of them, 1.
    EXPECT_EQ(model.SelectedRow(), c.expectSelectedRow);
  }
}

TEST(RowModel, InsertAndRemoveMoveTheSelectionWithItsRows)
{
  WemuRowModel model = Rows({"a", "b", "c"});
  model.Select(2, false);
  WEMU_ListView_Row row;
  row.cells.resize(1);
  row.cells[0].text = "x";
  // Goes in above the selected row 2, which must become row 3.
  EXPECT_EQ(model.Insert(1, row), 1);
  EXPECT_EQ(Texts(model), "a x b c* ");
  EXPECT_EQ(model.SelectedRow(), 3);
  EXPECT_EQ(model.Insert(99, row), 4); // clamped: appends
  model.Remove(0);
  EXPECT_EQ(Texts(model), "x b c* x ");
  EXPECT_EQ(model.SelectedRow(), 2);
  // Removing the selected row clears the selection; it does not pass to a neighbour.
  model.Remove(2);
  EXPECT_EQ(model.SelectedRow(), -1);
  EXPECT_EQ(model.SelectedCount(), 0);
}

TEST(RowModel, CellsBeyondARowReadEmptyAndPadOnWrite)
{
  WemuRowModel model = Rows({"a"});
  EXPECT_STREQ(model.CellText(0, 3), "");
  EXPECT_STREQ(model.CellText(5, 0), "");
  // Cell is the writing access: it grows the row to four cells, where CellText reads past the end
  // without adding any.
  model.Cell(0, 3).text = "d";
  EXPECT_EQ(model.Row(0).cells.size(), 4u);
  EXPECT_STREQ(model.CellText(0, 2), "");
  EXPECT_STREQ(model.CellText(0, 3), "d");
}

TEST(RowModel, FindExactWrapsOnceIgnoringCase)
{
  const WemuRowModel model = Rows({"Alpha", "beta", "ALPHA", "gamma"});
  struct Case
  {
    // The start row itself is tried last: from 0 "alpha" finds row 2, while "GAMMA" from 3 goes
    // round the whole list to find row 3 again. A negative start searches from row 0.
    int start;
    const char* text;
    int expect;
  } cases[] = {
      {-1, "alpha", 0}, {0, "alpha", 2},  {2, "alpha", 0}, {3, "alpha", 0}, // from the last row: 0 .. last
      {3, "GAMMA", 3},  {1, "delta", -1}, {-5, "Beta", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(model.FindExact(c.start, c.text), c.expect) << c.start << " " << c.text;
}

TEST(TreeModel, FindInsertRemoveAndShownRows)
{
  WemuTreeModel tree;
  auto make = [](const char* text, bool children)
  {
    auto item = std::make_unique<HTREEITEM__>();
    item->text = text;
    item->haschildren = children;
    return item;
  };
  HTREEITEM__* a = tree.Insert(nullptr, 0, make("a", true));
  HTREEITEM__* b = tree.Insert(nullptr, 5, make("b", false)); // clamped: appends
  HTREEITEM__* a1 = tree.Insert(a, 0, make("a1", true));
  // Pushes a1 from index 0 to 1, as the table below expects.
  HTREEITEM__* a0 = tree.Insert(a, 0, make("a0", false));
  HTREEITEM__* a1x = tree.Insert(a1, 0, make("a1x", false));

  struct Case
  {
    HTREEITEM__* item;
    HTREEITEM__* parent;
    int index;
  } cases[] = {{a, nullptr, 0}, {b, nullptr, 1}, {a0, a, 0}, {a1, a, 1}, {a1x, a1, 0}};
  for (const Case& c : cases)
  {
    // Junk starting values show that Find writes both results, a null parent for a top-level item
    // included.
    HTREEITEM__* parent = reinterpret_cast<HTREEITEM__*>(1);
    int index = -1;
    ASSERT_TRUE(tree.Find(c.item, &parent, &index)) << c.item->text;
    EXPECT_EQ(parent, c.parent) << c.item->text;
    EXPECT_EQ(index, c.index) << c.item->text;
  }

  // One dash per level; rows under a collapsed item are left out.
  auto shown = [&]
  {
    std::string out;
    for (const auto& row : tree.Rows()) out += std::string(size_t(row.depth), '-') + row.item->text + " ";
    return out;
  };
  EXPECT_EQ(shown(), "a b ");
  EXPECT_EQ(tree.RowOf(a1x), -1);
  a->expanded = true;
  EXPECT_EQ(shown(), "a -a0 -a1 b ");
  a1->expanded = true;
  EXPECT_EQ(shown(), "a -a0 -a1 --a1x b ");
  EXPECT_EQ(tree.RowOf(b), 4);
  EXPECT_EQ(tree.ItemAt(3), a1x);

  tree.Remove(a, 1); // a1 with its subtree
  // a1x left the tree with its parent, so its pointer is only passed in here, not read through.
  EXPECT_FALSE(tree.Contains(a1x));
  EXPECT_EQ(shown(), "a -a0 b ");
  HTREEITEM__ stranger;
  EXPECT_FALSE(tree.Contains(&stranger));
}
