// Menus on windows: the menu bar outside the client area, its key equivalents, window menus and context menus.
#include "wemu_test_host.h"

#include "wemu/wemu-menumodel.h"

#include "platform/platform_App.h"
#include "platform/Prompts.h"
#include "platform/platform_Menu.h"

namespace
{
class MenuWindowTest : public WemuTest
{
protected:
  HWND NewDialog() { return WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0); }
  static std::vector<WPARAM> Commands()
  {
    std::vector<WPARAM> out;
    for (const Seen& s : gRec.seen)
      if (s.msg == WM_COMMAND) out.push_back(s.wParam);
    return out;
  }
};
} // namespace

TEST_F(MenuWindowTest, WindowMenuIsAMenuBarOutsideTheClientAreaAndItsKeysSendCommands)
{
  HWND dlg = NewDialog();
  ShowWindow(dlg, SW_SHOW);
  RECT before{}, client{};
  GetWindowRect(dlg, &before);
  HMENU menu = WEMU_CreateApplicationMenu("Test");
  ASSERT_EQ(SetMenu(dlg, menu), 1);
  EXPECT_EQ(GetMenu(dlg), menu);
  platform::ProcessPendingEvents();
  WemuWindow* window = WemuWindowFromHandle(dlg);
  EXPECT_GT(window->Platform().MenuBarHeight(), 0.0);
  RECT after{};
  GetWindowRect(dlg, &after);
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.bottom, before.bottom);

  // Ctrl+, and Ctrl+Q reach the window as the commands of their items; a disabled item's key does nothing.
  platform::SendKeyToWindow(window->Platform(), ',', platform::kMenuCommand);
  platform::SendKeyToWindow(window->Platform(), 'q', platform::kMenuCommand);
  platform::ProcessPendingEvents();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{40006, 40007}));
  EnableMenuItem(menu, 40007, MF_GRAYED);
  platform::ProcessPendingEvents();
  gRec.seen.clear();
  platform::SendKeyToWindow(window->Platform(), 'q', platform::kMenuCommand);
  platform::ProcessPendingEvents();
  EXPECT_TRUE(Commands().empty());

  // Taking the menu away removes the bar; the window's destruction releases a menu it still holds.
  EXPECT_EQ(SetMenu(dlg, nullptr), 1);
  platform::ProcessPendingEvents();
  EXPECT_EQ(window->Platform().MenuBarHeight(), 0.0);
  SetMenu(dlg, menu);
  DestroyWindow(dlg);
  platform::ProcessPendingEvents();
}

TEST_F(MenuWindowTest, ContextMenuReturnsOrSendsTheChosenCommandAndTellsTheWindowAsMenusOpen)
{
  HWND dlg = NewDialog();
  ShowWindow(dlg, SW_SHOW);
  HMENU menu = CreatePopupMenu();
  WEMU_Menu_AddMenuItem(menu, "First", 11, 0);
  HMENU sub = CreatePopupMenuEx("More");
  WEMU_Menu_AddMenuItem(sub, "Deep", 0x12345, 0);
  WEMU_InsertMenu(menu, 1, MF_POPUP | MF_BYPOSITION, reinterpret_cast<uintptr_t>(sub), "More");
  // The window adds an item as the submenu opens; the responder picks it.
  gRec.handler = [sub](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
  {
    if (msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == sub && GetMenuItemCount(sub) == 1)
      WEMU_Menu_AddMenuItem(sub, "Added", 12, 0);
    return 0;
  };
  platform::MenuPath path;
  platform::TestPromptResponder responder;
  responder.onMenu = [&path](const platform::MenuPrompt&) { return path; };

  path = {0};
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, dlg, nullptr), 11);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(gRec.Only({WM_INITMENUPOPUP}).size(), 1u);

  gRec.seen.clear();
  path = {1, 1};
  EXPECT_EQ(TrackPopupMenu(menu, 0, 10, 10, 0, dlg, nullptr), 1);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{12}));
  EXPECT_EQ(gRec.Only({WM_INITMENUPOPUP}).size(), 2u);

  // The whole tag travels, not its low 16 bits; with TPM_NONOTIFY no window hears of the menu opening.
  gRec.seen.clear();
  path = {1, 0};
  EXPECT_EQ(TrackPopupMenu(menu, TPM_NONOTIFY, 10, 10, 0, dlg, nullptr), 1);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{0x12345}));
  EXPECT_FALSE(gRec.Saw(WM_INITMENUPOPUP));

  gRec.seen.clear();
  path = {};
  EXPECT_EQ(TrackPopupMenu(menu, 0, 10, 10, 0, dlg, nullptr), 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(TrackPopupMenu(nullptr, 0, 10, 10, 0, dlg, nullptr), 0);
  DestroyMenu(menu);
}

// Modal dialogs keep showing the main window's menu after that window has gone; the layer holds it until it is
// replaced, and never holds a handle that names no menu.
TEST_F(MenuWindowTest, DefaultModalMenuOutlivesItsWindowUntilReplaced)
{
  HWND dlg = NewDialog();
  HMENU first = WEMU_CreateApplicationMenu("Test");
  ASSERT_EQ(SetMenu(dlg, first), 1);
  WEMU_SetDefaultModalWindowMenu(first);
  WEMU_SetDefaultModalWindowMenu(first); // setting it again takes no second reference
  DestroyWindow(dlg);
  platform::ProcessPendingEvents();
  EXPECT_NE(WemuMenu::FromHandle(first), nullptr);
  EXPECT_EQ(WEMU_GetDefaultModalWindowMenu(), first);

  HMENU second = WEMU_CreateApplicationMenu("Test");
  WEMU_SetDefaultModalWindowMenu(second);
  EXPECT_EQ(WemuMenu::FromHandle(first), nullptr) << "the replaced menu is let go";
  DestroyMenu(second); // the creator's reference; the layer's keeps it
  EXPECT_NE(WemuMenu::FromHandle(second), nullptr);
  WEMU_SetDefaultModalWindowMenu(nullptr);
  EXPECT_EQ(WemuMenu::FromHandle(second), nullptr);

  WEMU_SetDefaultModalWindowMenu(second); // freed: stored as none
  EXPECT_EQ(WEMU_GetDefaultModalWindowMenu(), nullptr);
}
