// The menu item functions: creating, inserting, reading, changing and deleting items, resource lists, copies.
#include "wemu/wemu-menumodel.h"

#include <cstring>

// The HMENU item functions look a handle up with WemuMenu::FromHandle, find an item with Find, and
// then edit it in place or hand it to the menu object. WEMU_InsertMenu, WEMU_Menu_AddMenuItem and
// WEMU_GenerateMenuFromList all end up in InsertMenuItem, which builds the item, hangs its submenu
// on it and, once it is in the list, copies a destination from a sibling. Attaching a submenu
// takes no new reference: the caller's own passes to the item.
WEMU_MenuResourceIndex* WEMU_curmodule_menuresource_head = nullptr;

namespace
{
// Either bit disables an item, so MF_GRAYED (1) from WEMU_InsertMenu and MFS_GRAYED (3) both work.
constexpr uint32_t kStateDisables = 3;

// Radio items count as text: 0x200 masks to 0, which is MFT_STRING, while 0x800 stays a separator.
bool IsStringType(uint32_t type)
{
  return (type & ~uint32_t(MFT_RADIOCHECK)) == MFT_STRING;
}

// An item inherits its destination from the first sibling that has one (the first six and the last five of a long
// menu are looked at).
void InheritDestination(WemuMenu* menu, WemuMenuItem* item)
{
  const size_t n = menu->mItems.size();
  for (size_t i = 0; i < n; i++)
  {
    // With 20 items, indexes 0 to 5 and 15 to 19 are looked at; below 15 items nothing is skipped.
    if (n >= 15 && i > 5 && i < n - 5) continue;
    WemuMenuItem* other = menu->mItems[i];
    if (other == item) continue;
    const bool hasTarget = other->targetKind != WemuTargetKind::kNone;
    if (other->action == WemuAction::kNone && !hasTarget) continue;
    // A sibling may have only an action or only a target; the item keeps its own value for the
    // other, and the search still ends here.
    if (other->action != WemuAction::kNone) item->action = other->action;
    if (hasTarget)
    {
      item->targetKind = other->targetKind;
      item->targetWindow = other->targetWindow;
      item->receiver = other->receiver;
    }
    return;
  }
}

// A submenu may hang from one item only, and never inside itself.
bool CanAttach(WemuMenu* menu, WemuMenu* sub)
{
  if (!sub || sub->mParentItem) return false;
  // The climb starts at the menu itself, so hanging a menu inside itself is refused as well as
  // hanging one of its ancestors. A loop would make the recursive Find and WEMU_DuplicateMenu run
  // without end.
  for (WemuMenu* m = menu; m; m = m->ParentMenu())
    if (m == sub) return false;
  return true;
}

// The reference count is left alone: the item takes over the caller's reference and gives it up
// when the item is destroyed.
void AttachSubmenu(WemuMenuItem* item, WemuMenu* sub)
{
  item->submenu = sub;
  sub->mParentItem = item;
}

WemuMenuItem* CopyItem(const WemuMenuItem* source, WemuMenu* owner)
{
  WemuMenuItem* item = WemuNewMenuItem(owner);
  // The assignment below overwrites every field, so the new serial is saved first;
  // WemuIsLiveMenuItem tells items apart by it.
  const uint64_t serial = item->serial;
  *item = *source;
  item->serial = serial;
  item->owner = owner;
  // Cleared so that two items never own one submenu, which would then be released twice; the copy
  // gets a duplicate of its own.
  item->submenu = nullptr;
  if (source->submenu) AttachSubmenu(item, WemuMenu::FromHandle(WEMU_DuplicateMenu(source->submenu->Handle())));
  return item;
}
} // namespace

HMENU CreatePopupMenu()
{
  return WemuMenu::Create()->Handle();
}

HMENU CreatePopupMenuEx(const char* title)
{
  WemuMenu* menu = WemuMenu::Create();
  // Only the title part is kept: "&File" is stored as "File".
  if (title) menu->mTitle = WemuParseCaption(title, false).title;
  return menu->Handle();
}

void DestroyMenu(HMENU hmenu)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  if (!menu) return;
  // Comes before Release, which may delete the menu, or leave it to an item or window that also
  // holds a reference.
  WEMU_SetMenuDestination(hmenu, nullptr);
  menu->Release();
}

int GetMenuItemCount(HMENU hmenu)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  return menu ? int(menu->mItems.size()) : 0;
}

