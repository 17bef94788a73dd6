// The function table for loadable modules: every published name, sorted at compile time, searched by bisection.
#include "wemu/wemu-appstub.h"
#include "wemu/wemu-apilist.h"
#include "wemu/wemu-clipboard.h"
#include "wemu/wemu-controls.h"
#include "wemu/wemu-dragdrop.h"
#include "wemu/wemu-embed.h"
#include "wemu/wemu-focusrect.h"
#include "wemu/wemu-gdi.h"
#include "wemu/wemu-imagelist.h"
#include "wemu/wemu-ini.h"
#include "wemu/wemu-kb.h"
#include "wemu/wemu-kernel.h"
#include "wemu/wemu-listview.h"
#include "wemu/wemu-menu.h"
#include "wemu/wemu-metal.h"
#include "wemu/wemu-miscdlg.h"
#include "wemu/wemu-shell.h"
#include "wemu/wemu-strings.h"
#include "wemu/wemu-sys.h"
#include "wemu/wemu-tabview.h"
#include "wemu/wemu-timer.h"
#include "wemu/wemu-treeview.h"
#include "wemu/wemu-wndlook.h"
#include "wemu/wemu.h"
#include "wemu/wemuappmain.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace
{
// Serves name lookups from modules loaded at run time. One macro list is expanded twice, into
// names and into addresses, so an index into one table also fits the other. Bisection runs over a
// third array of indexes in name order, and the index it finds picks the function. A pending name
// is found like a built one but has a null address.
constexpr uintptr_t kNullNameAnswer = 0x100;

#define WEMU_API_NAME(name) std::string_view(#name),
constexpr std::array kNames = {WEMU_API_FUNCTIONS(WEMU_API_NAME, WEMU_API_NAME)};
#undef WEMU_API_NAME
constexpr size_t kCount = kNames.size();
// Adding or removing a name in the list stops the build until this number is changed with it.
static_assert(kCount == 364, "the published names are a fixed set");

// The names' indexes in byte-wise order (string_view compares bytes as unsigned, as strcmp does).
constexpr std::array<uint16_t, kCount> SortedOrder()
{
  std::array<uint16_t, kCount> order{};
  for (size_t i = 0; i < kCount; i++) order[i] = uint16_t(i);
  // Indexes are sorted instead of names, so kNames keeps the list's order and still lines up with
  // Functions().
  std::sort(order.begin(), order.end(), [](uint16_t a, uint16_t b) { return kNames[a] < kNames[b]; });
  return order;
}
constexpr std::array<uint16_t, kCount> kOrder = SortedOrder();

constexpr bool NamesAreUnique()
{
  // Equal names are neighbours once sorted, so comparing each with the one before it is enough.
  for (size_t i = 1; i < kCount; i++)
    if (kNames[kOrder[i - 1]] == kNames[kOrder[i]]) return false;
  return true;
}
static_assert(NamesAreUnique(), "a name is published twice");

// The functions, in the list's order; null for names whose area is not built yet.
void* const* Functions()
{
#define WEMU_API_BUILT(name) reinterpret_cast<void*>(&name),
#define WEMU_API_PENDING(name) nullptr,
  static void* const functions[kCount] = {WEMU_API_FUNCTIONS(WEMU_API_BUILT, WEMU_API_PENDING)};
#undef WEMU_API_BUILT
#undef WEMU_API_PENDING
  return functions;
}

// The list index of name, or -1.
int Find(std::string_view name)
{
  // The bisection stops at the first name not less than the key, which may be a greater name or
  // the end, so both are ruled out before the index is used.
  const auto* found = std::lower_bound(kOrder.begin(), kOrder.end(), name,
                                       [](uint16_t index, std::string_view key) { return kNames[index] < key; });
  return found != kOrder.end() && kNames[*found] == name ? int(*found) : -1;
}
} // namespace

void* WEMUAPI_GetFunc(const char* name)
{
  if (!name) return reinterpret_cast<void*>(kNullNameAnswer);
  const int index = Find(name);
  // Null covers two cases: a name not in the list, and one in the list whose slot is still
  // pending.
  return index < 0 ? nullptr : Functions()[index];
}

extern "C" void* wemuGetAPPAPIFunc()
{
  return reinterpret_cast<void*>(&WEMUAPI_GetFunc);
}

int WemuApiTableSize()
{
  return int(kCount);
}

bool WemuApiTableHas(const char* name)
{
  return name && Find(name) >= 0;
}
