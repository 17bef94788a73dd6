// Main-loop idle callbacks and widget liveness flags over GLib.
#include "platform/platform_Later.h"

#include <gtk/gtk.h>

namespace platform
{

namespace
{
const char* const kLifeKey = "ardelon4-widget-life";

// Lives as the widget's data: set false when the widget is destroyed, and again when the data is freed (at
// finalisation), whichever comes first.
struct LifeFlag
{
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

void OnWidgetDestroy(GtkWidget*, gpointer data)
{
  *static_cast<LifeFlag*>(data)->alive = false;
}
} // namespace

void RunLater(std::function<void()> fn)
{
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean
      {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void RunOnMainLoopAfter(unsigned ms, void (*fn)())
{
  if (!fn) return;
  // Sources of the default context may be added from any thread.
  g_timeout_add(
      ms,
      [](gpointer data) -> gboolean
      {
        reinterpret_cast<void (*)()>(data)();
        return G_SOURCE_REMOVE;
      },
      reinterpret_cast<gpointer>(fn));
}

WidgetLife::WidgetLife(void* nativeWidget)
{
  if (!nativeWidget || !GTK_IS_WIDGET(nativeWidget)) return;
  GObject* object = G_OBJECT(nativeWidget);
  auto* flag = static_cast<LifeFlag*>(g_object_get_data(object, kLifeKey));
  if (!flag)
  {
    flag = new LifeFlag;
    g_object_set_data_full(object, kLifeKey, flag,
                           [](gpointer data)
                           {
                             auto* life = static_cast<LifeFlag*>(data);
                             *life->alive = false;
                             delete life;
                           });
    g_signal_connect(object, "destroy", G_CALLBACK(OnWidgetDestroy), flag);
  }
  mAlive = flag->alive;
}

} // namespace platform
