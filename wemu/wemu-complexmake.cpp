// Creating the list, tree, tab, progress and multi-line text controls for the control factory.
#include "KIT/KIT_AsciiCase.h"
#include "wemu/wemu-progind.h"
#include "wemu/wemu-tabview.h"
#include "wemu/wemu-textview.h"
#include "wemu/wemu-treeview.h"

// Chooses a maker by class name, ignoring case, and passes it the id, frame and owner. Both list
// classes share one maker, told apart by a flag, and only the tab control uses tabFrame. An
// unknown class, or a null name or owner, gives null.
HWND WemuMakeComplexControl(const char* classname, int id, int style, const platform::Rect& frame,
                            const platform::Rect& tabFrame, WemuView* owner)
{
  if (!classname || !owner) return nullptr;
  HWND made = nullptr;
  if (!KIT_CompareNoCase(classname, "SysTabControl32"))
    made = WemuMakeTabView(id, tabFrame, owner);
  else if (!KIT_CompareNoCase(classname, "SysListView32") || !KIT_CompareNoCase(classname, "SysListView32_LB"))
    made = WemuMakeListView(!KIT_CompareNoCase(classname, "SysListView32_LB"), id, style, frame, owner);
  else if (!KIT_CompareNoCase(classname, "SysTreeView32"))
    made = WemuMakeTreeView(id, style, frame, owner);
  else if (!KIT_CompareNoCase(classname, "msctls_progress32"))
    made = WemuMakeProgressBar(id, frame, owner);
  // Hiding is applied here once for whichever control was made, after its maker returns.
  if (made && (uint32_t(style) & WEMU_STYLE_HIDDEN)) WemuViewFromHandle(made)->SetHidden(true);
  return made;
}
