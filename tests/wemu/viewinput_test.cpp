// Mouse, wheel, key and focus input of window views, and files dragged from one window to another, all driven by
// real pointer and key events of the X server's test extension.
#include "wemu_test_host.h"
#include "xtest_input.h"

#include "wemu/wemu-dragdrop.h"
#include "wemu/wemu-kb.h"
#include "wemu/wemu-shell.h"

#include "platform/Prompts.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kChildW = 80, kChildH = 40;

// A main dialog with two sibling child views side by side: A at (20, 30), B at (150, 30).
struct TwoSiblings
{
  HWND main = nullptr, a = nullptr, b = nullptr;

  bool Make()
  {
    main = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
    a = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), main, TestDlgProc, 0);
    b = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), main, TestDlgProc, 0);
    if (!main || !a || !b) return false;
    SetWindowPos(a, nullptr, 20, 30, kChildW, kChildH, SWP_NOZORDER);
    SetWindowPos(b, nullptr, 150, 30, kChildW, kChildH, SWP_NOZORDER);
    ShowWindow(a, SW_SHOW);
    ShowWindow(b, SW_SHOW);
    if (!xinput::Show(main)) return false;
    SetFocus(main);
    xinput::Pump(50);
    return true;
  }
  WemuView* View(HWND h) const { return WemuViewFromHandle(h); }
};

// The messages of one kind a view got, in order.
std::vector<Seen> Got(HWND hwnd, UINT msg)
{
  std::vector<Seen> out;
  for (const Seen& s : gRec.seen)
    if (s.hwnd == hwnd && s.msg == msg) out.push_back(s);
  return out;
}

std::vector<UINT> Mouse(HWND hwnd)
{
  return gRec.Only({WM_NCHITTEST, WM_NCLBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                    WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_SETCURSOR, WM_MOUSEWHEEL, WM_MOUSEHWHEEL},
                   hwnd);
}

void Wheel(int button)
{
  Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XTestFakeButtonEvent(dpy, unsigned(button), True, CurrentTime);
  XTestFakeButtonEvent(dpy, unsigned(button), False, CurrentTime);
  XSync(dpy, False);
  xinput::Pump(60);
}

class ViewInputTest : public WemuTest
{
protected:
  TwoSiblings w;
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(WemuTest::SetUp());
    ASSERT_TRUE(w.Make());
    gRec.seen.clear();
  }
};
} // namespace

TEST_F(ViewInputTest, ClicksReachTheViewUnderThePointerInItsOwnCoordinates)
{
  xinput::MoveTo(w.View(w.a), 10, 15);
  gRec.seen.clear();
  xinput::Press(1);
  xinput::Release(1);
  xinput::Pump(30);
  EXPECT_EQ(Mouse(w.a), (std::vector<UINT>{WM_NCHITTEST, WM_LBUTTONDOWN, WM_NCHITTEST, WM_LBUTTONUP, WM_SETCURSOR}));
  EXPECT_TRUE(Mouse(w.b).empty());
  ASSERT_EQ(Got(w.a, WM_LBUTTONDOWN).size(), 1u);
  const LPARAM at = Got(w.a, WM_LBUTTONDOWN)[0].lParam;
  EXPECT_EQ(GET_X_LPARAM(at), 10);
  EXPECT_EQ(GET_Y_LPARAM(at), 15);
  // WM_SETCURSOR names the view and carries the message and the hit code.
  const Seen cursor = Got(w.a, WM_SETCURSOR)[0];
  EXPECT_EQ(cursor.wParam, WPARAM(reinterpret_cast<uintptr_t>(w.a)));
  EXPECT_EQ(cursor.lParam, LPARAM((WM_LBUTTONUP << 16) | HTCLIENT));

  // A second press soon after is a double click.
  gRec.seen.clear();
  xinput::DoubleClick(w.View(w.b), 5, 5);
  EXPECT_EQ(gRec.Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, w.b), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

TEST_F(ViewInputTest, ANonClientHitTurnsTheClickIntoItsNonClientMessageWithoutACursorMessage)
{
  gRec.handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> LRESULT { return h == w.a && msg == WM_NCHITTEST ? 2 : 0; };
  xinput::Click(w.View(w.a), 10, 10);
  const std::vector<Seen> nc = Got(w.a, WM_NCLBUTTONDOWN);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].wParam, 2u);
  EXPECT_TRUE(Got(w.a, WM_LBUTTONDOWN).empty());
  EXPECT_TRUE(Got(w.a, WM_SETCURSOR).empty());
}

