// Window over a GtkWindow: refuses the window system's close, converts frames at the boundary, tracks key status.
#include "platform/platform_Window.h"
#include "platform/platform_App.h"
#include "platform/platform_MenuInternal.h"
#include "platform/platform_Mouse.h"
#include "platform/platform_Screen.h"
#include "platform/platform_View.h"
#include "platform/platform_WindowInternal.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>

namespace platform
{

namespace
{
Window* sKeyWindow = nullptr;
const char* const kOwnerKey = "ardelon4-platform-window";

int Round(double v)
{
  return int(std::floor(v + 0.5));
}
} // namespace

struct Window::Impl
{
  Window* self = nullptr;
  GtkWidget* window = nullptr;
  Callbacks callbacks;
  std::string title;
  unsigned styleMask = 0;
  Rect frame{0, 0, 100, 100};
  int level = 0;
  bool visible = false;
  GtkWidget* content = nullptr; // the content view's widget; cleared when that view goes first
  gulong contentDestroyHandler = 0;
  GtkWidget* box = nullptr;     // the menu bar above the content
  GtkWidget* menuBar = nullptr; // null without one
  GtkAccelGroup* accel = nullptr;
  bool clearBackground = false;
  bool shadow = true;
  std::string representedFile;
  bool edited = false;
  int staleBar = -1; // after the menu bar changed: the bar height of configure reports still under way, else -1

  int BarHeight() const
  {
    if (!menuBar) return 0;
    int natural = 0;
    gtk_widget_get_preferred_height(menuBar, nullptr, &natural);
    return natural;
  }

  // The window system always allows resizing; a window without the resizable style is held at its size by
  // hints, because a fixed GTK window would take its content's size and ignore the frame.
  void Place()
  {
    const int bar = BarHeight();
    if (!(styleMask & kStyleResizable))
    {
      GdkGeometry hints{};
      hints.min_width = hints.max_width = std::max(1, Round(frame.w));
      hints.min_height = hints.max_height = std::max(1, Round(frame.h)) + bar;
      gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints,
                                    GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    gtk_window_resize(GTK_WINDOW(window), std::max(1, Round(frame.w)), std::max(1, Round(frame.h)) + bar);
    gtk_window_move(GTK_WINDOW(window), Round(frame.x), Round(ToSystemY(frame.y, frame.h)) - bar);
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
  {
    // A copy: the handler may destroy this window and its callbacks with it.
    auto closeRequest = static_cast<Impl*>(data)->callbacks.closeRequest;
    if (closeRequest) closeRequest();
    return TRUE; // the layer decides; the window system never closes the window itself
  }

  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    const int bar = impl->BarHeight();
    // A report of the size from before the menu bar changed is not a change made by the user.
    if (impl->staleBar >= 0)
    {
      if (event->height == Round(impl->frame.h) + impl->staleBar && event->width == Round(impl->frame.w)) return FALSE;
      if (event->height == Round(impl->frame.h) + bar) impl->staleBar = -1;
    }
    const double h = double(event->height - bar);
    Rect reported{double(event->x), FromSystemY(event->y + bar, h), double(event->width), h};
    // Only real changes are reported; our own placements arrive here as the frame already stored.
    if (Round(reported.w) != Round(impl->frame.w) || Round(reported.h) != Round(impl->frame.h) ||
        Round(reported.x) != Round(impl->frame.x) || Round(reported.y) != Round(impl->frame.y))
    {
      impl->frame = reported;
      auto frameChanged = impl->callbacks.frameChanged;
      if (frameChanged) frameChanged(reported);
    }
    return FALSE;
  }

  // The window manager tells the border it draws only once it has framed the window, usually after the window first
  // showed, and again when it changes it (a theme, a window turned undecorated).
  static gboolean OnProperty(GtkWidget*, GdkEventProperty* event, gpointer data)
  {
    if (event->atom != gdk_atom_intern_static_string("_NET_FRAME_EXTENTS")) return FALSE;
    auto* impl = static_cast<Impl*>(data);
    auto frameChanged = impl->callbacks.frameChanged; // the handler may destroy the window
    if (frameChanged) frameChanged(impl->frame);
    return FALSE;
  }

  static void OnContentDestroy(GtkWidget*, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    impl->content = nullptr;
    impl->contentDestroyHandler = 0;
  }

  static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data)
  {
    static_cast<Impl*>(data)->self->SetKey(true);
    return FALSE;
  }