HMENU GetSubMenu(HMENU hmenu, int pos)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  WemuMenuItem* item = menu ? menu->Find(pos, true) : nullptr;
  return item && item->submenu ? item->submenu->Handle() : nullptr;
}

int GetMenuItemID(HMENU hmenu, int pos)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  WemuMenuItem* item = menu ? menu->Find(pos, true) : nullptr;
  if (!item) return 0;
  // -1 marks a submenu; a position outside the menu gives 0.
  return item->submenu ? -1 : item->tag;
}

// Without byPosition, pos is the id of the item to insert before. That id is looked for in this
// menu only, not in its submenus, and a position or id that is not found means the end.
BOOL InsertMenuItem(HMENU hmenu, int pos, BOOL byPosition, MENUITEMINFO* info)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  if (!menu || !info) return 0;
  WemuMenu* sub = (info->fMask & MIIM_SUBMENU) ? WemuMenu::FromHandle(info->hSubMenu) : nullptr;
  // Refused before an item exists, so nothing has to be undone and the caller still owns the
  // submenu. A null hSubMenu passes and gives an item without one.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !CanAttach(menu, sub)) return 0;

  size_t index = menu->mItems.size();
  if (byPosition)
  {
    if (pos >= 0 && size_t(pos) < index) index = size_t(pos);
  }
  else
    for (size_t i = 0; i < menu->mItems.size(); i++)
      if (menu->mItems[i]->tag == pos)
      {
        index = i;
        break;
      }

  WemuMenuItem* item = WemuNewMenuItem(menu);
  const bool withKey = !(info->fMask & MIIM_NOACCEL);
  if (IsStringType(info->fType))
    WemuApplyCaption(item, info->dwTypeData ? info->dwTypeData : "(null)", withKey, false);
  else if (info->fType == MFT_BITMAP)
    item->title = "(no image)"; // icons are not drawn in menus here
  else
    item->separator = true;
  if (sub)
  {
    // Runs after the caption is parsed, so the submenu gets the title without the "&" marks or the
    // key label.
    if (IsStringType(info->fType)) sub->mTitle = item->title;
    AttachSubmenu(item, sub);
  }
  if (info->fMask & MIIM_STATE)
  {
    item->enabled = (info->fState & kStateDisables) == 0;
    item->checked = (info->fState & MFS_CHECKED) != 0;
  }
  if (info->fMask & MIIM_DATA)
  {
    item->hasData = true;
    item->data = info->dwItemData;
  }
  if (info->fMask & MIIM_ID) item->tag = int32_t(info->wID);
  menu->Insert(item, index);
  InheritDestination(menu, item);
  return 1;
}

BOOL WEMU_InsertMenu(HMENU menu, int pos, unsigned flags, uintptr_t idOrSubmenu, const char* text)
{
  MENUITEMINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_STATE | MIIM_TYPE;
  // The remaining flags serve as state bits: 0x409 becomes 9, an item that is disabled and
  // checked.
  info.fState = flags & ~unsigned(MF_BYPOSITION);
  info.dwTypeData = const_cast<char*>(text);
  if (flags & MF_POPUP)
  {
    // For a popup, idOrSubmenu is a handle, so MIIM_ID is dropped to keep the pointer out of the
    // tag.
    info.fMask = (info.fMask | MIIM_SUBMENU) & ~uint32_t(MIIM_ID);
    info.hSubMenu = reinterpret_cast<HMENU>(idOrSubmenu);
    info.fState &= ~unsigned(MF_POPUP);
  }
  else
    info.wID = uint32_t(idOrSubmenu);
  if (flags & MF_SEPARATOR)
  {
    // Replaces the whole mask, so a separator carries no id, state or submenu even when MF_POPUP
    // was given too.
    info.fMask = MIIM_TYPE;
    info.fType = MFT_SEPARATOR;
  }
  else if (flags & MF_BITMAP)
    info.fType = MFT_BITMAP;
  return InsertMenuItem(menu, pos, (flags & MF_BYPOSITION) != 0, &info);
}

void WEMU_Menu_AddMenuItem(HMENU menu, const char* text, int id, int flags)
{
  MENUITEMINFO info{};
  info.cbSize = sizeof(info);
  if (!text)
  {
    info.fMask = MIIM_TYPE;
    info.fType = MFT_SEPARATOR;
  }
  else
  {
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_TYPE;
    info.wID = uint32_t(id);
    info.fState = flags ? uint32_t(MFS_GRAYED) : 0u;
    info.dwTypeData = const_cast<char*>(text);
  }
  InsertMenuItem(menu, GetMenuItemCount(menu), 1, &info);
}

