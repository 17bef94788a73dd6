// GTK menus from menu entries: menu bars, popups through the prompt service, and typed keys for scripted runs.
#include "platform/Prompts.h"
#include "platform/platform_Menu.h"
#include "platform/platform_MenuInternal.h"
#include "platform/platform_Window.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>

namespace platform
{

namespace
{
// Turns MenuEntry trees into GTK menus in two ways, and types synthetic keys into a window. For
// menu widgets, FillMenuShell and BuildItem call each other down the tree and hang heap copies of
// the callbacks on the widgets under the two keys here, where the signal handlers find them. For a
// popup, PromptItems translates the entries for the prompt service, and Activate follows the
// answered path back through the same entries. Submenus filled while the popup is open are kept in
// a map that both steps share, so the path indexes what was shown.
const char* const kActivateKey = "ardelon4-menu-activate";
const char* const kOpeningKey = "ardelon4-menu-opening";

GdkModifierType ModifiersFor(unsigned modifiers)
{
  unsigned mask = 0;
  if (modifiers & kMenuShift) mask |= GDK_SHIFT_MASK;
  if (modifiers & kMenuCommand) mask |= GDK_CONTROL_MASK;
  if (modifiers & kMenuAlt) mask |= GDK_MOD1_MASK;
  if (modifiers & kMenuSuper) mask |= GDK_SUPER_MASK;
  return GdkModifierType(mask);
}

// The key symbol of a key character; a capital letter is its lower-case key with Shift.
unsigned KeyvalFor(unsigned key, unsigned& modifiers)
{
  // The 35 function keys end just below kMenuKeyInsert (0xF704 + 35 = 0xF727). Both ranges run in
  // step: 0xF708 gives GDK_KEY_F1 + 4, which is F5.
  if (key >= kMenuKeyF1 && key < kMenuKeyF1 + 35) return GDK_KEY_F1 + (key - kMenuKeyF1);
  switch (key)
  {
  case kMenuKeyUp:
    return GDK_KEY_Up;
  case kMenuKeyDown:
    return GDK_KEY_Down;
  case kMenuKeyLeft:
    return GDK_KEY_Left;
  case kMenuKeyRight:
    return GDK_KEY_Right;
  case kMenuKeyInsert:
    return GDK_KEY_Insert;
  case kMenuKeyDelete:
  case 127:
    return GDK_KEY_Delete;
  case kMenuKeyHome:
    return GDK_KEY_Home;
  case kMenuKeyEnd:
    return GDK_KEY_End;
  case kMenuKeyPageUp:
    return GDK_KEY_Page_Up;
  case kMenuKeyPageDown:
    return GDK_KEY_Page_Down;
  case 8:
    return GDK_KEY_BackSpace;
  case 9:
    return GDK_KEY_Tab;
  case 13:
    return GDK_KEY_Return;
  case 27:
    return GDK_KEY_Escape;
  default:
    break;
  }
  if (key >= 'A' && key <= 'Z')
  {
    // This changes the caller's modifiers, so they must be read after the call: 'S' with
    // kMenuCommand becomes 's' with kMenuCommand and kMenuShift.
    modifiers |= kMenuShift;
    key += 'a' - 'A';
  }
  return gdk_unicode_to_keyval(key);
}

void RunCallback(gpointer data)
{
  if (auto* fn = static_cast<std::function<void()>*>(data); fn && *fn) (*fn)();
}

void OnItemActivate(GtkMenuItem* item, gpointer)
{
  RunCallback(g_object_get_data(G_OBJECT(item), kActivateKey));
}

// A submenu that asks its owner for fresh entries each time it opens.
void OnSubmenuShow(GtkWidget* menu, gpointer)
{
  auto* opening = static_cast<std::function<std::vector<MenuEntry>()>*>(g_object_get_data(G_OBJECT(menu), kOpeningKey));
  if (!opening || !*opening) return;
  std::vector<MenuEntry> entries = (*opening)();
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  // The list is GTK's copy of the menu's children, so destroying the widgets does not disturb the
  // walk.
  for (GList* c = children; c; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
  g_list_free(children);
  // With no accelerator group, the refreshed items bind no key equivalents.
  FillMenuShell(GTK_MENU_SHELL(menu), entries, nullptr);
}

GtkWidget* BuildItem(const MenuEntry& entry, GtkAccelGroup* accel)
{
  if (entry.separator) return gtk_separator_menu_item_new();
  GtkWidget* item = entry.checked ? gtk_check_menu_item_new_with_label(entry.title.c_str())
                                  : gtk_menu_item_new_with_label(entry.title.c_str());
  // Must come before the activate handler is connected below: changing the state emits "activate",
  // which would run the entry's callback while the menu is still being built.
  if (entry.checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
  gtk_widget_set_sensitive(item, entry.enabled);
  if (entry.hasSubmenu)
  {
    GtkWidget* submenu = gtk_menu_new();
    FillMenuShell(GTK_MENU_SHELL(submenu), entry.submenu, accel);
    if (entry.opening)
    {
      // The widget data owns this copy and deletes it when freed, so the function does not depend
      // on the entry it came from.
      g_object_set_data_full(G_OBJECT(submenu), kOpeningKey, new std::function<std::vector<MenuEntry>()>(entry.opening),
                             [](gpointer p) { delete static_cast<std::function<std::vector<MenuEntry>()>*>(p); });
      g_signal_connect(submenu, "show", G_CALLBACK(OnSubmenuShow), nullptr);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    // An item with a submenu ends here; its own activate callback and key are not used.
    return item;
  }
  g_object_set_data_full(G_OBJECT(item), kActivateKey, new std::function<void()>(entry.activate),
                         [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  g_signal_connect(item, "activate", G_CALLBACK(OnItemActivate), nullptr);
  if (accel && entry.key)
  {
    unsigned modifiers = entry.modifiers;
    const unsigned keyval = KeyvalFor(entry.key, modifiers);
    if (keyval && keyval != GDK_KEY_VoidSymbol)
      gtk_widget_add_accelerator(item, "activate", accel, keyval, ModifiersFor(modifiers), GTK_ACCEL_VISIBLE);
  }
  return item;
}

// The submenus a popup filled while it was open, by their path: a chosen path indexes these entries.
using OpenedSubmenus = std::map<MenuPath, std::vector<MenuEntry>>;

// An item's path is prefix plus its index: entry 1 inside top-level entry 2 gets {2, 1}. The last
// element is a slot rewritten on each pass.
std::vector<MenuPromptItem> PromptItems(const std::vector<MenuEntry>& entries, const MenuPath& prefix,
                                        const std::shared_ptr<OpenedSubmenus>& opened)
{
  std::vector<MenuPromptItem> items;
  MenuPath path = prefix;
  path.push_back(0);
  for (size_t i = 0; i < entries.size(); i++)
  {
    path.back() = int(i);
    const MenuEntry& entry = entries[i];
    MenuPromptItem item;
    item.text = entry.title;
    item.checked = entry.checked;
    item.enabled = entry.enabled;
    item.separator = entry.separator;
    if (entry.hasSubmenu)
    {
      item.submenu = PromptItems(entry.submenu, path, opened);
      // Also for a submenu without entries, so that it stays a submenu.
      if (entry.opening || item.submenu.empty())
        item.opening = [opening = entry.opening, submenu = entry.submenu, path, opened]()
        {
          std::vector<MenuEntry> fresh = opening ? opening() : submenu;
          // Must be translated before fresh is moved into the map. Submenus nested in it take this
          // path as their prefix, and opening the same submenu again replaces its recorded
          // entries.
          std::vector<MenuPromptItem> shown = PromptItems(fresh, path, opened);
          (*opened)[path] = std::move(fresh);
          return shown;
        };
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Runs the activate callback of the entry at path, when it names one that can be chosen.
void Activate(const std::vector<MenuEntry>& entries, const MenuPath& path, const OpenedSubmenus& opened)
{
  const std::vector<MenuEntry>* level = &entries;
  for (size_t i = 0; i < path.size(); i++)
  {
    // A negative or too large index ends the walk without running anything; an empty path never
    // enters the loop.
    if (path[i] < 0 || size_t(path[i]) >= level->size()) return;
    const MenuEntry& entry = (*level)[size_t(path[i])];
    if (entry.separator || !entry.enabled) return;
    if (!entry.hasSubmenu)
    {
      // An item without a submenu counts only as the last step of the path; {2, 1, 0} runs nothing
      // when {2, 1} is a plain item.
      if (i + 1 == path.size() && entry.activate)
      {
        const auto activate = entry.activate; // it may change the entries
        activate();
      }
      return;
    }
    // The key is the path walked so far: for {2, 1} at i = 0 it is {2}. Entries recorded on
    // opening win over the static submenu, because the next index counts in the list that was
    // shown.
    const auto it = opened.find(MenuPath(path.begin(), path.begin() + std::ptrdiff_t(i) + 1));
    level = it != opened.end() ? &it->second : &entry.submenu;
  }
}
} // namespace

// Only appends, so a caller refilling a menu removes the old items first, as OnSubmenuShow does.
void FillMenuShell(GtkMenuShell* shell, const std::vector<MenuEntry>& entries, GtkAccelGroup* accel)
{
  for (const MenuEntry& entry : entries)
  {
    GtkWidget* item = BuildItem(entry, accel);
    gtk_menu_shell_append(shell, item);
    gtk_widget_show_all(item);
  }
}

void PopUpMenu(Window* window, double x, double y, const std::vector<MenuEntry>& entries)
{
  auto opened = std::make_shared<OpenedSubmenus>();
  MenuPrompt prompt;
  prompt.items = PromptItems(entries, {}, opened);
  prompt.window = window;
  prompt.x = x;
  prompt.y = y;
  const MenuPath path = Prompts().ChooseMenuItem(prompt);
  // The map is read only now, because the openings run inside ChooseMenuItem fill it.
  Activate(entries, path, *opened);
}

void SendKeyToWindow(Window& window, unsigned key, unsigned modifiers)
{
  GdkWindow* gdkWindow = gtk_widget_get_window(static_cast<GtkWidget*>(window.NativeWindow()));
  if (!gdkWindow) return;
  const unsigned keyval = KeyvalFor(key, modifiers);
  GdkDisplay* display = gdk_window_get_display(gdkWindow);
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // A key symbol that no key of the current keymap produces sends nothing; otherwise the first key
  // found supplies the hardware code and group.
  if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) || count == 0)
    return;
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
  {
    GdkEvent* event = gdk_event_new(type);
    // The event needs its own reference, since gdk_event_free releases the window.
    event->key.window = GDK_WINDOW(g_object_ref(gdkWindow));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = ModifiersFor(modifiers);
    event->key.hardware_keycode = guint16(keys[0].keycode);
    event->key.group = guint8(keys[0].group);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    // GDK queues a copy, so the event is freed here and handled later by the main loop.
    gdk_event_put(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

} // namespace platform