  static gboolean OnMouse(GtkWidget* widget, GdkEvent* event, gpointer data)
  {
    // Only what happens over the window's own area counts; a control's widgets (lists, text) keep their events
    // even when they let them through.
    if (event->any.window != gtk_widget_get_window(widget)) return FALSE;
    auto mouse = static_cast<Impl*>(data)->callbacks.mouse; // the handler may destroy the window
    MouseEvent read;
    // The second and third presses of a double or triple click come again as their own event kinds: the press
    // already counted its clicks.
    if (!mouse || !ReadMouseEvent(event, read, true)) return FALSE;
    return mouse(read) ? TRUE : FALSE;
  }

  // Touchpad gestures have no signal of their own.
  static gboolean OnGesture(GtkWidget* widget, GdkEvent* event, gpointer data)
  {
    return event->type == GDK_TOUCHPAD_PINCH ? OnMouse(widget, event, data) : FALSE;
  }

  static void OnSetFocus(GtkWindow*, GtkWidget* widget, gpointer data)
  {
    auto focusChanged = static_cast<Impl*>(data)->callbacks.focusChanged; // the handler may replace the callbacks
    if (!focusChanged) return;
    View* holder = View::Containing(widget);
    // A control's widget is the window layer's own; anything inside an embedded widget is not, even a control's
    // widget placed there (the editor's text field): its keys are that widget's alone.
    bool control = false, embedded = false;
    for (GtkWidget* w = widget; holder && w && w != holder->NativeWidget(); w = gtk_widget_get_parent(w))
    {
      if (g_object_get_data(G_OBJECT(w), kControlWidgetKey)) control = true;
      if (g_object_get_data(G_OBJECT(w), kEmbeddedWidgetKey)) embedded = true;
    }
    bool foreign = holder != nullptr && (embedded || !control);
    if (holder && widget == holder->NativeWidget()) foreign = false;
    focusChanged(holder, foreign);
  }
};

Window::Window(unsigned styleMask, bool panel) : mImpl(std::make_unique<Impl>())
{
  mImpl->self = this;
  mImpl->styleMask = styleMask;
  mImpl->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(mImpl->window);
  GtkWindow* w = GTK_WINDOW(mImpl->window);
  gtk_window_set_decorated(w, (styleMask & kStyleTitled) != 0);
  gtk_window_set_deletable(w, (styleMask & kStyleClosable) != 0);
  if (panel) gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_gravity(w, GDK_GRAVITY_NORTH_WEST);
  mImpl->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(mImpl->window), mImpl->box);
  gtk_widget_show(mImpl->box);
  g_object_set_data(G_OBJECT(mImpl->window), kOwnerKey, this);
  g_signal_connect(mImpl->window, "delete-event", G_CALLBACK(Impl::OnDelete), mImpl.get());
  g_signal_connect(mImpl->window, "configure-event", G_CALLBACK(Impl::OnConfigure), mImpl.get());
  g_signal_connect(mImpl->window, "focus-in-event", G_CALLBACK(Impl::OnFocusIn), mImpl.get());
  g_signal_connect(mImpl->window, "property-notify-event", G_CALLBACK(Impl::OnProperty), mImpl.get());
  g_signal_connect(mImpl->window, "set-focus", G_CALLBACK(Impl::OnSetFocus), mImpl.get());
  gtk_widget_add_events(mImpl->window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                           GDK_SCROLL_MASK | GDK_TOUCHPAD_GESTURE_MASK | GDK_PROPERTY_CHANGE_MASK);
  for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event", "scroll-event"})
    g_signal_connect(mImpl->window, signal, G_CALLBACK(Impl::OnMouse), mImpl.get());
  g_signal_connect(mImpl->window, "event", G_CALLBACK(Impl::OnGesture), mImpl.get());
  mImpl->Place();
}