TEST_F(ViewInputTest, TheCaptureTakesTheMouseAcrossSiblings)
{
  // A holds the capture: a press and release over B, and the moves between, all go to A, relative to A.
  SetCapture(w.a);
  xinput::MoveTo(w.View(w.b), 10, 20);
  xinput::Press(1);
  xinput::MoveTo(w.View(w.b), 12, 22);
  xinput::Release(1);
  xinput::Pump(30);
  EXPECT_TRUE(Mouse(w.b).empty());
  EXPECT_TRUE(Got(w.b, WM_MOUSEMOVE).empty());
  const std::vector<Seen> up = Got(w.a, WM_LBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(up[0].lParam), 150 - 20 + 12); // B's x 12 seen from A
  EXPECT_EQ(GET_Y_LPARAM(up[0].lParam), 22);
  EXPECT_FALSE(Got(w.a, WM_MOUSEMOVE).empty());
  // While captured, no hit test and no cursor message.
  EXPECT_TRUE(Got(w.a, WM_NCHITTEST).empty());
  EXPECT_TRUE(Got(w.a, WM_SETCURSOR).empty());

  // Released, B has the mouse again.
  ReleaseCapture();
  gRec.seen.clear();
  xinput::Click(w.View(w.b), 10, 10);
  EXPECT_EQ(Got(w.b, WM_LBUTTONUP).size(), 1u);
  EXPECT_TRUE(Got(w.a, WM_LBUTTONUP).empty());
}

TEST_F(ViewInputTest, WheelAndOtherButtons)
{
  // One notch up is one line, 60 units in the high word; a wheel event asks no hit test.
  xinput::MoveTo(w.View(w.a), 10, 10);
  gRec.seen.clear();
  Wheel(4);
  std::vector<Seen> wheel = Got(w.a, WM_MOUSEWHEEL);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(int16_t(wheel[0].wParam >> 16), 60);
  EXPECT_EQ(wheel[0].wParam & 0xFFFF, 0u);
  EXPECT_TRUE(Got(w.a, WM_NCHITTEST).empty());
  Wheel(5);
  wheel = Got(w.a, WM_MOUSEWHEEL);
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(int16_t(wheel[1].wParam >> 16), -60);
  Wheel(6); // sideways
  EXPECT_EQ(Got(w.a, WM_MOUSEHWHEEL).size(), 1u);

  // A disabled view still hears right and middle presses, but not their releases.
  EnableWindow(w.a, 0);
  gRec.seen.clear();
  xinput::Click(w.View(w.a), 10, 10, 3);
  xinput::Click(w.View(w.a), 10, 10, 2);
  EXPECT_EQ(gRec.Only({WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_LBUTTONDOWN}, w.a),
            (std::vector<UINT>{WM_RBUTTONDOWN, WM_MBUTTONDOWN}));
}

TEST_F(ViewInputTest, TheEmulationKeyMakesALeftClickARightClick)
{
  WEMU_EnableRightClickEmulate(true);
  Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const KeyCode super = XKeysymToKeycode(dpy, XStringToKeysym("Super_L"));
  xinput::MoveTo(w.View(w.a), 10, 10);
  XTestFakeKeyEvent(dpy, super, True, CurrentTime);
  xinput::Press(1);
  XTestFakeKeyEvent(dpy, super, False, CurrentTime);
  xinput::Release(1); // released without the key: still the right button's release
  xinput::Pump(30);
  WEMU_EnableRightClickEmulate(false);
  EXPECT_EQ(gRec.Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}, w.a),
            (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(ViewInputTest, FocusMovesBetweenSiblingsWithKillBeforeSet)
{
  SetFocus(w.a);
  xinput::Pump(30);
  EXPECT_EQ(GetFocus(), w.a);
  EXPECT_EQ(gRec.Only({WM_SETFOCUS, WM_KILLFOCUS, WM_MOUSEACTIVATE}, w.a),
            (std::vector<UINT>{WM_SETFOCUS, WM_MOUSEACTIVATE}));
  gRec.seen.clear();
  SetFocus(w.b);
  xinput::Pump(30);
  EXPECT_EQ(GetFocus(), w.b);
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : gRec.seen)
    if (s.msg == WM_SETFOCUS || s.msg == WM_KILLFOCUS) order.emplace_back(s.hwnd, s.msg);
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{w.a, WM_KILLFOCUS}, {w.b, WM_SETFOCUS}}));

  // A view enabled without focus takes none unless it is its window's content view.
  static_cast<Wemu_vArdelon4_hwnd*>(w.View(w.a))->SetEnabledNoFocus();
  static_cast<Wemu_vArdelon4_hwnd*>(w.View(w.main))->SetEnabledNoFocus();
  SetFocus(w.a);
  EXPECT_EQ(GetFocus(), w.b);
  SetFocus(w.main);
  EXPECT_EQ(GetFocus(), w.main);
}

