// Follows the top-level window's focus widget, so a control hears of its focus only when the window's choice changes.
#include "platform/platform_FocusWatch.h"

#include <gtk/gtk.h>

namespace platform
{

FocusWatch::FocusWatch(GtkWidget* widget, std::function<void(bool)> onChange)
    : mWidget(widget), mOnChange(std::move(onChange))
{
  g_object_add_weak_pointer(G_OBJECT(mWidget), reinterpret_cast<gpointer*>(&mWidget));
  mHierarchyId = g_signal_connect(mWidget, "hierarchy-changed", G_CALLBACK(OnHierarchyChanged), this);
  Attach();
}

FocusWatch::~FocusWatch()
{
  mOnChange = nullptr;
  Detach();
  if (!mWidget) return;
  g_signal_handler_disconnect(mWidget, mHierarchyId);
  g_object_remove_weak_pointer(G_OBJECT(mWidget), reinterpret_cast<gpointer*>(&mWidget));
}

void FocusWatch::Attach()
{
  GtkWidget* top = mWidget ? gtk_widget_get_toplevel(mWidget) : nullptr;
  if (top && !GTK_IS_WINDOW(top)) top = nullptr;
  if (top == mToplevel) return;
  const bool wasFocused = mFocused;
  Detach();
  if (top)
  {
    mToplevel = top;
    g_object_add_weak_pointer(G_OBJECT(mToplevel), reinterpret_cast<gpointer*>(&mToplevel));
    // The control that loses the focus hears of it before the window's own handler moves it, the one that gains
    // it after: every loss comes before the gain it makes room for, whichever control was watched first.
    mLoseId = g_signal_connect(mToplevel, "set-focus", G_CALLBACK(OnFocusLeaving), this);
    mGainId = g_signal_connect_after(mToplevel, "set-focus", G_CALLBACK(OnFocusArrived), this);
    mFocused = gtk_window_get_focus(GTK_WINDOW(mToplevel)) == mWidget;
  }
  // Moving to another window (or to none) takes the control out of the focus it had; last, as the
  // handler may destroy this watch.
  if (wasFocused && !mFocused) Report(false);
}

void FocusWatch::Report(bool focused)
{
  if (!mOnChange) return;
  auto copy = mOnChange;
  copy(focused);
}

void FocusWatch::Detach()
{
  if (mToplevel)
  {
    g_signal_handler_disconnect(mToplevel, mLoseId);
    g_signal_handler_disconnect(mToplevel, mGainId);
    g_object_remove_weak_pointer(G_OBJECT(mToplevel), reinterpret_cast<gpointer*>(&mToplevel));
    mToplevel = nullptr;
  }
  mLoseId = mGainId = 0;
  mFocused = false;
}

void FocusWatch::OnHierarchyChanged(GtkWidget*, GtkWidget*, void* data)
{
  static_cast<FocusWatch*>(data)->Attach();
}

// The window names its focus widget again when it comes back from another program: only a change reports.
void FocusWatch::OnFocusLeaving(GtkWidget*, GtkWidget* focus, void* data)
{
  auto* self = static_cast<FocusWatch*>(data);
  if (!self->mFocused || (focus && focus == self->mWidget)) return;
  self->mFocused = false;
  self->Report(false);
}

void FocusWatch::OnFocusArrived(GtkWidget*, GtkWidget* focus, void* data)
{
  auto* self = static_cast<FocusWatch*>(data);
  if (self->mFocused || !self->mWidget || focus != self->mWidget) return;
  self->mFocused = true;
  self->Report(true);
}

} // namespace platform
