// The application's start-up order, main window, close paths, commands and key pre-routing.
#include "tests/app/AppTestRig.h"

#include "wemu/wemu-controls.h"
#include "wemu/wemu-kb.h"
#include "wemu/wemu-menumodel.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemuappmain.h"
#include "platform/platform_App.h"
#include "platform/platform_Screen.h"
#include "tests/support/XTestKeys.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace apptest;
using iplugin::IPluginAPPHost;

namespace
{
std::vector<std::string> From(int index)
{
  if (index < 0) return {};
  return std::vector<std::string>(gLog.begin() + index, gLog.end());
}

// The main window's status line: its text, whether it lies inside the client area (along its lower edge), and
// whether it shows.
struct StatusLine
{
  std::string text;
  bool alongLowerEdge = false;
  bool insideClient = false;
  bool visible = false;
};
HWND StatusLineHandle()
{
  for (HWND child = GetWindow(gHWND, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
  {
    char text[256] = "";
    GetDlgItemText(gHWND, int(GetWindowLong(child, GWL_ID)), text, sizeof(text));
    if (strncmp(text, "Audio", 5) == 0) return child;
  }
  return nullptr;
}

StatusLine ReadStatusLine()
{
  StatusLine out;
  HWND line = StatusLineHandle();
  RECT client{}, r{};
  if (!line || !GetClientRect(gHWND, &client) || !GetWindowRect(line, &r)) return out;
  char text[256] = "";
  GetDlgItemText(gHWND, int(GetWindowLong(line, GWL_ID)), text, sizeof(text));
  out.text = text;
  out.visible = IsWindowVisible(line) != 0;
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  for (POINT& p : corners) ScreenToClient(gHWND, &p);
  const int top = std::min(corners[0].y, corners[1].y), bottom = std::max(corners[0].y, corners[1].y);
  out.insideClient = corners[0].x >= 0 && corners[1].x <= client.right && top >= 0 && bottom <= client.bottom;
  out.alongLowerEdge = out.insideClient && top >= client.bottom - 40;
  return out;
}
} // namespace

TEST_F(AppTest, StartUpAnnouncesEveryParameterBeforeTheStreamOpens)
{
  WEMUAppMain(APPMSG_ONLOAD, 0, 0);
  IPluginAPPHost* host = IPluginAPPHost::GetInstance();
  ASSERT_NE(host, nullptr);
  ASSERT_NE(gPlug, nullptr);
  EXPECT_EQ(gPlug->HostLink(), host) << "the plug-in reaches its host from construction on";
  EXPECT_STREQ(gPlug->GetHostName(), "standalone");
  EXPECT_TRUE(std::filesystem::exists(mHome / "config/Ardelon4/settings.ini")) << "written on the first launch";

  // Loading makes the plug-in and announces its parameters; no device is touched before the window is drawn.
  const std::vector<std::string> loaded = {"plug made", "param 0 source 0", "param 1 source 0", "param 2 source 0",
                                           "activate"};
  EXPECT_EQ(gLog, loaded);

  // The editor opens in the main window; once its first frame is on screen, the stored MIDI ports ("no input",
  // "no output") are chosen, which closes both ports, and the stream opens and starts.
  // The stream opens beside the main thread, which prepares the plug-in for it and starts it.
  WEMUAppMain(APPMSG_LOADED, 0, 0);
  platform::ProcessPendingEvents();
  WaitForDevices();
  const std::vector<std::string> opened = {"editor open", "midi in port closed", "midi out port closed", "stream open",
                                           "reset",       "stream start"};
  EXPECT_EQ(From(int(loaded.size())), opened);
  EXPECT_TRUE(Shown().empty());
  // The window tells which sound system plays, at what rate and buffer size.
  const StatusLine status = ReadStatusLine();
  EXPECT_EQ(status.text, "Audio: Device, 44100 Hz, 512");
  EXPECT_TRUE(status.alongLowerEdge);
}

TEST_F(AppTest, StartUpWithoutAnyDeviceShowsTheSoundcardMessageAndOpensNoStream)
{
  gHaveAudioDevice = false;
  Launch();
  // Answered by the test's responder: no run waits for a person.
  EXPECT_EQ(Shown(), std::vector<std::string>{"Error: Please check your soundcard settings in Preferences"});
  EXPECT_EQ(FirstIndex("stream open"), -1);
  ASSERT_NE(gHWND, nullptr) << "the main window opens as usual";
  // ...and says in it what is wrong, for as long as it stays so.
  const StatusLine status = ReadStatusLine();
  EXPECT_EQ(status.text, "Audio device unavailable: no output device found");
  EXPECT_TRUE(status.alongLowerEdge);
}

// The status line lies over the editor's lower right corner: while the editor shows a sheet over its pages it
// hides, keeping what it is told meanwhile, and it shows again when the last sheet goes.
TEST_F(AppTest, StatusLineHidesWhileTheEditorShowsASheet)
{
  Launch();
  ASSERT_TRUE(ReadStatusLine().visible);
  gPlug->SetEditorSheetShown(true);
  EXPECT_FALSE(ReadStatusLine().visible);
  iplugin::ShowMainWindowStatus("Audio: Device, 48000 Hz, 256");
  EXPECT_FALSE(ReadStatusLine().visible);
  gPlug->SetEditorSheetShown(false);
  const StatusLine shown = ReadStatusLine();
  EXPECT_TRUE(shown.visible);
  EXPECT_EQ(shown.text, "Audio: Device, 48000 Hz, 256");
  EXPECT_TRUE(shown.alongLowerEdge);
}

namespace
{
// The status line's label as GTK lays it out: the size of what shows of it and of all its text, in pixels.
struct LaidOutLine
{
  int width = 0, height = 0;
  int textW = 0, textH = 0;
};
LaidOutLine LayOutStatusLine()
{
  LaidOutLine out;
  platform::RunLoopFor(100); // a frame of the window's clock: GTK sizes its widgets then
  auto* line = dynamic_cast<WemuControl*>(WemuViewFromHandle(StatusLineHandle()));
  if (!line) return out;
  auto* label = static_cast<GtkWidget*>(line->Control().NativeWidget());
  // What shows of it: the label within the view that holds it at the line's frame.
  GtkAllocation area{}, holder{};
  gtk_widget_get_allocation(label, &area);
  gtk_widget_get_allocation(gtk_widget_get_parent(label), &holder);
  out.width = std::min(area.width, holder.width);
  out.height = std::min(area.height, holder.height);
  pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(label)), &out.textW, &out.textH);
  return out;
}
} // namespace