int AddMenuItem(HMENU hmenu, int pos, const char* text, int id)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  if (!menu) return -1;
  if (pos < 0 || size_t(pos) > menu->mItems.size()) return 0;
  WemuMenuItem* item = WemuNewMenuItem(menu);
  // The text is stored unparsed: "&" and TAB stay in the title and no key equivalent is read,
  // unlike in InsertMenuItem.
  item->title = text ? text : "";
  item->tag = id;
  menu->Insert(item, size_t(pos));
  InheritDestination(menu, item);
  return 0;
}

BOOL GetMenuItemInfo(HMENU hmenu, int idOrPos, BOOL byPosition, MENUITEMINFO* info)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  WemuMenuItem* item = menu && info ? menu->Find(idOrPos, byPosition != 0) : nullptr;
  if (!item) return 0;
  if (info->fMask & MIIM_TYPE)
  {
    // An item remembers only whether it is a separator, so radio and bitmap items read back as
    // MFT_STRING.
    info->fType = item->separator ? MFT_SEPARATOR : MFT_STRING;
    if (!item->separator && info->dwTypeData && info->cch)
    {
      // cch counts the terminator: with cch 5, "Options" is cut to "Opti" plus the zero. A cch of
      // 0 is kept out above because cch - 1 would wrap around.
      const size_t n = std::min<size_t>(item->title.size(), info->cch - 1);
      memcpy(info->dwTypeData, item->title.data(), n);
      info->dwTypeData[n] = 0;
    }
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = item->hasData ? item->data : 0;
  if (info->fMask & MIIM_STATE)
    info->fState = (item->checked ? uint32_t(MFS_CHECKED) : 0u) | (item->enabled ? 0u : uint32_t(MFS_GRAYED));
  if (info->fMask & MIIM_ID) info->wID = uint32_t(item->tag);
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = item->submenu ? item->submenu->Handle() : nullptr;
  return 1;
}

BOOL SetMenuItemInfo(HMENU hmenu, int idOrPos, BOOL byPosition, MENUITEMINFO* info)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  WemuMenuItem* item = menu && info ? menu->Find(idOrPos, byPosition != 0) : nullptr;
  if (!item) return 0;
  // Checked before the first change, so a refused submenu leaves the item as it was. The item's
  // present submenu may be passed again although it already has a parent.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu)
  {
    WemuMenu* sub = WemuMenu::FromHandle(info->hSubMenu);
    if (sub != item->submenu && !CanAttach(item->owner, sub)) return 0;
  }
  // The caption comes before the submenu step, so that a newly attached submenu takes the new
  // title.
  if ((info->fMask & MIIM_TYPE) && IsStringType(info->fType) && info->dwTypeData)
    WemuApplyCaption(item, info->dwTypeData, !(info->fMask & MIIM_NOACCEL), (info->fMask & MIIM_NOACCEL) != 0);
  if (info->fMask & MIIM_SUBMENU)
  {
    // A null handle detaches the present submenu.
    WemuMenu* sub = WemuMenu::FromHandle(info->hSubMenu);
    if (sub != item->submenu)
    {
      // The old submenu goes back to the caller with the item's reference.
      if (WemuMenu* old = item->submenu) old->mParentItem = nullptr;
      item->submenu = nullptr;
      if (sub)
      {
        sub->mTitle = item->title;
        AttachSubmenu(item, sub);
      }
    }
  }
  if (info->fMask & MIIM_STATE)
  {
    item->enabled = (info->fState & kStateDisables) == 0;
    item->checked = (info->fState & MFS_CHECKED) != 0;
  }
  if (info->fMask & MIIM_ID) item->tag = int32_t(info->wID);
  if (info->fMask & MIIM_DATA)
  {
    item->hasData = true;
    item->data = info->dwItemData;
  }
  menu->Changed();
  return 1;
}

namespace
{
// A position counts in this menu only, but an id is also searched for in the submenus. That is why
// the callers go through item->owner and not through the menu they were given.
WemuMenuItem* FindForFlags(HMENU hmenu, int idOrPos, int flags)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  return menu ? menu->Find(idOrPos, (flags & MF_BYPOSITION) != 0) : nullptr;
}
} // namespace

