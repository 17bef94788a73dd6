// Menu objects and items, caption parsing, key equivalents of virtual keys, and where a chosen item's command goes.
#include "wemu/wemu-menumodel.h"
#include "KIT/KIT_AsciiCase.h"
#include "wemu/wemu-objects.h"

#include "platform/platform_Menu.h"

#include <cstring>
#include <unordered_set>

// A menu's address serves as its HMENU, and two sets, of live menus and of live items, decide
// whether a pointer may still be followed. Items are made by WemuNewMenuItem and die in Remove or
// with their menu; a menu dies when its last reference is released. Captions are split into a
// title and a key equivalent, which WemuApplyCaption stores in the item. When an item is chosen,
// WemuPerformMenuItem turns its action and target into a system command, a tag stored in a
// receiver or a WM_COMMAND message.
void WemuScheduleMenuBarRefresh(); // wemu-menushow.cpp

namespace
{
std::unordered_set<WemuMenu*>& LiveMenus()
{
  // Made on first use and never freed, so the set works from static initialisers and is still
  // there for menus destroyed at program exit.
  static auto* live = new std::unordered_set<WemuMenu*>();
  return *live;
}
std::unordered_set<const WemuMenuItem*>& LiveItems()
{
  static auto* live = new std::unordered_set<const WemuMenuItem*>();
  return *live;
}
// Counts up for each new item, so one placed at a deleted item's address can be told from the old
// one.
uint64_t sNextSerial = 1;

constexpr size_t kMaxTitle = 1023;

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
  return KIT_CompareNoCaseN(s.c_str(), prefix, strlen(prefix)) == 0;
}
bool EqualsNoCase(const std::string& s, const char* name)
{
  return KIT_CompareNoCase(s.c_str(), name) == 0;
}

// The key a name in an accelerator label stands for; 0 for none. May add to the modifiers.
unsigned KeyForName(const std::string& name, unsigned& modifiers)
{
  // "F5" gives 0xF703 + 5 = 0xF708. "F0" and "F25" fail the range check, match nothing further
  // down and give 0.
  if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos &&
      name.size() <= 3)
  {
    const int n = atoi(name.c_str() + 1);
    if (n >= 1 && n <= 24) return 0xF703 + unsigned(n);
  }
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') return unsigned(name[0]);
  struct Named
  {
    const char* name;
    unsigned key;
    // When set, longer names match too, so "Delete" is found through "Del".
    bool prefix;
  };
  static const Named kNamed[] = {
      {"Up", platform::kMenuKeyUp, false},
      {"Down", platform::kMenuKeyDown, false},
      {"Left", platform::kMenuKeyLeft, false},
      {"Right", platform::kMenuKeyRight, false},
      {"Ins", platform::kMenuKeyInsert, true},
      {"Del", platform::kMenuKeyDelete, true},
      {"Back", 8, true},
      {"Home", platform::kMenuKeyHome, false},
      {"End", platform::kMenuKeyEnd, false},
      {"PageDown", platform::kMenuKeyPageDown, false},
      {"PgDn", platform::kMenuKeyPageDown, false},
      {"PageUp", platform::kMenuKeyPageUp, false},
      {"PgUp", platform::kMenuKeyPageUp, false},
      {"-", '-', false},
      {"+", '+', false},
      {"Enter", 13, false},
      {"Return", 13, false},
      {"Tab", 9, false},
      {"Esc", 27, true},
      {",", ',', false},
      {"Click", platform::kMenuKeyUp, false},
      {"(Click)", platform::kMenuKeyUp, false},
      {"Doubleclick", platform::kMenuKeyHome, false},
      {"(Doubleclick)", platform::kMenuKeyHome, false},
  };
  for (const Named& n : kNamed)
    if (n.prefix ? StartsWithNoCase(name, n.name) : EqualsNoCase(name, n.name)) return n.key;
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
  {
    // "Ctrl+S" gives 's' with Command, and "Ctrl+Shift+S" gives 'S' with Command alone.
    if (modifiers & WEMU_MOD_SHIFT)
    {
      modifiers &= ~unsigned(WEMU_MOD_SHIFT); // the capital letter carries Shift
      return unsigned(name[0]);
    }
    return unsigned(name[0] - 'A' + 'a');
  }
  static const struct
  {
    const char* name;
    unsigned modifier;
  } kModifierKeys[] = {
      {"Ctrl", WEMU_MOD_COMMAND}, {"Alt", WEMU_MOD_OPTION}, {"Shift", WEMU_MOD_SHIFT}, {"Win", WEMU_MOD_CONTROL}};
  // A label may end in a modifier's name, as "Ctrl+Shift" does. The modifier is added and a key is
  // returned, since 0 would make ParseLabel drop the label.
  for (const auto& m : kModifierKeys)
    if (name == m.name)
    {
      modifiers |= m.modifier;
      return platform::kMenuKeyUp;
    }
  return 0;
}

