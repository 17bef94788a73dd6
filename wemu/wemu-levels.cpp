// Window levels of owned windows: above their owner while the application is active, when the switch is on.
#include "wemu/wemu-objects.h"

#include "platform/platform_App.h"

bool WEMU_owned_windows_levelincrease = false;

namespace
{
// A modeless window's own raise amount counts only while the application is active.
int RaiseOf(const WemuWindow* window, bool active)
{
  return active && !window->IsDialogBox() ? window->m_wantraiseamt : 0;
}
} // namespace

void WemuRaiseOwnedWindow(WemuWindow* owner, WemuWindow* owned)
{
  if (!WEMU_owned_windows_levelincrease || !owner || !owned || !platform::IsApplicationActive()) return;
  owned->Platform().SetLevel(owner->level() + 1 + RaiseOf(owned, true));
}

namespace
{
// Owner chains set through window longs may loop; a chain deeper than this is cut.
constexpr int kMaxOwnerDepth = 64;

void ResetLevels(WemuWindow* owner, bool active, int depth)
{
  if (depth > kMaxOwnerDepth) return;
  const int base = owner->level() + (active ? 1 : 0);
  for (OwnedWindowListRec* node = *owner->wemuGetOwnerWindowHead(); node; node = node->next)
  {
    node->window->Platform().SetLevel(base + RaiseOf(node->window, active));
    ResetLevels(node->window, active, depth + 1);
  }
}
} // namespace

void WemuWindow::wemuResetOwnedWindowLevels()
{
  if (WEMU_owned_windows_levelincrease) ResetLevels(this, platform::IsApplicationActive(), 0);
}
