// Menus without a display: captions and key equivalents, resource lists, item edits, copies and lifetimes.
#include "wemu/wemu-menumodel.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr unsigned kCmd = WEMU_MOD_COMMAND, kShift = WEMU_MOD_SHIFT, kOpt = WEMU_MOD_OPTION;

std::string TitleAt(HMENU menu, int pos)
{
  char buf[64] = {};
  MENUITEMINFO info{};
  info.fMask = MIIM_TYPE;
  info.dwTypeData = buf;
  info.cch = sizeof(buf);
  return GetMenuItemInfo(menu, pos, 1, &info) ? buf : "<none>";
}

// Reaches the model's own item for fields that the menu functions do not report, such as key and
// action. The menu must be alive, because the result of FromHandle is used unchecked. The item may
// be null, and the pointer must not be used after the item or its menu is deleted.
WemuMenuItem* ItemAt(HMENU menu, int idOrPos, bool byPosition = true)
{
  return WemuMenu::FromHandle(menu)->Find(idOrPos, byPosition);
}

// The host's menu resource: File, Debug and Help popups.
const WEMU_MenuItemRecord kHostMenu[] = {
    {"/.BO^O:&File", 0, 0},
    {"&Preferences...\tCtrl+,", 40006, 0},
    {"&Quit", 40007, 0},
    {"EN%%%^:", 0, 0},
    {"/.BO^O:&Debug", 0, 0},
    {"&Live Edit Mode\tCtrl+E", 40025, 0},
    {"&Show Control Bounds\tCtrl+B", 40028, 0},
    {"&Show Drawn Area\tCtrl+D", 40026, 0},
    {"&Show FPS\tCtrl+F", 40027, 0},
    {"EN%%%^:", 0, 0},
    {"/.BO^O:&Help", 0, 0},
    {"&About", 40005, 0},
    {"&Read Manual", 40008, 0},
    {"EN%%%^:", 0, 0},
};
void CreateHostMenu(HMENU menu)
{
  // The 14 is the number of records in kHostMenu and the result is one more, so both numbers
  // change when a record is added.
  EXPECT_EQ(WEMU_GenerateMenuFromList(menu, kHostMenu, 14), 15);
}
WEMU_MenuResourceIndex sHostMenuRes{MAKEINTRESOURCE(40004), CreateHostMenu, nullptr};

// Removes the commands and trailing separators of a popup, then the popup, as the host folds its resource.
void Prune(HMENU menu, std::initializer_list<int> ids)
{
  // Works on position 1 each time. Because the popup itself is deleted at the end, the next one
  // slides into that position and a second call handles it.
  HMENU sub = GetSubMenu(menu, 1);
  for (int id : ids) DeleteMenu(sub, id, 0);
  // Separators report id 0 and are removed from the end until a command or nothing remains. In the
  // Debug popup 40028 is left and stops the loop, then goes away with the popup. The count is
  // tested first so that the index never becomes -1.
  while (GetMenuItemCount(sub) > 0 && GetMenuItemID(sub, GetMenuItemCount(sub) - 1) == 0)
    DeleteMenu(sub, GetMenuItemCount(sub) - 1, MF_BYPOSITION);
  // This releases sub as well, so it must come last.
  DeleteMenu(menu, 1, MF_BYPOSITION);
}
} // namespace

// Splits a caption at the tab into a title and a key equivalent. Ctrl becomes the command
// modifier, and Shift with a letter gives the capital letter instead of a shift modifier. Function
// keys count up from F1 at 0xF704, so F24 is 0xF704 + 23 = 0xF71B, and F25 is no longer accepted.
// Key names match in any case, but a single lower-case letter such as "Ctrl+z" gives no key.
TEST(MenuCaption, TitlesAndKeyEquivalents)
{
  struct Case
  {
    const char* caption;
    const char* title;
    unsigned key;
    unsigned modifiers;
  };
  const Case cases[] = {
      {"&File", "File", 0, 0},
      {"A&&B", "A&B", 0, 0},
      {"Save\tCtrl+S", "Save", 's', kCmd},
      {"Save As\tCtrl+Shift+S", "Save As", 'S', kCmd},
      {"Zoom\tCtrl+=", "Zoom", 0, 0},
      {"Refresh\tF5", "Refresh", 0xF708, 0},
      {"Far\tAlt+F24", "Far", 0xF71B, kOpt},
      {"Too far\tF25", "Too far", 0, 0},
      {"Undo\tCtrl+z", "Undo", 0, 0},
      {"Next\tIns, Shift+Ins", "Next", 0xF727, kShift},
      {"Prefs\tCtrl+,", "Prefs", ',', kCmd},
      {"Zap\tshift+DELETE", "Zap", 0xF728, kShift},
      {"Tab 2\tCtrl+2 extra", "Tab 2", '2', kCmd},
      {"Half\tCtrl+", "Half", 0, 0},
      {"Mod\tCtrl+Alt", "Mod", 0xF700, kCmd | kOpt},
      {"Go\tPgDn", "Go", 0xF72D, 0},
  };
  for (const Case& c : cases)
  {
    const WemuCaption parsed = WemuParseCaption(c.caption, true);
    EXPECT_EQ(parsed.title, c.title) << c.caption;
    EXPECT_EQ(parsed.key, c.key) << c.caption;
    // Without a key the modifiers have no effect, so their value is left open here.
    if (c.key)
    {
      EXPECT_EQ(parsed.modifiers, c.modifiers) << c.caption;
    }
  }
  // With false as the second argument the label after the tab yields no key.
  EXPECT_EQ(WemuParseCaption("Save\tCtrl+S", false).key, 0u);
  // Titles are cut at 1023 characters.
  EXPECT_EQ(WemuParseCaption(std::string(2000, 'x').c_str(), true).title.size(), 1023u);
}

