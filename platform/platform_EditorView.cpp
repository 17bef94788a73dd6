// The editor view over a GtkDrawingArea inside a GtkOverlay, presenting a Cairo image surface.
#include "platform/platform_EditorView.h"

#include "platform/platform_Canvas.h"
#include "platform/platform_Screen.h"
#include "platform/platform_View.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform
{

struct EditorView::Impl
{
  GtkWidget* overlay = nullptr; // owned reference; the outermost widget
  GtkWidget* area = nullptr;
  GtkWidget* layer = nullptr; // a fixed container over the area for native widgets
  cairo_surface_t* surface = nullptr;
  Handlers handlers;
  int width = 0, height = 0;

  // Click counting: the last press.
  guint32 lastPressTime = 0;
  int lastPressButton = 0;
  double lastPressX = 0, lastPressY = 0;
  int clickCount = 0;
  int heldButton = 0; // the button of a press whose release the view has not seen, or 0

  GtkWidget* toplevel = nullptr; // the window whose key events are watched
  std::vector<guint16> heldKeys; // hardware codes of the keys pressed while the view had the keyboard
  gulong keyPressId = 0, keyReleaseId = 0;
  gulong windowStateId = 0, visibilityId = 0;
  bool minimised = false; // the watched window, as its last state change said
  bool covered = false;   // the watched window, wholly covered as its last visibility change said
  gulong themeId = 0, darkId = 0;
  std::string cursorName = "default";
  bool deleting = false;
  bool cursorHidden = false;

  static void FillModifiers(guint state, EditorMouseEvent& e)
  {
    e.shift = (state & GDK_SHIFT_MASK) != 0;
    e.control = (state & GDK_CONTROL_MASK) != 0;
    e.alt = (state & GDK_MOD1_MASK) != 0;
    e.super = (state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0;
  }

  static bool FromPen(const GdkEvent* event)
  {
    GdkDevice* device = gdk_event_get_source_device(event);
    return device && gdk_device_get_source(device) == GDK_SOURCE_PEN;
  }

  void Send(const EditorMouseEvent& e)
  {
    auto mouse = handlers.mouse; // the handler may replace the handlers
    if (mouse) mouse(e);
  }

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (!impl->surface || impl->width <= 0 || impl->height <= 0) return FALSE;
    const int pw = cairo_image_surface_get_width(impl->surface);
    const int ph = cairo_image_surface_get_height(impl->surface);
    if (pw <= 0 || ph <= 0) return FALSE;
    cairo_surface_flush(impl->surface);
    cairo_save(cr);
    cairo_scale(cr, double(impl->width) / pw, double(impl->height) / ph);
    cairo_set_source_surface(cr, impl->surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return TRUE;
  }

  // An event with no button held, while a press still waits for its release: that release went to a modal panel
  // or menu the press opened. The press is ended here, where the mouse is now, or its control would keep the
  // mouse: it would stay hovered and take every later move and press.
  void EndPressWhoseReleaseWasLost(double x, double y, guint state)
  {
    constexpr guint kButtons = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK;
    if (heldButton == 0 || (state & kButtons) != 0) return;
    const int button = heldButton;
    heldButton = 0;
    Send(UpEvent(button, x, y, state));
  }

  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    // GTK's own double and triple presses follow a second plain press; the view counts presses itself.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
    impl->EndPressWhoseReleaseWasLost(event->x, event->y, event->state);
    impl->heldButton = int(event->button);
    gint doubleTime = 400, doubleDistance = 5;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &doubleTime, "gtk-double-click-distance",
                 &doubleDistance, nullptr);
    const bool again = impl->clickCount > 0 && int(event->button) == impl->lastPressButton &&
                       event->time - impl->lastPressTime <= guint32(doubleTime) &&
                       std::fabs(event->x - impl->lastPressX) <= doubleDistance &&
                       std::fabs(event->y - impl->lastPressY) <= doubleDistance;
    impl->clickCount = again ? impl->clickCount + 1 : 1;
    impl->lastPressTime = event->time;
    impl->lastPressButton = int(event->button);
    impl->lastPressX = event->x;
    impl->lastPressY = event->y;
    EditorMouseEvent e;
    e.kind = EditorMouseEvent::Down;
    e.button = int(event->button);
    e.clickCount = impl->clickCount;
    e.x = event->x;
    e.y = event->y;
    FillModifiers(event->state, e);
    e.pen = FromPen(reinterpret_cast<GdkEvent*>(event));
    impl->Send(e);
    return TRUE;
  }

  static EditorMouseEvent UpEvent(int button, double x, double y, guint state)
  {
    EditorMouseEvent e;
    e.kind = EditorMouseEvent::Up;
    e.button = button;
    e.x = x;
    e.y = y;
    FillModifiers(state, e);
    return e;
  }

  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data)
  {
    static_cast<Impl*>(data)->heldButton = 0;
    EditorMouseEvent e = UpEvent(int(event->button), event->x, event->y, event->state);
    e.pen = FromPen(reinterpret_cast<GdkEvent*>(event));
    static_cast<Impl*>(data)->Send(e);
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    EditorMouseEvent e;
    if (event->state & GDK_BUTTON1_MASK)
    {
      e.kind = EditorMouseEvent::Drag;
      e.button = 1;
    }
    else if (event->state & GDK_BUTTON3_MASK)
    {
      e.kind = EditorMouseEvent::Drag;
      e.button = 3;
    }
    e.x = event->x;
    e.y = event->y;
    FillModifiers(event->state, e);
    e.pen = FromPen(reinterpret_cast<GdkEvent*>(event));
    impl->Send(e);
    // The move reaches the control that still has the mouse first, then the release it lost ends its press.
    impl->EndPressWhoseReleaseWasLost(event->x, event->y, event->state);
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data)
  {
    EditorMouseEvent e;
    e.kind = EditorMouseEvent::Wheel;
    switch (event->direction)
    {
    case GDK_SCROLL_UP:
      e.deltaY = 1;
      break;
    case GDK_SCROLL_DOWN:
      e.deltaY = -1;
      break;
    case GDK_SCROLL_SMOOTH:
      e.deltaY = -event->delta_y;
      break;
    default:
      return TRUE; // sideways
    }
    if (e.deltaY == 0) return TRUE;
    e.x = event->x;
    e.y = event->y;
    FillModifiers(event->state, e);
    e.pen = FromPen(reinterpret_cast<GdkEvent*>(event));
    static_cast<Impl*>(data)->Send(e);
    return TRUE;
  }

  static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data)
  {
    // A grab taking the pointer is no movement of the mouse. One giving it back over the view (a menu or a modal
    // panel closing) is an entry: the pointer may rest somewhere else by now.
    const bool enter = event->type == GDK_ENTER_NOTIFY;
    const bool givenBack = enter && (event->mode == GDK_CROSSING_UNGRAB || event->mode == GDK_CROSSING_GTK_UNGRAB);
    if (event->mode != GDK_CROSSING_NORMAL && !givenBack) return FALSE;
    // Crossings into and out of the native widgets over the area are not crossings of the view.
    if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    EditorMouseEvent e;
    e.kind = enter ? EditorMouseEvent::Enter : EditorMouseEvent::Leave;
    e.x = event->x;
    e.y = event->y;
    FillModifiers(event->state, e);
    static_cast<Impl*>(data)->Send(e);
    return FALSE;
  }

  // The window offers its keys to the view before its shortcuts run, while the focus is in the view.
  static gboolean OnWindowKey(GtkWidget* window, GdkEventKey* event, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    // A modifier alone is no key of the editor's: it only changes the next one.
    if (event->is_modifier) return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (!focus || !(focus == impl->area || gtk_widget_is_ancestor(focus, impl->area))) return FALSE;
    auto key = impl->handlers.key;
    if (!key) return FALSE;
    // A release is the view's only when its press was: the release of a key that ended a text field over the view
    // (Return, Escape) comes when the view has the keyboard again, and is the field's.
    auto held = std::find(impl->heldKeys.begin(), impl->heldKeys.end(), event->hardware_keycode);
    if (event->type == GDK_KEY_PRESS && held == impl->heldKeys.end())
      impl->heldKeys.push_back(event->hardware_keycode);
    else if (event->type == GDK_KEY_RELEASE)
    {
      if (held == impl->heldKeys.end()) return FALSE;
      impl->heldKeys.erase(held);
    }
    EditorKeyEvent e;
    e.down = event->type == GDK_KEY_PRESS;
    e.keycode = event->hardware_keycode;
    DescribeKeySymbol(event->keyval, e.key, e.text);
    e.shift = (event->state & GDK_SHIFT_MASK) != 0;
    e.control = (event->state & GDK_CONTROL_MASK) != 0;
    e.alt = (event->state & GDK_MOD1_MASK) != 0;
    e.super = (event->state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0;
    return key(e) ? TRUE : FALSE;
  }

  void WatchWindow()
  {
    GtkWidget* top = gtk_widget_get_toplevel(overlay);
    if (!GTK_IS_WINDOW(top)) top = nullptr;
    if (top == toplevel) return;
    UnwatchWindow();
    toplevel = top;
    if (!toplevel) return;
    g_object_add_weak_pointer(G_OBJECT(toplevel), reinterpret_cast<gpointer*>(&toplevel));
    keyPressId = g_signal_connect(toplevel, "key-press-event", G_CALLBACK(OnWindowKey), this);
    keyReleaseId = g_signal_connect(toplevel, "key-release-event", G_CALLBACK(OnWindowKey), this);
    // The window system says when the window is minimised or covered; a window joined while minimised says so now.
    gtk_widget_add_events(toplevel, GDK_VISIBILITY_NOTIFY_MASK);
    windowStateId = g_signal_connect(toplevel, "window-state-event", G_CALLBACK(OnWindowState), this);
    visibilityId = g_signal_connect(toplevel, "visibility-notify-event", G_CALLBACK(OnVisibility), this);
    if (GdkWindow* window = gtk_widget_get_window(toplevel))
      minimised = (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }

  void UnwatchWindow()
  {
    if (!toplevel) return;
    g_signal_handler_disconnect(toplevel, keyPressId);
    g_signal_handler_disconnect(toplevel, keyReleaseId);
    g_signal_handler_disconnect(toplevel, windowStateId);
    g_signal_handler_disconnect(toplevel, visibilityId);
    minimised = covered = false;
    g_object_remove_weak_pointer(G_OBJECT(toplevel), reinterpret_cast<gpointer*>(&toplevel));
    toplevel = nullptr;
  }

  bool Seen() const { return !minimised && !covered; }

  void SeenChanged(bool wasSeen)
  {
    if (wasSeen || !Seen()) return;
    auto seenAgain = handlers.seenAgain;
    if (seenAgain) seenAgain();
  }

  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    const bool wasSeen = impl->Seen();
    impl->minimised = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    impl->SeenChanged(wasSeen);
    return FALSE;
  }

  static gboolean OnVisibility(GtkWidget*, GdkEventVisibility* event, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    const bool wasSeen = impl->Seen();
    impl->covered = event->state == GDK_VISIBILITY_FULLY_OBSCURED;
    impl->SeenChanged(wasSeen);
    return FALSE;
  }

  static void OnDestroy(GtkWidget*, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (impl->deleting) return;
    impl->UnwatchWindow();
    auto removed = impl->handlers.removed;
    if (removed) removed();
  }

  static void OnHierarchyChanged(GtkWidget*, GtkWidget*, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    impl->WatchWindow();
    impl->ScaleChanged(); // joined a window (its scale) or left one
  }

  void ScaleChanged()
  {
    auto scaleChanged = handlers.scaleChanged;
    if (scaleChanged) scaleChanged();
  }

  static void OnScaleNotify(GObject*, GParamSpec*, gpointer data) { static_cast<Impl*>(data)->ScaleChanged(); }

  static void OnThemeNotify(GObject*, GParamSpec*, gpointer data)
  {
    auto appearanceChanged = static_cast<Impl*>(data)->handlers.appearanceChanged;
    if (appearanceChanged) appearanceChanged();
  }

  static void OnRealize(GtkWidget*, gpointer data) { static_cast<Impl*>(data)->ApplyCursor(); }

  void ApplyCursor()
  {
    GdkWindow* window = gtk_widget_get_window(area);
    if (!window) return;
    GdkDisplay* display = gdk_window_get_display(window);
    GdkCursor* cursor = cursorHidden ? gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR)
                                     : gdk_cursor_new_from_name(display, cursorName.c_str());
    if (!cursor && !cursorHidden) cursor = gdk_cursor_new_from_name(display, "default");
    gdk_window_set_cursor(window, cursor);
    if (cursor) g_object_unref(cursor);
  }

  static gboolean OnQueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer data)
  {
    auto tooltipHandler = static_cast<Impl*>(data)->handlers.tooltip;
    if (keyboard || !tooltipHandler) return FALSE;
    std::string text;
    if (!tooltipHandler(x, y, text) || text.empty()) return FALSE;
    gtk_tooltip_set_text(tooltip, text.c_str());
    return TRUE;
  }

  bool Drop(const gchar* const* uris, double x, double y)
  {
    std::vector<std::string> paths;
    for (int i = 0; uris && uris[i]; i++)
    {
      // Only local files: a remote address names nothing the editor can open.
      gchar* path = g_filename_from_uri(uris[i], nullptr, nullptr);
      if (path) paths.emplace_back(path);
      g_free(path);
    }
    auto drop = handlers.drop;
    return !paths.empty() && drop && drop(paths, x, y);
  }

  // A drop asks for the file list; the drag ends when it arrives, taken or not as the editor answers.
  static gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
  {
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
  }

  static void OnDragDataReceived(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint,
                                 guint time, gpointer user)
  {
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    const bool taken = static_cast<Impl*>(user)->Drop(uris, x, y);
    g_strfreev(uris);
    gtk_drag_finish(context, taken, FALSE, time);
  }
};

