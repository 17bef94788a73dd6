// Owned-window levels, the dragging rectangle and mouse events routed to the view that claims them.
#include "wemu_test_host.h"

#include "wemu/wemu-focusrect.h"
#include "wemu/wemu-gdi.h"
#include "wemu/wemu-wndlook.h"

#include "platform/platform_App.h"

#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace
{
// Parallel tests share one display, and any of them may take the keyboard focus from our windows at any moment.
// While one lives, the window system's own focus reports are dropped and the test alone says where focus is.
class FocusFromTestOnly
{
public:
  FocusFromTestOnly() { gdk_window_add_filter(nullptr, DropServerFocus, nullptr); }
  ~FocusFromTestOnly() { gdk_window_remove_filter(nullptr, DropServerFocus, nullptr); }

private:
  // Focus reaches the toolkit as input-extension events; the core ones are dropped as well for servers without it.
  static GdkFilterReturn DropServerFocus(GdkXEvent* native, GdkEvent*, gpointer)
  {
    const XEvent* event = static_cast<XEvent*>(native);
    if (event->type == FocusIn || event->type == FocusOut) return GDK_FILTER_REMOVE;
    if (event->type != GenericEvent || event->xcookie.extension != InputOpcode()) return GDK_FILTER_CONTINUE;
    const int kind = event->xcookie.evtype;
    return kind == XI_FocusIn || kind == XI_FocusOut ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
  }

  static int InputOpcode()
  {
    static const int opcode = []
    {
      int major = -1, event = 0, error = 0;
      XQueryExtension(gdk_x11_display_get_xdisplay(gdk_display_get_default()), "XInputExtension", &major, &event,
                      &error);
      return major;
    }();
    return opcode;
  }
};

// Focus entering or leaving the application as the window system would report it; the platform decides activity.
void SetApplicationActive(WemuWindow* window, bool active)
{
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.window =
      GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window->Platform().NativeWindow()))));
  event->focus_change.send_event = TRUE;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  event->focus_change.in = active;
  gdk_event_put(event);
  gdk_event_free(event);
  platform::ProcessPendingEvents();
  ASSERT_EQ(platform::IsApplicationActive(), active);
}

int LevelOf(HWND hwnd)
{
  return WemuWindowFromHandle(hwnd)->level();
}

class LevelSwitch
{
public:
  explicit LevelSwitch(bool on) { WEMU_owned_windows_levelincrease = on; }
  ~LevelSwitch() { WEMU_owned_windows_levelincrease = false; }
};

// A view with the message entry that claims hit tests with a chosen answer and records the mouse events it gets.
class Claimer : public WemuView
{
public:
  explicit Claimer(LRESULT answer) : mAnswer(answer) {}
  bool HasMessageEntry() const override { return true; }
  LRESULT OnWemuMessage(UINT msg, WPARAM, LPARAM lParam) override
  {
    if (msg != WM_NCHITTEST) return 0;
    hitTests.push_back(lParam);
    return mAnswer;
  }
  void wemuMouseEvent(const platform::MouseEvent& event) override { received.push_back(event.type); }
  LRESULT mAnswer;
  std::vector<LPARAM> hitTests;
  std::vector<platform::MouseEventType> received;
};
} // namespace

TEST_F(WemuTest, OwnedWindowsRiseAboveTheirOwnerWhileActive)
{
  FocusFromTestOnly focus;
  HWND owner = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND a = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND b = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(owner, SW_SHOW);
  WemuWindowFromHandle(a)->m_wantraiseamt = 2;
  WemuWindow* ownerWindow = WemuWindowFromHandle(owner);

  {
    LevelSwitch off(false);
    SetApplicationActive(ownerWindow, true);
    SetWindowLong(a, GWL_HWNDPARENT, LONG_PTR(owner));
    EXPECT_EQ(LevelOf(a), 0); // the switch is off: levels stay the platform's
    SetWindowLong(a, GWL_HWNDPARENT, 0);
  }
  LevelSwitch on(true);
  SetWindowLong(a, GWL_HWNDPARENT, LONG_PTR(owner));
  SetWindowLong(b, GWL_HWNDPARENT, LONG_PTR(a));
  EXPECT_EQ(LevelOf(a), 3); // owner + 1 + its raise amount
  EXPECT_EQ(LevelOf(b), 4);

  // Inactive, owned windows drop to their owner's level and raise amounts count no more.
  SetApplicationActive(ownerWindow, false);
  ownerWindow->wemuResetOwnedWindowLevels();
  EXPECT_EQ(LevelOf(a), 0);
  EXPECT_EQ(LevelOf(b), 0);
  SetApplicationActive(ownerWindow, true);
  ownerWindow->wemuResetOwnedWindowLevels();
  EXPECT_EQ(LevelOf(a), 3);
  EXPECT_EQ(LevelOf(b), 4);

  // Owners that own each other through window longs must not send the reset round for ever.
  SetWindowLong(owner, GWL_HWNDPARENT, LONG_PTR(b));
  ownerWindow->wemuResetOwnedWindowLevels();
  SetApplicationActive(ownerWindow, false);
}

