// The GTK prompt service: alerts and choosers as modal GTK dialogs over the key window, popup menus at a point of
// a view, one-line text fields over a view, and the non-modal colour panel.
#include "platform/Prompts.h"
#include "platform/platform_App.h"
#include "platform/platform_View.h"
#include "platform/platform_Window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace platform
{

namespace
{

GtkWindow* KeyParent()
{
  Window* key = Window::KeyWindow();
  return key ? GTK_WINDOW(key->NativeWindow()) : nullptr;
}

// Runs a dialog in a nested loop (timers and idle callbacks keep firing) and answers its response.
bool WorkAreaNear(GtkWindow* parent, GdkRectangle& work);

// A dialog larger than the screen's work area is brought within it: a file chooser opens at the size it was last
// given on some larger screen (or its own default of 1096 x 873), which on a 1024 x 600 screen put its title, its
// buttons and its name field above the screen's top edge.
gboolean KeepWithinWorkArea(GtkWidget* dialog, GdkEventConfigure* event, gpointer)
{
  GdkRectangle work{};
  if (!WorkAreaNear(gtk_window_get_transient_for(GTK_WINDOW(dialog)), work)) return FALSE;
  const int w = std::min(event->width, work.width), h = std::min(event->height, work.height);
  const int x = std::clamp(event->x, work.x, work.x + work.width - w);
  const int y = std::clamp(event->y, work.y, work.y + work.height - h);
  if (w != event->width || h != event->height) gtk_window_resize(GTK_WINDOW(dialog), w, h);
  if (x != event->x || y != event->y) gtk_window_move(GTK_WINDOW(dialog), x, y);
  return FALSE;
}

int RunModal(GtkWidget* dialog)
{
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "configure-event", G_CALLBACK(KeepWithinWorkArea), nullptr);
  return gtk_dialog_run(GTK_DIALOG(dialog));
}

// A glob that matches the extension in any letter case: "txt" gives "*.[tT][xX][tT]".
std::string AnyCasePattern(const std::string& extension)
{
  std::string pattern = "*.";
  for (unsigned char c : extension)
  {
    if (g_ascii_isalpha(c))
    {
      pattern += '[';
      pattern += char(g_ascii_tolower(c));
      pattern += char(g_ascii_toupper(c));
      pattern += ']';
    }
    else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
    {
      pattern += '\\';
      pattern += char(c);
    }
    else
      pattern += char(c);
  }
  return pattern;
}

// --- File choosers ---

// A chooser always carries a title, as the desktop's own panels do: a window without one stands nameless in the
// window manager's title bar, task list and window switcher.
std::string ChooserTitle(const FilePrompt& prompt)
{
  if (!prompt.title.empty()) return prompt.title;
  switch (prompt.kind)
  {
  case FilePrompt::Kind::Save:
    return "Save";
  case FilePrompt::Kind::Folder:
    return "Choose a Folder";
  case FilePrompt::Kind::Open:
    break;
  }
  return "Open";
}

// A file name that already ends in ".extension", with something before the dot, letter case aside.
bool EndsInExtension(const std::string& name, const std::string& extension)
{
  const std::string ending = "." + extension;
  return name.size() > ending.size() &&
         g_ascii_strcasecmp(name.c_str() + name.size() - ending.size(), ending.c_str()) == 0;
}

// The typed name as it is meant. The chooser drops the blanks a name starts with; those it ends with go too, so
// that "Lead " is not a second preset that shows as "Lead". The chooser selects a proposed name up to its
// extension, so "Lead.adl4" typed over the selection reads "Lead.adl4.adl4": the extension is kept once.
std::string MeantName(std::string name, const std::string& extension)
{
  const size_t slash = name.rfind('/');
  const size_t leafStart = slash == std::string::npos ? 0 : slash + 1;
  while (name.size() > leafStart && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  // A name that starts with a dot is a hidden file, which neither the chooser nor the program's own lists show:
  // the saved file would seem lost. The dot becomes '_', as it does in the names of imported banks.
  const size_t leafText = name.find_first_not_of(" \t", leafStart);
  if (!extension.empty() && leafText != std::string::npos && name[leafText] == '.') name[leafText] = '_';
  const std::string ending = "." + extension;
  const std::string leaf = name.substr(leafStart);
  if (!extension.empty() && leaf.size() > 2 * ending.size() &&
      EndsInExtension(leaf.substr(0, leaf.size() - ending.size()), extension) && EndsInExtension(leaf, extension))
    name.resize(name.size() - ending.size());
  return name;
}

// A save chooser checks the typed name as soon as it is accepted; this runs just before. The chooser reads a
// typed path ("Pads/Warm/Slow Strings") from its own folder but refuses one whose folders do not exist yet: they
// are made here. A name without the chooser's extension gets it, so that the chooser's question before replacing
// a file is about the file that will be written. The name of a folder that exists is left alone: the chooser
// opens that folder.
void PrepareTypedName(GtkFileChooser* chooser, const std::string& extension)
{
  gchar* typed = gtk_file_chooser_get_current_name(chooser);
  const std::string asTyped = typed ? typed : "";
  g_free(typed);
  const size_t slash = asTyped.rfind('/');
  const std::string typedLeaf = slash == std::string::npos ? asTyped : asTyped.substr(slash + 1);
  // Nothing typed, or a folder: the chooser goes there instead of saving. The chooser drops the blanks a name
  // starts with, so a name of blanks alone is nothing typed too: given the extension it would save ".adl4".
  if (typedLeaf.find_first_not_of(" \t") == std::string::npos || typedLeaf == "." || typedLeaf == "..") return;
  const std::string name = MeantName(asTyped, extension);
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  // The typed path from the file system's root; a path from the home folder ("~/...") is the chooser's own.
  std::string full;
  if (name[0] == '/')
    full = name;
  else if (name[0] != '~')
  {
    gchar* base = gtk_file_chooser_get_current_folder(chooser);
    if (base) full = std::string(base) + "/" + name;
    g_free(base);
  }
  if (!full.empty() && g_file_test(full.c_str(), G_FILE_TEST_IS_DIR)) return;
  if (const size_t last = full.rfind('/'); slash != std::string::npos && last != std::string::npos && last > 0)
    g_mkdir_with_parents(full.substr(0, last).c_str(), 0755);
  const std::string named = extension.empty() || EndsInExtension(leaf, extension) ? name : name + "." + extension;
  if (named != asTyped) gtk_file_chooser_set_current_name(chooser, named.c_str());
}

struct SaveChooser
{
  GtkWidget* dialog;
  std::string extension;
};

// An emission hook runs before the chooser dialog's own response handler, which checks the name.
gboolean OnDialogResponse(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
{
  auto* save = static_cast<SaveChooser*>(data);
  if (count >= 2 && g_value_get_object(&values[0]) == save->dialog &&
      g_value_get_int(&values[1]) == GTK_RESPONSE_ACCEPT)
    PrepareTypedName(GTK_FILE_CHOOSER(save->dialog), save->extension);
  return TRUE;
}

// --- Popup menus ---

const char* const kMenuPathKey = "ardelon4-prompt-menu-path";
const char* const kMenuOpeningKey = "ardelon4-prompt-menu-opening";

// What the open menu answers: the path of the activated item.
struct MenuRun
{
  std::vector<int> chosen;
  GMainLoop* loop = nullptr;
};

void FillPromptMenu(GtkWidget* menu, const std::vector<MenuPromptItem>& items, const std::vector<int>& prefix,
                    MenuRun* run);

void OnPromptItemActivate(GtkMenuItem* item, gpointer data)
{
  auto* run = static_cast<MenuRun*>(data);
  if (auto* path = static_cast<std::vector<int>*>(g_object_get_data(G_OBJECT(item), kMenuPathKey))) run->chosen = *path;
}

struct SubmenuOpening
{
  std::function<std::vector<MenuPromptItem>()> opening;
  std::vector<int> prefix;
  MenuRun* run;
};

// A submenu with an opening function is filled afresh each time it shows.
void OnPromptSubmenuShow(GtkWidget* menu, gpointer)
{
  auto* opening = static_cast<SubmenuOpening*>(g_object_get_data(G_OBJECT(menu), kMenuOpeningKey));
  if (!opening || !opening->opening) return;
  const std::vector<MenuPromptItem> items = opening->opening();
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
  g_list_free(children);
  FillPromptMenu(menu, items, opening->prefix, opening->run);
}

int WidthCharsWithinHalfTheScreen(GtkWidget* note, GtkWindow* parent);

// chars: how many characters an item's text shows, measured at the menu's first item (0 until then): every item of
// a menu has the same font and screen.
GtkWidget* BuildPromptItem(const MenuPromptItem& entry, const std::vector<int>& path, MenuRun* run, int& chars)
{
  if (entry.separator) return gtk_separator_menu_item_new();
  GtkWidget* item = entry.checked ? gtk_check_menu_item_new_with_label(entry.text.c_str())
                                  : gtk_menu_item_new_with_label(entry.text.c_str());
  // A menu is as wide as its widest item: one preset named at length made it wider than the screen. A text longer
  // than an item shows gives up its middle, so that names which differ only at their start or end (a numbered
  // series) still tell apart; the whole text shows as the item's tooltip.
  if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); label && GTK_IS_LABEL(label))
  {
    if (chars == 0) chars = WidthCharsWithinHalfTheScreen(label, KeyParent());
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), chars);
    if (g_utf8_strlen(entry.text.c_str(), -1) > chars) gtk_widget_set_tooltip_text(item, entry.text.c_str());
  }
  if (entry.checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
  // A heading stands one level in, as the platform's indentation would put it.
  if (entry.title) gtk_widget_set_margin_start(gtk_bin_get_child(GTK_BIN(item)), 12);
  gtk_widget_set_sensitive(item, entry.enabled);
  if (entry.HasSubmenu())
  {
    GtkWidget* submenu = gtk_menu_new();
    FillPromptMenu(submenu, entry.submenu, path, run);
    if (entry.opening)
    {
      g_object_set_data_full(G_OBJECT(submenu), kMenuOpeningKey, new SubmenuOpening{entry.opening, path, run},
                             [](gpointer p) { delete static_cast<SubmenuOpening*>(p); });
      g_signal_connect(submenu, "show", G_CALLBACK(OnPromptSubmenuShow), nullptr);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    return item;
  }
  g_object_set_data_full(G_OBJECT(item), kMenuPathKey, new std::vector<int>(path),
                         [](gpointer p) { delete static_cast<std::vector<int>*>(p); });
  g_signal_connect(item, "activate", G_CALLBACK(OnPromptItemActivate), run);
  return item;
}

void FillPromptMenu(GtkWidget* menu, const std::vector<MenuPromptItem>& items, const std::vector<int>& prefix,
                    MenuRun* run)
{
  std::vector<int> path = prefix;
  path.push_back(0);
  int chars = 0;
  for (size_t i = 0; i < items.size(); i++)
  {
    path.back() = int(i);
    GtkWidget* item = BuildPromptItem(items[i], path, run, chars);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show_all(item);
  }
}

void OnPromptMenuDeactivate(GtkMenuShell*, gpointer data)
{
  g_main_loop_quit(static_cast<MenuRun*>(data)->loop);
}

// The GDK window a prompt opens in and the prompt's (x, y) in that window's coordinates.
GdkWindow* PlaceIn(void* nativeView, const Window* window, double& x, double& y)
{
  if (nativeView)
  {
    auto* widget = static_cast<GtkWidget*>(nativeView);
    if (!gtk_widget_get_realized(widget)) return nullptr;
    if (!gtk_widget_get_has_window(widget))
    {
      GtkAllocation area;
      gtk_widget_get_allocation(widget, &area);
      x += area.x;
      y += area.y;
    }
    return gtk_widget_get_window(widget);
  }
  if (!window) window = Window::KeyWindow();
  if (!window) return nullptr;
  y += window->MenuBarHeight();
  return gtk_widget_get_window(static_cast<GtkWidget*>(window->NativeWindow()));
}

// How far below the menu's top the item at index starts, so that it can be placed over the anchor point.
int ItemOffset(GtkWidget* menu, int index)
{
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  GtkStyleContext* style = gtk_widget_get_style_context(menu);
  GtkBorder padding{}, border{};
  gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
  gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
  int offset = padding.top + border.top;
  int i = 0;
  for (GList* c = children; c && i < index; c = c->next, i++)
  {
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(GTK_WIDGET(c->data), &minimum, &natural);
    offset += natural;
  }
  g_list_free(children);
  return offset;
}

std::vector<int> RunMenu(const MenuPrompt& prompt)
{
  double x = prompt.x, y = prompt.y;
  GdkWindow* gdkWindow = PlaceIn(prompt.nativeView, prompt.window, x, y);
  if (!gdkWindow) return {};
  MenuRun run;
  run.loop = g_main_loop_new(nullptr, FALSE);
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  FillPromptMenu(menu, prompt.items, {}, &run);
  if (prompt.chosen >= 0 && size_t(prompt.chosen) < prompt.items.size())
    g_object_set(menu, "rect-anchor-dy", -ItemOffset(menu, prompt.chosen), nullptr);
  const gulong handler = g_signal_connect(menu, "deactivate", G_CALLBACK(OnPromptMenuDeactivate), &run);
  const GdkRectangle at{int(std::floor(x)), int(std::floor(y)), 1, 1};
  // Inside the click's own handling the toolkit finds the click itself; a menu opened on a later turn of the loop
  // (as the editor's are) names the last click, from which the menu takes its pointer grab.
  GdkEvent* trigger = gtk_get_current_event();
  const auto* recent = static_cast<const GdkEvent*>(RecentButtonEvent());
  if (!trigger && recent) trigger = gdk_event_copy(recent);
  gtk_menu_popup_at_rect(GTK_MENU(menu), gdkWindow, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  if (trigger) gdk_event_free(trigger);
  // The item's activation follows the menu's deactivation within the same event, so it is known once the loop
  // ends.
  if (gtk_widget_get_visible(menu)) g_main_loop_run(run.loop);
  g_signal_handler_disconnect(menu, handler);
  g_main_loop_unref(run.loop);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  return run.chosen;
}

// --- Text fields ---

// The one open text field.
struct OpenField
{
  GtkWidget* entry = nullptr; // weak: cleared when the widget goes
  GtkWidget* view = nullptr;  // weak: where the keyboard goes back to
  GMainLoop* loop = nullptr;
  TextPrompt prompt;
  std::optional<std::string> result;
  bool done = false;

  void End(bool commit)
  {
    if (done) return;
    done = true;
    if (commit && entry) result = gtk_entry_get_text(GTK_ENTRY(entry));
    g_main_loop_quit(loop);
  }
};
OpenField* sOpenField = nullptr;

// Refuses an insertion that would leave characters outside the field's set or more than its maximum, so the
// field keeps its previous text (typing and pasting alike).
void OnFieldInsert(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data)
{
  auto* field = static_cast<OpenField*>(data);
  std::string proposed = gtk_entry_get_text(GTK_ENTRY(editable));
  const glong at = std::min<glong>(*position, g_utf8_strlen(proposed.c_str(), -1));
  const size_t byte = size_t(g_utf8_offset_to_pointer(proposed.c_str(), at) - proposed.c_str());
  proposed.insert(byte, text, length < 0 ? std::strlen(text) : size_t(length));
  if (!TextFitsPrompt(field->prompt, proposed)) g_signal_stop_emission_by_name(editable, "insert-text");
}

void OnFieldActivate(GtkEntry*, gpointer data)
{
  static_cast<OpenField*>(data)->End(true);
}

gboolean OnFieldKey(GtkWidget* entry, GdkEventKey* event, gpointer data)
{
  auto* field = static_cast<OpenField*>(data);
  switch (event->keyval)
  {
  case GDK_KEY_Tab:
  case GDK_KEY_ISO_Left_Tab:
  case GDK_KEY_KP_Tab:
    field->End(true);
    return TRUE;
  case GDK_KEY_Escape:
    field->End(false);
    return TRUE;
  // The entry leaves Up and Down to its window, which would move the keyboard out of the field: that ends it, and
  // the next arrow key goes to whatever lies behind (the editor steps its preset). In a one-line field they move
  // the caret to the start or the end of the line instead.
  case GDK_KEY_Up:
  case GDK_KEY_KP_Up:
    gtk_editable_set_position(GTK_EDITABLE(entry), 0);
    return TRUE;
  case GDK_KEY_Down:
  case GDK_KEY_KP_Down:
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    return TRUE;
  default:
    return FALSE;
  }
}

gboolean OnFieldFocusOut(GtkWidget*, GdkEvent*, gpointer data)
{
  static_cast<OpenField*>(data)->End(true);
  return FALSE;
}

void OnFieldDestroy(GtkWidget*, gpointer data)
{
  static_cast<OpenField*>(data)->End(false);
}

std::string CssColor(const Rgba& c)
{
  char text[96];
  g_snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3f)", int(std::lround(std::clamp(c.r, 0.0, 1.0) * 255.0)),
             int(std::lround(std::clamp(c.g, 0.0, 1.0) * 255.0)), int(std::lround(std::clamp(c.b, 0.0, 1.0) * 255.0)),
             std::clamp(c.a, 0.0, 1.0));
  return text;
}

