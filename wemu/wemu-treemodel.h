// The items of a tree view: owning child lists, look-up by handle, expansion and the rows that are shown.
//
// The tree view answers every question from this model; the platform table shows its visible rows. A handle is
// the item's address; every operation that takes a handle first finds it in the tree, so a stale handle is never
// followed. Main thread only.
#pragma once

#include "wemu/wemu.h"

#include <memory>
#include <string>
#include <vector>

struct HTREEITEM__
{
  bool haschildren = false; // shows an expansion triangle
  bool hasText = false;
  std::string text;
  std::vector<std::unique_ptr<HTREEITEM__>> children; // display order
  LPARAM param = 0;
  bool expanded = false;

  // Searches the subtree below this item: its own children first, then each child's subtree in order.
  bool FindItem(const HTREEITEM__* item, HTREEITEM__** parent, int* index);
};
typedef HTREEITEM__* HTREEITEM;

class WemuTreeModel
{
public:
  struct Shown
  {
    HTREEITEM__* item;
    int depth; // 0 for root items
  };

  // Finds an item among the roots (parent null) and then in each root's subtree.
  bool Find(const HTREEITEM__* item, HTREEITEM__** parent, int* index) const;
  bool Contains(const HTREEITEM__* item) const { return item && Find(item, nullptr, nullptr); }
  // The child list of parent (the roots for null).
  std::vector<std::unique_ptr<HTREEITEM__>>& List(HTREEITEM__* parent) { return parent ? parent->children : mRoots; }
  const std::vector<std::unique_ptr<HTREEITEM__>>& Roots() const { return mRoots; }

  // Inserts at place (clamped) into parent's list (the roots for null).
  HTREEITEM__* Insert(HTREEITEM__* parent, int place, std::unique_ptr<HTREEITEM__> item);
  void Remove(HTREEITEM__* parent, int index);
  void Clear() { mRoots.clear(); }

  // The rows shown: every item whose ancestors are all expanded, in display order.
  std::vector<Shown> Rows() const;
  int RowOf(const HTREEITEM__* item) const; // -1 when the item has no row
  HTREEITEM__* ItemAt(int row) const;

private:
  std::vector<std::unique_ptr<HTREEITEM__>> mRoots;
};
