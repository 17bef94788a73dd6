// The function table for loadable modules: every published name is found, the lookup is exact and safe from any
// thread, and a module built by this test drives the layer through the table alone.
#include "wemu/wemu-apilist.h"
#include "wemu/wemu-appstub.h"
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
#include "wemu/wemuappmain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The table holds the application object's functions, which call the host's entry; this test has no host.
INT_PTR WEMUAppMain(int, INT_PTR, INT_PTR)
{
  return 0;
}

namespace
{
// The published names, as modules know them.
const char* const kPublished[] = {
    "WEMU_GetDefaultWindowMenu",
    "WEMU_SetDefaultWindowMenu",
    "WEMU_GetDefaultModalWindowMenu",
    "WEMU_SetDefaultModalWindowMenu",
    "WEMU_DialogBox",
    "WEMU_CreateDialog",
    "EndDialog",
    "WEMU_SetViewGL",
    "WEMU_GetViewGL",
    "WEMU_SetGLContextToView",
    "WEMU_EnableMetal",
    "WEMU_InitiateDragDrop",
    "WEMU_InitiateDragDropOfFileList",
    "WEMU_FinishDragDrop",
    "DefWindowProc",
    "SendMessage",
    "WEMU_BroadcastMessage",
    "GetDlgItem",
    "ShowWindow",
    "DestroyWindow",
    "EnableWindow",
    "IsChild",
    "GetParent",
    "SetParent",
    "GetWindow",
    "EnumWindows",
    "ClientToScreen",
    "ScreenToClient",
    "GetWindowRect",
    "GetWindowContentViewRect",
    "GetClientRect",
    "SetWindowPos",
    "IsWindowVisible",
    "IsWindow",
    "WEMU_GetViewPort",
    "GetSystemMetrics",
    "EnumChildWindows",
    "IsWindowEnabled",
    "WEMU_RegisterCustomControlCreator",
    "WEMU_UnregisterCustomControlCreator",
    "WEMU_MakeSetCurParms",
    "WEMU_MakeButton",
    "WEMU_MakeEditField",
    "WEMU_MakeLabel",
    "WEMU_MakeControl",
    "WEMU_MakeCombo",
    "WEMU_MakeGroupBox",
    "WEMU_MakeCheckBox",
    "WEMU_MakeListBox",
    "WEMU_GenerateDialogFromList",
    "CheckDlgButton",
    "IsDlgButtonChecked",
    "WEMU_CB_AddString",
    "WEMU_CB_SetCurSel",
    "WEMU_CB_GetCurSel",
    "WEMU_CB_GetNumItems",
    "WEMU_CB_SetItemData",
    "WEMU_CB_GetItemData",
    "WEMU_CB_Empty",
    "WEMU_CB_InsertString",
    "WEMU_CB_GetItemText",
    "WEMU_CB_DeleteString",
    "WEMU_CB_FindString",
    "WEMU_TB_SetPos",
    "WEMU_TB_SetRange",
    "WEMU_TB_GetPos",
    "WEMU_TB_SetTic",
    "WEMU_GetDefaultButtonID",
    "WEMU_IsGroupBox",
    "WEMU_IsButton",
    "WEMU_IsStaticText",
    "WEMU_GetDesiredControlSize",
    "GetClassName",
    "WEMU_DisableContextMenu",
    "SetFocus",
    "GetFocus",
    "SetForegroundWindow",
    "GetForegroundWindow",
    "SetCapture",
    "GetCapture",
    "ReleaseCapture",
    "FindWindowEx",
    "WindowFromPoint",
    "EnumPropsEx",
    "GetProp",
    "SetProp",
    "RemoveProp",
    "WEMU_DrawFocusRect",
    "SetDlgItemText",
    "SetDlgItemInt",
    "GetDlgItemInt",
    "GetDlgItemText",
    "GetWindowTextLength",
    "GetWindowLong",
    "SetWindowLong",
    "WEMU_SetClassName",
    "ShellExecute",
    "WEMU_GetGestureInfo",
    "WEMU_HideApp",
    "WEMU_SetWindowLevel",
    "InvalidateRect",
    "UpdateWindow",
    "ScrollWindow",
    "WEMU_ModalWindowStart",
    "WEMU_ModalWindowRun",
    "WEMU_ModalWindowEnd",
    "WEMU_CloseWindow",
    "SetOpaque",
    "SetAllowNoMiddleManRendering",
    "WEMU_IsRetinaHWND",
    "WEMU_SetNoMultiMonitorAutoSize",
    "BeginPaint",
    "EndPaint",
    "WEMU_FlushWindow",
    "DragQueryPoint",
    "DragFinish",
    "DragQueryFile",
    "WEMU_SetWindowRepre",
    "WEMU_SetWindowWantRaiseAmt",
    "WEMU_GetWindowWantRaiseAmt",
    "WEMU_PostQuitMessage",
    "WritePrivateProfileString",
    "GetPrivateProfileString",
    "GetPrivateProfileInt",
    "GetPrivateProfileStruct",
    "WritePrivateProfileStruct",
    "WritePrivateProfileSection",
    "GetPrivateProfileSection",
    "CreatePopupMenu",
    "CreatePopupMenuEx",
    "DestroyMenu",
    "AddMenuItem",
    "GetSubMenu",
    "GetMenuItemCount",
    "GetMenuItemID",
    "SetMenuItemModifier",
    "SetMenuItemText",
    "EnableMenuItem",
    "DeleteMenu",
    "CheckMenuItem",
    "InsertMenuItem",
    "WEMU_InsertMenu",
    "GetMenuItemInfo",
    "SetMenuItemInfo",
    "DrawMenuBar",
    "WEMU_LoadMenu",
    "TrackPopupMenu",
    "WEMU_SetMenuDestination",
    "WEMU_DuplicateMenu",
    "SetMenu",
    "GetMenu",
    "WEMU_GetCurrentMenu",
    "WEMU_SetCurrentMenu",
    "WEMU_Menu_AddMenuItem",
    "WEMU_GenerateMenuFromList",
    "SetTimer",
    "KillTimer",
    "PostMessage",
    "WEMU_MessageQueue_Flush",
    "WEMU_MessageQueue_Clear",
    "WEMU_Internal_PostMessage_Init",
    "WEMU_MacKeyToWindowsKey",
    "WEMU_MacKeyToWindowsKeyEx",
    "WEMU_KeyToASCII",
    "GetAsyncKeyState",
    "GetCursorPos",
    "GetMessagePos",
    "WEMU_LoadCursor",
    "WEMU_SetCursor",
    "WEMU_EnableRightClickEmulate",
    "WEMU_GetCursor",
    "WEMU_GetLastSetCursor",
    "WEMU_IsCursorVisible",
    "WEMU_ShowCursor",
    "WEMU_SetCursorPos",
    "WEMU_LoadCursorFromFile",
    "WEMU_Register_Cursor_Resource",
    "MessageBox",
    "BrowseForFiles",
    "BrowseForSaveFile",
    "BrowseForDirectory",
    "BrowseFile_SetTemplate",
    "WEMU_ChooseColor",
    "WEMU_ChooseFont",
    "lstrcpyn",
    "MulDiv",
    "Sleep",
    "GetTickCount",
    "GetFileTime",
    "GetModuleFileName",
    "WEMU_CStringToCFString",
    "WEMU_CFStringToCString",
    "WEMU_PtInRect",
    "WinOffsetRect",
    "WinSetRect",
    "WinUnionRect",
    "WinIntersectRect",
    "GlobalAlloc",
    "GlobalLock",
    "GlobalSize",
    "GlobalUnlock",
    "GlobalFree",
    "LoadLibraryGlobals",
    "LoadLibrary",
    "GetProcAddress",
    "FreeLibrary",
    "WEMU_GetBundle",
    "WEMU_ExtendedAPI",
    "_controlfp",
    "GetTempPath",
    "WEMU_GenerateGUID",
    "WEMU_DisableAppNap",
    "WEMU_GetOSXVersion",
    "EnumDisplayMonitors",
    "GetMonitorInfo",
    "CreateThread",
    "CreateEvent",
    "CreateEventAsSocket",
    "GetCurrentThreadId",
    "WaitForSingleObject",
    "WaitForAnySocketObject",
    "CloseHandle",
    "SetThreadPriority",
    "SetEvent",
    "ResetEvent",
    "WEMU_EnsureMultithreadedCocoa",
    "WEMU_InitAutoRelease",
    "WEMU_QuitAutoRelease",
    "WEMU_TerminateProcess",
    "WEMU_CreateProcessIO",
    "WEMU_ReadWriteProcessIO",
    "WEMU_CreateProcess",
    "WEMU_GetProcessExitCode",
    "ListView_SetExtendedListViewStyleEx",
    "ListView_InsertColumn",
    "ListView_DeleteColumn",
    "ListView_SetColumn",
    "ListView_GetColumn",
    "ListView_GetColumnWidth",
    "ListView_InsertItem",
    "ListView_SetItemText",
    "ListView_SetItem",
    "ListView_GetNextItem",
    "ListView_GetItem",
    "ListView_GetItemState",
    "ListView_DeleteItem",
    "ListView_DeleteAllItems",
    "ListView_GetSelectedCount",
    "ListView_GetItemCount",
    "ListView_GetSelectionMark",
    "ListView_SetColumnWidth",
    "ListView_SetItemState",
    "ListView_RedrawItems",
    "ListView_SetItemCount",
    "ListView_SetImageList",
    "ListView_GetItemText",
    "ListView_SortItems",
    "ListView_SetColumnOrderArray",
    "ListView_GetColumnOrderArray",
    "ListView_GetHeader",
    "Header_GetItemCount",
    "Header_GetItem",
    "Header_SetItem",
    "WEMU_GetListViewHeaderHeight",
    "ListView_SetBkColor",
    "ListView_SetTextBkColor",
    "ListView_SetTextColor",
    "ListView_SetGridColor",
    "ListView_SetSelColors",
    "WEMU_SetListViewFastClickMask",
    "TreeView_InsertItem",
    "TreeView_Expand",
    "TreeView_GetSelection",
    "TreeView_DeleteItem",
    "TreeView_DeleteAllItems",
    "TreeView_SelectItem",
    "TreeView_EnsureVisible",
    "TreeView_GetItem",
    "TreeView_SetItem",
    "TreeView_HitTest",
    "TreeView_SetIndent",
    "TreeView_GetParent",
    "TreeView_GetChild",
    "TreeView_GetNextSibling",
    "TreeView_GetRoot",
    "TreeView_SetBkColor",
    "TreeView_SetTextColor",
    "TabCtrl_GetItemCount",
    "TabCtrl_DeleteItem",
    "TabCtrl_InsertItem",
    "TabCtrl_SetCurSel",
    "TabCtrl_GetCurSel",
    "TabCtrl_AdjustRect",
    "OpenClipboard",
    "CloseClipboard",
    "GetClipboardData",
    "EmptyClipboard",
    "SetClipboardData",
    "RegisterClipboardFormat",
    "EnumClipboardFormats",
    "ImageList_CreateEx",
    "ImageList_Remove",
    "ImageList_ReplaceIcon",
    "ImageList_Add",
    "ImageList_Destroy",
    "WEMU_CreateMemContext",
    "WEMU_DeleteGfxContext",
    "WEMU_GetCtxGC",
    "WEMU_GetCtxFrameBuffer",
    "WEMU_PushClipRegion",
    "WEMU_SetClipRegion",
    "WEMU_PopClipRegion",
    "CreateFontIndirect",
    "CreateFont",
    "CreatePen",
    "CreateSolidBrush",
    "CreatePenAlpha",
    "CreateSolidBrushAlpha",
    "SelectObject",
    "GetStockObject",
    "DeleteObject",
    "SetTextColor",
    "GetTextColor",
    "SetBkColor",
    "SetBkMode",
    "GetNSImageFromHICON",
    "GetObject",
    "CreateIconIndirect",
    "LoadNamedImage",
    "CreateBitmap",
    "WEMU_IsRetinaDC",
    "GetDC",
    "GetWindowDC",
    "ReleaseDC",
    "WEMU_CloneGDIObject",
    "WEMU_FillRect",
    "Rectangle",
    "Ellipse",
    "WEMU_Polygon",
    "MoveToEx",
    "LineTo",
    "SetPixel",
    "PolyBezierTo",
    "WEMU_DrawText",
    "GetGlyphIndicesW",
    "RoundRect",
    "PolyPolyline",
    "GetTextMetrics",
    "GetTextFace",
    "DrawImageInRect",
    "BitBlt",
    "StretchBlt",
    "GetSysColor",
    "WEMU_FillDialogBackground",
    "WEMU_osx_is_dark_mode",
    "AddFontResourceEx",
    "ListView_EnsureVisible",
    "ListView_SubItemHitTest",
    "ListView_Scroll",
    "ListView_GetTopIndex",
    "ListView_GetCountPerPage",
    "ListView_GetItemRect",
    "ListView_GetSubItemRect",
    "ListView_HitTest",
};

// One expected answer: a name and the address this test binary itself sees for the function of
// that name.
struct Built
{
  const char* name;
  // Kept as void*, the type the lookup returns, so functions of different signatures fit one array
  // and compare with a plain equality.
  void* function;
};
// Text and address come from the same token, so a row cannot pair a name with another function.
// BUILT_ENTRY(MulDiv) becomes {"MulDiv", reinterpret_cast<void*>(&MulDiv)}, and the trailing comma
// separates it from the next row.
#define BUILT_ENTRY(name) {#name, reinterpret_cast<void*>(&name)},
// Expands to nothing, so a pending name gets no row and its address is not taken; the test then
// links without a definition of it.
#define PENDING_ENTRY(name)
// The list macro receives the two row macros as arguments, so the rows here follow the list in the
// header and are not kept by hand as kPublished is.
const Built kBuilt[] = {WEMU_API_FUNCTIONS(BUILT_ENTRY, PENDING_ENTRY)};
#undef BUILT_ENTRY
#undef PENDING_ENTRY
} // namespace

