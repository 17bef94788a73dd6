// Menus of the window system: entries described as plain data, shown as a window's menu bar or as a popup.
//
// The window layer keeps its own menu objects and describes them here each time they change; the GTK widgets
// are rebuilt from the description. An entry's activate callback runs on the main thread when the user chooses
// it (or presses its key equivalent while its window has the keyboard). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform
{

class Window;

// Modifiers of a key equivalent. kMenuCommand is the program's command modifier, the Ctrl key here.
enum MenuModifier : unsigned
{
  kMenuShift = 1,
  kMenuCommand = 2,
  kMenuAlt = 4,
  kMenuSuper = 8,
};

// Key equivalents are characters; keys without one use these private-use characters (function key n is
// kMenuKeyF1 + n - 1, up to F35).
enum MenuKey : unsigned
{
  kMenuKeyUp = 0xF700,
  kMenuKeyDown = 0xF701,
  kMenuKeyLeft = 0xF702,
  kMenuKeyRight = 0xF703,
  kMenuKeyF1 = 0xF704,
  kMenuKeyInsert = 0xF727,
  kMenuKeyDelete = 0xF728,
  kMenuKeyHome = 0xF729,
  kMenuKeyEnd = 0xF72B,
  kMenuKeyPageUp = 0xF72C,
  kMenuKeyPageDown = 0xF72D,
};

struct MenuEntry
{
  std::string title;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  unsigned key = 0; // 0: none
  unsigned modifiers = 0;
  bool hasSubmenu = false;
  std::vector<MenuEntry> submenu;
  std::function<void()> activate;
  // For a submenu: runs as it opens and answers its entries then (its owner may change them just before).
  std::function<std::vector<MenuEntry>()> opening;
};

// The entry path (indexes from the top level down) a popup menu answers, empty when dismissed.
using MenuPath = std::vector<int>;

// Shows entries as a context menu at (x, y) in the window's top-down content coordinates and returns once it is
// closed; the chosen entry's activate callback has run by then. The menu goes through the prompt service
// (Prompts.h), so a test responder answers it with a path; a submenu's opening function runs when it opens.
void PopUpMenu(Window* window, double x, double y, const std::vector<MenuEntry>& entries);

// Sends a key press to a shown window as if typed (for tests and scripted runs): character or MenuKey value.
void SendKeyToWindow(Window& window, unsigned key, unsigned modifiers);

} // namespace platform
