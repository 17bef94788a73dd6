// Opening through GIO's default handlers and GLib's process spawning; never through a shell.
#include "platform/platform_Open.h"

#include <gio/gio.h>

namespace platform
{

namespace
{
// Hands URIs, documents and programs to the desktop. OpenDocument turns its path into a URI and
// goes through OpenUri, so an opener set here receives documents as well as addresses, while
// LaunchApplication bypasses it.
std::function<bool(const std::string&)> sOpener;
} // namespace

bool OpenUri(const std::string& uri)
{
  if (uri.empty()) return false;
  if (sOpener) return sOpener(uri);
  return g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
}

void SetUriOpener(std::function<bool(const std::string& uri)> opener)
{
  sOpener = std::move(opener);
}

bool HasUriScheme(const std::string& text)
{
  if (text.empty() || !g_ascii_isalpha(text[0])) return false;
  for (size_t i = 1; i < text.size(); i++)
  {
    const char c = text[i];
    // The first colon decides: "https:" has it at index 5 and passes, "c:" has it at index 1 and
    // does not.
    if (c == ':') return i >= 2;
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

bool OpenDocument(const std::string& path)
{
  // Null for a path that is not absolute, which then counts as a failure.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return false;
  const bool ok = OpenUri(uri);
  g_free(uri);
  return ok;
}

bool LaunchApplication(const std::string& program, const std::vector<std::string>& args, bool textEditor)
{
  if (textEditor)
  {
    // In this branch program is ignored and args are taken as file paths.
    GAppInfo* editor = g_app_info_get_default_for_type("text/plain", FALSE);
    if (!editor) return false;
    GList* files = nullptr;
    for (const std::string& arg : args) files = g_list_append(files, g_file_new_for_path(arg.c_str()));
    const bool ok = g_app_info_launch(editor, files, nullptr, nullptr);
    g_list_free_full(files, g_object_unref);
    g_object_unref(editor);
    return ok;
  }
  gchar* found = g_find_program_in_path(program.c_str());
  if (!found) return false;
  std::vector<gchar*> argv{found};
  // The pointers borrow from args and found, so both must last until the spawn call returns.
  for (const std::string& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  const bool ok = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
  g_free(found);
  return ok;
}

} // namespace platform