// The field's look: font, colours, and no frame or padding that would enlarge it beyond the area it covers.
void StyleField(GtkWidget* entry, const TextPrompt& prompt)
{
  std::string css = "entry { border: none; border-radius: 0; box-shadow: none; outline: none; min-height: 0;"
                    " padding: 0 2px; margin: 0; background-image: none;";
  css.append(" color: ").append(CssColor(prompt.color)).append(";");
  css.append(" caret-color: ").append(CssColor(prompt.color)).append(";");
  css.append(" background-color: ").append(CssColor(prompt.background)).append(";");
  std::string family;
  for (char c : prompt.fontFamily)
    if (c != '"' && c != '\\' && c != ';' && c != '}' && c != '{') family += c;
  if (!family.empty()) css.append(" font-family: \"").append(family).append("\";");
  if (prompt.fontStyle.find("Bold") != std::string::npos) css.append(" font-weight: bold;");
  if (prompt.fontStyle.find("Italic") != std::string::npos || prompt.fontStyle.find("Oblique") != std::string::npos)
    css.append(" font-style: italic;");
  if (prompt.fontSize > 0.0)
  {
    char size[32];
    g_ascii_formatd(size, sizeof size, "%.2f", prompt.fontSize);
    css.append(" font-size: ").append(size).append("px;");
  }
  css.append(" }");
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(entry), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_unref(provider);
}