Window::~Window()
{
  if (sKeyWindow == this) SetKey(false);
  mImpl->callbacks = Callbacks();
  SetContent(nullptr);
  SetMenuBar({});
  g_object_set_data(G_OBJECT(mImpl->window), kOwnerKey, nullptr);
  gtk_widget_destroy(mImpl->window);
  g_object_unref(mImpl->window);
}

void Window::SetCallbacks(Callbacks callbacks)
{
  mImpl->callbacks = std::move(callbacks);
}

void Window::SetContent(View* view)
{
  if (GtkWidget* old = mImpl->content)
  {
    g_signal_handler_disconnect(old, mImpl->contentDestroyHandler);
    // The view may have been moved elsewhere since.
    if (gtk_widget_get_parent(old) == mImpl->box) gtk_container_remove(GTK_CONTAINER(mImpl->box), old);
  }
  mImpl->content = nullptr;
  mImpl->contentDestroyHandler = 0;
  if (!view) return;
  view->RemoveFromParent();
  mImpl->content = static_cast<GtkWidget*>(view->NativeWidget());
  mImpl->contentDestroyHandler =
      g_signal_connect(mImpl->content, "destroy", G_CALLBACK(Impl::OnContentDestroy), mImpl.get());
  gtk_widget_set_size_request(mImpl->content, -1, -1);
  gtk_box_pack_end(GTK_BOX(mImpl->box), mImpl->content, TRUE, TRUE, 0);
}

void Window::SetMenuBar(const std::vector<MenuEntry>& entries)
{
  mImpl->staleBar = mImpl->BarHeight();
  if (mImpl->menuBar) gtk_widget_destroy(mImpl->menuBar);
  mImpl->menuBar = nullptr;
  if (mImpl->accel)
  {
    gtk_window_remove_accel_group(GTK_WINDOW(mImpl->window), mImpl->accel);
    g_object_unref(mImpl->accel);
    mImpl->accel = nullptr;
  }
  if (!entries.empty())
  {
    mImpl->accel = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(mImpl->window), mImpl->accel);
    mImpl->menuBar = gtk_menu_bar_new();
    FillMenuShell(GTK_MENU_SHELL(mImpl->menuBar), entries, mImpl->accel);
    gtk_box_pack_start(GTK_BOX(mImpl->box), mImpl->menuBar, FALSE, FALSE, 0);
    gtk_widget_show(mImpl->menuBar);
  }
  if (mImpl->staleBar == mImpl->BarHeight()) mImpl->staleBar = -1;
  mImpl->Place();
}

double Window::StandardMenuBarHeight()
{
  if (!gdk_display_get_default()) return 0;
  GtkWidget* bar = g_object_ref_sink(gtk_menu_bar_new());
  GtkWidget* item = gtk_menu_item_new_with_label("Ardelon4");
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  gtk_widget_show_all(bar);
  int natural = 0;
  gtk_widget_get_preferred_height(bar, nullptr, &natural);
  gtk_widget_destroy(bar);
  g_object_unref(bar);
  return natural;
}

double Window::MenuBarHeight() const
{
  return mImpl->BarHeight();
}

double Window::TitleBarHeight() const
{
  return FrameBorder().top;
}

Window::Border Window::FrameBorder() const
{
  GdkWindow* window = gtk_widget_get_window(mImpl->window);
  if (!window || !gtk_widget_get_mapped(mImpl->window)) return {};
  GdkRectangle outer{};
  gdk_window_get_frame_extents(window, &outer);
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  const int w = gdk_window_get_width(window), h = gdk_window_get_height(window);
  Border border;
  border.left = std::max(0, x - outer.x);
  border.top = std::max(0, y - outer.y);
  border.right = std::max(0, outer.x + outer.width - (x + w));
  border.bottom = std::max(0, outer.y + outer.height - (y + h));
  return border;
}