EditorView::EditorView(int width, int height) : mImpl(std::make_unique<Impl>())
{
  Impl& m = *mImpl;
  m.width = std::max(0, width);
  m.height = std::max(0, height);
  m.overlay = gtk_overlay_new();
  g_object_ref_sink(m.overlay);
  g_object_set_data(G_OBJECT(m.overlay), kEmbeddedWidgetKey, this);
  m.area = gtk_drawing_area_new();
  g_object_ref_sink(m.area); // outlives a container that destroys the overlay
  gtk_widget_set_can_focus(m.area, TRUE);
  gtk_widget_add_events(m.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                    GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_FOCUS_CHANGE_MASK);
  gtk_container_add(GTK_CONTAINER(m.overlay), m.area);
  m.layer = gtk_fixed_new();
  gtk_overlay_add_overlay(GTK_OVERLAY(m.overlay), m.layer);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m.overlay), m.layer, TRUE);
  gtk_widget_set_size_request(m.overlay, m.width, m.height);

  g_signal_connect(m.area, "draw", G_CALLBACK(Impl::OnDraw), &m);
  g_signal_connect(m.area, "button-press-event", G_CALLBACK(Impl::OnButtonPress), &m);
  g_signal_connect(m.area, "button-release-event", G_CALLBACK(Impl::OnButtonRelease), &m);
  g_signal_connect(m.area, "motion-notify-event", G_CALLBACK(Impl::OnMotion), &m);
  g_signal_connect(m.area, "scroll-event", G_CALLBACK(Impl::OnScroll), &m);
  g_signal_connect(m.area, "enter-notify-event", G_CALLBACK(Impl::OnCrossing), &m);
  g_signal_connect(m.area, "leave-notify-event", G_CALLBACK(Impl::OnCrossing), &m);
  g_signal_connect(m.area, "query-tooltip", G_CALLBACK(Impl::OnQueryTooltip), &m);
  g_signal_connect(m.area, "realize", G_CALLBACK(Impl::OnRealize), &m);
  g_signal_connect(m.area, "notify::scale-factor", G_CALLBACK(Impl::OnScaleNotify), &m);
  g_signal_connect(m.overlay, "hierarchy-changed", G_CALLBACK(Impl::OnHierarchyChanged), &m);
  g_signal_connect(m.overlay, "destroy", G_CALLBACK(Impl::OnDestroy), &m);
  // The drop site is the overlay, not the area: a drag is matched to the widget under the pointer and then to its
  // ancestors, and the native widgets' layer covers the area, so the area is never under the pointer. The area
  // fills the overlay from its origin, so the drop point is the same in both.
  GtkTargetEntry uriTarget{const_cast<gchar*>("text/uri-list"), 0, 0};
  // The drop itself is ours (not the default handling), so the drag source learns whether the files were taken.
  gtk_drag_dest_set(m.overlay, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT),
                    &uriTarget, 1, GDK_ACTION_COPY);
  g_signal_connect(m.overlay, "drag-drop", G_CALLBACK(Impl::OnDragDrop), &m);
  g_signal_connect(m.overlay, "drag-data-received", G_CALLBACK(Impl::OnDragDataReceived), &m);

  if (GtkSettings* settings = gdk_screen_get_default() ? gtk_settings_get_default() : nullptr)
  {
    m.themeId = g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(Impl::OnThemeNotify), &m);
    m.darkId =
        g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(Impl::OnThemeNotify), &m);
  }
  gtk_widget_show_all(m.overlay);
}

