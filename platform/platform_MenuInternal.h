// Building GTK menu widgets from menu entries, for the window's menu bar.
#pragma once

#include "platform/platform_Menu.h"

typedef struct _GtkMenuShell GtkMenuShell;
typedef struct _GtkAccelGroup GtkAccelGroup;

namespace platform
{
// Appends one widget per entry; key equivalents are bound in accel when it is non-null.
void FillMenuShell(GtkMenuShell* shell, const std::vector<MenuEntry>& entries, GtkAccelGroup* accel);
} // namespace platform
