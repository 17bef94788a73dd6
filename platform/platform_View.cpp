// View over a fixed-position container sized by its frame alone, so that queries and the screen agree with the
// stored frames.
#include "platform/platform_View.h"
#include "platform/platform_App.h"
#include "platform/platform_Canvas.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace platform
{

const char* const kControlWidgetKey = "ardelon4-control-widget";
const char* const kEmbeddedWidgetKey = "ardelon4-embedded-widget";
namespace
{
const char* const kViewKey = "ardelon4-platform-view";

// A fixed-position container that asks for no room of its own: its size is the frame the layer gives it (its size
// request, or its window's size), never what its children would like. A child that wants more than its frame (a
// label in a large desktop font wants a taller line) would otherwise enlarge the view and the window around it, and
// a window that places a child along its lower edge whenever its size changes would grow without end.
struct FrameFixed
{
  GtkFixed parent;
};
struct FrameFixedClass
{
  GtkFixedClass parentClass;
};

void NoRoom(GtkWidget*, gint* minimum, gint* natural)
{
  *minimum = 0;
  *natural = 0;
}

void NoRoomForSize(GtkWidget*, gint, gint* minimum, gint* natural)
{
  *minimum = 0;
  *natural = 0;
}

void FrameFixedClassInit(gpointer klass, gpointer)
{
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = NoRoom;
  widget->get_preferred_height = NoRoom;
  widget->get_preferred_width_for_height = NoRoomForSize;
  widget->get_preferred_height_for_width = NoRoomForSize;
}

GType FrameFixedType()
{
  static GType type = g_type_register_static_simple(GTK_TYPE_FIXED, "Ardelon4FrameFixed", sizeof(FrameFixedClass),
                                                    FrameFixedClassInit, sizeof(FrameFixed), nullptr, GTypeFlags(0));
  return type;
}
} // namespace

struct View::Impl
{
  GtkWidget* widget = nullptr;
  Rect frame;
  bool hidden = false;
  std::function<void(Canvas&, const Rect&)> draw;
  std::function<bool(const KeyEvent&)> key;
  FileDropTarget dropTarget;
  bool dropConnected = false;
  bool dragEntered = false; // the drag now over the view has been announced (or is being)
  bool dropPending = false; // the data asked for belongs to a drop, not to the announcement
  double dragX = 0, dragY = 0;
  std::vector<std::string> dragPaths; // what this view offers while it is a drag source
  bool sourceConnected = false;

  static std::vector<std::string> PathsOf(GtkSelectionData* data)
  {
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri && *uri; uri++)
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr))
      {
        paths.emplace_back(path);
        g_free(path);
      }
    g_strfreev(uris);
    return paths;
  }

  static GdkAtom UriList() { return gdk_atom_intern_static_string("text/uri-list"); }

  static gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    impl->dragX = x;
    impl->dragY = y;
    if (!impl->dragEntered)
    {
      // The paths are asked for once; the answer (OnDataReceived) announces the drag and sets its status.
      impl->dragEntered = true;
      impl->dropPending = false;
      gtk_drag_get_data(widget, context, UriList(), time);
      return TRUE;
    }
    auto motion = impl->dropTarget.motion;
    const bool take = !motion || motion(x, y);
    gdk_drag_status(context, take ? GDK_ACTION_COPY : GdkDragAction(0), time);
    return TRUE;
  }

  static void OnDragLeave(GtkWidget*, GdkDragContext*, guint, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    impl->dragEntered = false;
    auto leave = impl->dropTarget.leave;
    if (leave) leave();
  }

  static gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    impl->dragX = x;
    impl->dragY = y;
    impl->dropPending = true;
    gtk_drag_get_data(widget, context, UriList(), time);
    return TRUE;
  }

  static void OnDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                             guint time, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    const std::vector<std::string> paths = PathsOf(selection);
    if (impl->dropPending)
    {
      impl->dropPending = false;
      impl->dragEntered = false;
      auto drop = impl->dropTarget.drop; // the handler may remove the target
      const bool taken = drop && !paths.empty() && drop(paths, impl->dragX, impl->dragY);
      gtk_drag_finish(context, taken, FALSE, time);
      return;
    }
    auto enter = impl->dropTarget.enter;
    const bool take = !paths.empty() && (!enter || enter(paths, impl->dragX, impl->dragY));
    gdk_drag_status(context, take ? GDK_ACTION_COPY : GdkDragAction(0), time);
  }

  static void OnDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    std::vector<gchar*> uris;
    for (const std::string& path : impl->dragPaths)
      if (gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr)) uris.push_back(uri);
    uris.push_back(nullptr);
    gtk_selection_data_set_uris(selection, uris.data());
    for (gchar* uri : uris) g_free(uri);
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer data)
  {
    auto key = static_cast<Impl*>(data)->key; // the handler may destroy the view
    const KeyEvent* event = CurrentKeyEvent();
    return key && event && key(*event) ? TRUE : FALSE;
  }

  // Runs before the container draws its children, so what the handler paints lies behind them.
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (!impl->draw) return FALSE;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    Canvas canvas(cr);
    auto draw = impl->draw; // the handler may replace itself
    draw(canvas, Rect{x1, y1, x2 - x1, y2 - y1});
    return FALSE;
  }

  // Tab and the arrow keys: a view with children passes the focus through them in their order and on to what
  // follows, as a container that takes no focus itself does (one that did would keep the focus for ever, its
  // children out of reach); a view without children takes the focus itself.
  static gboolean OnFocus(GtkWidget* widget, GtkDirectionType direction, gpointer)
  {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    const bool hasChildren = children != nullptr;
    g_list_free(children);
    if (!hasChildren) return FALSE; // the default: the view itself
    gtk_widget_set_can_focus(widget, FALSE);
    const gboolean inside = GTK_WIDGET_GET_CLASS(widget)->focus(widget, direction);
    gtk_widget_set_can_focus(widget, TRUE);
    if (!inside) g_signal_stop_emission_by_name(widget, "focus");
    return inside;
  }
};

