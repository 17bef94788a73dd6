// Revealing a file through the file manager's D-Bus interface, else by opening its folder.
#include "platform/platform_Reveal.h"
#include "platform/platform_Open.h"

#include <gio/gio.h>

#include <sys/stat.h>

namespace platform
{

namespace
{

constexpr int kShowItemsTimeoutMs = 2000;

std::string FileUri(const std::string& path)
{
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return "";
  std::string result(uri);
  g_free(uri);
  return result;
}

bool ShowItems(const std::string& uri)
{
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  const gchar* uris[] = {uri.c_str(), nullptr};
  // The call takes over the floating variant from g_variant_new, so only the reply and the bus
  // reference are released here.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

} // namespace

bool RevealInFileBrowser(const std::string& path)
{
  if (path.empty() || path[0] != '/') return false;
  const std::string uri = FileUri(path);
  if (uri.empty()) return false;
  if (ShowItems(uri)) return true;

  struct stat st;
  std::string folder = path;
  // A failed stat counts as not being a folder, so a missing file still opens its parent:
  // "/home/a/b.txt" gives "/home/a". For "/b.txt" the slash is at 0, and the root is kept instead
  // of an empty string.
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
  {
    const size_t slash = path.rfind('/');
    folder = slash == 0 ? "/" : path.substr(0, slash);
  }
  const std::string folderUri = FileUri(folder);
  return !folderUri.empty() && OpenUri(folderUri);
}

} // namespace platform