TEST_F(ViewInputTest, KeysGoToTheFocusedViewAndOnUpWhenItPassesThem)
{
  SetFocus(w.a);
  xinput::Pump(30);
  // A takes the key: its parent hears nothing.
  gRec.handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> LRESULT
  { return h == w.a && (msg == WM_KEYDOWN || msg == WM_KEYUP) ? 1 : 0; };
  gRec.seen.clear();
  xinput::Key("k");
  const std::vector<Seen> down = Got(w.a, WM_KEYDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wParam, WPARAM('K'));
  EXPECT_EQ(Got(w.a, WM_KEYUP).size(), 1u);
  EXPECT_TRUE(Got(w.main, WM_KEYDOWN).empty());

  // A passes it on (69, as the default procedure does): the enclosing view hears it next.
  gRec.handler = nullptr;
  gRec.seen.clear();
  xinput::Key("k");
  EXPECT_EQ(Got(w.a, WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(Got(w.main, WM_KEYDOWN).size(), 1u);
}

TEST_F(ViewInputTest, GestureArguments)
{
  auto* a = static_cast<Wemu_vArdelon4_hwnd*>(w.View(w.a));
  struct Case
  {
    const char* name;
    std::function<void()> send;
    uint32_t id;
    uint64_t begin, end;
  } cases[] = {
      {"a small pinch rounds to one step",
       [&] {
         a->magnifyWithEvent(0.001, POINT{5, 6});
       },
       3, 1024, 1025},
      {"a pinch out is limited to twice",
       [&] {
         a->magnifyWithEvent(5, POINT{5, 6});
       },
       3, 1024, 2048},
      {"a strong pinch in bottoms out at half",
       [&] {
         a->magnifyWithEvent(-0.9, POINT{5, 6});
       },
       3, 1024, 512},
      {"a tiny rotation is one step",
       [&] {
         a->rotateWithEvent(-0.0001, POINT{5, 6});
       },
       5, 0, 32766},
      {"a rotation past 60 is the top of the range",
       [&] {
         a->rotateWithEvent(90, POINT{5, 6});
       },
       5, 0, 65535},
  };
  for (const Case& c : cases)
  {
    std::vector<uint8_t> seen[2];
    int n = 0;
    gRec.handler = [&](HWND h, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
    {
      if (h == w.a && msg == WM_GESTURE && n < 2)
      {
        GESTUREINFO info;
        EXPECT_EQ(WEMU_GetGestureInfo(lParam, &info), 1);
        seen[n++].assign(info.bytes, info.bytes + sizeof info.bytes);
      }
      return 1;
    };
    c.send();
    ASSERT_EQ(n, 2) << c.name;
    uint32_t flags[2], id;
    uint64_t args[2];
    for (int i = 0; i < 2; i++)
    {
      memcpy(&flags[i], &seen[i][4], 4);
      memcpy(&args[i], &seen[i][40], 8);
    }
    memcpy(&id, &seen[1][8], 4);
    EXPECT_EQ(flags[0], 1u) << c.name;
    EXPECT_EQ(flags[1], 4u) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(args[0], c.begin) << c.name;
    EXPECT_EQ(args[1], c.end) << c.name;
  }
}

TEST_F(ViewInputTest, AFileListDraggedFromOneWindowDropsOnAnother)
{
  // Two files to drag, and a second window that takes drops.
  char folder[] = "/tmp/wemu-drag-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string one = std::string(folder) + "/one.wav", two = std::string(folder) + "/two words.syx";
  std::ofstream(one) << "1";
  std::ofstream(two) << "2";
  HWND target = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ASSERT_NE(target, nullptr);
  SetWindowPos(target, nullptr, 420, 300, 300, 200, SWP_NOZORDER);
  SetWindowLong(target, GWL_EXSTYLE, WS_EX_ACCEPTFILES);
  EXPECT_EQ(GetWindowLong(target, GWL_EXSTYLE), LONG_PTR(WS_EX_ACCEPTFILES));
  ASSERT_TRUE(xinput::Show(target));

  // The source view starts the drag when the pointer moves with the button down.
  std::vector<std::string> dropped;
  UINT count = 0;
  POINT dropPoint{};
  UINT dropSize = 0;
  bool started = false;
  gRec.handler = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
  {
    if (h == w.a && msg == WM_MOUSEMOVE && GetAsyncKeyState(VK_LBUTTON) && !started)
    {
      started = true;
      const char* paths[] = {one.c_str(), two.c_str()};
      RECT from{0, 0, 10, 10};
      WEMU_InitiateDragDropOfFileList(h, &from, paths, 2, nullptr);
    }
    if (h == target && msg == WM_DROPFILES)
    {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; i++)
      {
        char buf[512];
        DragQueryFile(drop, i, buf, sizeof buf);
        dropped.emplace_back(buf);
      }
      DragQueryPoint(drop, &dropPoint);
      dropSize = UINT(GlobalSize(drop));
    }
    return 0;
  };
  WemuView* source = w.View(w.a);
  WemuView* dest = WemuViewFromHandle(target);
  xinput::MoveTo(source, 10, 10);
  xinput::Press(1);
  for (int step = 1; step <= 4; step++) xinput::MoveTo(source, 10 + step * 6, 10 + step * 6);
  ASSERT_TRUE(xinput::WaitFor([&] { return started; }));
  for (int step = 0; step < 6; step++) xinput::MoveTo(dest, 100 + step * 5, 60 + step * 3);
  xinput::Release(1);
  xinput::WaitFor([&] { return count > 0; });
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(dropped, (std::vector<std::string>{one, two}));
  EXPECT_EQ(dropSize, 16 + (one.size() + 1) + (two.size() + 1) + 1);
  EXPECT_NEAR(dropPoint.x, 125, 2);
  EXPECT_NEAR(dropPoint.y, 75, 2);

  unlink(one.c_str());
  unlink(two.c_str());
  rmdir(folder);
}

TEST_F(ViewInputTest, APromisedFileIsWrittenWhereItIsDroppedAskingAboutAnExistingName)
{
  char folder[] = "/tmp/wemu-promise-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  fclose(fopen((std::string(folder) + "/take.wav").c_str(), "w"));

  // Writing: the callback gets the destination path; an existing name asks the user first.
  static std::vector<std::string> written;
  written.clear();
  auto writer = [](const char* path)
  {
    written.emplace_back(path);
    fclose(fopen(path, "w"));
  };
  platform::TestPromptResponder prompts;
  std::string press;
  prompts.onMessage = [&](const platform::MessagePrompt& p) { return platform::TestPromptResponder::Press(p, press); };

  EXPECT_EQ(WemuWritePromisedFile(folder), ""); // nothing pending
  WEMU_InitiateDragDrop(nullptr, nullptr, "/src/new.syx", writer);
  EXPECT_EQ(WemuWritePromisedFile(folder), ""); // only a window view starts a drag

  struct Drop
  {
    const char* source;
    const char* press;
    const char* answer;
  } drops[] = {
      {"/src/fresh.syx", "", "fresh.syx"}, // nothing there: written without asking
      {"/src/take.wav", "Stop", ""},       // the user stops
      {"/src/take.wav", "Replace", "take.wav"},
      {"/src/take.wav", "Keep Both Files", "take 001.wav"},
  };
  for (const Drop& d : drops)
  {
    press = d.press;
    const size_t asked = prompts.messages.size();
    WEMU_InitiateDragDrop(w.a, nullptr, d.source, writer);
    EXPECT_EQ(WemuWritePromisedFile(folder), d.answer) << d.source << " " << d.press;
    EXPECT_EQ(prompts.messages.size() > asked, *d.press != 0) << d.source;
    EXPECT_EQ(WemuWritePromisedFile(folder), "") << "the drag is forgotten after its drop";
  }
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_EQ(prompts.messages.back().title, "Copy");
  EXPECT_EQ(prompts.messages.back().text, "An item named \"take.wav\" already exists in this location. Do you want "
                                          "to replace it with the one you're moving?");
  EXPECT_EQ(prompts.messages.back().buttons, (std::vector<std::string>{"Keep Both Files", "Stop", "Replace"}));
  EXPECT_EQ(written.size(), 3u);

  // A press on a view forgets a drag still waiting for its drop.
  WEMU_InitiateDragDrop(w.a, nullptr, "/src/late.syx", writer);
  xinput::Click(w.View(w.b), 5, 5);
  EXPECT_EQ(WemuWritePromisedFile(folder), "");

  const std::string cleanup = std::string("rm -rf '") + folder + "'";
  EXPECT_EQ(system(cleanup.c_str()), 0);
}

namespace
{
// A folder window of another program that takes promised files: it names the file it wants in the source
// window's property and asks for the data, whose answer says whether the file was written.
struct FolderWindow
{
  GtkWidget* window = nullptr;
  std::string folder;
  std::string offeredName; // the name the source offered
  std::string answer;      // the source's answer to the request
  bool dropped = false;

  static GdkAtom DirectSave() { return gdk_atom_intern_static_string("XdndDirectSave0"); }

  explicit FolderWindow(std::string into) : folder(std::move(into))
  {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window), 500, 400);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 150);
    GtkTargetEntry entry{const_cast<gchar*>("XdndDirectSave0"), 0, 0};
    gtk_drag_dest_set(window, GTK_DEST_DEFAULT_MOTION, &entry, 1, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-drop", G_CALLBACK(OnDrop), this);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(OnData), this);
    gtk_widget_show_all(window);
  }
  ~FolderWindow() { gtk_widget_destroy(window); }

  static gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data)
  {
    auto* self = static_cast<FolderWindow*>(data);
    self->dropped = true;
    GdkWindow* source = gdk_drag_context_get_source_window(context);
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* name = nullptr;
    if (gdk_property_get(source, DirectSave(), gdk_atom_intern_static_string("text/plain"), 0, 4096, FALSE, &type,
                         &format, &length, &name))
    {
      self->offeredName.assign(reinterpret_cast<const char*>(name), size_t(length));
      g_free(name);
    }
    gchar* uri = g_filename_to_uri((self->folder + "/" + self->offeredName).c_str(), nullptr, nullptr);
    gdk_property_change(source, DirectSave(), gdk_atom_intern_static_string("text/plain"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(uri), int(strlen(uri)));
    g_free(uri);
    gtk_drag_get_data(widget, context, DirectSave(), time);
    return TRUE;
  }
  static void OnData(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
                     gpointer data)
  {
    auto* self = static_cast<FolderWindow*>(data);
    const guchar* bytes = gtk_selection_data_get_data(selection);
    const gint length = gtk_selection_data_get_length(selection);
    self->answer = bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), size_t(length)) : "-";
    gtk_drag_finish(context, self->answer == "S", FALSE, time);
  }
};
} // namespace