// Does for accelerator codes what the caption parser does for text. Shift turns S into a capital
// but stays a modifier with a function key such as 112. The delete key, 46, gives 127 here, while
// the caption "DELETE" gives 0xF728.
TEST(MenuCaption, KeyEquivalentsOfVirtualKeys)
{
  struct Case
  {
    int code;
    unsigned flags;
    unsigned key;
    unsigned modifiers;
  };
  const Case cases[] = {
      {'S', FVIRTKEY | FCONTROL, 's', kCmd},
      {'S', FVIRTKEY | FCONTROL | FSHIFT, 'S', kCmd},
      {112, FVIRTKEY | FSHIFT, 0xF704, kShift},
      {46, FVIRTKEY, 127, 0},
      {38, FVIRTKEY | FALT, 0xF700, kOpt},
      {'+', 0, '+', 0},
      {'+', FVIRTKEY | FCONTROL, 0, kCmd}, // no key, the modifiers still set
      {'1', FVIRTKEY | FLWIN, '1', WEMU_MOD_CONTROL},
  };
  for (const Case& c : cases)
  {
    // Both outputs start at 99, so the function has to write them even when the answer is 0.
    unsigned key = 99, modifiers = 99;
    WemuKeyFromVirtualKey(c.code, c.flags, key, modifiers);
    EXPECT_EQ(key, c.key) << c.code;
    EXPECT_EQ(modifiers, c.modifiers) << c.code;
  }
}

TEST(MenuModel, ResourceListBuildsPopupsWithTitlesIdsAndKeys)
{
  // A resource index answers only to its own id, so 40003 finds nothing.
  EXPECT_EQ(WEMU_LoadMenu(&sHostMenuRes, MAKEINTRESOURCE(40003)), nullptr);
  HMENU menu = WEMU_LoadMenu(&sHostMenuRes, MAKEINTRESOURCE(40004));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(TitleAt(menu, 0), "File");
  EXPECT_EQ(TitleAt(menu, 2), "Help");
  // GetMenuItemID gives -1 for an item with a submenu and 0 for a position beyond the end. A
  // separator gives 0 too, so 0 alone does not show which of the two it was.
  EXPECT_EQ(GetMenuItemID(menu, 1), -1);
  EXPECT_EQ(GetMenuItemID(menu, 3), 0);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 1), 3), 40027);
  EXPECT_EQ(WemuMenu::FromHandle(GetSubMenu(menu, 0))->mTitle, "File");
  WemuMenuItem* prefs = ItemAt(menu, 40006, false); // found in a submenu by command
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->title, "Preferences...");
  EXPECT_EQ(prefs->key, unsigned(','));
  EXPECT_EQ(prefs->modifiers, kCmd);
  EXPECT_EQ(ItemAt(menu, 40006, true), nullptr); // by position never looks into submenus

  // A list without its closing record: every record is used, and the count is one more.
  HMENU open = CreatePopupMenu();
  // Starts at the record "&About" and passes two records, which leaves out the one that closes the
  // popup.
  EXPECT_EQ(WEMU_GenerateMenuFromList(open, kHostMenu + 11, 2), 3);
  EXPECT_EQ(GetMenuItemCount(open), 2);
  DestroyMenu(open);
  DestroyMenu(menu);
}