// The fixed-position container that holds widget (itself when it is one), or null.
GtkWidget* FixedHolding(GtkWidget* widget)
{
  for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w))
    if (GTK_IS_FIXED(w)) return w;
  return nullptr;
}

// The keyboard goes back to the view the field lay over once it closes: to the view itself when it takes the focus,
// else to its main child (an editor's view is an overlay whose drawing area takes the keys). Without this the
// window keeps no focused widget, and the keys typed next reach nothing until the view is clicked.
void GiveKeyboardBack(GtkWidget* view)
{
  GtkWidget* target = view;
  if (!gtk_widget_get_can_focus(target) && GTK_IS_BIN(target)) target = gtk_bin_get_child(GTK_BIN(target));
  if (target && gtk_widget_get_can_focus(target)) gtk_widget_grab_focus(target);
}

std::optional<std::string> RunField(const TextPrompt& prompt)
{
  GtkWidget* view = nullptr;
  if (prompt.nativeView)
    view = static_cast<GtkWidget*>(prompt.nativeView);
  else if (Window* key = Window::KeyWindow())
    view = gtk_bin_get_child(GTK_BIN(key->NativeWindow()));
  // An overlay (the editor's view) takes the field as an overlay child; else the fixed container holding view.
  GtkWidget* holder = view && GTK_IS_OVERLAY(view) ? view : view ? FixedHolding(view) : nullptr;
  if (!holder || !gtk_widget_get_realized(holder)) return std::nullopt;
  int x = int(std::floor(prompt.x)), y = int(std::floor(prompt.y));
  if (holder != view)
    gtk_widget_translate_coordinates(view, holder, int(std::floor(prompt.x)), int(std::floor(prompt.y)), &x, &y);
  const int w = std::max(1, int(std::ceil(prompt.w))), h = std::max(1, int(std::ceil(prompt.h)));

  // One field at a time: an older one still open closes unapplied before this one takes the keyboard.
  OpenField* outer = sOpenField;
  if (outer) outer->End(false);
  OpenField field;
  field.prompt = prompt;
  field.loop = g_main_loop_new(nullptr, FALSE);
  GtkWidget* entry = gtk_entry_new();
  field.entry = entry;
  field.view = view;
  g_object_add_weak_pointer(G_OBJECT(entry), reinterpret_cast<gpointer*>(&field.entry));
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&field.view));
  StyleField(entry, prompt);
  gtk_entry_set_has_frame(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
  gtk_entry_set_alignment(GTK_ENTRY(entry), prompt.align == TextPrompt::Align::Right    ? 1.0f
                                            : prompt.align == TextPrompt::Align::Centre ? 0.5f
                                                                                        : 0.0f);
  if (prompt.maxLength > 0) gtk_entry_set_max_length(GTK_ENTRY(entry), prompt.maxLength);
  // The start text is the caller's: the filter judges only what is typed or pasted.
  gtk_entry_set_text(GTK_ENTRY(entry), prompt.text.c_str());
  g_signal_connect(entry, "insert-text", G_CALLBACK(OnFieldInsert), &field);
  g_signal_connect(entry, "activate", G_CALLBACK(OnFieldActivate), &field);
  g_signal_connect(entry, "key-press-event", G_CALLBACK(OnFieldKey), &field);
  g_signal_connect(entry, "destroy", G_CALLBACK(OnFieldDestroy), &field);

  // The field sits in a box of exactly the area. Middle: it fills the box, its line centred; Top and Bottom: one
  // line high (whatever its font makes it) at that edge.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_set_data(G_OBJECT(box), kControlWidgetKey, box); // not one of the view's child views
  gtk_widget_set_size_request(box, w, h);
  gtk_widget_set_valign(entry, prompt.valign == TextPrompt::VAlign::Top      ? GTK_ALIGN_START
                               : prompt.valign == TextPrompt::VAlign::Bottom ? GTK_ALIGN_END
                                                                             : GTK_ALIGN_FILL);
  gtk_box_pack_start(GTK_BOX(box), entry, TRUE, TRUE, 0);
  if (GTK_IS_OVERLAY(holder))
  {
    gtk_widget_set_halign(box, GTK_ALIGN_START);
    gtk_widget_set_valign(box, GTK_ALIGN_START);
    gtk_widget_set_margin_start(box, std::max(0, x));
    gtk_widget_set_margin_top(box, std::max(0, y));
    gtk_overlay_add_overlay(GTK_OVERLAY(holder), box);
  }
  else
    gtk_fixed_put(GTK_FIXED(holder), box, x, y);
  gtk_widget_show_all(box);
  if (GtkWidget* top = gtk_widget_get_toplevel(holder); GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
  gtk_widget_grab_focus(entry); // selects the whole text
  // Connected once the field holds the keyboard, so the grab itself cannot end it.
  g_signal_connect(entry, "focus-out-event", G_CALLBACK(OnFieldFocusOut), &field);

  sOpenField = &field;
  if (!field.done) g_main_loop_run(field.loop);
  sOpenField = outer && !outer->done ? outer : nullptr;

  if (field.entry)
  {
    g_signal_handlers_disconnect_by_data(field.entry, &field);
    g_object_remove_weak_pointer(G_OBJECT(field.entry), reinterpret_cast<gpointer*>(&field.entry));
    gtk_widget_destroy(gtk_widget_get_parent(field.entry)); // its box, and the field with it
  }
  if (field.view)
  {
    g_object_remove_weak_pointer(G_OBJECT(field.view), reinterpret_cast<gpointer*>(&field.view));
    GiveKeyboardBack(field.view);
  }
  g_main_loop_unref(field.loop);
  return field.result;
}

// The work area of the monitor that shows parent, else of the primary or first monitor; false without one.
bool WorkAreaNear(GtkWindow* parent, GdkRectangle& work)
{
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  GdkWindow* near = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
  GdkMonitor* monitor = near ? gdk_display_get_monitor_at_window(display, near) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return false;
  gdk_monitor_get_workarea(monitor, &work);
  return work.width > 0;
}

// The width (Pango units) of one character of a widget's text, as a label or an entry measures it when it is given
// a width in characters: the wider of the average letter and the digits. 0 when the font gives none.
int CharWidth(GtkWidget* widget)
{
  PangoFontMetrics* metrics = pango_context_get_metrics(gtk_widget_get_pango_context(widget), nullptr, nullptr);
  const int width = std::max(pango_font_metrics_get_approximate_char_width(metrics),
                             pango_font_metrics_get_approximate_digit_width(metrics));
  pango_font_metrics_unref(metrics);
  return width;
}

// How many characters wide a file chooser's note or a menu item's text is made: sixty, or fewer where large desktop
// text would make sixty wider than half the screen's work area. The chooser is never narrower than its note, and
// its Save and Open buttons lie at its right edge: a note wider than the screen took them past the screen's edge.
int WidthCharsWithinHalfTheScreen(GtkWidget* note, GtkWindow* parent)
{
  constexpr int kChars = 60, kFewestChars = 20;
  GdkRectangle work{};
  if (!WorkAreaNear(parent, work)) return kChars;
  const int charWidth = CharWidth(note);
  if (charWidth <= 0) return kChars;
  const int fits = work.width / 2 * PANGO_SCALE / charWidth;
  return std::max(kFewestChars, std::min(kChars, fits));
}

void CollectEntries(GtkWidget* widget, std::vector<GtkEntry*>& entries)
{
  if (GTK_IS_ENTRY(widget)) entries.push_back(GTK_ENTRY(widget));
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) CollectEntries(GTK_WIDGET(c->data), entries);
  g_list_free(children);
}