TEST_F(ViewInputTest, APromisedFileDraggedOntoAFolderWindowIsWrittenThere)
{
  char folder[] = "/tmp/wemu-promise-drag-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  static std::vector<std::string> written;
  written.clear();
  auto writer = [](const char* path)
  {
    written.emplace_back(path);
    std::ofstream(path) << "patch";
  };
  FolderWindow target(folder);
  xinput::Pump(150);

  // The second drag lands where a file of that name now exists: keeping both writes a numbered copy.
  platform::TestPromptResponder prompts;
  prompts.onMessage = [](const platform::MessagePrompt& p)
  { return platform::TestPromptResponder::Press(p, "Keep Both Files"); };
  const std::string first = std::string(folder) + "/bank.syx", second = std::string(folder) + "/bank 001.syx";
  for (const std::string& expect : {first, second})
  {
    SCOPED_TRACE(expect);
    written.clear();
    target.dropped = false;
    target.answer.clear();
    bool started = false;
    gRec.handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> LRESULT
    {
      if (h == w.a && msg == WM_MOUSEMOVE && GetAsyncKeyState(VK_LBUTTON) && !started)
      {
        started = true;
        RECT from{0, 0, 10, 10};
        WEMU_InitiateDragDrop(h, &from, "/presets/bank.syx", writer);
      }
      return 0;
    };
    WemuView* source = w.View(w.a);
    xinput::MoveTo(source, 10, 10);
    xinput::Press(1);
    for (int step = 1; step <= 4; step++) xinput::MoveTo(source, 10 + step * 6, 10 + step * 6);
    ASSERT_TRUE(started);
    int rx = 0, ry = 0;
    gdk_window_get_origin(gtk_widget_get_window(target.window), &rx, &ry);
    Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    for (int step = 0; step < 6; step++)
    {
      XTestFakeMotionEvent(dpy, -1, rx + 60 + step * 5, ry + 50 + step * 3, CurrentTime);
      XSync(dpy, False);
      xinput::Pump(20);
    }
    xinput::Release(1);
    ASSERT_TRUE(xinput::WaitFor([&] { return !target.answer.empty(); }));
    gRec.handler = nullptr;
    EXPECT_TRUE(target.dropped);
    EXPECT_EQ(target.offeredName, "bank.syx");
    EXPECT_EQ(target.answer, "S");
    EXPECT_EQ(written, std::vector<std::string>{expect});
    EXPECT_EQ(access(expect.c_str(), F_OK), 0);
    EXPECT_EQ(WemuWritePromisedFile(folder), "") << "the drag is forgotten after its drop";
  }
  EXPECT_EQ(prompts.messages.size(), 1u);

  const std::string cleanup = std::string("rm -rf '") + folder + "'";
  EXPECT_EQ(system(cleanup.c_str()), 0);
}