View::View() : mImpl(std::make_unique<Impl>())
{
  mImpl->widget = GTK_WIDGET(g_object_new(FrameFixedType(), nullptr));
  g_object_ref_sink(mImpl->widget);
  g_object_set_data(G_OBJECT(mImpl->widget), kViewKey, this);
  g_signal_connect(mImpl->widget, "focus", G_CALLBACK(Impl::OnFocus), nullptr);
  gtk_widget_set_can_focus(mImpl->widget, TRUE);
  gtk_widget_show(mImpl->widget);
}

View::~View()
{
  g_object_set_data(G_OBJECT(mImpl->widget), kViewKey, nullptr);
  RemoveFromParent();
  gtk_widget_destroy(mImpl->widget);
  g_object_unref(mImpl->widget);
}

void View::SetChildren(const std::vector<View*>& children)
{
  GtkContainer* self = GTK_CONTAINER(mImpl->widget);
  GList* current = gtk_container_get_children(self);
  // A control's own widget and an embedded one stay: only the child views are re-placed.
  for (GList* it = current; it; it = it->next)
    if (!g_object_get_data(G_OBJECT(it->data), kControlWidgetKey) &&
        !g_object_get_data(G_OBJECT(it->data), kEmbeddedWidgetKey))
      gtk_container_remove(self, GTK_WIDGET(it->data));
  g_list_free(current);
  for (View* child : children)
  {
    if (!child) continue;
    child->RemoveFromParent();
    const Rect& f = child->mImpl->frame;
    gtk_fixed_put(GTK_FIXED(mImpl->widget), child->mImpl->widget, int(std::floor(f.x + 0.5)),
                  int(std::floor(f.y + 0.5)));
  }
}

void View::RemoveFromParent()
{
  GtkWidget* parent = gtk_widget_get_parent(mImpl->widget);
  if (parent) gtk_container_remove(GTK_CONTAINER(parent), mImpl->widget);
}

void View::SetFrame(const Rect& frame)
{
  mImpl->frame = frame;
  const int w = std::max(0, int(std::floor(frame.w + 0.5)));
  const int h = std::max(0, int(std::floor(frame.h + 0.5)));
  GtkWidget* parent = gtk_widget_get_parent(mImpl->widget);
  // A window's content (under its menu bar, in the window's box) follows the window's size; only views inside views
  // are held at their size. A content held at its size would hold the window at it too: a window manager reports a
  // window's earlier size while it carries out a change, and a window that shrinks would stay that large.
  GtkWidget* holder = parent && GTK_IS_BOX(parent) ? gtk_widget_get_parent(parent) : parent;
  if (holder && GTK_IS_WINDOW(holder))
    gtk_widget_set_size_request(mImpl->widget, -1, -1);
  else
    gtk_widget_set_size_request(mImpl->widget, w, h);
  if (parent && GTK_IS_FIXED(parent))
    gtk_fixed_move(GTK_FIXED(parent), mImpl->widget, int(std::floor(frame.x + 0.5)), int(std::floor(frame.y + 0.5)));
}