void ParseLabel(const std::string& label, WemuCaption& out)
{
  static const struct
  {
    const char* prefix;
    unsigned modifier;
  } kPrefixes[] = {
      {"Ctrl+", WEMU_MOD_COMMAND}, {"Alt+", WEMU_MOD_OPTION}, {"Shift+", WEMU_MOD_SHIFT}, {"Win+", WEMU_MOD_CONTROL}};
  size_t p = 0;
  unsigned modifiers = 0;
  // Passes repeat until one strips nothing, so the prefixes may come in any order.
  for (bool more = true; more;)
  {
    more = false;
    for (const auto& pre : kPrefixes)
      if (KIT_CompareNoCaseN(label.c_str() + p, pre.prefix, strlen(pre.prefix)) == 0)
      {
        modifiers |= pre.modifier;
        p += strlen(pre.prefix);
        more = true;
      }
  }
  if (p >= label.size()) return;
  // A comma in first place is the key itself, as in "Ctrl+,"; further on, a comma or a space ends
  // the name.
  size_t end = label[p] == ',' ? p + 1 : label.find_first_of(" ,", p);
  if (end == std::string::npos) end = label.size();
  const std::string name = label.substr(p, end - p);
  if (StartsWithNoCase(name, "Ins"))
  {
    // "Ins, Shift+Ins": a second label after the comma replaces the first.
    size_t q = label.find_first_not_of(' ', end);
    if (q != std::string::npos && label[q] == ',')
    {
      q = label.find_first_not_of(' ', q + 1);
      if (q != std::string::npos)
      {
        // For "Ins, Shift+Ins", q is 5 and "Shift+Ins" is parsed afresh, without the modifiers
        // collected so far.
        ParseLabel(label.substr(q), out);
        return;
      }
    }
  }
  // KeyForName may change the modifiers, so they are stored only after it. An unknown name leaves
  // out without a key.
  unsigned key = KeyForName(name, modifiers);
  if (!key) return;
  out.key = key;
  out.modifiers = modifiers;
}
} // namespace

WemuCaption WemuParseCaption(const char* caption, bool withKey)
{
  WemuCaption out;
  if (!caption) return out;
  const char* tab = strchr(caption, '\t');
  const char* end = tab ? tab : caption + strlen(caption);
  for (const char* c = caption; c < end && out.title.size() < kMaxTitle; c++)
  {
    // The mark is dropped and the character after it is copied as it stands, so "R&&D" becomes
    // "R&D"; a mark at the very end just disappears.
    if (*c == '&')
    {
      if (++c >= end) break;
    }
    out.title += *c;
  }
  if (withKey && tab) ParseLabel(tab + 1, out);
  return out;
}