EditorView::~EditorView()
{
  Impl& m = *mImpl;
  m.deleting = true;
  m.handlers = Handlers();
  m.UnwatchWindow();
  if (GtkSettings* settings = gdk_screen_get_default() ? gtk_settings_get_default() : nullptr)
  {
    if (m.themeId) g_signal_handler_disconnect(settings, m.themeId);
    if (m.darkId) g_signal_handler_disconnect(settings, m.darkId);
  }
  g_signal_handlers_disconnect_by_data(m.area, &m);
  g_signal_handlers_disconnect_by_data(m.overlay, &m);
  RemoveFromParent();
  gtk_widget_destroy(m.overlay);
  g_object_unref(m.area);
  g_object_unref(m.overlay);
  if (m.surface) cairo_surface_destroy(m.surface);
}

void EditorView::SetHandlers(Handlers handlers)
{
  mImpl->handlers = std::move(handlers);
}

bool EditorView::AddTo(View& parent)
{
  auto* container = static_cast<GtkWidget*>(parent.NativeWidget());
  if (!GTK_IS_FIXED(container)) return false;
  RemoveFromParent();
  gtk_fixed_put(GTK_FIXED(container), mImpl->overlay, 0, 0);
  return true;
}

void EditorView::RemoveFromParent()
{
  if (GtkWidget* parent = gtk_widget_get_parent(mImpl->overlay))
    gtk_container_remove(GTK_CONTAINER(parent), mImpl->overlay);
}