// Checks the table against the handwritten list in both directions. If 364 distinct names are all
// found and the table reports a size of 364, there is no room for an entry that the list lacks.
// Publishing another name therefore means extending kPublished and changing the three counts
// together.
TEST(ApiTableTest, EveryPublishedNameIsFoundAndNothingElse)
{
  EXPECT_EQ(std::size(kPublished), 364u);
  // The set drops duplicates, so a name listed twice would give 363 here even though the array
  // still had 364 elements.
  EXPECT_EQ(std::set<std::string>(std::begin(kPublished), std::end(kPublished)).size(), 364u);
  EXPECT_EQ(WemuApiTableSize(), 364);
  // This asks for presence and not for the function, because a pending name is in the table and
  // yet has a null function.
  for (const char* name : kPublished) EXPECT_TRUE(WemuApiTableHas(name)) << name;

  // Names of the layer that are not published, near misses and case changes are not found.
  for (const char* name : {"WEMU_Internal_PostMessage", "WEMU_RunEvents", "WEMU_CreateGfxContext", "postmessage",
                           "POSTMESSAGE", "PostMessag", "PostMessageX", "", "AddFontResourceE", "lstrcpynn"})
  {
    // The wrong names aim at particular slips in a search. PostMessag and PostMessageX are one
    // letter short and one too long, which a prefix comparison would accept. In byte order the
    // empty string and AddFontResourceE fall before the first published name, AddFontResourceEx,
    // and lstrcpynn falls after the last, lstrcpyn, so both ends of the range are tried.
    EXPECT_FALSE(WemuApiTableHas(name)) << name;
    // A null function alone would not prove the name absent, since pending names give null too;
    // that is why both calls are checked.
    EXPECT_EQ(WEMUAPI_GetFunc(name), nullptr) << name;
  }
  // A null name gets the fixed value 0x100 and not a null pointer, so a non-null answer means a
  // callable function only when a name was passed.
  EXPECT_EQ(WEMUAPI_GetFunc(nullptr), reinterpret_cast<void*>(0x100));
}