TEST(MenuModel, HostFoldLeavesExactlyTheApplicationMenuAndACopyIsIndependent)
{
  HMENU app = WEMU_CreateApplicationMenu("Ardelon4");
  HMENU copy = WEMU_DuplicateMenu(app);
  HMENU res = WEMU_LoadMenu(&sHostMenuRes, MAKEINTRESOURCE(40004));
  // Stops before the last popup: with three items i takes 0 and 1, so File and Debug are copied
  // and Help is not.
  for (int i = 0; i <= GetMenuItemCount(res) - 2; i++)
  {
    HMENU sub = GetSubMenu(res, i);
    char title[1024] = {};
    MENUITEMINFO info{};
    info.fMask = MIIM_TYPE;
    info.dwTypeData = title;
    info.cch = sizeof(title);
    GetMenuItemInfo(res, i, 1, &info);
    // The record that was just filled with the title is used again for the insertion, now with the
    // submenu added to its mask.
    info.fMask = MIIM_STATE | MIIM_TYPE | MIIM_SUBMENU;
    // The popup still belongs to res, and a submenu cannot hang from two items, so a duplicate is
    // inserted. That duplicate then belongs to copy and is released with it.
    info.hSubMenu = WEMU_DuplicateMenu(sub);
    ASSERT_EQ(InsertMenuItem(copy, i + 1, 1, &info), 1);
  }
  ASSERT_EQ(GetMenuItemCount(copy), 3);
  EXPECT_EQ(TitleAt(copy, 1), "File");
  // File is at position 1 for the first call and Debug for the second. Swapping the two calls
  // would leave the ids looked up in the wrong popup.
  Prune(copy, {40007, 40006});
  Prune(copy, {40025, 40026, 40027});
  ASSERT_EQ(GetMenuItemCount(copy), 1);
  HMENU appItems = GetSubMenu(copy, 0);
  ASSERT_EQ(GetMenuItemCount(appItems), 7);
  std::vector<int> ids;
  for (int i = 0; i < 7; i++) ids.push_back(GetMenuItemID(appItems, i));
  // The zeros are the separators between the groups of commands.
  EXPECT_EQ(ids, (std::vector<int>{40005, 40008, 0, 40006, 40009, 0, 40007}));
  EXPECT_EQ(ItemAt(copy, 40007, false)->key, unsigned('q'));
  EXPECT_EQ(ItemAt(copy, 40007, false)->action, WemuAction::kSysCommand);

  // Editing the copy leaves the source alone.
  DeleteMenu(copy, 40005, 0);
  // The new caption has no tab, so it replaces title and key together.
  SetMenuItemText(copy, 40006, 0, "Settings");
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(app, 0)), 7);
  EXPECT_EQ(ItemAt(app, 40006, false)->title, "Preferences...");
  EXPECT_EQ(ItemAt(app, 40006, false)->key, unsigned(','));
  EXPECT_EQ(ItemAt(copy, 40006, false)->key, 0u); // a caption without a label clears the key
  DestroyMenu(res);
  DestroyMenu(copy);
  DestroyMenu(app);
}