void View::SetHidden(bool hidden)
{
  mImpl->hidden = hidden;
  gtk_widget_set_visible(mImpl->widget, !hidden);
}

void View::GrabFocus()
{
  gtk_widget_grab_focus(mImpl->widget);
}

void View::SetDrawHandler(std::function<void(Canvas&, const Rect& dirty)> handler)
{
  const bool connect = !mImpl->draw && handler;
  mImpl->draw = std::move(handler);
  if (connect) g_signal_connect(mImpl->widget, "draw", G_CALLBACK(Impl::OnDraw), mImpl.get());
}

void View::SetKeyHandler(std::function<bool(const KeyEvent&)> handler)
{
  const bool connect = !mImpl->key && handler;
  mImpl->key = std::move(handler);
  if (!connect) return;
  g_signal_connect(mImpl->widget, "key-press-event", G_CALLBACK(Impl::OnKey), mImpl.get());
  g_signal_connect(mImpl->widget, "key-release-event", G_CALLBACK(Impl::OnKey), mImpl.get());
}

void View::SetFileDropTarget(FileDropTarget target)
{
  const bool accept = bool(target.drop);
  mImpl->dropTarget = std::move(target);
  GtkWidget* widget = mImpl->widget;
  if (!accept)
  {
    gtk_drag_dest_unset(widget);
    return;
  }
  GtkTargetEntry entry{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(widget, GtkDestDefaults(0), &entry, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  if (mImpl->dropConnected) return;
  mImpl->dropConnected = true;
  g_signal_connect(widget, "drag-motion", G_CALLBACK(Impl::OnDragMotion), mImpl.get());
  g_signal_connect(widget, "drag-leave", G_CALLBACK(Impl::OnDragLeave), mImpl.get());
  g_signal_connect(widget, "drag-drop", G_CALLBACK(Impl::OnDragDrop), mImpl.get());
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(Impl::OnDataReceived), mImpl.get());
}

bool View::StartFileDrag(const std::vector<std::string>& paths)
{
  GdkEvent* event = gtk_get_current_event();
  if (!event) return false;
  mImpl->dragPaths = paths;
  if (!mImpl->sourceConnected)
  {
    mImpl->sourceConnected = true;
    g_signal_connect(mImpl->widget, "drag-data-get", G_CALLBACK(Impl::OnDragDataGet), mImpl.get());
  }
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  guint button = 1;
  gdk_event_get_button(event, &button);
  GdkDragContext* context =
      gtk_drag_begin_with_coordinates(mImpl->widget, targets, GDK_ACTION_COPY, int(button ? button : 1), event, -1, -1);
  gtk_target_list_unref(targets);
  gdk_event_free(event);
  return context != nullptr;
}

void View::Invalidate()
{
  gtk_widget_queue_draw(mImpl->widget);
}

void View::InvalidateRect(const Rect& area)
{
  if (!(area.w > 0) || !(area.h > 0) || !std::isfinite(area.x + area.y + area.w + area.h)) return;
  const int x = int(std::floor(area.x)), y = int(std::floor(area.y));
  gtk_widget_queue_draw_area(mImpl->widget, x, y, int(std::ceil(area.x + area.w)) - x,
                             int(std::ceil(area.y + area.h)) - y);
}

void View::UpdateNow()
{
  GdkWindow* window = gtk_widget_get_window(mImpl->widget);
  if (!window) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(window, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void* View::NativeWidget() const
{
  return mImpl->widget;
}

View* View::Containing(void* widget)
{
  for (auto* w = static_cast<GtkWidget*>(widget); w; w = gtk_widget_get_parent(w))
    if (auto* view = static_cast<View*>(g_object_get_data(G_OBJECT(w), kViewKey))) return view;
  return nullptr;
}

} // namespace platform