// The chooser's own name and search fields ask for a width of many characters, and the chooser is never narrower
// than they are: with large desktop text on a small screen that made it wider than the screen, its Save and Open
// buttons past the screen's right edge, out of reach. Where it would not fit, each such field gives up as many
// characters as the chooser is too wide (down to a few; a longer name scrolls within the field).
void FitChooserWidth(GtkWidget* dialog, GtkWindow* parent)
{
  constexpr int kFewestFieldChars = 8;
  GdkRectangle work{};
  if (!WorkAreaNear(parent, work)) return;
  int minimum = 0;
  gtk_widget_get_preferred_width(dialog, &minimum, nullptr);
  const int excess = minimum - work.width;
  if (excess <= 0) return;
  std::vector<GtkEntry*> entries;
  CollectEntries(dialog, entries);
  for (GtkEntry* entry : entries)
  {
    const int chars = gtk_entry_get_width_chars(entry);
    const int charWidth = PANGO_PIXELS_CEIL(CharWidth(GTK_WIDGET(entry))); // an entry counts whole pixels
    if (chars <= kFewestFieldChars || charWidth <= 0) continue;
    gtk_entry_set_width_chars(entry, std::max(kFewestFieldChars, chars - (excess + charWidth - 1) / charWidth));
  }
}