// Splits the published names into built ones, which must answer their exact address, and the rest,
// which must answer null. The presence test above would not notice a name tied to its neighbour's
// function; the address comparison does.
TEST(ApiTableTest, EachBuiltNameAnswersItsOwnFunction)
{
  size_t pending = 0;
  std::set<std::string> built;
  for (const Built& entry : kBuilt)
  {
    EXPECT_EQ(WEMUAPI_GetFunc(entry.name), entry.function) << entry.name;
    // Remembered so that the next loop can find the published names without a row, since kBuilt
    // itself holds no trace of them.
    built.insert(entry.name);
  }
  for (const char* name : kPublished)
    if (!built.count(name))
    {
      // The same name passes WemuApiTableHas in the test above, so being published does not
      // promise a function: a module has to check the pointer for null before calling it.
      EXPECT_EQ(WEMUAPI_GetFunc(name), nullptr) << name; // its area is not built yet
      pending++;
    }
  // The count goes into the test report as a property and is not asserted, so a name can move from
  // pending to built without an edit here.
  RecordProperty("pending", int(pending));

  // The extremes of the byte order, and functions a module is most likely to want.
  EXPECT_EQ(WEMUAPI_GetFunc("_controlfp"), reinterpret_cast<void*>(&_controlfp));
  // These names are written out by hand, so they must be built: the loop above would accept any of
  // them as pending with a null answer. As for byte order, the underscore of _controlfp sorts
  // after all capitals, and the small l of lstrcpyn after the underscore.
  EXPECT_EQ(WEMUAPI_GetFunc("lstrcpyn"), reinterpret_cast<void*>(&lstrcpyn));
  EXPECT_EQ(WEMUAPI_GetFunc("PostMessage"), reinterpret_cast<void*>(&PostMessage));
  // Its beginning, WEMU_Internal_PostMessage, is refused in the first test, so the two checks
  // together need a comparison of the whole name.
  EXPECT_EQ(WEMUAPI_GetFunc("WEMU_Internal_PostMessage_Init"),
            reinterpret_cast<void*>(&WEMU_Internal_PostMessage_Init));
  EXPECT_EQ(WEMUAPI_GetFunc("CreateEvent"), reinterpret_cast<void*>(&CreateEvent));
  EXPECT_EQ(WEMUAPI_GetFunc("WEMU_EnableMetal"), reinterpret_cast<void*>(&WEMU_EnableMetal));
  // The getter hands out the lookup function itself as an untyped pointer. A module needs to find
  // only this one symbol, and casts the result back before asking for names.
  EXPECT_EQ(wemuGetAPPAPIFunc(), reinterpret_cast<void*>(&WEMUAPI_GetFunc));
}