// The line shows what it is told in full: the audio's state with the MIDI input's note after it takes the room it
// needs along the lower edge, and in a window too narrow for it on one line it wraps upwards, never cut.
TEST_F(AppTest, StatusLineShowsALongTextWhole)
{
  struct Case
  {
    int clientW;
    const char* text;
  };
  const Case cases[] = {
      {800, "Audio: Device, 48000 Hz, 256 \xc2\xb7 MIDI input not found"},
      {800, "Audio device unavailable: the sound server stopped the stream \xc2\xb7 MIDI input did not open"},
      {800, "Audio device unavailable: Built-in Audio Analog Stereo (USB Headset Adapter) did not open \xc2\xb7 "
            "MIDI input not found"},
      {300, "Audio device unavailable: the sound server stopped the stream \xc2\xb7 MIDI input did not open"},
  };
  Launch();
  for (const Case& c : cases)
  {
    RECT frame{}, client{};
    ASSERT_TRUE(GetWindowRect(gHWND, &frame) && GetClientRect(gHWND, &client));
    const int extraW = int(frame.right - frame.left) - int(client.right - client.left);
    SetWindowPos(gHWND, nullptr, 0, 0, c.clientW + extraW, int(frame.bottom - frame.top), SWP_NOMOVE | SWP_NOZORDER);
    iplugin::ShowMainWindowStatus(c.text);
    const LaidOutLine laid = LayOutStatusLine();
    const StatusLine status = ReadStatusLine();
    EXPECT_EQ(status.text, c.text);
    EXPECT_TRUE(c.clientW < 800 ? status.insideClient : status.alongLowerEdge) << c.text;
    EXPECT_GT(laid.textW, 0) << c.text;
    EXPECT_LE(laid.textW, laid.width) << c.text;
    EXPECT_LE(laid.textH, laid.height) << c.text << ": a line of it is cut off";
  }
}