TEST_F(ViewInputTest, AMoveGoesOnToTheWindowViewUnderThePointerInAnotherWindow)
{
  HWND other = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  SetWindowPos(other, nullptr, 700, 100, 300, 200, SWP_NOZORDER);
  ShowWindow(other, SW_SHOW);
  const platform::Rect frame = WemuWindowFromHandle(other)->Frame();
  // A move the window system gave to A although the pointer is over the other window, 30 points in from its
  // top-left corner.
  platform::MouseEvent event;
  event.type = platform::MouseEventType::Moved;
  event.window = &WemuWindowFromHandle(w.main)->Platform();
  event.screenX = frame.x + 30;
  event.screenY = frame.y + frame.h - 30;
  gRec.seen.clear();
  static_cast<Wemu_vArdelon4_hwnd*>(w.View(w.a))->mouseMoved(event);
  EXPECT_TRUE(Got(w.a, WM_MOUSEMOVE).empty());
  const std::vector<Seen> moves = Got(other, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 30);

  // With the capture held, the move stays in the window the system sent it to (here over A itself).
  event.x = 30;
  event.y = 200 - 30 - 20; // A's middle row, in the main window's upward coordinates
  SetCapture(w.a);
  gRec.seen.clear();
  static_cast<Wemu_vArdelon4_hwnd*>(w.View(w.a))->mouseMoved(event);
  EXPECT_EQ(Got(w.a, WM_MOUSEMOVE).size(), 1u);
  EXPECT_TRUE(Got(other, WM_MOUSEMOVE).empty());
  ReleaseCapture();
}