void WemuKeyFromVirtualKey(int code, unsigned accelFlags, unsigned& key, unsigned& modifiers)
{
  key = 0;
  const bool letter = code >= 'A' && code <= 'Z';
  // The order of the tests matters: without FVIRTKEY, code 112 is the character 'p', and with it
  // the code goes on to the F1 branch. In the same way 45 is either '-' or Insert. A letter takes
  // FSHIFT into its capital, so no Shift modifier is added for it below.
  if (letter)
    key = (accelFlags & FSHIFT) ? unsigned(code) : unsigned(code - 'A' + 'a');
  else if ((code >= '0' && code <= '9') || code == ' ' || (!(accelFlags & FVIRTKEY) && code >= 33 && code <= 126))
    key = unsigned(code);
  else if (code >= 112 && code <= 135)
    key = platform::kMenuKeyF1 + unsigned(code - 112);
  else
    switch (code)
    {
    case 8:
    case 9:
    case 13:
    case 27:
      key = unsigned(code);
      break;
    case 33:
      key = platform::kMenuKeyPageUp;
      break;
    case 34:
      key = platform::kMenuKeyPageDown;
      break;
    case 35:
      key = platform::kMenuKeyEnd;
      break;
    case 36:
      key = platform::kMenuKeyHome;
      break;
    case 37:
      key = platform::kMenuKeyLeft;
      break;
    case 38:
      key = platform::kMenuKeyUp;
      break;
    case 39:
      key = platform::kMenuKeyRight;
      break;
    case 40:
      key = platform::kMenuKeyDown;
      break;
    case 45:
      key = platform::kMenuKeyInsert;
      break;
    case 46:
      key = 127;
      break;
    case 109:
      key = '-';
      break;
    // An unknown code leaves key at 0, but the modifiers are still filled in below.
    default:
      break;
    }
  modifiers = 0;
  if (accelFlags & FCONTROL) modifiers |= WEMU_MOD_COMMAND;
  if (accelFlags & FALT) modifiers |= WEMU_MOD_OPTION;
  if (accelFlags & FLWIN) modifiers |= WEMU_MOD_CONTROL;
  if ((accelFlags & FSHIFT) && !letter) modifiers |= WEMU_MOD_SHIFT;
}

void WemuApplyCaption(WemuMenuItem* item, const char* caption, bool withKey, bool keepKeyWithoutLabel)
{
  const WemuCaption parsed = WemuParseCaption(caption, withKey);
  item->title = parsed.title;
  if (item->submenu) item->submenu->mTitle = parsed.title;
  // A key read from the caption always wins. The flag matters only when none was read, because the
  // label is absent or unknown or withKey is false.
  if (parsed.key)
  {
    item->key = parsed.key;
    item->modifiers = parsed.modifiers;
  }
  else if (!keepKeyWithoutLabel)
  {
    item->key = 0;
    item->modifiers = 0;
  }
}

// ---- WemuMenu

WemuMenu::WemuMenu()
{
  LiveMenus().insert(this);
}

WemuMenu::~WemuMenu()
{
  // Taken out first, so FromHandle already answers null for this menu while its submenus are
  // released.
  LiveMenus().erase(this);
  for (WemuMenuItem* item : mItems)
  {
    LiveItems().erase(item);
    if (WemuMenu* sub = item->submenu)
    {
      // The submenu may live on through another reference, so its link to the item about to be
      // deleted is cut first.
      sub->mParentItem = nullptr;
      sub->Release();
    }
    delete item;
  }
}

WemuMenu* WemuMenu::Create()
{
  return new WemuMenu();
}

WemuMenu* WemuMenu::FromHandle(HMENU menu)
{
  auto* m = reinterpret_cast<WemuMenu*>(menu);
  // The pointer is compared with the set before anything follows it, so a handle that is not in
  // the set gives null.
  return menu && LiveMenus().count(m) ? m : nullptr;
}

void WemuMenu::Release()
{
  // May delete the menu, so a caller must not touch it afterwards without a reference of its own.
  if (--mRefs == 0) delete this;
}

WemuMenu* WemuMenu::Root()
{
  WemuMenu* menu = this;
  // The limit ends the climb even if the parent links formed a loop.
  for (int guard = 0; menu->ParentMenu() && guard < 1000; guard++) menu = menu->ParentMenu();
  return menu;
}