TEST_F(WemuTest, FocusRectangleMovesOneWindowPerTarget)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  SetWindowPos(dlg, nullptr, 100, 100, 300, 200, SWP_NOZORDER);
  ShowWindow(dlg, SW_SHOW);
  void* slot = nullptr;
  WEMU_DrawFocusRect(dlg, nullptr, nullptr); // no slot: nothing happens

  // Client rectangles run top-down from the dialog's top-left; the overlay's frame is upward screen coordinates.
  const RECT first{10, 20, 60, 50};
  WEMU_DrawFocusRect(dlg, &first, &slot);
  auto* shown = Wemu_vArdelon4_drawfocusrectwnd::FromHandle(slot);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Parent(), WemuWindowFromHandle(dlg));
  EXPECT_EQ(shown->Platform().Frame(), (platform::Rect{110, 250, 50, 30}));

  const RECT second{0, 0, 10, 10};
  WEMU_DrawFocusRect(dlg, &second, &slot);
  EXPECT_EQ(slot, static_cast<void*>(shown));
  EXPECT_EQ(shown->Platform().Frame(), (platform::Rect{100, 290, 10, 10}));

  // Without a window the rectangle is in screen coordinates and floats; the attached one goes.
  const RECT screen{5, 16, 25, 6};
  WEMU_DrawFocusRect(nullptr, &screen, &slot);
  auto* floating = Wemu_vArdelon4_drawfocusrectwnd::FromHandle(slot);
  ASSERT_TRUE(floating);
  EXPECT_EQ(floating->Parent(), nullptr);
  EXPECT_EQ(floating->Platform().Frame(), (platform::Rect{5, 6, 20, 10}));

  WEMU_DrawFocusRect(nullptr, nullptr, &slot);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(Wemu_vArdelon4_drawfocusrectwnd::FromHandle(floating), nullptr);
}

TEST_F(WemuTest, MouseEventsGoToTheOutermostViewClaimingThePoint)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  SetWindowPos(dlg, nullptr, 100, 100, 300, 200, SWP_NOZORDER);
  ShowWindow(dlg, SW_SHOW);
  auto* outer = new Claimer(HTCLIENT);
  auto* inner = new Claimer(HTCLIENT);
  WemuViewFromHandle(dlg)->AddSubview(outer);
  outer->SetFrame(platform::Rect{0, 0, 200, 100});
  outer->AddSubview(inner);
  inner->SetFrame(platform::Rect{10, 10, 50, 30});
  outer->Release();
  inner->Release();

  // 30 points in from the dialog's top-left corner, inside both views.
  platform::MouseEvent event;
  event.type = platform::MouseEventType::LeftDown;
  event.window = &WemuWindowFromHandle(dlg)->Platform();
  event.x = 30;
  event.y = 170;
  event.screenX = 130.4;
  event.screenY = 269.6;

  struct Case
  {
    LRESULT outerAnswer, innerAnswer;
    int result;
    size_t outerGets, innerGets;
  };
  const Case cases[] = {
      {HTCLIENT, HTCLIENT, 0, 0, 0}, // plain client areas: the window system delivers as usual
      {HTCLIENT, 2, 1, 0, 1},
      {2, HTNOWHERE, 1, 1, 0},
      {2, 2, 1, 1, 0}, // both claim: the outer one wins
  };
  for (const Case& c : cases)
  {
    outer->mAnswer = c.outerAnswer;
    inner->mAnswer = c.innerAnswer;
    outer->received.clear();
    inner->received.clear();
    EXPECT_EQ(WemuRouteMouseEvent(event), c.result);
    EXPECT_EQ(outer->received.size(), c.outerGets);
    EXPECT_EQ(inner->received.size(), c.innerGets);
  }
  EXPECT_EQ(inner->hitTests.back(), MAKELPARAM(130, 270));
  EXPECT_EQ(outer->received, std::vector<platform::MouseEventType>{platform::MouseEventType::LeftDown});

  // While the mouse is captured nothing is routed and nobody is asked.
  const size_t asked = inner->hitTests.size();
  SetCapture(dlg);
  EXPECT_EQ(WemuRouteMouseEvent(event), 0);
  EXPECT_EQ(WEMU_HandleMouseEvent(nullptr), 0);
  EXPECT_EQ(inner->hitTests.size(), asked);
  ReleaseCapture();
  EXPECT_EQ(WEMU_HandleMouseEvent(nullptr), 0);
}