// Each thread records its own answers and the main thread compares them after the joins, so the
// threads share nothing of the test's that is written by more than one of them.
TEST(ApiTableTest, FirstLookupsFromSeveralThreadsAtOnceAgree)
{
  // No thread has to look up first: every thread sees the same answers from its very first call.
  constexpr int kThreads = 8;
  // Sized for all threads before the first one starts. The outer vector never reallocates while
  // they run, and each thread appends only to its own element, so no lock is needed.
  std::vector<std::vector<void*>> answers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back(
        [&answers, t]
        {
          // All threads walk the names in the same order, so equal positions in two lists belong
          // to the same name. The index t is captured by value because the loop goes on changing
          // its own copy.
          for (const char* name : kPublished) answers[size_t(t)].push_back(WEMUAPI_GetFunc(name));
        });
  // The joins must come before the comparison: they make the threads' writes visible here, and
  // destroying a thread that is still joinable would end the process.
  for (std::thread& thread : threads) thread.join();
  // Thread 0 is the reference, so the loop starts at 1. This proves agreement only; whether the
  // addresses are right is checked by the test before.
  for (int t = 1; t < kThreads; t++) EXPECT_EQ(answers[size_t(t)], answers[0]);
}

TEST(ApiTableTest, AModuleDrivesTheLayerThroughTheTable)
{
  // The module is loaded by the layer itself; it finds the table through the application's exported getter.
  HINSTANCE module = LoadLibrary(WEMU_APITABLE_MODULE);
  // A fatal check, because the lines below cannot go on without a module; the loader's own error
  // text is added to the failure.
  ASSERT_NE(module, nullptr) << dlerror();
  // The plain name works because the module exports the function as extern "C". Nothing checks the
  // cast, so a change to the function's parameters there must be repeated here.
  auto run = reinterpret_cast<int (*)(char*, int)>(GetProcAddress(module, "ModuleUsesTheLayer"));
  ASSERT_NE(run, nullptr);
  // Zeroed, so if the module stops at an early step the comparison below reads an empty string and
  // not leftover bytes.
  char copied[64] = {};
  // A failure prints the number of the step that went wrong: 3 means a name was not found, 7 that
  // the event or the thread did not finish within its 5000 wait. The check is not fatal, so the
  // module is still released below.
  EXPECT_EQ(run(copied, sizeof copied), 0);
  // The text takes 18 bytes with its terminator and the buffer holds 64, so nothing is cut off.
  EXPECT_STREQ(copied, "through the table");
  // After this, run must not be called, since it points into the module. When it answered 0 it had
  // already waited for its thread to end, so that thread is no longer running module code.
  EXPECT_EQ(FreeLibrary(module), 1);
}
