// File drags out of a widget through GTK's drag source machinery: an existing file offered as a text/uri-list, or a
// promised file written where the destination asks for it (direct save: the name travels in a property of the
// source window, the destination puts its file URI there and asks for the data, the answer says whether it worked).
#include "platform/platform_FileDrag.h"

#include <gtk/gtk.h>

#include <cmath>

namespace platform
{

namespace
{
const char* const kDragUriKey = "ardelon4-drag-uri";
const char* const kDragHookedKey = "ardelon4-drag-hooked";

const char* const kPromiseKey = "ardelon4-drag-promise";
const char* const kPromiseHookedKey = "ardelon4-drag-promise-hooked";
const char* const kDirectSaveTarget = "XdndDirectSave0";
constexpr long kMaxPropertyBytes = 4096;

GdkAtom DirectSaveAtom()
{
  return gdk_atom_intern_static_string(kDirectSaveTarget);
}

GdkAtom PlainTextAtom()
{
  return gdk_atom_intern_static_string("text/plain");
}

// The destination's file URI, read back from the source window's property; "" when it left none.
std::string DestinationUri(GdkWindow* source)
{
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (!source || !gdk_property_get(source, DirectSaveAtom(), PlainTextAtom(), 0, kMaxPropertyBytes, FALSE, &type,
                                   &format, &length, &data))
    return "";
  std::string uri = data && format == 8 && length > 0 ? std::string(reinterpret_cast<const char*>(data), length) : "";
  g_free(data);
  return uri;
}

void OnPromiseDataGet(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint, guint, gpointer)
{
  if (gtk_selection_data_get_target(data) != DirectSaveAtom()) return;
  auto* write = static_cast<PromisedFileWriter*>(g_object_get_data(G_OBJECT(widget), kPromiseKey));
  // "S" the file is there, "F" it could not be written; a destination without a usable place gets "F" too.
  char answer = 'F';
  gchar* path =
      g_filename_from_uri(DestinationUri(gdk_drag_context_get_source_window(context)).c_str(), nullptr, nullptr);
  if (path && write && *write)
  {
    gchar* folder = g_path_get_dirname(path);
    auto writer = *write; // the writer may start another drag from this widget
    if (!writer(folder).empty()) answer = 'S';
    g_free(folder);
  }
  g_free(path);
  gtk_selection_data_set(data, DirectSaveAtom(), 8, reinterpret_cast<const guchar*>(&answer), 1);
}

void OnPromiseDragEnd(GtkWidget* widget, GdkDragContext* context, gpointer)
{
  if (!g_object_get_data(G_OBJECT(widget), kPromiseKey)) return;
  if (GdkWindow* source = gdk_drag_context_get_source_window(context)) gdk_property_delete(source, DirectSaveAtom());
  g_object_set_data(G_OBJECT(widget), kPromiseKey, nullptr);
}

void OnDragDataGet(GtkWidget* widget, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
  const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kDragUriKey));
  if (!uri) return;
  gchar* uris[] = {const_cast<gchar*>(uri), nullptr};
  gtk_selection_data_set_uris(data, uris);
}
void DeleteWriter(gpointer write)
{
  delete static_cast<PromisedFileWriter*>(write);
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

bool BeginPromisedFileDrag(void* nativeWidget, const std::string& name, PromisedFileWriter write)
{
  if (!nativeWidget || !GTK_IS_WIDGET(nativeWidget) || name.empty() || !write) return false;
  auto* widget = static_cast<GtkWidget*>(nativeWidget);
  GdkEvent* event = gtk_get_current_event();
  if (!event) return false;
  if (!g_object_get_data(G_OBJECT(widget), kPromiseHookedKey))
  {
    g_signal_connect(widget, "drag-data-get", G_CALLBACK(OnPromiseDataGet), nullptr);
    g_signal_connect(widget, "drag-end", G_CALLBACK(OnPromiseDragEnd), nullptr);
    g_object_set_data(G_OBJECT(widget), kPromiseHookedKey, widget);
  }
  g_object_set_data_full(G_OBJECT(widget), kPromiseKey, new PromisedFileWriter(std::move(write)), DeleteWriter);
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(targets, DirectSaveAtom(), 0, 0);
  guint button = 1;
  gdk_event_get_button(event, &button);
  GdkDragContext* context =
      gtk_drag_begin_with_coordinates(widget, targets, GDK_ACTION_COPY, int(button ? button : 1), event, -1, -1);
  gdk_event_free(event);
  gtk_target_list_unref(targets);
  if (!context)
  {
    g_object_set_data(G_OBJECT(widget), kPromiseKey, nullptr);
    return false;
  }
  // The name the destination starts from; the file's kind gives the drag its icon.
  gdk_property_change(gdk_drag_context_get_source_window(context), DirectSaveAtom(), PlainTextAtom(), 8,
                      GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(name.data()), int(name.size()));
  gchar* kind = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  gchar* icon = kind ? g_content_type_get_generic_icon_name(kind) : nullptr;
  gtk_drag_set_icon_name(context, icon ? icon : "text-x-generic", 0, 0);
  g_free(icon);
  g_free(kind);
  return true;
}

} // namespace platform
