// Whether the application is active (one of its windows has the keyboard focus), and its launch documents.
#include "platform/platform_App.h"
#include "platform/platform_WindowInternal.h"

#include <gtk/gtk.h>

namespace platform
{

namespace
{
bool sActive = false;
bool sCheckQueued = false;
std::function<void(bool)> sActivityHandler;

bool AnyWindowHasFocus()
{
  GList* windows = gtk_window_list_toplevels();
  bool focused = false;
  for (GList* it = windows; it && !focused; it = it->next)
    focused = gtk_window_has_toplevel_focus(GTK_WINDOW(it->data)) != 0;
  g_list_free(windows);
  return focused;
}

void SetActive(bool active)
{
  if (active == sActive) return;
  sActive = active;
  // A copy: the handler may replace itself.
  auto handler = sActivityHandler;
  if (handler) handler(active);
}
} // namespace

void NoteFocusChange(bool in)
{
  if (in)
  {
    SetActive(true);
    return;
  }
  // Focus moving from one of our windows to another arrives as a loss followed by a gain; the check waits until
  // the events already queued are handled, so only a loss that stands counts.
  if (sCheckQueued) return;
  sCheckQueued = true;
  g_idle_add(
      [](gpointer) -> gboolean
      {
        sCheckQueued = false;
        if (!AnyWindowHasFocus()) SetActive(false);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

bool IsApplicationActive()
{
  return sActive;
}

void SetActivityHandler(std::function<void(bool active)> handler)
{
  sActivityHandler = std::move(handler);
}

std::vector<std::string> LaunchDocuments(int argc, char** argv)
{
  std::vector<std::string> paths;
  for (int i = 1; argv && i < argc; i++)
  {
    const char* arg = argv[i];
    if (!arg || !arg[0] || arg[0] == '-') continue;
    GFile* file = g_file_new_for_commandline_arg(arg);
    if (char* path = g_file_get_path(file))
    {
      paths.emplace_back(path);
      g_free(path);
    }
    g_object_unref(file);
  }
  return paths;
}

} // namespace platform