void Window::SetTitle(const std::string& title)
{
  mImpl->title = title;
  gtk_window_set_title(GTK_WINDOW(mImpl->window), title.c_str());
}

const std::string& Window::Title() const
{
  return mImpl->title;
}

unsigned Window::StyleMask() const
{
  return mImpl->styleMask;
}

void Window::SetFrame(const Rect& frame)
{
  mImpl->frame = frame;
  mImpl->Place();
}

const Rect& Window::Frame() const
{
  return mImpl->frame;
}

void Window::SetSizeLimits(double minW, double minH, double maxW, double maxH)
{
  if (!(mImpl->styleMask & kStyleResizable)) return;
  GdkGeometry hints{};
  hints.min_width = std::max(1, Round(minW));
  hints.min_height = std::max(1, Round(minH));
  hints.max_width = std::max(hints.min_width, Round(maxW));
  hints.max_height = std::max(hints.min_height, Round(maxH));
  gtk_window_set_geometry_hints(GTK_WINDOW(mImpl->window), nullptr, &hints,
                                GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void Window::Show()
{
  mImpl->visible = true;
  gtk_widget_show(mImpl->window);
  mImpl->Place();
}

void Window::Hide()
{
  if (sKeyWindow == this) SetKey(false);
  mImpl->visible = false;
  gtk_widget_hide(mImpl->window);
}

bool Window::IsVisible() const
{
  return mImpl->visible;
}

void Window::Minimize()
{
  gtk_window_iconify(GTK_WINDOW(mImpl->window));
}

void Window::SetModal(bool modal)
{
  gtk_window_set_modal(GTK_WINDOW(mImpl->window), modal);
}

void Window::SetTransientFor(Window* parent)
{
  gtk_window_set_transient_for(GTK_WINDOW(mImpl->window), parent ? GTK_WINDOW(parent->mImpl->window) : nullptr);
}

void Window::SetLevel(int level)
{
  mImpl->level = level;
  gtk_window_set_keep_above(GTK_WINDOW(mImpl->window), level > 0);
}

int Window::Level() const
{
  return mImpl->level;
}

void Window::SetClearBackground()
{
  mImpl->clearBackground = true;
  GdkScreen* screen = gtk_widget_get_screen(mImpl->window);
  // Without a compositor there is no see-through visual; the window then keeps its own.
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
    if (!gtk_widget_get_realized(mImpl->window)) gtk_widget_set_visual(mImpl->window, visual);
  gtk_widget_set_app_paintable(mImpl->window, TRUE);
}

bool Window::HasClearBackground() const
{
  return mImpl->clearBackground;
}

void Window::SetShadow(bool shadow)
{
  mImpl->shadow = shadow;
}

bool Window::HasShadow() const
{
  return mImpl->shadow;
}

void Window::SetRepresentedFile(const std::string& path, bool edited)
{
  mImpl->representedFile = path;
  mImpl->edited = edited;
}

const std::string& Window::RepresentedFile() const
{
  return mImpl->representedFile;
}

bool Window::IsEdited() const
{
  return mImpl->edited;
}

int Window::ScaleFactor() const
{
  return gtk_widget_get_scale_factor(mImpl->window);
}

void Window::Flush()
{
  if (GdkWindow* window = gtk_widget_get_window(mImpl->window))
  {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  gdk_display_flush(gtk_widget_get_display(mImpl->window));
}

namespace
{
// The work waiting for a window's first paint, and the second-long fallback that ends the wait either way.
struct FirstPaintWait
{
  std::function<void()> fn;
  GtkWidget* window = nullptr; // held until the wait ends
  gulong drawHandler = 0;
  guint fallback = 0;

  // Runs the work once and lets go of everything.
  static gboolean Finish(gpointer data)
  {
    auto* wait = static_cast<FirstPaintWait*>(data);
    if (wait->drawHandler) g_signal_handler_disconnect(wait->window, wait->drawHandler);
    if (wait->fallback) g_source_remove(wait->fallback);
    g_object_unref(wait->window);
    std::function<void()> fn = std::move(wait->fn);
    delete wait;
    // What was painted is on the screen before the work starts.
    gdk_display_flush(gdk_display_get_default());
    if (fn) fn();
    return G_SOURCE_REMOVE;
  }

  static gboolean OnFallback(gpointer data)
  {
    static_cast<FirstPaintWait*>(data)->fallback = 0; // this source ends with the return
    return Finish(data);
  }

  // Runs after the window's handlers have drawn; the frame reaches the screen when the paint cycle ends, so the
  // work waits for the loop's next idle moment.
  static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer data)
  {
    auto* wait = static_cast<FirstPaintWait*>(data);
    g_signal_handler_disconnect(wait->window, wait->drawHandler);
    wait->drawHandler = 0;
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &FirstPaintWait::Finish, wait, nullptr);
    g_source_remove(wait->fallback);
    wait->fallback = 0;
    return FALSE;
  }
};

constexpr guint kFirstPaintFallbackMs = 1000;
} // namespace

void Window::AfterFirstPaint(std::function<void()> fn)
{
  auto* wait = new FirstPaintWait{std::move(fn), GTK_WIDGET(g_object_ref(mImpl->window))};
  wait->drawHandler = g_signal_connect_after(mImpl->window, "draw", G_CALLBACK(FirstPaintWait::OnDraw), wait);
  wait->fallback = g_timeout_add(kFirstPaintFallbackMs, &FirstPaintWait::OnFallback, wait);
}

void Window::PressCloseBox()
{
  gtk_window_close(GTK_WINDOW(mImpl->window));
}

void Window::MakeKey()
{
  if (!mImpl->visible) Show();
  gtk_window_present(GTK_WINDOW(mImpl->window));
  SetKey(true);
}

bool Window::IsKey() const
{
  return sKeyWindow == this;
}

Window* Window::KeyWindow()
{
  return sKeyWindow;
}

void Window::SetKey(bool key)
{
  if (key)
  {
    if (sKeyWindow == this) return;
    Window* previous = sKeyWindow;
    sKeyWindow = this;
    if (previous)
      if (auto resign = previous->mImpl->callbacks.keyChanged) resign(false);
    // The previous window's handler may have made another window key; the latest request wins.
    if (sKeyWindow == this)
      if (auto become = mImpl->callbacks.keyChanged) become(true);
  }
  else if (sKeyWindow == this)
  {
    sKeyWindow = nullptr;
    if (auto resign = mImpl->callbacks.keyChanged) resign(false);
  }
}

bool Window::Snapshot(std::vector<uint32_t>& pixels, int& width, int& height) const
{
  GtkWidget* widget = mImpl->content ? mImpl->content : mImpl->window;
  width = gtk_widget_get_allocated_width(widget);
  height = gtk_widget_get_allocated_height(widget);
  if (!gtk_widget_get_visible(mImpl->window) || width <= 1 || height <= 1) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // The window's own background first, as the screen shows it behind the content.
  GdkRGBA bg{};
  gtk_style_context_lookup_color(gtk_widget_get_style_context(mImpl->window), "theme_bg_color", &bg);
  gdk_cairo_set_source_rgba(cr, &bg);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  pixels.assign(size_t(width) * size_t(height), 0);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < height; y++)
    memcpy(&pixels[size_t(y) * size_t(width)], data + size_t(y) * size_t(stride), size_t(width) * 4);
  cairo_surface_destroy(surface);
  return true;
}

void* Window::NativeWindow() const
{
  return mImpl->window;
}

Window* WindowFromGdkWindow(GdkWindow* gdkWindow)
{
  if (!gdkWindow) return nullptr;
  GdkWindow* top = gdk_window_get_toplevel(gdkWindow);
  gpointer widget = nullptr;
  gdk_window_get_user_data(top, &widget);
  if (!widget || !GTK_IS_WINDOW(widget)) return nullptr;
  return static_cast<Window*>(g_object_get_data(G_OBJECT(widget), kOwnerKey));
}

} // namespace platform