TEST_F(ViewInputTest, ATouchpadPinchReachesTheViewUnderItAsAZoomGesture)
{
  std::vector<uint64_t> ends;
  gRec.handler = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
  {
    if (h == w.a && msg == WM_GESTURE && wParam) ends.push_back(wParam);
    return 1;
  };
  // A pinch as the window system reports it, over A: its start, then one step of a tenth of a percent.
  GdkWindow* top = gtk_widget_get_window(GTK_WIDGET(WemuWindowFromHandle(w.main)->Platform().NativeWindow()));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  for (const auto& [phase, scale] :
       {std::pair{GDK_TOUCHPAD_GESTURE_PHASE_BEGIN, 1.0}, std::pair{GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 1.001}})
  {
    GdkEvent* event = gdk_event_new(GDK_TOUCHPAD_PINCH);
    event->touchpad_pinch.window = GDK_WINDOW(g_object_ref(top));
    event->touchpad_pinch.phase = phase;
    event->touchpad_pinch.n_fingers = 2;
    event->touchpad_pinch.scale = scale;
    event->touchpad_pinch.x = 20 + 10; // A's left edge plus 10, in the window's top-down coordinates
    event->touchpad_pinch.y = 30 + 10;
    gdk_event_set_device(event, pointer);
    gdk_event_put(event);
    gdk_event_free(event);
  }
  xinput::WaitFor([&] { return !ends.empty(); });
  EXPECT_EQ(ends, (std::vector<uint64_t>{1025}));
}