bool EditorView::HasParent() const
{
  return gtk_widget_get_parent(mImpl->overlay) != nullptr;
}

bool EditorView::InWindow() const
{
  return GTK_IS_WINDOW(gtk_widget_get_toplevel(mImpl->overlay));
}

void EditorView::SetSize(int width, int height)
{
  mImpl->width = std::max(0, width);
  mImpl->height = std::max(0, height);
  gtk_widget_set_size_request(mImpl->overlay, mImpl->width, mImpl->height);
  gtk_widget_queue_draw(mImpl->area);
}

int EditorView::Width() const
{
  return mImpl->width;
}

int EditorView::Height() const
{
  return mImpl->height;
}

int EditorView::Scale() const
{
  return InWindow() ? std::max(1, gtk_widget_get_scale_factor(mImpl->area)) : 1;
}

bool EditorView::RemakeSurface(int pixelWidth, int pixelHeight)
{
  const int w = std::max(1, pixelWidth), h = std::max(1, pixelHeight);
  cairo_surface_t*& surface = mImpl->surface;
  if (surface && cairo_image_surface_get_width(surface) == w && cairo_image_surface_get_height(surface) == h)
    return false;
  if (surface) cairo_surface_destroy(surface);
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  gtk_widget_queue_draw(mImpl->area);
  return true;
}