namespace
{
// WCAG relative luminance of a colour with channels 0..1.
double Luminance(double r, double g, double b)
{
  auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
} // namespace

// The status line is read over the editor's lower edge, whose background is a dark blue-grey (0.07, 0.08, 0.10):
// its text stands out from it at least as a body text must (contrast 4.5:1), whatever the desktop theme's own text
// colour is.
TEST_F(AppTest, StatusLineTextIsReadableOverTheEditorsDarkLowerEdge)
{
  Launch();
  auto* line = dynamic_cast<WemuControl*>(WemuViewFromHandle(StatusLineHandle()));
  ASSERT_NE(line, nullptr);
  auto* label = static_cast<GtkWidget*>(line->Control().NativeWidget());
  ASSERT_TRUE(GTK_IS_LABEL(label));
  GdkRGBA text{};
  gtk_style_context_get_color(gtk_widget_get_style_context(label), gtk_widget_get_state_flags(label), &text);
  const double fore = Luminance(text.red, text.green, text.blue), back = Luminance(0.07, 0.08, 0.10);
  EXPECT_GE((std::max(fore, back) + 0.05) / (std::min(fore, back) + 0.05), 4.5)
      << text.red << " " << text.green << " " << text.blue;
}

TEST_F(AppTest, MainWindowCarriesTheEditorWithItsClientAreaCentred)
{
  Launch();
  ASSERT_NE(gHWND, nullptr);
  WemuView* mainView = WemuViewFromHandle(gHWND);
  ASSERT_NE(mainView, nullptr);
  EXPECT_EQ(gPlug->mOpenedIn, &mainView->Platform()) << "the editor goes into the main window's platform view";
  RECT client{}, frame{};
  ASSERT_TRUE(GetClientRect(gHWND, &client));
  ASSERT_TRUE(GetWindowRect(gHWND, &frame));
  EXPECT_EQ(client.right - client.left, 800);
  EXPECT_EQ(client.bottom - client.top, 600);
  EXPECT_EQ(frame.left, GetSystemMetrics(SM_CXSCREEN) / 2 - 400);
  EXPECT_EQ(frame.top, GetSystemMetrics(SM_CYSCREEN) / 2 - 300) << "the lower edge, in upward screen coordinates";
  EXPECT_TRUE(IsWindowVisible(gHWND));

  MINMAXINFO info{};
  SendMessage(gHWND, WM_GETMINMAXINFO, 0, LPARAM(reinterpret_cast<intptr_t>(&info)));
  EXPECT_EQ(info.ptMinTrackSize.x, 266);
  EXPECT_EQ(info.ptMinTrackSize.y, 200);
  EXPECT_EQ(info.ptMaxTrackSize.x, 2400);
  EXPECT_EQ(info.ptMaxTrackSize.y, 1800);
}

// A window larger than the screen's work area (an editor at twice its size on this screen, as on a small screen or
// at a large desktop scale) has its editor drawn smaller until the whole window, menu bar included, fits; its
// proportions stay and it takes about all the height there is. (One that fits keeps its size: see above.)
TEST_F(AppTest, MainWindowTooLargeForTheScreenShrinksItsEditorToFit)
{
  const std::vector<platform::Screen> screens = platform::Screens();
  ASSERT_FALSE(screens.empty());
  const platform::Rect work = screens.front().visible;
  gEditorScalePercent = 200;
  ASSERT_GT(1200, work.h) << "the test needs a screen smaller than the editor";
  Launch();
  ASSERT_NE(gHWND, nullptr);
  RECT client{}, frame{};
  ASSERT_TRUE(GetClientRect(gHWND, &client) && GetWindowRect(gHWND, &frame));
  const int clientW = int(client.right - client.left), clientH = int(client.bottom - client.top);
  const int top = int(frame.bottom) + GetSystemMetrics(SM_CYMENU); // the menu bar's upper edge
  EXPECT_GE(frame.left, work.x);
  EXPECT_LE(frame.right, work.x + work.w);
  EXPECT_GE(frame.top, work.y) << "the lower edge, in upward screen coordinates";
  EXPECT_LE(top, work.y + work.h);
  EXPECT_GE(clientH, 0.9 * work.h) << "about as large as the screen allows";
  EXPECT_NEAR(double(clientW) / clientH, 800.0 / 600.0, 0.01);

  // The status line shrinks with the editor, its margin and its least height too: at the desktop's size it lies in
  // the lowest 10 + 17 units (its margin and one line of text), under the faders.
  iplugin::ShowMainWindowStatus("Audio: Device, 48000 Hz, 256");
  LayOutStatusLine();
  const double fit = clientH / 1200.0;
  HWND line = StatusLineHandle();
  RECT r{};
  ASSERT_TRUE(line && GetWindowRect(line, &r));
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  for (POINT& p : corners) ScreenToClient(gHWND, &p);
  const int lineTop = std::min(corners[0].y, corners[1].y);
  EXPECT_GE(lineTop, clientH - std::ceil(28 * fit)) << "fit " << fit;
}

// An editor that is too large for the screen even at its least scale (as at three times the desktop scale on an
// 800-point-high screen) is drawn at that scale, and its window keeps its menu bar and left edge on the screen; it has
// no room to grow.
TEST_F(AppTest, MainWindowTooLargeEvenAtTheEditorsLeastScaleKeepsItsMenuBarOnTheScreen)
{
  const std::vector<platform::Screen> screens = platform::Screens();
  ASSERT_FALSE(screens.empty());
  const platform::Rect work = screens.front().visible;
  gEditorScalePercent = 400;
  ASSERT_GT(1200, work.h) << "the test needs a screen smaller than the editor at half its size";
  Launch();
  ASSERT_NE(gHWND, nullptr);
  RECT client{}, frame{};
  ASSERT_TRUE(GetClientRect(gHWND, &client) && GetWindowRect(gHWND, &frame));
  EXPECT_EQ(client.right - client.left, 1600) << "the least scale, one half";
  EXPECT_EQ(client.bottom - client.top, 1200);
  EXPECT_GE(frame.left, work.x);
  EXPECT_LE(frame.bottom + GetSystemMetrics(SM_CYMENU), work.y + work.h) << "the menu bar's upper edge";
  EXPECT_GT(frame.bottom, work.y + work.h / 2) << "the window's upper part is what shows";
  int roomW = 0, roomH = 0;
  ASSERT_TRUE(gPlug->GetEditorRoom(roomW, roomH));
  EXPECT_LT(roomH, 1200);
}

// The editor may grow only as far as its window has room, from where the window stands to the work area's right and
// lower edges: grown to it, the window, menu bar and all, stays on the screen; at the work area's upper-left corner
// the room is the whole work area.
TEST_F(AppTest, TheEditorsRoomToGrowKeepsTheMainWindowOnTheScreen)
{
  const std::vector<platform::Screen> screens = platform::Screens();
  ASSERT_FALSE(screens.empty());
  const platform::Rect work = screens.front().visible;
  Launch();
  ASSERT_NE(gHWND, nullptr);
  const int bar = GetSystemMetrics(SM_CYMENU);
  int roomW = 0, roomH = 0;
  ASSERT_TRUE(gPlug->GetEditorRoom(roomW, roomH));
  EXPECT_GT(roomW, 800);
  EXPECT_GT(roomH, 600) << "the centred window has room to grow on this screen";
  ASSERT_TRUE(gPlug->EditorResize(roomW, roomH));
  RECT frame{}, client{};
  ASSERT_TRUE(GetWindowRect(gHWND, &frame) && GetClientRect(gHWND, &client));
  EXPECT_EQ(client.right - client.left, roomW);
  EXPECT_GE(frame.left, work.x);
  EXPECT_LE(frame.right, work.x + work.w);
  EXPECT_GE(frame.top, work.y) << "the lower edge, in upward screen coordinates";
  EXPECT_LE(frame.bottom + bar, work.y + work.h);
  EXPECT_TRUE(frame.right == work.x + work.w || frame.top == work.y) << "it reaches the right or the lower edge";

  const int extraW = int(frame.right - frame.left) - int(client.right - client.left);
  const int extraH = int(frame.bottom - frame.top) - int(client.bottom - client.top);
  SetWindowPos(gHWND, nullptr, int(work.x), int(work.y + work.h) - bar - int(frame.bottom - frame.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_TRUE(gPlug->GetEditorRoom(roomW, roomH));
  EXPECT_EQ(roomW + extraW, int(work.w));
  EXPECT_EQ(roomH + extraH + bar, int(work.h));
}

namespace
{
// Where the status line lies in the client area and how large its text is, in window units: its margins from the
// client area's right and lower edges, its height, and the height of its text as GTK lays it out.
struct LineBox
{
  int right = 0, bottom = 0, height = 0, textH = 0;
};
LineBox MeasureStatusLine()
{
  LineBox out;
  out.textH = LayOutStatusLine().textH;
  HWND line = StatusLineHandle();
  RECT client{}, r{};
  if (!line || !GetClientRect(gHWND, &client) || !GetWindowRect(line, &r)) return out;
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  for (POINT& p : corners) ScreenToClient(gHWND, &p);
  out.right = int(client.right) - int(std::max(corners[0].x, corners[1].x));
  out.bottom = int(client.bottom) - int(std::max(corners[0].y, corners[1].y));
  out.height = std::abs(int(corners[1].y - corners[0].y));
  return out;
}
} // namespace

// The status line follows the editor's scale however the editor got its size: shrunk to fit the screen at start-up,
// made larger or smaller by its corner (which asks the plug-in for the new size), or brought back to its first size
// by a double-click on the corner. Its text, height and margins scale with the editor, and at one size it looks the
// same whichever way the editor reached it.
TEST_F(AppTest, StatusLineFollowsTheEditorsScale)
{
  gEditorScalePercent = 200; // taller than this screen: it opens shrunk to fit
  Launch();
  ASSERT_NE(gHWND, nullptr);
  iplugin::ShowMainWindowStatus("Audio: Device, 48000 Hz, 256");
  RECT client{};
  ASSERT_TRUE(GetClientRect(gHWND, &client));
  const int fittedW = int(client.right - client.left), fittedH = int(client.bottom - client.top);
  ASSERT_LT(fittedW, 1600) << "the test needs a screen smaller than the editor";
  const LineBox fitted = MeasureStatusLine();

  ASSERT_TRUE(gPlug->EditorResize(1600, 1200));
  const LineBox first = MeasureStatusLine();
  EXPECT_EQ(first.right, 14);
  EXPECT_EQ(first.bottom, 10);
  ASSERT_GT(first.textH, 0);
  const struct
  {
    int width, height;
  } sizes[] = {{2000, 1500}, {960, 720}, {fittedW, fittedH}};
  for (const auto& size : sizes)
  {
    ASSERT_TRUE(gPlug->EditorResize(size.width, size.height));
    const double scale = size.width / 1600.0;
    const LineBox line = MeasureStatusLine();
    EXPECT_NEAR(line.right, 14 * scale, 1.0) << scale;
    EXPECT_NEAR(line.bottom, 10 * scale, 1.0) << scale;
    EXPECT_NEAR(line.height, first.height * scale, 2.0) << scale;
    EXPECT_NEAR(line.textH, first.textH * scale, 2.0) << scale;
  }
  const LineBox dragged = MeasureStatusLine();
  EXPECT_EQ(dragged.right, fitted.right);
  EXPECT_EQ(dragged.bottom, fitted.bottom);
  EXPECT_EQ(dragged.height, fitted.height);
  EXPECT_EQ(dragged.textH, fitted.textH) << "dragged to the size it was fitted to, it looks as it did then";
}

namespace
{
// Every item of a menu and its submenus, one line each: depth, title, id (-1 for a popup), key equivalent.
void Describe(HMENU menu, std::vector<std::string>& out, int depth = 0)
{
  WemuMenu* m = WemuMenu::FromHandle(menu);
  if (!m) return;
  for (WemuMenuItem* item : m->mItems)
  {
    out.push_back(std::string(size_t(depth), '>') + (item->separator ? "-" : item->title) + " " +
                  std::to_string(item->submenu ? -1 : item->tag) + " " + std::to_string(item->key));
    if (item->submenu) Describe(item->submenu->Handle(), out, depth + 1);
  }
}
std::vector<std::string> Describe(HMENU menu)
{
  std::vector<std::string> out;
  Describe(menu, out);
  return out;
}
} // namespace

// The host's menu resource passes through the main window's menu without leaving anything there.
TEST_F(AppTest, MainWindowMenuIsACopyOfTheApplicationMenuAndQuitEndsTheHost)
{
  HMENU app = WEMU_CreateApplicationMenu("Ardelon4");
  const std::vector<std::string> appItems = Describe(app);
  ASSERT_EQ(appItems.size(), 8u);
  WEMU_SetCurrentMenu(app);
  WemuReleaseMenu(app); // the application holds its current menu

  Launch();
  ASSERT_NE(gHWND, nullptr);
  HMENU menu = GetMenu(gHWND);
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu, app) << "a copy: the application menu stays as it was";
  EXPECT_EQ(Describe(menu), appItems);
  EXPECT_EQ(WEMU_GetDefaultModalWindowMenu(), menu) << "modal dialogs show the same menu";

  // Quit from the window's menu (what Ctrl+Q chooses) goes to the main window and ends the host.
  WemuMenuItem* quit = WemuMenu::FromHandle(menu)->Find(40007, false);
  ASSERT_NE(quit, nullptr);
  WemuPerformMenuItem(quit);
  platform::ProcessPendingEvents();
  EXPECT_EQ(gHWND, nullptr);
  EXPECT_EQ(IPluginAPPHost::GetInstance(), nullptr);
  EXPECT_EQ(Count("plug deleted"), 1);

  // Without an application menu the main window opens without one.
  WemuSetMainMenu(nullptr);
  WEMU_SetDefaultModalWindowMenu(nullptr);
  g_wemu_terminating = 0;
  Launch();
  ASSERT_NE(gHWND, nullptr);
  EXPECT_EQ(GetMenu(gHWND), nullptr);
  EXPECT_EQ(WEMU_GetDefaultModalWindowMenu(), nullptr);
}

TEST_F(AppTest, PlugInReachesTheMainWindowAndMidiOutputThroughItsHost)
{
  Launch();
  ASSERT_NE(gHWND, nullptr);
  RECT before{};
  GetWindowRect(gHWND, &before);
  ASSERT_TRUE(gPlug->EditorResize(900, 700));
  RECT client{}, after{};
  GetClientRect(gHWND, &client);
  GetWindowRect(gHWND, &after);
  EXPECT_EQ(client.right, 900);
  EXPECT_EQ(client.bottom, 700);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.bottom, before.bottom) << "the upper edge stays";

  EXPECT_TRUE(gPlug->SendMidiMsg(iplugin::IMidiMsg(0, 0x90, 60, 100)));
  EXPECT_EQ(LastIndex("midi out sent 3 from 144"), int(gLog.size()) - 1);
}

// Every way out destroys the main window first, then the host exactly once, in the shut-down order.
TEST_F(AppTest, EachClosePathDestroysTheHostOnceInOrder)
{
  struct Case
  {
    const char* name;
    void (*close)();
  };
  const Case cases[] = {
      {"close box", [] { WemuWindowFromHandle(gHWND)->Platform().PressCloseBox(); }},
      {"Quit command", [] { WEMUAppMain(APPMSG_COMMAND, 40007, 0); }},
      {"quit from the application", [] { WEMUAppMain(APPMSG_DESTROY, 0, 0); }},
  };
  const std::vector<std::string> shutDown = {"editor close",         "stream close",     "midi in callback cancelled",
                                             "midi out port closed", "midi out deleted", "midi in deleted",
                                             "audio driver deleted", "plug deleted"};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    gLog.clear();
    g_wemu_terminating = 0;
    Launch();
    ASSERT_NE(gHWND, nullptr);
    HWND window = gHWND;
    c.close();
    // The quit the window's destruction posted runs from the loop and comes back with APPMSG_DESTROY.
    platform::ProcessPendingEvents();
    EXPECT_EQ(From(FirstIndex("editor close")), shutDown);
    EXPECT_EQ(Count("plug deleted"), 1);
    EXPECT_EQ(gHWND, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(IPluginAPPHost::GetInstance(), nullptr);
    EXPECT_EQ(g_wemu_terminating, 1);
  }
}

TEST_F(AppTest, HostAliveAtExitClosesTheEditorBeforeItIsDeleted)
{
  Launch();
  gLog.clear();
  IPluginAPPHost::DestroyAtExit();
  EXPECT_EQ(IPluginAPPHost::GetInstance(), nullptr);
  ASSERT_EQ(Count("plug deleted"), 1);
  EXPECT_EQ(FirstIndex("editor close"), 0);
  EXPECT_LT(FirstIndex("editor close"), FirstIndex("plug deleted"));
  gHWND = nullptr; // the window outlives its host here; the rig's tear-down closes it
}

TEST_F(AppTest, CreateReplacesAnEarlierHost)
{
  WEMUAppMain(APPMSG_ONLOAD, 0, 0);
  IPluginAPPHost* first = IPluginAPPHost::GetInstance();
  gLog.clear();
  IPluginAPPHost* second = IPluginAPPHost::Create();
  EXPECT_NE(IPluginAPPHost::GetInstance(), nullptr);
  EXPECT_EQ(IPluginAPPHost::GetInstance(), second);
  EXPECT_EQ(FirstIndex("plug made"), 0) << "the new plug-in is built before the old one goes";
  EXPECT_EQ(Count("plug deleted"), 1);
  (void)first;
}

TEST_F(AppTest, CommandsReachTheMainWindowOnlyWithANonZeroId)
{
  WEMUAppMain(APPMSG_ONLOAD, 0, 0);
  WEMUAppMain(APPMSG_COMMAND, 40007, 0); // no main window yet: nothing
  EXPECT_NE(IPluginAPPHost::GetInstance(), nullptr);
  WEMUAppMain(APPMSG_LOADED, 0, 0);
  ASSERT_NE(gHWND, nullptr);
  WEMUAppMain(APPMSG_COMMAND, 0x10000, 0); // low 16 bits 0
  EXPECT_NE(gHWND, nullptr);
  WEMUAppMain(APPMSG_COMMAND, 0x10000 | 40007, 0); // only the low 16 bits count
  EXPECT_EQ(gHWND, nullptr);
  EXPECT_EQ(IPluginAPPHost::GetInstance(), nullptr);
}

namespace
{
struct SeenKey
{
  UINT msg;
  WPARAM vk;
};
std::vector<SeenKey> sSeenKeys;

LRESULT KeyProc(HWND, UINT msg, WPARAM wParam, LPARAM)
{
  if (msg == WM_KEYDOWN || msg == WM_KEYUP) sSeenKeys.push_back({msg, wParam});
  return msg == WM_INITDIALOG;
}

WEMU_DialogResourceIndex sKeyDialog{MAKEINTRESOURCE(9001), "Keys", WEMU_DLGFLAG_FLIPPED, nullptr, 200, 100, nullptr};

class TextView : public WemuView
{
public:
  bool IsTextView() const override { return true; }
};
} // namespace

TEST_F(AppTest, EscapeAndReturnAloneGoStraightToTheFocusedView)
{
  HWND view = WEMU_CreateDialog(&sKeyDialog, MAKEINTRESOURCE(9001), nullptr, KeyProc, 0);
  ASSERT_NE(view, nullptr);
  auto* text = new TextView();

  struct Case
  {
    const char* name;
    bool down;
    char32_t typed; // the character the key types
    bool shift, control, alt;
    bool toText;
    INT_PTR answer;
  };
  const Case cases[] = {
      {"Escape", true, 27, false, false, false, false, 1},
      {"Return", true, 13, false, false, false, false, 1},
      {"Shift+Escape", true, 27, true, false, false, false, 0},
      {"Control+Return", true, 13, false, true, false, false, 0},
      {"Alt+Escape", true, 27, false, false, true, false, 0},
      {"Escape released", false, 27, false, false, false, false, 0},
      {"another key", true, 'a', false, false, false, false, 0},
      {"Tab", true, 9, false, false, false, false, 0},
      {"Escape in a text view", true, 27, false, false, false, true, 0},
      {"Return in a text view", true, 13, false, false, false, true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    sSeenKeys.clear();
    platform::KeyEvent key;
    key.down = c.down;
    key.text = c.typed;
    key.shift = c.shift;
    key.control = c.control;
    key.alt = c.alt;
    int flags = 0;
    const int vk = WEMU_MacKeyToWindowsKey(&key, &flags);
    MSG msg{};
    msg.hwnd = c.toText ? text->Handle() : view;
    msg.message = c.down ? WM_KEYDOWN : WM_KEYUP;
    msg.wParam = WPARAM(vk);
    msg.lParam = LPARAM(flags);
    EXPECT_EQ(WEMUAppMain(APPMSG_PREEVENT, INT_PTR(reinterpret_cast<intptr_t>(&msg)),
                          INT_PTR(reinterpret_cast<intptr_t>(&key))),
              c.answer);
    if (c.answer)
    {
      ASSERT_EQ(sSeenKeys.size(), 1u);
      EXPECT_EQ(sSeenKeys[0].msg, UINT(WM_KEYDOWN));
      EXPECT_EQ(sSeenKeys[0].vk, WPARAM(c.typed)) << "Escape and Return keep their virtual keys";
    }
    else
      EXPECT_TRUE(sSeenKeys.empty());
  }
  platform::KeyEvent escape;
  escape.text = 27;
  MSG none{};
  none.message = WM_KEYDOWN;
  none.wParam = VK_ESCAPE;
  none.lParam = FVIRTKEY;
  EXPECT_EQ(WEMUAppMain(APPMSG_PREEVENT, INT_PTR(reinterpret_cast<intptr_t>(&none)),
                        INT_PTR(reinterpret_cast<intptr_t>(&escape))),
            0)
      << "no focused view";
  text->Release();
  DestroyWindow(view);
}

TEST_F(AppTest, EscapeAndReturnTypedOnAWindowWithoutControlsReachItsView)
{
  // Keys from the keyboard (the X server's test extension) on a shown window whose focus no control holds: the
  // layer passes them through the host's pre-routing, which hands Escape and Return to the view.
  platform::SetKeyEventFilter(&WEMUApplication::sendEvent);
  HWND view = WEMU_CreateDialog(&sKeyDialog, MAKEINTRESOURCE(9001), nullptr, KeyProc, 0);
  ASSERT_NE(view, nullptr);
  ShowWindow(view, SW_SHOW);
  sSeenKeys.clear();
  ASSERT_TRUE(testsupport::PressKey(WemuWindowFromHandle(view)->Platform(), "Escape"));
  ASSERT_TRUE(testsupport::PressKey(WemuWindowFromHandle(view)->Platform(), "Return"));
  std::vector<WPARAM> downs;
  for (const SeenKey& key : sSeenKeys)
    if (key.msg == WM_KEYDOWN) downs.push_back(key.vk);
  EXPECT_EQ(downs, (std::vector<WPARAM>{VK_ESCAPE, VK_RETURN}));
  EXPECT_EQ(GetFocus(), view);
  platform::SetKeyEventFilter(nullptr);
  DestroyWindow(view);
}

TEST_F(AppTest, AboutAndManualCommandsShowTheirMessages)
{
  Launch();
  ASSERT_NE(gHWND, nullptr);
  WEMUAppMain(APPMSG_COMMAND, 40005, 0);
  WEMUAppMain(APPMSG_COMMAND, 40008, 0);
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("Ardelon4: Ardelon4 v1.2.3", 0), 0u) << shown[0];
  EXPECT_EQ(shown[1], "Ardelon4: See the manual");
  EXPECT_NE(gHWND, nullptr);
}

TEST_F(AppTest, PreferencesCommandRunsThePreferencesDialogForTheHost)
{
  Launch();
  ASSERT_NE(gHWND, nullptr);
  std::string title;
  int driverChoices = -1;
  // Once the dialog runs: note what it shows, then cancel it as Escape would.
  platform::RunOnMainThread(
      [&]
      {
        WemuWindow* modal = WemuModalWindow();
        if (!modal) return;
        title = modal->Platform().Title();
        HWND dialog = modal->ContentWindowView()->Handle();
        driverChoices = int(SendMessage(GetDlgItem(dialog, 40009), CB_GETCOUNT, 0, 0));
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      });
  WEMUAppMain(APPMSG_COMMAND, 40006, 0);
  EXPECT_EQ(title, "Preferences");
  EXPECT_GT(driverChoices, 0) << "the dialog was filled from the running host";
  EXPECT_NE(gHWND, nullptr);
}

TEST_F(AppTest, OtherApplicationMessagesAreAnsweredWithZero)
{
  for (int msg : {APPMSG_SHOULDQUIT, APPMSG_OPENFILE, APPMSG_OPENUNTITLED, APPMSG_SHOULDOPENUNTITLED, APPMSG_ACTIVATE})
    EXPECT_EQ(WEMUAppMain(msg, 1, 0), 0) << msg;
  EXPECT_EQ(IPluginAPPHost::GetInstance(), nullptr);
}
