// Building popup menus: insertion by index or in sorted order, check marks across the tree, pruning.
#include "IGraphics/IPopupMenu.h"

#include "KIT/KIT_AsciiCase.h"

namespace iplugin::igraphics
{

IPopupMenu::IPopupMenu(const char* rootTitle, int prefix, bool multiCheck, std::initializer_list<const char*> items)
    : mPrefix(prefix), mMultiCheck(multiCheck), mTitle(rootTitle)
{
  // The bare call takes the defaults of the flags overload, so the texts land in list order as
  // plain items.
  for (const char* text : items) AddItem(text);
}

IPopupMenu::IPopupMenu(const char* rootTitle, std::initializer_list<const char*> items, IPopupFunction func)
    : mSelectionFunc(std::move(func)), mTitle(rootTitle)
{
  for (const char* text : items) AddItem(text);
}

int IPopupMenu::InsertionPoint(const char* text, int index) const
{
  const int count = NItems();
  if (index == kAppend) return count;
  // Sorted insertion relies on the items already being in case-insensitive order; nothing here
  // sorts them.
  if (index == kSorted)
  {
    // Bisection: an equal text stops the search, so the new item goes directly before the one it met.
    int low = 0, high = count;
    // Items before low sort before the text and items from high on sort after it. For "b" among
    // "a", "c", "d", middle 1 ("c") sets high to 1, middle 0 ("a") sets low to 1, and 1 is
    // returned.
    while (low < high)
    {
      const int middle = (low + high) / 2;
      const int cmp = KIT_CompareNoCase(text ? text : "", mItems[middle]->GetText());
      if (cmp > 0)
        low = middle + 1;
      else if (cmp < 0)
        high = middle;
      else
        return middle;
    }
    return low;
  }
  return index < 0 ? 0 : (index > count ? count : index);
}

IPopupMenu::Item* IPopupMenu::AddItem(Item* item, int index)
{
  if (!item) return nullptr;
  const int at = InsertionPoint(item->GetText(), index);
  // The list holds pointers, so the returned item keeps its address when later insertions shift
  // the vector; it stays valid until the item is removed.
  mItems.insert(mItems.begin() + at, std::unique_ptr<Item>(item));
  return item;
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int flags)
{
  return AddItem(new Item(text, flags), index);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, IPopupMenu* submenu)
{
  // This overwrites a function the submenu already had. Menus nested below it are not reached, nor
  // does a later SetFunction on this menu pass down.
  if (submenu && mSelectionFunc) submenu->SetFunction(mSelectionFunc);
  return AddItem(new Item(text, submenu), index);
}

IPopupMenu::Item* IPopupMenu::GetItem(int index) const
{
  // The range check lets GetChosenItem pass the initial index -1 and get null.
  return index >= 0 && index < NItems() ? mItems[index].get() : nullptr;
}

const char* IPopupMenu::GetItemText(int index) const
{
  const Item* item = GetItem(index);
  return item ? item->GetText() : "";
}

void IPopupMenu::CheckItem(int index, bool checked)
{
  if (Item* item = GetItem(index)) item->SetChecked(checked);
}

void IPopupMenu::SetItemEnabled(int index, bool enabled)
{
  if (Item* item = GetItem(index)) item->SetEnabled(enabled);
}

bool IPopupMenu::IsItemChecked(int index) const
{
  const Item* item = GetItem(index);
  return item && item->GetChecked();
}

// Items are matched by address, so a null chosen clears every mark in the tree.
void IPopupMenu::CheckItemAlone(const Item* chosen)
{
  for (const auto& item : mItems)
  {
    // Clearing comes before the submenu test, so an item that opens a submenu loses its mark too.
    item->SetChecked(false);
    if (IPopupMenu* sub = item->GetSubmenu())
      sub->CheckItemAlone(chosen);
    else if (item.get() == chosen)
      item->SetChecked(true);
  }
}

void IPopupMenu::RemoveEmptySubmenus()
{
  // One level only: a submenu holding nothing but an empty submenu still has one item and stays,
  // so prune inner menus first. Later items move down, which makes indices taken earlier stale.
  std::erase_if(mItems, [](const std::unique_ptr<Item>& item)
                { return item->GetSubmenu() && item->GetSubmenu()->NItems() == 0; });
}

void IPopupMenu::Clear()
{
  mPrefix = 0;
  mChosenIndex = -1;
  mMultiCheck = false;
  mSelectionFunc = nullptr;
  mItems.clear();
}

void IPopupMenu::ExecFunction()
{
  // Calling an empty std::function throws, hence the test.
  if (mSelectionFunc) mSelectionFunc(this);
}

} // namespace iplugin::igraphics