TEST_F(WemuTest, InvalidatedViewsArePaintedOnceAndMarkTheirAncestorsOnce)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  SetWindowPos(child, nullptr, 10, 10, 80, 40, SWP_NOZORDER);
  ShowWindow(child, SW_SHOW);
  ShowWindow(dlg, SW_SHOW);
  auto* parentView = WemuWindowView(dlg);
  auto* childView = WemuWindowView(child);
  ASSERT_TRUE(parentView && childView);
  // Wait until both have been painted: each paint clears the view's flags.
  for (int i = 0; i < 200 && (parentView->wemuDirtyFlags() || childView->wemuDirtyFlags()); i++)
    platform::RunLoopFor(10);
  ASSERT_EQ(childView->wemuDirtyFlags(), 0);
  // A loaded server can send the map's exposures later still: wait (bounded) until 200 ms pass with no paint.
  for (int i = 0; i < 20; i++)
  {
    gRec.seen.clear();
    platform::RunLoopFor(200);
    if (gRec.Only({WM_PAINT}, child).empty() && gRec.Only({WM_PAINT}, dlg).empty()) break;
  }

  // Two requests before the paint: the ancestor is marked by the first only, and one paint follows. An exposure
  // the server sends later still adds a paint of its own now and then (in bursts on a loaded machine), so the pair
  // is tried up to five times: requests that are not merged paint twice every time.
  const RECT area{10, 30, 50, 5}; // top below bottom: the area is y 5 to 30
  size_t paints = 0;
  for (int attempt = 0; attempt < 5 && paints != 1; attempt++)
  {
    EXPECT_EQ(InvalidateRect(child, &area, 0), 1);
    EXPECT_EQ(childView->wemuDirtyFlags(), Wemu_vArdelon4_hwnd::kDirtySelf);
    EXPECT_EQ(parentView->wemuDirtyFlags(), Wemu_vArdelon4_hwnd::kDirtyInside);
    parentView->wemuSetDirtyFlags(0); // a second marking would show here
    EXPECT_EQ(InvalidateRect(child, nullptr, 0), 1);
    EXPECT_EQ(parentView->wemuDirtyFlags(), 0);
    gRec.seen.clear();
    for (int i = 0; i < 100 && childView->wemuDirtyFlags(); i++) platform::RunLoopFor(10);
    platform::RunLoopFor(50);
    paints = gRec.Only({WM_PAINT}, child).size();
    EXPECT_EQ(childView->wemuDirtyFlags(), 0);
  }
  EXPECT_EQ(paints, 1u);

  EXPECT_EQ(InvalidateRect(nullptr, nullptr, 0), 0);
  EXPECT_EQ(InvalidateRect(reinterpret_cast<HWND>(0x1234), nullptr, 0), 1); // names nothing: nothing to do
}

