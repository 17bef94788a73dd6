// The desktop's clipboard over GTK's CLIPBOARD selection.
#include "platform/platform_Clipboard.h"

#include <gtk/gtk.h>

#include <cstring>

namespace platform
{

const char* const kClipboardTextType = "UTF8_STRING";

namespace
{
constexpr const char* kUriList = "text/uri-list";

GtkClipboard* Board()
{
  // Without a display there is no clipboard to ask for; callers treat null as an empty clipboard
  // or do nothing.
  return gdk_display_get_default() ? gtk_clipboard_get(GDK_SELECTION_CLIPBOARD) : nullptr;
}

// Target ids: 0 text (any text target), 1 the uri list, 2 + i the i-th data entry.
void Provide(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer owned)
{
  // GTK calls this when someone asks for the contents, possibly long after PublishClipboard
  // returned, so it reads the heap copy made there and never the caller's object.
  const auto* contents = static_cast<const ClipboardContents*>(owned);
  if (info == 0)
    gtk_selection_data_set_text(selection, contents->text.c_str(), int(contents->text.size()));
  else if (info == 1)
  {
    // A path that cannot be written as a URI, such as a relative one, is left out and the rest
    // still go. The list ends with a null, and GTK copies the strings, so they are freed right
    // after.
    std::vector<gchar*> uris;
    for (const std::string& path : contents->files)
      if (gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr)) uris.push_back(uri);
    uris.push_back(nullptr);
    gtk_selection_data_set_uris(selection, uris.data());
    for (gchar* uri : uris) g_free(uri);
  }
  else if (info - 2 < contents->data.size())
  {
    // Id 3 stands for data[1]. The bytes go out under the target that was asked for, in units of 8
    // bits.
    const auto& entry = contents->data[info - 2];
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, entry.second.data(),
                           int(entry.second.size()));
  }
}

// GTK calls this once the contents are replaced or cleared, which ends the life of the copy that
// Provide reads.
void Forget(GtkClipboard*, gpointer owned)
{
  delete static_cast<ClipboardContents*>(owned);
}
} // namespace

std::vector<std::string> ClipboardTypes()
{
  std::vector<std::string> types;
  GtkClipboard* board = Board();
  GdkAtom* targets = nullptr;
  gint n = 0;
  if (!board || !gtk_clipboard_wait_for_targets(board, &targets, &n)) return types;
  bool text = false;
  for (gint i = 0; i < n; i++)
  {
    gchar* name = gdk_atom_name(targets[i]);
    // Owners often offer one text under several names. They collapse into a single entry at the
    // place of the first: STRING, UTF8_STRING, text/html gives UTF8_STRING, text/html. The names
    // excluded below belong to the selection protocol and carry no contents.
    if (gtk_targets_include_text(&targets[i], 1))
    {
      if (!text) types.push_back(kClipboardTextType);
      text = true;
    }
    else if (name && strcmp(name, "TARGETS") != 0 && strcmp(name, "TIMESTAMP") != 0 && strcmp(name, "MULTIPLE") != 0 &&
             strcmp(name, "SAVE_TARGETS") != 0)
      types.push_back(name);
    g_free(name);
  }
  g_free(targets);
  return types;
}

bool ClipboardHasFiles()
{
  // This fetches and converts the whole list, so it waits for the owner just as ClipboardFiles
  // does, and a clipboard holding only remote URIs counts as having no files.
  return !ClipboardFiles().empty();
}

bool ClipboardText(std::string* utf8)
{
  GtkClipboard* board = Board();
  gchar* text = board ? gtk_clipboard_wait_for_text(board) : nullptr;
  // On failure the caller's string is left untouched.
  if (!text) return false;
  *utf8 = text;
  g_free(text);
  return true;
}

std::vector<std::string> ClipboardFiles()
{
  std::vector<std::string> paths;
  GtkClipboard* board = Board();
  gchar** uris = board ? gtk_clipboard_wait_for_uris(board) : nullptr;
  if (!uris) return paths;
  // Entries that do not name a local file convert to null and are skipped; escapes are decoded, so
  // %20 becomes a space.
  for (gchar** uri = uris; *uri; uri++)
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr))
    {
      if (*path) paths.push_back(path);
      g_free(path);
    }
  g_strfreev(uris);
  return paths;
}

bool ClipboardData(const std::string& type, std::vector<uint8_t>* bytes)
{
  GtkClipboard* board = Board();
  if (!board || type.empty()) return false;
  GtkSelectionData* selection = gtk_clipboard_wait_for_contents(board, gdk_atom_intern(type.c_str(), FALSE));
  if (!selection) return false;
  gint length = gtk_selection_data_get_length(selection);
  const guchar* data = gtk_selection_data_get_data(selection);
  // A negative length means the owner could not deliver the type. Zero bytes with a data pointer
  // is a valid, empty answer.
  const bool ok = length >= 0 && data;
  if (ok) bytes->assign(data, data + length);
  gtk_selection_data_free(selection);
  return ok;
}

void PublishClipboard(const ClipboardContents& contents)
{
  GtkClipboard* board = Board();
  if (!board) return;
  // The flag decides, not the string: an empty text with hasText set is still published.
  if (!contents.hasText && contents.files.empty() && contents.data.empty())
  {
    gtk_clipboard_clear(board);
    return;
  }
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  if (contents.hasText) gtk_target_list_add_text_targets(list, 0);
  if (!contents.files.empty()) gtk_target_list_add(list, gdk_atom_intern(kUriList, FALSE), 0, 1);
  // The ids given here are the ones Provide decodes, so both places must change together.
  for (size_t i = 0; i < contents.data.size(); i++)
    gtk_target_list_add(list, gdk_atom_intern(contents.data[i].first.c_str(), FALSE), 0, guint(2 + i));
  gint n = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &n);
  auto* owned = new ClipboardContents(contents);
  // On success GTK holds the copy and hands it to Forget later. On failure it calls neither
  // function, so the copy is deleted here.
  if (!gtk_clipboard_set_with_data(board, targets, guint(n), Provide, Forget, owned)) delete owned;
  gtk_target_table_free(targets, n);
  gtk_target_list_unref(list);
}

} // namespace platform