// --- The colour panel ---

const char* const kPanelChangedKey = "ardelon4-color-panel-changed";
GtkWidget* sColorPanel = nullptr; // weak

// What the panel reports to, and the colour it reported last (one change may be notified more than once).
struct PanelReport
{
  std::function<void(const Rgba&)> changed;
  Rgba last;
};

void OnPanelColor(GObject* panel, GParamSpec*, gpointer)
{
  auto* report = static_cast<PanelReport*>(g_object_get_data(panel, kPanelChangedKey));
  if (!report || !report->changed) return;
  GdkRGBA rgba;
  gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(panel), &rgba);
  const Rgba now{rgba.red, rgba.green, rgba.blue, rgba.alpha};
  if (now == report->last) return;
  report->last = now;
  const auto call = report->changed; // the function may open another panel, replacing this one
  call(now);
}

void OnPanelResponse(GtkDialog* panel, gint, gpointer)
{
  gtk_widget_destroy(GTK_WIDGET(panel));
}

class GtkPromptService : public PromptService
{
public:
  std::vector<int> ChooseMenuItem(const MenuPrompt& prompt) override
  {
    if (!ApplicationStarted() || prompt.items.empty()) return {};
    return RunMenu(prompt);
  }

  std::optional<std::string> EnterText(const TextPrompt& prompt) override
  {
    if (!ApplicationStarted()) return std::nullopt;
    return RunField(prompt);
  }