void* EditorView::Surface() const
{
  return mImpl->surface;
}

bool EditorView::Seen() const
{
  return mImpl->Seen();
}

void EditorView::Present()
{
  gtk_widget_queue_draw(mImpl->area);
}

void EditorView::Present(double x, double y, double w, double h)
{
  // Whole pixels that cover the part.
  const int left = int(std::floor(x)), top = int(std::floor(y));
  const int right = int(std::ceil(x + w)), bottom = int(std::ceil(y + h));
  if (right <= left || bottom <= top) return;
  gtk_widget_queue_draw_area(mImpl->area, left, top, right - left, bottom - top);
}

void EditorView::SetCursorName(const char* name)
{
  mImpl->cursorName = name && name[0] ? name : "default";
  mImpl->ApplyCursor();
}

void EditorView::SetCursorHidden(bool hidden)
{
  mImpl->cursorHidden = hidden;
  mImpl->ApplyCursor();
}

void EditorView::EnableToolTips(bool enable)
{
  gtk_widget_set_has_tooltip(mImpl->area, enable);
}

void EditorView::GrabFocus()
{
  gtk_widget_grab_focus(mImpl->area);
}

bool EditorView::HasFocus() const
{
  return gtk_widget_has_focus(mImpl->area);
}

bool EditorView::ViewToScreen(double& x, double& y) const
{
  GtkWidget* top = gtk_widget_get_toplevel(mImpl->area);
  GdkWindow* window = GTK_IS_WINDOW(top) ? gtk_widget_get_window(top) : nullptr;
  int wx = 0, wy = 0, ox = 0, oy = 0;
  if (!window ||
      !gtk_widget_translate_coordinates(mImpl->area, top, int(std::lround(x)), int(std::lround(y)), &wx, &wy))
    return false;
  gdk_window_get_origin(window, &ox, &oy);
  // Keep the fraction the translation to whole points dropped.
  const double fx = x - std::lround(x), fy = y - std::lround(y);
  x = ox + wx + fx;
  y = FromSystemY(oy + wy + fy, 0.0);
  return true;
}

