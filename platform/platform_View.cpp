// View over a GtkFixed, sized by size requests so that queries and the screen agree with the stored frames.
#include "platform/platform_View.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace platform
{

struct View::Impl
{
  GtkWidget* widget = nullptr;
  Rect frame;
  bool hidden = false;
};

View::View() : mImpl(std::make_unique<Impl>())
{
  mImpl->widget = gtk_fixed_new();
  g_object_ref_sink(mImpl->widget);
  gtk_widget_set_can_focus(mImpl->widget, TRUE);
  gtk_widget_show(mImpl->widget);
}

View::~View()
{
  RemoveFromParent();
  gtk_widget_destroy(mImpl->widget);
  g_object_unref(mImpl->widget);
}

void View::SetChildren(const std::vector<View*>& children)
{
  GtkContainer* self = GTK_CONTAINER(mImpl->widget);
  GList* current = gtk_container_get_children(self);
  for (GList* it = current; it; it = it->next) gtk_container_remove(self, GTK_WIDGET(it->data));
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
  // A window's content follows the window's size; only views inside views are held at their size.
  if (parent && GTK_IS_WINDOW(parent))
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

void* View::NativeWidget() const
{
  return mImpl->widget;
}

} // namespace platform