WemuMenuItem* WemuMenu::Find(int idOrPos, bool byPosition)
{
  if (byPosition) return idOrPos >= 0 && size_t(idOrPos) < mItems.size() ? mItems[size_t(idOrPos)] : nullptr;
  // This menu's items are all tried before any submenu, so an id found here wins over the same id
  // nested under an earlier item.
  for (WemuMenuItem* item : mItems)
    if (item->tag == idOrPos) return item;
  for (WemuMenuItem* item : mItems)
    if (item->submenu)
      if (WemuMenuItem* found = item->submenu->Find(idOrPos, false)) return found;
  return nullptr;
}

int WemuMenu::IndexOf(const WemuMenuItem* item) const
{
  for (size_t i = 0; i < mItems.size(); i++)
    if (mItems[i] == item) return int(i);
  return -1;
}

void WemuMenu::Insert(WemuMenuItem* item, size_t index)
{
  item->owner = this;
  mItems.insert(mItems.begin() + long(std::min(index, mItems.size())), item);
  Changed();
}

void WemuMenu::Remove(WemuMenuItem* item)
{
  const int index = IndexOf(item);
  // An item that is not in this menu is left alone.
  if (index < 0) return;
  mItems.erase(mItems.begin() + index);
  LiveItems().erase(item);
  if (WemuMenu* sub = item->submenu)
  {
    // Has to come before Release, which may delete the submenu and end its handle.
    WEMU_SetMenuDestination(sub->Handle(), nullptr);
    sub->mParentItem = nullptr;
    sub->Release();
  }
  delete item;
  Changed();
}

void WemuMenu::Changed()
{
  WemuScheduleMenuBarRefresh();
}

WemuMenuItem* WemuNewMenuItem(WemuMenu* owner)
{
  auto* item = new WemuMenuItem();
  item->owner = owner;
  item->serial = sNextSerial++;
  // Registered but not yet in the menu's list: the caller has to add it there, or nothing will
  // delete it.
  LiveItems().insert(item);
  return item;
}

bool WemuIsLiveMenuItem(const WemuMenuItem* item, uint64_t serial)
{
  // The set is asked first because the serial of a deleted item must not be read.
  return LiveItems().count(item) && item->serial == serial;
}

namespace
{
// Without a target, a command goes to the focused window view of the key window (or its content view).
HWND KeyWindowCommandTarget()
{
  WemuWindow* window = WemuWindowForPlatform(platform::Window::KeyWindow());
  if (!window) return nullptr;
  for (WemuView* view = window->FirstResponder(); view; view = view->Superview())
    if (view->HasMessageEntry()) return view->Handle();
  Wemu_vArdelon4_hwnd* content = window->ContentWindowView();
  return content ? content->Handle() : nullptr;
}
} // namespace

// While this is null, choosing a system command item does nothing.
void (*g_wemu_sysmenu_command)(int32_t tag, void* item) = nullptr;

void WemuPerformMenuItem(WemuMenuItem* item)
{
  if (!item || !item->enabled || item->submenu) return;
  const int32_t tag = item->tag;
  if (item->action == WemuAction::kSysCommand)
  {
    // Tag 0 counts as no command here and for receivers, while the WM_COMMAND path below sends it
    // like any other.
    if (tag != 0 && g_wemu_sysmenu_command) g_wemu_sysmenu_command(tag, item);
    return;
  }
  if (item->action != WemuAction::kCommand) return;
  if (item->targetKind == WemuTargetKind::kReceiver)
  {
    if (item->receiver && tag != 0) item->receiver->m_act = tag;
    return;
  }
  // A window target has no fallback: if that window is gone, the command is dropped and not sent
  // to the key window.
  const HWND target = item->targetKind == WemuTargetKind::kWindow ? item->targetWindow : KeyWindowCommandTarget();
  Wemu_vArdelon4_hwnd* view = WemuWindowView(target);
  if (!view || view->wemuHasBeenDestroyed() || !view->getWemuWindowProc()) return;
  // The cast through uint32_t passes a tag of -1 as 0xFFFFFFFF, without extending its sign into a
  // wider WPARAM.
  view->OnWemuMessage(WM_COMMAND, WPARAM(uint32_t(tag)), 0);
}
