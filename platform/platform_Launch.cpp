// Launching a desktop program through GLib's spawn with an argument vector.
#include "platform/platform_Launch.h"

#include <glib.h>

namespace platform
{

bool LaunchFirstInstalled(const std::vector<std::string>& programs)
{
  for (const std::string& name : programs)
  {
    gchar* path = g_find_program_in_path(name.c_str());
    if (!path) continue;
    gchar* argv[] = {path, nullptr};
    GError* error = nullptr;
    const gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
    if (error) g_error_free(error);
    g_free(path);
    if (started) return true;
  }
  return false;
}

} // namespace platform
