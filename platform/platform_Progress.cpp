// The progress bar over the toolkit's bar widget.
#include "platform/platform_Progress.h"
#include "platform/platform_View.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace platform
{

// Wraps a GTK progress bar placed at the origin of the host view's GtkFixed, with the widget held
// in a private struct that the class owns.
struct ProgressBar::Impl
{
  GtkWidget* bar = nullptr;
};

ProgressBar::ProgressBar(View& host) : mImpl(std::make_unique<Impl>())
{
  mImpl->bar = gtk_progress_bar_new();
  gtk_widget_set_valign(mImpl->bar, GTK_ALIGN_CENTER);
  gtk_widget_show(mImpl->bar);
  // The widget data is a plain pointer without a destroy function; mImpl keeps ownership.
  g_object_set_data(G_OBJECT(mImpl->bar), kControlWidgetKey, mImpl.get());
  gtk_fixed_put(GTK_FIXED(host.NativeWidget()), mImpl->bar, 0, 0);
}

ProgressBar::~ProgressBar()
{
  gtk_widget_destroy(mImpl->bar);
}

void ProgressBar::SetSize(double w, double h)
{
  // Rounds to the nearest pixel but never below 1: 10.5 becomes 11 and 0.2 becomes 1.
  gtk_widget_set_size_request(mImpl->bar, std::max(1, int(std::floor(w + 0.5))), std::max(1, int(std::floor(h + 0.5))));
}

void ProgressBar::SetFraction(double fraction)
{
  // NaN and both infinities show as empty, so positive infinity gives 0, not 1.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(mImpl->bar),
                                std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0);
}

double ProgressBar::Fraction() const
{
  return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(mImpl->bar));
}

void* ProgressBar::NativeWidget() const
{
  return mImpl->bar;
}

} // namespace platform