TEST(MenuModel, ItemEditsStatesAndSubmenuOwnership)
{
  HMENU menu = CreatePopupMenu();
  WEMU_Menu_AddMenuItem(menu, "One\tCtrl+1", 1, 0);
  // A null caption makes a separator.
  WEMU_Menu_AddMenuItem(menu, nullptr, 0, 0);
  WEMU_Menu_AddMenuItem(menu, "Three", 3, 1);
  EXPECT_FALSE(ItemAt(menu, 3, false)->enabled);
  EXPECT_TRUE(EnableMenuItem(menu, 3, 2)); // disabled-but-not-grayed enables here
  EXPECT_TRUE(ItemAt(menu, 3, false)->enabled);
  EXPECT_TRUE(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED));
  EXPECT_TRUE(CheckMenuItem(menu, 3, MF_CHECKED));
  EXPECT_FALSE(CheckMenuItem(menu, 99, MF_CHECKED));
  MENUITEMINFO state{};
  state.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
  // The third argument selects the lookup: 1 reads by position, 0 by command id.
  ASSERT_TRUE(GetMenuItemInfo(menu, 0, 1, &state));
  EXPECT_EQ(state.fState, uint32_t(MFS_GRAYED));
  EXPECT_EQ(state.wID, 1u);
  ASSERT_TRUE(GetMenuItemInfo(menu, 1, 1, &state));
  EXPECT_EQ(state.fType, uint32_t(MFT_SEPARATOR));
  ASSERT_TRUE(GetMenuItemInfo(menu, 3, 0, &state));
  EXPECT_EQ(state.fState, uint32_t(MFS_CHECKED));

  // The title is cut to the caller's buffer.
  char small[4];
  MENUITEMINFO text{};
  text.fMask = MIIM_TYPE;
  text.dwTypeData = small;
  text.cch = sizeof(small);
  GetMenuItemInfo(menu, 3, 0, &text);
  EXPECT_STREQ(small, "Thr");

  // Insert by command goes before that id; position beyond the end appends; AddMenuItem checks its range.
  EXPECT_EQ(WEMU_InsertMenu(menu, 3, 0, 2, "Two"), 1);
  EXPECT_EQ(GetMenuItemID(menu, 2), 2);
  EXPECT_EQ(WEMU_InsertMenu(menu, 99, MF_BYPOSITION, 4, "Four"), 1);
  EXPECT_EQ(GetMenuItemID(menu, 4), 4);
  // Unlike WEMU_InsertMenu, which appended at position 99, AddMenuItem refuses position 9 in a
  // menu of five items and leaves the count alone.
  EXPECT_EQ(AddMenuItem(menu, 9, "Far", 9), 0);
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(AddMenuItem(nullptr, 0, "x", 1), -1);

  // A submenu handed to an item belongs to it; replacing it hands the old one back alive.
  HMENU sub = CreatePopupMenu();
  WEMU_Menu_AddMenuItem(sub, "Deep", 77, 0);
  // With MF_POPUP the id argument carries the submenu's handle. The submenu also takes over the
  // caption as its own title, without the ampersand.
  EXPECT_EQ(WEMU_InsertMenu(menu, 0, MF_POPUP | MF_BYPOSITION, reinterpret_cast<uintptr_t>(sub), "&Sub"), 1);
  EXPECT_EQ(WemuMenu::FromHandle(sub)->mTitle, "Sub");
  EXPECT_EQ(GetMenuItemID(menu, 0), -1);
  // The same submenu cannot hang from a second item, nor inside itself.
  EXPECT_EQ(WEMU_InsertMenu(menu, 0, MF_POPUP, reinterpret_cast<uintptr_t>(sub), "Again"), 0);
  // The menu already contains sub, so hanging it inside sub would make a loop that a recursive
  // search or release could not finish.
  EXPECT_EQ(WEMU_InsertMenu(sub, 0, MF_POPUP, reinterpret_cast<uintptr_t>(menu), "Loop"), 0);
  HMENU other = CreatePopupMenu();
  MENUITEMINFO swap{};
  swap.fMask = MIIM_SUBMENU;
  swap.hSubMenu = other;
  ASSERT_TRUE(SetMenuItemInfo(menu, 0, 1, &swap));
  EXPECT_EQ(GetSubMenu(menu, 0), other);
  ASSERT_NE(WemuMenu::FromHandle(sub), nullptr);
  // The old submenu is detached, not destroyed. From here on the caller owns it, which is why the
  // test destroys it itself.
  EXPECT_EQ(WemuMenu::FromHandle(sub)->mParentItem, nullptr);
  EXPECT_FALSE(SetMenuItemModifier(menu, 77, 0, 'K', FVIRTKEY | FCONTROL)); // the handed-back menu is not searched
  DestroyMenu(sub);

  // Deleting the item releases its submenu with it.
  EXPECT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
  // A handle whose menu has been released looks up as null, so the test can ask about it without
  // touching freed memory.
  EXPECT_EQ(WemuMenu::FromHandle(other), nullptr);
  EXPECT_FALSE(DeleteMenu(menu, 12345, 0));
  DestroyMenu(menu);
  EXPECT_EQ(WemuMenu::FromHandle(menu), nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 0);
}

TEST(MenuModel, NewItemsInheritTheirSiblingsDestinationAndUntaggedItemsKeepTheirs)
{
  HMENU app = WEMU_CreateApplicationMenu("App");
  HMENU items = GetSubMenu(app, 0);
  // The new item copies action and target from the items already in the popup, so it has to be
  // added after them.
  WEMU_Menu_AddMenuItem(items, "Later", 40100, 0);
  EXPECT_EQ(ItemAt(items, 40100, false)->action, WemuAction::kSysCommand);
  EXPECT_EQ(ItemAt(items, 40100, false)->targetKind, WemuTargetKind::kApplication);
  WemuMenuItem* untagged = ItemAt(items, 2); // the separator
  // The separator gets an action but no target, which sets it apart from its neighbours before the
  // destination changes.
  untagged->action = WemuAction::kSysCommand;
  // Called on the top menu, the change reaches the items of its submenu.
  WEMU_SetMenuDestination(app, nullptr);
  EXPECT_EQ(ItemAt(items, 40100, false)->targetKind, WemuTargetKind::kNone);
  EXPECT_EQ(untagged->action, WemuAction::kSysCommand);
  DestroyMenu(app);
}
