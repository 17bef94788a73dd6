// Tabs over a notebook widget whose pages are empty: only the tab row and the page frame show.
#include "platform/platform_Tabs.h"
#include "platform/platform_View.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace platform
{

// Puts a notebook widget into the host view and reads the count, labels and selection back from it
// on each call, so no second copy has to be kept in step. Impl is the data of the switch-page
// signal, which carries a change of tab to the owner's callback, whether it came from a click or
// from Select, Insert or Remove. The host's container holds the widget, so the tabs must be
// destroyed before their host view.
struct Tabs::Impl
{
  GtkWidget* notebook = nullptr;
  std::function<void(int)> callback;

  // Runs before the notebook's own handler of this signal: page is the new tab, while Selected()
  // still gives the earlier one.
  static void OnSwitch(GtkNotebook*, GtkWidget*, guint page, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (!impl->callback) return;
    auto copy = impl->callback; // the handler may destroy the tabs
    copy(int(page));
  }
};

Tabs::Tabs(View& host) : mImpl(std::make_unique<Impl>())
{
  mImpl->notebook = gtk_notebook_new();
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(mImpl->notebook), TRUE);
  g_signal_connect(mImpl->notebook, "switch-page", G_CALLBACK(Impl::OnSwitch), mImpl.get());
  gtk_widget_show(mImpl->notebook);
  // Marks the notebook so that View::SetChildren leaves it in place when it re-places the host's
  // child views.
  g_object_set_data(G_OBJECT(mImpl->notebook), kControlWidgetKey, mImpl.get());
  gtk_fixed_put(GTK_FIXED(host.NativeWidget()), mImpl->notebook, 0, 0);
}

Tabs::~Tabs()
{
  // Destroying the notebook removes its pages, which can switch tabs; with the callback gone the
  // owner hears nothing of it.
  mImpl->callback = nullptr;
  gtk_widget_destroy(mImpl->notebook);
}

void Tabs::SetSelectionCallback(std::function<void(int)> callback)
{
  mImpl->callback = std::move(callback);
}

void Tabs::SetSize(double w, double h)
{
  gtk_widget_set_size_request(mImpl->notebook, std::max(1, int(std::floor(w + 0.5))),
                              std::max(1, int(std::floor(h + 0.5))));
}

int Tabs::Count() const
{
  return gtk_notebook_get_n_pages(GTK_NOTEBOOK(mImpl->notebook));
}

void Tabs::Insert(int index, const std::string& label)
{
  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // A notebook does not switch to a page whose child is hidden, so even an empty page must be
  // shown.
  gtk_widget_show(page);
  GtkWidget* title = gtk_label_new(label.c_str());
  // With 3 tabs, index 9 becomes 3 (append) and -1 becomes 0, where the notebook itself would take
  // -1 as append. The first tab inserted becomes the selected one and so runs the callback.
  gtk_notebook_insert_page(GTK_NOTEBOOK(mImpl->notebook), page, title, std::clamp(index, 0, Count()));
}

void Tabs::Remove(int index)
{
  // The check matters for -1, which the notebook would take as its last page.
  if (index >= 0 && index < Count()) gtk_notebook_remove_page(GTK_NOTEBOOK(mImpl->notebook), index);
}

std::string Tabs::Label(int index) const
{
  GtkWidget* page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(mImpl->notebook), index);
  const char* text = page ? gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(mImpl->notebook), page) : nullptr;
  return text ? text : "";
}

int Tabs::Selected() const
{
  return gtk_notebook_get_current_page(GTK_NOTEBOOK(mImpl->notebook));
}

void Tabs::Select(int index)
{
  if (index >= 0 && index < Count()) gtk_notebook_set_current_page(GTK_NOTEBOOK(mImpl->notebook), index);
}

bool Tabs::TabArea(int index, Rect& area) const
{
  GtkWidget* page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(mImpl->notebook), index);
  GtkWidget* label = page ? gtk_notebook_get_tab_label(GTK_NOTEBOOK(mImpl->notebook), page) : nullptr;
  if (!label || !gtk_widget_get_realized(label)) return false;
  GtkAllocation a;
  gtk_widget_get_allocation(label, &a);
  int x = 0, y = 0;
  // An allocation's own position is relative to a window, so the corner is translated to the
  // notebook, which sits at 0,0 of the host.
  if (!gtk_widget_translate_coordinates(label, mImpl->notebook, 0, 0, &x, &y)) return false;
  area = Rect{double(x), double(y), double(a.width), double(a.height)};
  return true;
}

void* Tabs::NativeWidget() const
{
  return mImpl->notebook;
}

void Tabs::SetEnabled(bool enabled)
{
  gtk_widget_set_sensitive(mImpl->notebook, enabled);
}

bool Tabs::IsEnabled() const
{
  return gtk_widget_get_sensitive(mImpl->notebook);
}

} // namespace platform
