// Overlay window over a GTK pop-up window: grey fill at half opacity and an empty input shape.
#include "platform/platform_Overlay.h"
#include "platform/platform_Screen.h"
#include "platform/platform_Window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
int Round(double v)
{
  return int(std::floor(v + 0.5));
}

gboolean DrawGrey(GtkWidget*, cairo_t* cr, gpointer)
{
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_paint(cr);
  return TRUE;
}
} // namespace

OverlayWindow::OverlayWindow()
{
  // A pop-up window: the window manager neither decorates nor lists it, and places it exactly.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  g_object_ref_sink(window);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_set_opacity(window, 0.5); // needs a compositor; without one the grey is opaque
  g_signal_connect(window, "draw", G_CALLBACK(DrawGrey), nullptr);
  // An empty input shape: clicks go to whatever lies below.
  cairo_region_t* none = cairo_region_create();
  gtk_widget_input_shape_combine_region(window, none);
  cairo_region_destroy(none);
  mWindow = window;
}

OverlayWindow::~OverlayWindow()
{
  gtk_widget_destroy(GTK_WIDGET(mWindow));
  g_object_unref(mWindow);
}

void OverlayWindow::SetParent(Window* parent)
{
  gtk_window_set_transient_for(GTK_WINDOW(mWindow), parent ? GTK_WINDOW(parent->NativeWindow()) : nullptr);
  gtk_window_set_keep_above(GTK_WINDOW(mWindow), parent == nullptr);
}

void OverlayWindow::SetFrame(const Rect& frame)
{
  mFrame = frame;
  const int w = std::max(1, Round(frame.w)), h = std::max(1, Round(frame.h));
  gtk_window_resize(GTK_WINDOW(mWindow), w, h);
  gtk_window_move(GTK_WINDOW(mWindow), Round(frame.x), Round(ToSystemY(frame.y, frame.h)));
}

void OverlayWindow::Show()
{
  gtk_widget_show(GTK_WIDGET(mWindow));
  gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(mWindow)));
}

void OverlayWindow::Redraw()
{
  gtk_widget_queue_draw(GTK_WIDGET(mWindow));
}

} // namespace platform
