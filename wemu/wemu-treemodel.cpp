// The tree view's item model: look-up, insertion, removal and the flattened rows.
#include "wemu/wemu-treemodel.h"

#include <algorithm>

// Keeps the tree as nested owning lists and derives the rows from it on demand. Look-ups compare
// addresses while walking live items, so a stale pointer is compared but not dereferenced. Row
// numbers are not stored: RowOf and ItemAt flatten the tree anew, so a row number is good only
// until the next insertion, removal or expansion.
bool HTREEITEM__::FindItem(const HTREEITEM__* item, HTREEITEM__** parent, int* index)
{
  for (size_t i = 0; i < children.size(); i++)
    if (children[i].get() == item)
    {
      if (parent) *parent = this;
      if (index) *index = int(i);
      return true;
    }
  for (auto& child : children)
    if (child->FindItem(item, parent, index)) return true;
  return false;
}

bool WemuTreeModel::Find(const HTREEITEM__* item, HTREEITEM__** parent, int* index) const
{
  if (!item) return false;
  for (size_t i = 0; i < mRoots.size(); i++)
    if (mRoots[i].get() == item)
    {
      if (parent) *parent = nullptr;
      if (index) *index = int(i);
      return true;
    }
  for (auto& root : mRoots)
    if (root->FindItem(item, parent, index)) return true;
  return false;
}

HTREEITEM__* WemuTreeModel::Insert(HTREEITEM__* parent, int place, std::unique_ptr<HTREEITEM__> item)
{
  auto& list = List(parent);
  place = std::clamp(place, 0, int(list.size()));
  HTREEITEM__* raw = item.get();
  // The list may move its pointers, but the items stay where they are, so existing handles remain
  // valid.
  list.insert(list.begin() + place, std::move(item));
  return raw;
}

void WemuTreeModel::Remove(HTREEITEM__* parent, int index)
{
  auto& list = List(parent);
  // Erasing the owning pointer frees the whole subtree, so callers must drop pointers into it
  // first.
  if (index >= 0 && size_t(index) < list.size()) list.erase(list.begin() + index);
}

namespace
{
void Flatten(const std::vector<std::unique_ptr<HTREEITEM__>>& list, int depth, std::vector<WemuTreeModel::Shown>& out)
{
  for (const auto& item : list)
  {
    out.push_back(WemuTreeModel::Shown{item.get(), depth});
    // Children follow their parent directly: an expanded A holding B, then C, gives A 0, B 1, C 0.
    if (item->expanded) Flatten(item->children, depth + 1, out);
  }
}
} // namespace

std::vector<WemuTreeModel::Shown> WemuTreeModel::Rows() const
{
  std::vector<Shown> out;
  Flatten(mRoots, 0, out);
  return out;
}

int WemuTreeModel::RowOf(const HTREEITEM__* item) const
{
  const auto rows = Rows();
  for (size_t i = 0; i < rows.size(); i++)
    if (rows[i].item == item) return int(i);
  return -1;
}

HTREEITEM__* WemuTreeModel::ItemAt(int row) const
{
  const auto rows = Rows();
  return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)].item : nullptr;
}
