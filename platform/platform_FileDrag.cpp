// File drags out of a widget through GTK's drag source machinery, the file offered as a text/uri-list.
#include "platform/platform_FileDrag.h"

#include <gtk/gtk.h>

#include <cmath>

namespace platform
{

namespace
{
const char* const kDragUriKey = "ardelon4-drag-uri";
const char* const kDragHookedKey = "ardelon4-drag-hooked";

void OnDragDataGet(GtkWidget* widget, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
  const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kDragUriKey));
  if (!uri) return;
  gchar* uris[] = {const_cast<gchar*>(uri), nullptr};
  gtk_selection_data_set_uris(data, uris);
}
} // namespace

bool BeginFileDrag(void* nativeWidget, const std::string& path, double x, double y)
{
  if (!nativeWidget || !GTK_IS_WIDGET(nativeWidget) || path.empty()) return false;
  auto* widget = static_cast<GtkWidget*>(nativeWidget);
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return false;
  g_object_set_data_full(G_OBJECT(widget), kDragUriKey, uri, g_free);
  if (!g_object_get_data(G_OBJECT(widget), kDragHookedKey))
  {
    g_signal_connect(widget, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
    g_object_set_data(G_OBJECT(widget), kDragHookedKey, widget);
  }
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  GdkEvent* event = gtk_get_current_event();
  GdkDragContext* context = gtk_drag_begin_with_coordinates(widget, targets, GDK_ACTION_COPY, 1, event,
                                                            int(std::lround(x)), int(std::lround(y)));
  if (event) gdk_event_free(event);
  gtk_target_list_unref(targets);
  if (context) gtk_drag_set_icon_name(context, "text-x-generic", 0, 0);
  return context != nullptr;
}

} // namespace platform