bool SetMenuItemText(HMENU hmenu, int idOrPos, int flags, const char* text)
{
  WemuMenuItem* item = FindForFlags(hmenu, idOrPos, flags);
  if (!item) return false;
  const bool keep = (unsigned(flags) & MIIM_NOACCEL) != 0;
  WemuApplyCaption(item, text ? text : "", !keep, keep);
  item->owner->Changed();
  return true;
}

bool EnableMenuItem(HMENU hmenu, int idOrPos, int flags)
{
  WemuMenuItem* item = FindForFlags(hmenu, idOrPos, flags);
  if (!item) return false;
  item->enabled = (flags & MF_GRAYED) == 0;
  item->owner->Changed();
  return true;
}

bool CheckMenuItem(HMENU hmenu, int idOrPos, int flags)
{
  WemuMenuItem* item = FindForFlags(hmenu, idOrPos, flags);
  if (!item) return false;
  item->checked = (flags & MF_CHECKED) != 0;
  item->owner->Changed();
  return true;
}

bool SetMenuItemModifier(HMENU hmenu, int idOrPos, int flags, int code, unsigned accelFlags)
{
  WemuMenuItem* item = FindForFlags(hmenu, idOrPos, flags);
  if (!item) return false;
  WemuKeyFromVirtualKey(code, accelFlags, item->key, item->modifiers);
  item->owner->Changed();
  return true;
}

bool DeleteMenu(HMENU hmenu, int idOrPos, int flags)
{
  WemuMenuItem* item = FindForFlags(hmenu, idOrPos, flags);
  if (!item) return false;
  item->owner->Remove(item);
  return true;
}

void DrawMenuBar(HWND) {}

HMENU WEMU_LoadMenu(WEMU_MenuResourceIndex* head, const char* resid)
{
  // resid carries an integer, so the pointers themselves are compared, not any text. Each match
  // builds a new menu whose reference belongs to the caller.
  for (WEMU_MenuResourceIndex* rec = head; rec; rec = rec->_next)
    if (rec->resid == resid)
    {
      HMENU menu = CreatePopupMenu();
      if (rec->createFunc) rec->createFunc(menu);
      return menu;
    }
  return nullptr;
}

// Returns how many records were used, the closing one included, so that the caller can step over a
// nested list.
int WEMU_GenerateMenuFromList(HMENU menu, const WEMU_MenuItemRecord* records, int count)
{
  static const char kOpen[] = "/.BO^O:";
  static const char kClose[] = "EN%%%^:";
  int i = 0;
  while (i < count)
  {
    const WEMU_MenuItemRecord& rec = records[i++];
    if (!rec.text)
    {
      WEMU_Menu_AddMenuItem(menu, nullptr, 0, 0);
      continue;
    }
    if (strcmp(rec.text, kClose) == 0) return i;
    if (strncmp(rec.text, kOpen, sizeof(kOpen) - 1) == 0)
    {
      const char* caption = rec.text + sizeof(kOpen) - 1;
      HMENU sub = CreatePopupMenuEx(caption);
      // For the records open, item, item, close, item, the nested call starts at record 1 and
      // returns 3, so i goes from 1 to 4, the item after the close.
      i += WEMU_GenerateMenuFromList(sub, records + i, count - i);
      MENUITEMINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_SUBMENU | MIIM_STATE | MIIM_TYPE;
      info.hSubMenu = sub;
      info.fState = rec.flags ? uint32_t(MFS_GRAYED) : 0u;
      info.dwTypeData = const_cast<char*>(caption);
      // On success the new item owns sub; on failure nobody does, so it is released here.
      if (!InsertMenuItem(menu, GetMenuItemCount(menu), 1, &info)) DestroyMenu(sub);
      continue;
    }
    WEMU_Menu_AddMenuItem(menu, rec.text, rec.id, rec.flags);
  }
  return i + 1; // the list ended without a closing record
}

HMENU WEMU_DuplicateMenu(HMENU hmenu)
{
  WemuMenu* source = WemuMenu::FromHandle(hmenu);
  if (!source) return nullptr;
  WemuMenu* copy = WemuMenu::Create();
  copy->mTitle = source->mTitle;
  copy->mDelegate = source->mDelegate;
  // Items are pushed directly and not through Insert: CopyItem has already set the owner and
  // brought the destination along.
  for (const WemuMenuItem* item : source->mItems) copy->mItems.push_back(CopyItem(item, copy));
  return copy->Handle();
}
