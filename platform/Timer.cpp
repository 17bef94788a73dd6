// platform::Timer over a GLib timeout source on the default main context.
#include "platform/Timer.h"

#include <glib.h>

namespace platform
{

namespace
{

gboolean FireTimer(gpointer data)
{
  // The callback object belongs to the source: GLib keeps it alive until this dispatch returns, even when the
  // callback stops or destroys its Timer.
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_CONTINUE;
}

void DeleteCallback(gpointer data)
{
  delete static_cast<std::function<void()>*>(data);
}

} // namespace

Timer::Timer(std::function<void()> callback, unsigned intervalMs, bool firstAfterInterval) : mIntervalMs(intervalMs)
{
  GSource* source = g_timeout_source_new(intervalMs);
  // Ready at once: the first firing is the next pass of the loop; later ones follow every intervalMs.
  if (!firstAfterInterval) g_source_set_ready_time(source, 0);
  g_source_set_callback(source, FireTimer, new std::function<void()>(std::move(callback)), DeleteCallback);
  mSourceId = g_source_attach(source, nullptr);
  g_source_unref(source);
}

Timer::~Timer()
{
  Stop();
}

void Timer::Stop()
{
  if (mSourceId == 0) return;
  g_source_remove(mSourceId);
  mSourceId = 0;
}

} // namespace platform
