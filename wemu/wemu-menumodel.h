// The layer's menu objects behind HMENU, caption and accelerator parsing, and choosing an item.
#pragma once

#include "wemu/wemu-menu.h"

#include <cstdint>
#include <string>
#include <vector>

struct WemuPopupReceiver;
class WemuMenu;

// Where an item's command goes. kWindow: WM_COMMAND to a window; kApplication: APPMSG_COMMAND; kReceiver: a
// popup menu's receiver records it; kNone with the command action: the key window's focused window view.
enum class WemuTargetKind
{
  kNone,
  kWindow,
  kApplication,
  kReceiver,
};
enum class WemuAction
{
  kNone,
  kCommand,    // to the target (or the key window without one)
  kSysCommand, // to the application
};

struct WemuMenuItem
{
  std::string title;
  int32_t tag = 0;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  unsigned key = 0; // key-equivalent character, 0 for none
  unsigned modifiers = 0;
  WemuMenu* submenu = nullptr; // one reference, owned by the item
  bool hasData = false;
  uintptr_t data = 0;
  WemuTargetKind targetKind = WemuTargetKind::kNone;
  HWND targetWindow = nullptr;
  WemuPopupReceiver* receiver = nullptr;
  WemuAction action = WemuAction::kNone;
  WemuMenu* owner = nullptr;
  uint64_t serial = 0; // tells a chosen item from a newer one at the same address
};

class WemuMenu
{
public:
  static WemuMenu* Create(); // one reference
  static WemuMenu* FromHandle(HMENU menu);
  HMENU Handle() { return reinterpret_cast<HMENU>(this); }
  void Retain() { mRefs++; }
  void Release();

  std::string mTitle;
  std::vector<WemuMenuItem*> mItems; // owned
  WemuMenuItem* mParentItem = nullptr;
  HWND mDelegate = nullptr;

  WemuMenu* ParentMenu() const { return mParentItem ? mParentItem->owner : nullptr; }
  WemuMenu* Root();
  // Item by position in this menu, or by command: this menu first, then the submenus depth first.
  WemuMenuItem* Find(int idOrPos, bool byPosition);
  int IndexOf(const WemuMenuItem* item) const;
  void Insert(WemuMenuItem* item, size_t index);
  void Remove(WemuMenuItem* item); // releases its submenu and deletes it
  // Something shown of this menu changed: window menu bars are redrawn from the model later.
  void Changed();

private:
  WemuMenu();
  ~WemuMenu();
  int mRefs = 1;
};

// A parsed caption: the title without '&' and the key equivalent of its accelerator label.
struct WemuCaption
{
  std::string title;
  unsigned key = 0;
  unsigned modifiers = 0;
};
WemuCaption WemuParseCaption(const char* caption, bool withKey);
// Key equivalent of a virtual-key code with FVIRTKEY/FSHIFT/FCONTROL/FALT/0x20 flags.
void WemuKeyFromVirtualKey(int code, unsigned accelFlags, unsigned& key, unsigned& modifiers);

WemuMenuItem* WemuNewMenuItem(WemuMenu* owner);
bool WemuIsLiveMenuItem(const WemuMenuItem* item, uint64_t serial);
// Where application-menu commands go: set by the application object at start-up (APPMSG_COMMAND to the host).
extern void (*g_wemu_sysmenu_command)(int32_t tag, void* item);
// Sends the item's command where its destination says.
void WemuPerformMenuItem(WemuMenuItem* item);
// Replaces a parsed item's title and key equivalent (the submenu takes the title too).
void WemuApplyCaption(WemuMenuItem* item, const char* caption, bool withKey, bool keepKeyWithoutLabel);

// A popup menu's command receiver: the chosen tag, and the window told of submenus that open.
struct WemuPopupReceiver
{
  int m_act = 0;
  HWND cbwnd = nullptr;
};