  void EndTextEntry() override
  {
    if (sOpenField) sOpenField->End(false);
  }

  bool ShowColorPanel(const std::string& title, const Rgba& initial, std::function<void(const Rgba&)> changed) override
  {
    if (!ApplicationStarted()) return false;
    if (sColorPanel) gtk_widget_destroy(sColorPanel);
    GtkWidget* panel = gtk_color_chooser_dialog_new(title.empty() ? nullptr : title.c_str(), KeyParent());
    sColorPanel = panel;
    g_object_add_weak_pointer(G_OBJECT(panel), reinterpret_cast<gpointer*>(&sColorPanel));
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(panel), TRUE);
    const GdkRGBA start{initial.r, initial.g, initial.b, initial.a};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(panel), &start);
    // Set after the start colour, so only the user's changes are reported.
    GdkRGBA shown;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(panel), &shown);
    g_object_set_data_full(G_OBJECT(panel), kPanelChangedKey,
                           new PanelReport{std::move(changed), Rgba{shown.red, shown.green, shown.blue, shown.alpha}},
                           [](gpointer p) { delete static_cast<PanelReport*>(p); });
    g_signal_connect(panel, "notify::rgba", G_CALLBACK(OnPanelColor), nullptr);
    g_signal_connect(panel, "response", G_CALLBACK(OnPanelResponse), nullptr);
    gtk_widget_show(panel);
    return true;
  }

  int Message(const MessagePrompt& prompt) override
  {
    if (!ApplicationStarted() || prompt.buttons.empty()) return -1;
    GtkWindow* parent = prompt.owner ? GTK_WINDOW(prompt.owner->NativeWindow()) : KeyParent();
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                               prompt.text.c_str());
    // Wherever no window manager places it, it opens centred over its window, or on the screen while that window
    // is not shown (GTK would leave it at the screen's top left corner).
    gtk_window_set_position(GTK_WINDOW(dialog), parent && gtk_widget_get_mapped(GTK_WIDGET(parent))
                                                    ? GTK_WIN_POS_CENTER_ON_PARENT
                                                    : GTK_WIN_POS_CENTER);
    gtk_window_set_title(GTK_WINDOW(dialog), prompt.title.c_str());
    if (!prompt.detail.empty())
      gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", prompt.detail.c_str());
    for (size_t i = 0; i < prompt.buttons.size(); i++)
      gtk_dialog_add_button(GTK_DIALOG(dialog), prompt.buttons[i].c_str(), int(i));
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), prompt.defaultButton);
    // It takes the keyboard from the window below, also where no window manager gives it: Return and Escape
    // answer the alert, not the window it covers.
    gtk_widget_show(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    const int response = RunModal(dialog);
    gtk_widget_destroy(dialog);
    return response >= 0 && response < int(prompt.buttons.size()) ? response : -1;
  }

  FileAnswer ChooseFile(const FilePrompt& prompt) override
  {
    FileAnswer answer;
    if (!ApplicationStarted()) return answer;
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* accept = "_Open";
    if (prompt.kind == FilePrompt::Kind::Save)
    {
      action = GTK_FILE_CHOOSER_ACTION_SAVE;
      accept = "_Save";
    }
    else if (prompt.kind == FilePrompt::Kind::Folder)
    {
      action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
      accept = "_Select";
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new(ChooserTitle(prompt).c_str(), KeyParent(), action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_select_multiple(chooser, prompt.kind == FilePrompt::Kind::Open && prompt.multiple);
    gtk_file_chooser_set_create_folders(chooser, prompt.kind != FilePrompt::Kind::Open);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!prompt.folder.empty()) gtk_file_chooser_set_current_folder(chooser, prompt.folder.c_str());
    if (prompt.kind == FilePrompt::Kind::Save && !prompt.name.empty())
      gtk_file_chooser_set_current_name(chooser, prompt.name.c_str());
    std::vector<GtkFileFilter*> filters;
    if (prompt.kind != FilePrompt::Kind::Folder)
      for (const FileType& type : prompt.types)
      {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, type.description.c_str());
        if (type.extensions.empty()) gtk_file_filter_add_pattern(filter, "*");
        for (const std::string& extension : type.extensions)
          gtk_file_filter_add_pattern(filter, AnyCasePattern(extension).c_str());
        gtk_file_chooser_add_filter(chooser, filter); // the chooser takes the floating reference
        filters.push_back(filter);
      }
    if (prompt.selectedType >= 0 && prompt.selectedType < int(filters.size()))
      gtk_file_chooser_set_filter(chooser, filters[size_t(prompt.selectedType)]);
    if (!prompt.note.empty())
    {
      GtkWidget* note = gtk_label_new(prompt.note.c_str());
      // Wrapped at a width of its own: a wrapped label left to itself asks for the height of one word a line.
      gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
      const int chars = WidthCharsWithinHalfTheScreen(note, KeyParent());
      gtk_label_set_width_chars(GTK_LABEL(note), chars);
      gtk_label_set_max_width_chars(GTK_LABEL(note), chars < 60 ? chars : 100);
      gtk_label_set_xalign(GTK_LABEL(note), 0.0f);
      gtk_widget_show(note);
      gtk_file_chooser_set_extra_widget(chooser, note);
    }
    FitChooserWidth(dialog, KeyParent());
    SaveChooser save{dialog, prompt.saveExtension};
    const guint response = g_signal_lookup("response", GTK_TYPE_DIALOG);
    const gulong hook = prompt.kind == FilePrompt::Kind::Save
                            ? g_signal_add_emission_hook(response, 0, OnDialogResponse, &save, nullptr)
                            : 0;

    const int answered = RunModal(dialog);
    if (hook) g_signal_remove_emission_hook(response, hook);
    if (answered == GTK_RESPONSE_ACCEPT)
    {
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next)
      {
        answer.paths.push_back(static_cast<const char*>(n->data));
        g_free(n->data);
      }
      g_slist_free(names);
      GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
      for (size_t i = 0; i < filters.size(); i++)
        if (filters[i] == chosen) answer.selectedType = int(i);
    }
    gtk_widget_destroy(dialog);
    return answer;
  }

  std::optional<Rgb> ChooseColor(const std::string& title, const Rgb& initial) override
  {
    if (!ApplicationStarted()) return std::nullopt;
    GtkWidget* dialog = gtk_color_chooser_dialog_new(title.empty() ? nullptr : title.c_str(), KeyParent());
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
    const GdkRGBA start{initial.r, initial.g, initial.b, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
    std::optional<Rgb> chosen;
    if (RunModal(dialog) == GTK_RESPONSE_OK)
    {
      GdkRGBA rgba;
      gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
      chosen = Rgb{rgba.red, rgba.green, rgba.blue};
    }
    gtk_widget_destroy(dialog);
    return chosen;
  }

  std::optional<FontSpec> ChooseFont(const std::string& title, const FontSpec& initial) override
  {
    if (!ApplicationStarted()) return std::nullopt;
    GtkWidget* dialog = gtk_font_chooser_dialog_new(title.empty() ? nullptr : title.c_str(), KeyParent());
    PangoFontDescription* start = pango_font_description_new();
    pango_font_description_set_family(start, initial.family.c_str());
    pango_font_description_set_size(start, int(std::lround(initial.size * PANGO_SCALE)));
    pango_font_description_set_weight(start, initial.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(start, initial.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), start);
    pango_font_description_free(start);
    std::optional<FontSpec> chosen;
    if (RunModal(dialog) == GTK_RESPONSE_OK)
      if (PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog)))
      {
        FontSpec font;
        if (const char* family = pango_font_description_get_family(desc)) font.family = family;
        font.size = double(pango_font_description_get_size(desc)) / PANGO_SCALE;
        font.bold = pango_font_description_get_weight(desc) >= PANGO_WEIGHT_BOLD;
        font.italic = pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL;
        pango_font_description_free(desc);
        chosen = font;
      }
    gtk_widget_destroy(dialog);
    return chosen;
  }
};

} // namespace

PromptService& GtkPrompts()
{
  static GtkPromptService service;
  return service;
}

} // namespace platform