TEST_F(WemuTest, WindowAppearance)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  WemuWindow* window = WemuWindowFromHandle(dlg);

  // Levels: a view stands for its window; the old level comes back.
  EXPECT_EQ(WEMU_SetWindowLevel(child, 3), 0);
  EXPECT_EQ(WEMU_SetWindowLevel(dlg, 1), 3);
  EXPECT_EQ(window->level(), 1);
  EXPECT_EQ(WEMU_SetWindowLevel(nullptr, 1), 0);

  // The raise amount moves the level only while the application is active, and only when it changes.
  FocusFromTestOnly focus;
  SetApplicationActive(window, true);
  WEMU_SetWindowWantRaiseAmt(child, 2);
  WEMU_SetWindowWantRaiseAmt(child, 2);
  EXPECT_EQ(WEMU_GetWindowWantRaiseAmt(dlg), 2);
  EXPECT_EQ(window->level(), 3);
  SetApplicationActive(window, false);
  WEMU_SetWindowWantRaiseAmt(dlg, 0);
  EXPECT_EQ(window->level(), 3);
  EXPECT_EQ(WEMU_GetWindowWantRaiseAmt(nullptr), 0);

  // The represented file, unless a drop into the window is under way.
  WEMU_SetWindowRepre(child, "/tmp/a.syx", true);
  EXPECT_EQ(window->Platform().RepresentedFile(), "/tmp/a.syx");
  EXPECT_TRUE(window->Platform().IsEdited());
  SetProp(dlg, "WEMU_DisableWindowRepre", reinterpret_cast<void*>(1));
  WEMU_SetWindowRepre(dlg, "/tmp/b.syx", false);
  EXPECT_EQ(window->Platform().RepresentedFile(), "/tmp/a.syx");
  RemoveProp(dlg, "WEMU_DisableWindowRepre");
  WEMU_SetWindowRepre(dlg, nullptr, false);
  EXPECT_EQ(window->Platform().RepresentedFile(), "");

  SetOpaque(dlg, false);
  EXPECT_FALSE(WemuWindowView(dlg)->isOpaque());
  SetTransparent(child);
  EXPECT_TRUE(window->Platform().HasClearBackground());
  WEMU_SetWindowShadow(dlg, false);
  EXPECT_FALSE(window->Platform().HasShadow());
  EXPECT_EQ(WEMU_IsRetinaHWND(nullptr), 0);
  EXPECT_EQ(WEMU_IsRetinaHWND(dlg), window->Platform().ScaleFactor() >= 2 ? 1 : 0);

  // Presentation options: 5 and 6 for the two modes, the first call's options back for mode 0.
  EXPECT_EQ(WEMU_SetAppAutoHideMenuAndDock(1), 1);
  EXPECT_EQ(WemuAppPresentationOptions(), 5);
  WEMU_SetAppAutoHideMenuAndDock(3);
  EXPECT_EQ(WemuAppPresentationOptions(), 6);
  WEMU_SetAppAutoHideMenuAndDock(0);
  EXPECT_EQ(WemuAppPresentationOptions(), 0);

  // Closing asks nothing: the window goes without WM_CLOSE.
  ShowWindow(dlg, SW_SHOW);
  gRec.seen.clear();
  WEMU_CloseWindow(child);
  EXPECT_FALSE(gRec.Saw(WM_CLOSE));
  EXPECT_FALSE(WemuIsLiveWindow(window));
}

TEST_F(WemuTest, ModalLoopsRunStepByStepUntilStopped)
{
  EXPECT_FALSE(WEMU_ModalWindowRun(nullptr, nullptr));
  EXPECT_EQ(WEMU_ModalWindowStart(nullptr), nullptr);
  WEMU_ModalWindowEnd(nullptr);

  // EndDialog from a timer stops the loop; its result is the loop's response.
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  void* modal = WEMU_ModalWindowStart(dlg);
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(WemuModalWindow(), WemuWindowFromHandle(dlg));
  int steps = 0, result = 7;
  platform::RunOnMainThread([dlg] { EndDialog(dlg, 42); });
  while (WEMU_ModalWindowRun(modal, &result) && steps < 1000) steps++;
  EXPECT_LT(steps, 1000);
  EXPECT_EQ(result, kModalResponseStopped); // a modeless window has no dialog result
  WEMU_ModalWindowEnd(modal);
  EXPECT_EQ(WemuModalWindow(), nullptr);

  // Ended while it still runs: stopped at once.
  HWND other = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  modal = WEMU_ModalWindowStart(other);
  EXPECT_TRUE(WEMU_ModalWindowRun(modal, &result));
  WEMU_ModalWindowEnd(modal);
  EXPECT_EQ(WemuModalWindow(), nullptr);
}