bool EditorView::ScreenToView(double& x, double& y) const
{
  GtkWidget* top = gtk_widget_get_toplevel(mImpl->area);
  GdkWindow* window = GTK_IS_WINDOW(top) ? gtk_widget_get_window(top) : nullptr;
  int ax = 0, ay = 0, ox = 0, oy = 0;
  if (!window || !gtk_widget_translate_coordinates(mImpl->area, top, 0, 0, &ax, &ay)) return false;
  gdk_window_get_origin(window, &ox, &oy);
  x = x - ox - ax;
  y = ToSystemY(y, 0.0) - oy - ay;
  return true;
}

void EditorView::PlaceWidget(void* widget, double x, double y, double w, double h)
{
  auto* child = static_cast<GtkWidget*>(widget);
  if (!child) return;
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  gtk_widget_set_size_request(child, std::max(0, int(std::ceil(w))), std::max(0, int(std::ceil(h))));
  if (gtk_widget_get_parent(child) == mImpl->layer)
    gtk_fixed_move(GTK_FIXED(mImpl->layer), child, ix, iy);
  else
  {
    if (GtkWidget* old = gtk_widget_get_parent(child)) gtk_container_remove(GTK_CONTAINER(old), child);
    gtk_fixed_put(GTK_FIXED(mImpl->layer), child, ix, iy);
  }
  gtk_widget_show(child);
}

void EditorView::RemoveWidget(void* widget)
{
  auto* child = static_cast<GtkWidget*>(widget);
  if (child && gtk_widget_get_parent(child) == mImpl->layer) gtk_container_remove(GTK_CONTAINER(mImpl->layer), child);
}

void EditorView::SetWidgetHidden(void* widget, bool hidden)
{
  auto* child = static_cast<GtkWidget*>(widget);
  if (!child) return;
  if (hidden)
    gtk_widget_hide(child);
  else
    gtk_widget_show(child);
}

bool EditorView::DropURIList(const std::string& uriList, double x, double y)
{
  gchar** uris = g_uri_list_extract_uris(uriList.c_str());
  const bool taken = mImpl->Drop(uris, x, y);
  g_strfreev(uris);
  return taken;
}

void* EditorView::NativeWidget() const
{
  return mImpl->overlay;
}

void* EditorView::DrawingWidget() const
{
  return mImpl->area;
}

} // namespace platform
