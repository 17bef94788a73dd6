// The editor's platform graphics object and view in a real GTK window: frames drawn into the view's surface,
// resizing and scale, X test-extension mouse and keys reaching a control, drops, the frame timer inside a nested
// loop, and the teardown when the editor or its window closes.
#include "IGraphics/Controls/IControlBases.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/Platforms/IGraphicsMac.h"
#include "IGraphics/Platforms/IGraphicsView.h"
#include "platform/Timer.h"
#include "platform/platform_App.h"
#include "platform/platform_Cursor.h"
#include "platform/platform_EditorView.h"
#include "platform/platform_View.h"
#include "platform/platform_Window.h"
#include "tests/support/DisplayReached.h"
#include "tests/support/TempFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers' macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#undef None
#undef Bool

// fontconfig keeps the font lists it builds for GTK's text until exit.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace
{

using namespace iplugin::igraphics;

constexpr int kW = 200, kH = 150;
// The probe control's bounds in editor points and its colour; the background fills the rest.
const IRECT kProbeRect(40.0f, 30.0f, 120.0f, 90.0f);
constexpr IColor kBackground(255, 20, 40, 200);

void Pump(int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do
  {
    platform::ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
}

// A deadline generous for a loaded machine (sanitizer builds, tests in parallel): a wait that succeeds returns as
// soon as its condition holds.
constexpr int kWaitMs = 15000;

template <class F> bool WaitFor(F done, int ms = kWaitMs)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) Pump(5);
  return done();
}

// No accessibility bus: the tests' windows need none, and its client keeps buffers until exit.
const bool kNoAccessibilityBus = setenv("NO_AT_BRIDGE", "1", 0) == 0;

// Every event the probe hears, as text.
std::vector<std::string> gLog;

std::string F(float v)
{
  char b[32];
  snprintf(b, sizeof b, "%g", std::round(v * 10.0f) / 10.0f);
  return b;
}

class Fill : public IControl
{
public:
  Fill(const IRECT& r, IColor c) : IControl(r), mColor(c) {}
  void Draw(IGraphics& g) override { g.FillRect(mColor, mRect); }
  IColor mColor;
};

class Probe : public Fill
{
public:
  explicit Probe(const IRECT& r) : Fill(r, COLOR_GREEN) {}
  static std::string Mods(const IMouseMod& m)
  {
    return std::string(m.L ? "L" : "") + (m.R ? "R" : "") + (m.C ? "C" : "");
  }
  void OnMouseDown(float x, float y, const IMouseMod& m) override
  {
    gLog.push_back("down " + F(x) + " " + F(y) + " " + Mods(m));
    if (mHideOnPress) GetUI()->HideMouseCursor(true, true);
    if (mModalOnPress) mModalOnPress();
    if (m.R && mMenu.NItems() > 0) GetUI()->CreatePopupMenu(*this, mMenu, mRect, 0);
  }
  void OnPopupMenuSelection(IPopupMenu* menu, int) override
  {
    gLog.push_back(menu ? "chosen " + std::to_string(menu->GetChosenItemIdx()) : "no choice");
  }
  void OnMouseUp(float x, float y, const IMouseMod& m) override
  {
    gLog.push_back("up " + F(x) + " " + F(y) + " " + Mods(m));
    if (mHideOnPress) GetUI()->HideMouseCursor(false);
  }
  void OnMouseDblClick(float x, float y, const IMouseMod& m) override
  {
    gLog.push_back("dbl " + F(x) + " " + F(y) + " " + Mods(m));
  }
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod&) override
  {
    gLog.push_back("drag " + F(x) + " " + F(y) + " " + F(dX) + " " + F(dY));
  }
  void OnMouseWheel(float x, float y, const IMouseMod&, float d) override
  {
    gLog.push_back("wheel " + F(x) + " " + F(y) + " " + F(d));
  }
  void OnMouseOut() override
  {
    gLog.push_back("out");
    IControl::OnMouseOut();
  }
  void OnDrop(const char* path) override { gLog.push_back(std::string("drop ") + path); }
  void OnDropMultiple(const std::vector<const char*>& paths) override
  {
    std::string s = "drops";
    for (const char* p : paths) s.append(" ").append(p);
    gLog.push_back(s);
  }
  bool mHideOnPress = false;
  std::function<void()> mModalOnPress; // runs a modal panel inside the press, as a button that opens one does
  IPopupMenu mMenu;                    // opened by a right press when it has items
};

// A vertical knob without a parameter: a full-height drag moves it by 1 / gearing.
class DragKnob : public IKnobControlBase
{
public:
  DragKnob(const IRECT& r, double gearing) : IKnobControlBase(r, kNoParameter, EDirection::Vertical, gearing) {}
  void Draw(IGraphics&) override {}
};

// A back end that makes no drawing context: the editor does not open, and nothing draws through a null context.
class NoContextGraphics : public IGraphicsMac
{
public:
  using IGraphicsMac::IGraphicsMac;
  void OnViewInitialized(void*) override {}
};

class Delegate : public IGEditorDelegate
{
public:
  // withContext false: a back end that makes no drawing context (NoContextGraphics below).
  explicit Delegate(bool withContext = true) : IGEditorDelegate(0)
  {
    mMakeGraphicsFunc = [this, withContext]() -> IGraphics*
    {
      if (!withContext) return new NoContextGraphics(*this, kW, kH, 60, 1.0f);
      return new IGraphicsMac(*this, kW, kH, 60, 1.0f);
    };
    mLayoutFunc = [this](IGraphics* g)
    {
      g->AttachControl(new Fill(IRECT(0.0f, 0.0f, float(kW), float(kH)), kBackground));
      mProbe = static_cast<Probe*>(g->AttachControl(new Probe(kProbeRect)));
      g->SetKeyHandlerFunc(
          [](const IKeyPress& key, bool isUp)
          {
            if (isUp) return false;
            gLog.push_back("key " + std::to_string(key.VK) + " " + key.utf8 + (key.C ? " C" : ""));
            return key.VK == 'J'; // the editor takes J and leaves every other key
          });
    };
  }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  bool EditorResizeFromUI(int, int, bool) override { return true; }
  IGraphicsMac* UI() const { return static_cast<IGraphicsMac*>(GetUI()); }

  Probe* mProbe = nullptr;
};

IColor SurfacePixel(void* surface, int x, int y)
{
  auto* s = static_cast<cairo_surface_t*>(surface);
  cairo_surface_flush(s);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
    return COLOR_TRANSPARENT;
  const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
  return IColor(int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255));
}

bool Near(const IColor& a, const IColor& b)
{
  return std::abs(a.A - b.A) <= 2 && std::abs(a.R - b.R) <= 2 && std::abs(a.G - b.G) <= 2 && std::abs(a.B - b.B) <= 2;
}

Display* XDisplay()
{
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

void ModalPanelTakingTheRelease();

class EditorViewTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(testsupport::DisplayReached());
    ASSERT_TRUE(GDK_IS_X11_DISPLAY(gdk_display_get_default())) << "the display is not an X display";
    gLog.clear();
    mWindow = std::make_unique<platform::Window>(platform::kStyleTitled | platform::kStyleClosable, false);
    mContent = std::make_unique<platform::View>();
    mWindow->SetContent(mContent.get());
    mWindow->SetFrame(platform::Rect{60, 60, 400, 320});
    platform::MenuEntry item;
    item.title = "Host";
    item.hasSubmenu = true;
    for (unsigned key : {unsigned('m'), unsigned('j')})
    {
      platform::MenuEntry e;
      e.title = std::string("Command ") + char(key);
      e.key = key;
      e.modifiers = platform::kMenuCommand;
      e.activate = [key] { gLog.push_back(std::string("menu ") + char(key)); };
      item.submenu.push_back(e);
    }
    mWindow->SetMenuBar({item});
    mWindow->Show();
    mWindow->MakeKey();
    ASSERT_NE(mDelegate.OpenWindow(nullptr), nullptr);
    ASSERT_TRUE(View().Platform().AddTo(*mContent));
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(Area()) != 0; }));
    Pump(100);
  }

  void TearDown() override
  {
    mDelegate.CloseWindow();
    mContent.reset();
    mWindow.reset();
    Pump(20);
  }

  IGraphicsMac& G() { return *mDelegate.UI(); }
  IGraphicsView_vArdelon4_app& View() { return *G().View(); }
  GtkWidget* Area() { return static_cast<GtkWidget*>(View().Platform().DrawingWidget()); }
  IColor Pixel(int x, int y) { return SurfacePixel(View().Surface(), x, y); }

  // The root-window point of (x, y) in view coordinates.
  void Root(double x, double y, int& rx, int& ry)
  {
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(Area()), &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(Area(), &a);
    if (!gtk_widget_get_has_window(Area()))
    {
      ox += a.x;
      oy += a.y;
    }
    rx = ox + int(std::lround(x));
    ry = oy + int(std::lround(y));
  }
  void MoveTo(double x, double y)
  {
    int rx = 0, ry = 0;
    Root(x, y, rx, ry);
    XTestFakeMotionEvent(XDisplay(), -1, rx, ry, CurrentTime);
    XSync(XDisplay(), False);
    Pump(30);
  }
  void Button(unsigned button, bool down)
  {
    XTestFakeButtonEvent(XDisplay(), button, down, CurrentTime);
    XSync(XDisplay(), False);
    Pump(30);
  }
  void Click(unsigned button = 1)
  {
    Button(button, true);
    Button(button, false);
  }
  // A press on the probe that opens a modal panel, which takes the release; the log holds what the view heard from
  // the press on.
  void PressOpeningAModalPanel()
  {
    mDelegate.mProbe->mModalOnPress = ModalPanelTakingTheRelease;
    MoveTo(50, 40);
    gLog.clear();
    Button(1, true);
    mDelegate.mProbe->mModalOnPress = nullptr;
    Pump(400);
  }
  // Presses or lets go of a key (a modifier held over mouse input).
  void Hold(const char* keysym, bool down)
  {
    Display* x = XDisplay();
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XStringToKeysym(keysym)), down, CurrentTime);
    XSync(x, False);
    Pump(30);
  }
  void Key(const char* keysym, bool control)
  {
    Display* x = XDisplay();
    const KeyCode ctrl = XKeysymToKeycode(x, XStringToKeysym("Control_L"));
    const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(keysym));
    auto* top = static_cast<GtkWidget*>(mWindow->NativeWindow());
    XSetInputFocus(x, gdk_x11_window_get_xid(gtk_widget_get_window(top)), RevertToParent, CurrentTime);
    if (control) XTestFakeKeyEvent(x, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    if (control) XTestFakeKeyEvent(x, ctrl, False, CurrentTime);
    XSync(x, False);
    Pump(150);
  }

  Delegate mDelegate;
  std::unique_ptr<platform::Window> mWindow;
  std::unique_ptr<platform::View> mContent;
};

TEST_F(EditorViewTest, FirstFrameIsDrawnIntoTheViewSurface)
{
  ASSERT_TRUE(WaitFor([&] { return Near(Pixel(80, 60), COLOR_GREEN); }));
  EXPECT_TRUE(Near(Pixel(10, 10), kBackground));
  EXPECT_TRUE(Near(Pixel(39, 60), kBackground));
  EXPECT_TRUE(Near(Pixel(40, 60), COLOR_GREEN));
  EXPECT_TRUE(View().TimerRunning());
  // The window system shows what the surface holds.
  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(mWindow->Snapshot(shot, w, h));
  ASSERT_GE(w, 120);
  ASSERT_GE(h, 90);
  EXPECT_EQ(shot[size_t(60) * size_t(w) + 80] & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(EditorViewTest, ResizeAndScaleRemakeTheSurfaceAndTheFrame)
{
  ASSERT_TRUE(WaitFor([&] { return Near(Pixel(80, 60), COLOR_GREEN); }));
  struct Case
  {
    int w, h;
    float drawScale, screenScale;
    int frameW, frameH;
  } cases[] = {
      {kW, kH, 2.0f, 1.0f, 400, 300},
      {kW, kH, 2.0f, 2.0f, 400, 300},
      {101, 80, 1.5f, 1.0f, 151, 120}, // 151.5 points truncated
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + F(c.drawScale) + ", " + F(c.screenScale));
    G().Resize(c.w, c.h, c.drawScale, true);
    G().SetScreenScale(c.screenScale);
    EXPECT_EQ(View().FrameWidth(), c.frameW);
    EXPECT_EQ(View().FrameHeight(), c.frameH);
    auto* s = static_cast<cairo_surface_t*>(View().Surface());
    EXPECT_EQ(cairo_image_surface_get_width(s), int(c.frameW * c.screenScale));
    EXPECT_EQ(cairo_image_surface_get_height(s), int(c.frameH * c.screenScale));
    if (c.w != kW) continue;
    // The probe's centre (80, 60) lands at its place times both scales.
    const float k = c.drawScale * c.screenScale;
    EXPECT_TRUE(WaitFor([&] { return Near(Pixel(int(80 * k), int(60 * k)), COLOR_GREEN); }));
    EXPECT_TRUE(Near(Pixel(int(20 * k), int(60 * k)), kBackground));
  }
}

// Run once as it comes and once more with GDK_SCALE=2 (a double-resolution screen): the view takes the window's
// scale when it joins the window and draws at that many pixels per point.
TEST_F(EditorViewTest, WindowScaleComesFromTheWindowSystem)
{
  const int s = gtk_widget_get_scale_factor(Area());
  const char* env = getenv("GDK_SCALE");
  if (env && std::string(env) == "2")
  {
    EXPECT_EQ(s, 2);
  }
  EXPECT_EQ(G().GetScreenScale(), float(s));
  auto* surface = static_cast<cairo_surface_t*>(View().Surface());
  EXPECT_EQ(cairo_image_surface_get_width(surface), kW * s);
  EXPECT_EQ(cairo_image_surface_get_height(surface), kH * s);
  EXPECT_TRUE(WaitFor([&] { return Near(Pixel(80 * s, 60 * s), COLOR_GREEN); }));
  EXPECT_TRUE(Near(Pixel(39 * s, 60 * s), kBackground));
  EXPECT_TRUE(Near(Pixel(40 * s, 60 * s), COLOR_GREEN));
}

TEST_F(EditorViewTest, XTestMouseReachesTheControlAtEditorPoints)
{
  struct Case
  {
    float drawScale;
  } cases[] = {{1.0f}, {2.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE("draw scale " + F(c.drawScale));
    G().Resize(kW, kH, c.drawScale, true);
    Pump(100);
    const float s = c.drawScale;
    gLog.clear();
    MoveTo(50 * s, 40 * s);
    Click();
    Pump(400); // past the double-click time: the next press starts a new count
    Click();
    Click();
    Click();
    Pump(400);
    Click(3);
    Pump(400);
    // The second press of a double click reaches the control as a double click, which holds the mouse until its
    // release.
    const std::vector<std::string> clicks = {"down 50 40 L", "up 50 40 L", "down 50 40 L", "up 50 40 L",
                                             "dbl 50 40 L",  "up 50 40 L", "down 50 40 L", "up 50 40 L",
                                             "down 50 40 R", "up 50 40 R"};
    EXPECT_EQ(gLog, clicks);

    gLog.clear();
    Button(1, true);
    MoveTo(60 * s, 45 * s);
    MoveTo(70 * s, 50 * s);
    Button(1, false);
    XTestFakeButtonEvent(XDisplay(), 4, True, CurrentTime); // one step of the wheel away from the user
    XTestFakeButtonEvent(XDisplay(), 4, False, CurrentTime);
    XSync(XDisplay(), False);
    Pump(100);
    const std::vector<std::string> drags = {"down 50 40 L", "drag 60 45 10 5", "drag 70 50 10 5", "up 70 50 L",
                                            "wheel 70 50 1"};
    EXPECT_EQ(gLog, drags);
    Pump(400);
  }
}

// With Control held a press that moves is a fine drag (the tenfold gearing Shift gives), measured from where the
// press began; a press that stays put, a hand's tremble aside, is the right click of the context menu.
TEST_F(EditorViewTest, ControlDragIsAFineDragAndAControlClickStaysTheContextClick)
{
  MoveTo(50, 40);
  gLog.clear();
  Hold("Control_L", true);
  Button(1, true);
  MoveTo(51, 41);
  Button(1, false);
  Pump(400); // past the double-click time
  Button(1, true);
  MoveTo(61, 46);
  MoveTo(66, 48);
  Button(1, false);
  Hold("Control_L", false);
  const std::vector<std::string> heard = {"down 50 40 LRC",  "up 51 41 LRC",   "down 51 41 LC",
                                          "drag 61 46 10 5", "drag 66 48 5 2", "up 66 48 LC"};
  EXPECT_EQ(gLog, heard);
  Pump(400);

  constexpr double kGearing = 2.0;
  auto* knob = static_cast<DragKnob*>(G().AttachControl(new DragKnob(IRECT(140, 20, 180, 120), kGearing)));
  ASSERT_NE(knob, nullptr);
  struct Case
  {
    const char* modifier; // held over the drag; null for none
    double moved;         // by 20 points up over the knob's 100
  } cases[] = {{nullptr, 0.2 / kGearing}, {"Shift_L", 0.02 / kGearing}, {"Control_L", 0.02 / kGearing}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.modifier ? c.modifier : "no modifier");
    knob->SetValue(0.5);
    MoveTo(160, 90);
    if (c.modifier) Hold(c.modifier, true);
    Button(1, true);
    MoveTo(160, 70);
    Button(1, false);
    if (c.modifier) Hold(c.modifier, false);
    EXPECT_NEAR(knob->GetValue(), 0.5 + c.moved, 1e-6);
    Pump(400);
  }
}

TEST_F(EditorViewTest, MouseOutDuringADragWaitsForTheRelease)
{
  for (unsigned button : {1u, 3u})
  {
    SCOPED_TRACE("button " + std::to_string(button));
    MoveTo(50, 40);
    gLog.clear();
    Button(button, true);
    MoveTo(kW + 30, 40); // out of the view, the control still holds the mouse
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "out"), 0);
    Button(button, false);
    EXPECT_EQ(gLog.back(), "out");
    Pump(400);
  }
}

// A modal panel, as a press that opens one runs it: the button is let go while the panel holds the mouse, so the
// view never hears that release.
void ModalPanelTakingTheRelease()
{
  GtkWidget* panel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(panel);
  gtk_grab_add(panel);
  platform::NestedLoop loop;
  platform::Timer release(
      [&]
      {
        XTestFakeButtonEvent(XDisplay(), 1, False, CurrentTime);
        XFlush(XDisplay());
      },
      50, true);
  platform::Timer close([&] { loop.Quit(); }, 400, true);
  loop.Run();
  release.Stop();
  close.Stop();
  gtk_grab_remove(panel);
  gtk_widget_destroy(panel);
}

TEST_F(EditorViewTest, APressAfterAModalPanelTookTheReleaseGoesWhereItIs)
{
  PressOpeningAModalPanel();
  // The next press, on the background, first ends the probe's press (the mouse is then out of it); the probe
  // hears nothing of the new one.
  MoveTo(150, 120);
  Click();
  const std::vector<std::string> heard = {"down 50 40 L", "up 150 120 L", "out"};
  EXPECT_EQ(gLog, heard);
  Pump(400);
}

// After a modal panel took the release (a file panel opened by a button), moving the mouse alone ends the press:
// the button that opened the panel stops being hovered, and the control under the mouse is hovered again.
TEST_F(EditorViewTest, AMoveAfterAModalPanelTookTheReleaseHoversWhereTheMouseIs)
{
  G().EnableMouseOver(true); // as the instrument's editor has it
  PressOpeningAModalPanel();
  MoveTo(150, 120);
  const std::vector<std::string> heard = {"down 50 40 L", "up 150 120 L", "out"};
  EXPECT_EQ(gLog, heard);
  EXPECT_NE(G().GetMouseOver(), mDelegate.mProbe);
  MoveTo(50, 40);
  EXPECT_EQ(G().GetMouseOver(), mDelegate.mProbe);
  Pump(400);
}

// A platform menu holds the mouse while it is open, so the view hears none of its moves: once it closes, the
// control that opened it is no longer hovered when the mouse went elsewhere meanwhile, and still is when it stayed.
TEST_F(EditorViewTest, MouseOverFollowsTheMouseOnceAMenuCloses)
{
  G().EnableMouseOver(true);
  mDelegate.mProbe->mMenu.AddItem("One");
  mDelegate.mProbe->mMenu.AddItem("Two");
  const struct
  {
    float x, y;
    bool hovered;
  } cases[] = {{150.0f, 120.0f, false}, {kW + 40.0f, 40.0f, false}, {60.0f, 50.0f, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(F(c.x) + " " + F(c.y));
    // A click on the background first ends the last right press, whose release the menu took.
    MoveTo(150, 120);
    Click();
    MoveTo(50, 40);
    ASSERT_TRUE(mDelegate.mProbe->GetMouseIsOver());
    gLog.clear();
    int rx = 0, ry = 0;
    Root(c.x, c.y, rx, ry);
    // While the menu is open: the mouse moves, then Escape closes the menu.
    platform::Timer move(
        [&]
        {
          XTestFakeMotionEvent(XDisplay(), -1, rx, ry, CurrentTime);
          XFlush(XDisplay());
        },
        300, true);
    platform::Timer escape(
        [&]
        {
          Display* x = XDisplay();
          const KeyCode code = XKeysymToKeycode(x, XStringToKeysym("Escape"));
          XTestFakeKeyEvent(x, code, True, CurrentTime);
          XTestFakeKeyEvent(x, code, False, CurrentTime);
          XFlush(x);
        },
        600, true);
    // A quick right click: the press and the release come before the menu opens.
    XTestFakeButtonEvent(XDisplay(), 3, True, CurrentTime);
    XTestFakeButtonEvent(XDisplay(), 3, False, CurrentTime);
    XFlush(XDisplay());
    ASSERT_TRUE(WaitFor([] { return std::count(gLog.begin(), gLog.end(), "no choice") == 1; }));
    move.Stop();
    escape.Stop();
    EXPECT_EQ(mDelegate.mProbe->GetMouseIsOver(), c.hovered);
    Pump(100);
  }
}

TEST_F(EditorViewTest, AMenuGivingThePointerBackPutsTheHoverWhereThePointerRests)
{
  // A menu opened from the probe takes the pointer, as a popup menu does (a pointer grab and the toolkit's own);
  // the pointer moves while the menu holds it and the menu closes: the control under the mouse is at once the one
  // where the pointer rests, before any further move, and the probe heard the mouse leave unless it rests on it.
  struct Case
  {
    const char* what;
    double x, y;
    bool onProbe;
  };
  G().EnableMouseOver(true); // as the instrument's editor has it
  for (const Case& c : {Case{"to the background", 150, 120, false}, Case{"back to the probe", 60, 50, true}})
  {
    SCOPED_TRACE(c.what);
    MoveTo(50, 40);
    ASSERT_EQ(G().GetMouseOver(), mDelegate.mProbe);
    gLog.clear();

    GtkWidget* menu = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(menu), 0, 0);
    gtk_widget_set_size_request(menu, 20, 20);
    gtk_widget_show(menu);
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(menu) != 0; }));
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    ASSERT_EQ(gdk_seat_grab(seat, gtk_widget_get_window(menu), GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr,
                            nullptr, nullptr),
              GDK_GRAB_SUCCESS);
    gtk_grab_add(menu);
    Pump(50);
    MoveTo(c.x, c.y);
    gtk_grab_remove(menu);
    gdk_seat_ungrab(seat);
    gtk_widget_destroy(menu);
    Pump(100);

    EXPECT_EQ(G().GetMouseOver() == mDelegate.mProbe, c.onProbe);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "out"), c.onProbe ? 0 : 1) << testing::PrintToString(gLog);
  }
}

TEST_F(EditorViewTest, PointerMovesAndConversionsAgreeWithTheScreen)
{
  for (float ds : {1.0f, 2.0f})
  {
    SCOPED_TRACE("draw scale " + F(ds));
    G().Resize(kW, kH, ds, true);
    Pump(50);
    G().MoveMouseCursor(60.0f, 45.0f);
    Pump(50);
    int rx = 0, ry = 0, px = 0, py = 0;
    Root(60 * ds, 45 * ds, rx, ry);
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(XDisplay(), DefaultRootWindow(XDisplay()), &root, &child, &px, &py, &wx, &wy, &mask);
    EXPECT_EQ(px, rx);
    EXPECT_EQ(py, ry);
    float x = 0, y = 0;
    G().GetMouseLocation(x, y);
    EXPECT_NEAR(x, 60.0f, 0.51f);
    EXPECT_NEAR(y, 45.0f, 0.51f);
    // Screen coordinates grow upwards: a point lower in the view is lower on the screen.
    float ax = 10.0f, ay = 10.0f, bx = 10.0f, by = 20.0f;
    G().PointToScreen(ax, ay);
    G().PointToScreen(bx, by);
    EXPECT_FLOAT_EQ(ay - by, 10.0f * ds);
    G().ScreenToPoint(bx, by);
    EXPECT_NEAR(bx, 10.0f, 0.01f);
    EXPECT_NEAR(by, 20.0f, 0.01f);
  }
}

TEST_F(EditorViewTest, HiddenLockedCursorStaysAndDragsMeasureFromIt)
{
  mDelegate.mProbe->mHideOnPress = true;
  MoveTo(50, 40);
  double x0 = 0, y0 = 0;
  ASSERT_TRUE(platform::PointerPosition(x0, y0));
  gLog.clear();
  Button(1, true);
  EXPECT_TRUE(G().CursorHidden());
  EXPECT_TRUE(G().CursorLocked());
  G().HideMouseCursor(true, false); // no change of the hidden state: the lock stays
  EXPECT_TRUE(G().CursorLocked());
  MoveTo(60, 47);
  double x1 = 0, y1 = 0;
  ASSERT_TRUE(platform::PointerPosition(x1, y1));
  EXPECT_NEAR(x1, x0, 1.0);
  EXPECT_NEAR(y1, y0, 1.0);
  Button(1, false);
  EXPECT_FALSE(G().CursorHidden());
  EXPECT_FALSE(G().CursorLocked());
  ASSERT_GE(gLog.size(), 2u);
  EXPECT_EQ(gLog[1], "drag 60 47 10 7"); // from the hidden-cursor position, not from the last event
}

TEST_F(EditorViewTest, KeysGoToTheEditorFirstAndUnhandledOnesToTheHostMenu)
{
  MoveTo(50, 40);
  Click(); // the view takes the keyboard focus
  Pump(400);
  gLog.clear();
  Key("j", true); // the editor takes it: the menu's Command-J does not run
  Key("m", true); // the editor leaves it: the menu's Command-M runs
  Key("a", false);
  const std::vector<std::string> expected = {"key 74 j C", "key 77 m C", "menu m", "key 65 a"};
  EXPECT_EQ(gLog, expected);
}

// With Num Lock off the keypad's 8, 2, 4, 6, 7, 1, 9, 3, 0 and . are the arrows, Home, End, the page keys, Insert
// and Delete: the editor hears them as those keys (its arrows step presets and waves), not as keypad digits.
TEST_F(EditorViewTest, KeypadWithNumLockOffGivesTheEditorArrowsAndPageKeys)
{
  ASSERT_FALSE(gdk_keymap_get_num_lock_state(gdk_keymap_get_for_display(gdk_display_get_default())));
  MoveTo(50, 40);
  Click();
  Pump(400);
  gLog.clear();
  for (const char* keysym : {"KP_Up", "KP_Down", "KP_Left", "KP_Right", "KP_Home", "KP_End", "KP_Page_Up",
                             "KP_Page_Down", "KP_Insert", "KP_Delete"})
    Key(keysym, false);
  const std::vector<std::string> expected = {"key 38 ", "key 40 ", "key 37 ", "key 39 ", "key 36 ",
                                             "key 35 ", "key 33 ", "key 34 ", "key 45 ", "key 46 "};
  EXPECT_EQ(gLog, expected);
}

TEST_F(EditorViewTest, DroppedFilesReachTheControlUnderThePoint)
{
  gLog.clear();
  EXPECT_TRUE(View().Platform().DropURIList("file:///tmp/one.scl\r\n", 50, 40));
  EXPECT_TRUE(
      View().Platform().DropURIList("file:///tmp/a.adl4\r\nfile:///tmp/b%20c.adl4\r\nfile:///tmp/d.adl4\r\n", 60, 50));
  EXPECT_FALSE(View().Platform().DropURIList("http://example.org/x\r\n", 60, 50));  // nothing local: no drop
  EXPECT_FALSE(View().Platform().DropURIList("file:///tmp/far.scl\r\n", 150, 110)); // only the background there
  const std::vector<std::string> expected = {"drop /tmp/one.scl", "drops /tmp/a.adl4 /tmp/b c.adl4 /tmp/d.adl4"};
  EXPECT_EQ(gLog, expected);
}

// A second window that offers files by GTK's own drag source, dragged with the test extension onto the view: the
// drop travels through the X server's drag protocol and lands on the control under the release point.
TEST_F(EditorViewTest, FilesDraggedFromAnotherWindowDropOnTheControlUnderThePointer)
{
  struct Source
  {
    std::vector<std::string> uris;
    int failed = 0; // drags the source saw end without a drop
    static gboolean Failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer user)
    {
      static_cast<Source*>(user)->failed++;
      return FALSE;
    }
    static void Get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer user)
    {
      std::vector<gchar*> list;
      for (std::string& uri : static_cast<Source*>(user)->uris) list.push_back(uri.data());
      list.push_back(nullptr);
      gtk_selection_data_set_uris(data, list.data());
    }
  } source;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 90);
  gtk_window_move(GTK_WINDOW(window), 700, 500);
  GtkTargetEntry uriTarget{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uriTarget, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(Source::Get), &source);
  g_signal_connect(box, "drag-failed", G_CALLBACK(Source::Failed), &source);
  gtk_widget_show_all(window);
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(box) != 0; }));
  Pump(100);

  const auto moveInBox = [&](int x, int y)
  {
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(box), &ox, &oy);
    XTestFakeMotionEvent(XDisplay(), -1, ox + x, oy + y, CurrentTime);
    XSync(XDisplay(), False);
    Pump(30);
  };
  struct Case
  {
    std::vector<std::string> uris;
    double x, y; // the release point in the view
    std::vector<std::string> expected;
  } cases[] = {
      {{"file:///tmp/one.scl"}, 50, 40, {"drop /tmp/one.scl"}},
      {{"file:///tmp/a.adl4", "file:///tmp/b%20c.adl4"}, 110, 80, {"drops /tmp/a.adl4 /tmp/b c.adl4"}},
      {{"file:///tmp/far.scl"}, 150, 110, {}}, // outside the control: the background takes no file
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.uris[0]);
    source.uris = c.uris;
    moveInBox(30, 30);
    gLog.clear(); // the pointer leaving the probe for the source is no part of the drop
    Button(1, true);
    for (int step = 1; step <= 4; step++) moveInBox(30 + step * 6, 30 + step * 4); // past the drag threshold
    for (int step = 3; step >= 0; step--) MoveTo(c.x + step * 8, c.y + step * 5);
    Button(1, false);
    WaitFor([&] { return !gLog.empty(); }, c.expected.empty() ? 500 : kWaitMs);
    Pump(100);
    std::erase(gLog, std::string("out")); // the pointer leaving the probe when the drag ends is no part of the drop
    EXPECT_EQ(gLog, c.expected);
  }
  // Every drag ended with a drop (GTK's source reports a refused drop as finished too; whether the view took the
  // files is what the view answers, checked through DropURIList above).
  EXPECT_EQ(source.failed, 0);
  gtk_widget_destroy(window);
  Pump(20);
}

TEST_F(EditorViewTest, ThemeChangesReachTheEditorAsItsAppearance)
{
  std::vector<EUIAppearance> seen;
  G().SetAppearanceChangedFunc([&](EUIAppearance a) { seen.push_back(a); });
  GtkSettings* settings = gtk_settings_get_default();
  gboolean before = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &before, nullptr);
  g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  g_object_set(settings, "gtk-application-prefer-dark-theme", before, nullptr);
  G().SetAppearanceChangedFunc(nullptr);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], EUIAppearance::Dark);
  EXPECT_EQ(seen[1], EUIAppearance::Light);
}

TEST_F(EditorViewTest, FrameTimerDrawsInsideANestedLoop)
{
  ASSERT_TRUE(WaitFor([&] { return Near(Pixel(80, 60), COLOR_GREEN); }));
  // A menu or a modal dialog runs a loop of its own; the editor keeps drawing meanwhile.
  platform::NestedLoop loop;
  bool redrawn = false;
  platform::Timer change(
      [&]
      {
        mDelegate.mProbe->mColor = COLOR_RED;
        mDelegate.mProbe->SetDirty(false);
      },
      50, true);
  platform::Timer check(
      [&]
      {
        if (!Near(Pixel(80, 60), COLOR_RED)) return;
        redrawn = true;
        loop.Quit();
      },
      20, true);
  platform::Timer giveUp([&] { loop.Quit(); }, 2000, true);
  loop.Run();
  change.Stop();
  check.Stop();
  giveUp.Stop();
  EXPECT_TRUE(redrawn);
}

// Frames nobody can see are not drawn: while the window is minimised (a window manager unmaps it) or wholly covered
// by another window, a change waits, still dirty, and it is drawn as soon as the window can be seen again.
TEST_F(EditorViewTest, NothingIsDrawnOutOfSightAndWhatChangedIsDrawnOnceSeenAgain)
{
  ASSERT_TRUE(WaitFor([&] { return Near(Pixel(80, 60), COLOR_GREEN); }));
  auto* top = static_cast<GtkWidget*>(mWindow->NativeWindow());
  GdkWindow* topWindow = gtk_widget_get_window(top);
  const Window xid = gdk_x11_window_get_xid(topWindow);
  GtkWidget* cover = nullptr;
  struct Case
  {
    const char* name;
    std::function<bool()> hide; // whether the window system told the window it is out of sight
    std::function<void()> show;
  };
  const Case cases[] = {
      {"minimised",
       [&]
       {
         XUnmapWindow(XDisplay(), xid);
         XSync(XDisplay(), False);
         return WaitFor([&] { return (gdk_window_get_state(topWindow) & GDK_WINDOW_STATE_ICONIFIED) != 0; });
       },
       [&]
       {
         XMapWindow(XDisplay(), xid);
         XSync(XDisplay(), False);
       }},
      {"covered",
       [&]
       {
         cover = gtk_window_new(GTK_WINDOW_POPUP);
         gtk_window_move(GTK_WINDOW(cover), 0, 0);
         gtk_window_set_default_size(GTK_WINDOW(cover), XDisplayWidth(XDisplay(), DefaultScreen(XDisplay())),
                                     XDisplayHeight(XDisplay(), DefaultScreen(XDisplay())));
         gtk_widget_show(cover);
         const bool mapped = WaitFor([&] { return gtk_widget_get_mapped(cover) != 0; });
         XSync(XDisplay(), False);
         return mapped;
       },
       [&]
       {
         gtk_widget_destroy(cover);
         XSync(XDisplay(), False);
       }},
  };
  IColor shown = COLOR_GREEN;
  for (const Case& c : cases)
  {
    ASSERT_TRUE(c.hide()) << c.name;
    Pump(100);
    const IColor changed = shown == COLOR_GREEN ? COLOR_RED : COLOR_GREEN;
    mDelegate.mProbe->mColor = changed;
    mDelegate.mProbe->SetDirty(false);
    Pump(400);
    EXPECT_TRUE(Near(Pixel(80, 60), shown)) << c.name << ": drawn out of sight";
    EXPECT_TRUE(mDelegate.mProbe->IsDirty()) << c.name << ": the change no longer waits to be drawn";
    c.show();
    EXPECT_TRUE(WaitFor([&] { return Near(Pixel(80, 60), changed); })) << c.name << ": not drawn once seen again";
    shown = changed;
  }
}

TEST_F(EditorViewTest, ClosingTheWindowClosesTheEditor)
{
  EXPECT_TRUE(G().WindowIsOpen());
  // The window goes with the view inside: the view's removal closes the editor through the delegate.
  mContent.reset();
  mWindow.reset();
  Pump(50);
  EXPECT_EQ(mDelegate.GetUI(), nullptr);
  // Opening again makes a new view and lays the editor out afresh.
  mWindow = std::make_unique<platform::Window>(platform::kStyleTitled, false);
  mContent = std::make_unique<platform::View>();
  mWindow->SetContent(mContent.get());
  mWindow->SetFrame(platform::Rect{60, 60, 300, 200});
  mWindow->Show();
  ASSERT_NE(mDelegate.OpenWindow(nullptr), nullptr);
  ASSERT_TRUE(View().Platform().AddTo(*mContent));
  EXPECT_EQ(G().NControls(), 2);
  EXPECT_TRUE(WaitFor([&] { return Near(Pixel(80, 60), COLOR_GREEN); }));
  mDelegate.CloseWindow();
  EXPECT_EQ(mDelegate.GetUI(), nullptr);
}

TEST_F(EditorViewTest, SubViewsSitAtTheScaledRectangleWidenedToWholePoints)
{
  G().Resize(kW, kH, 1.5f, true);
  GtkWidget* label = gtk_label_new("sub-view");
  g_object_ref_sink(label);
  G().AttachPlatformView(IRECT(10.2f, 10.0f, 50.0f, 30.1f), label);
  Pump(100);
  GtkAllocation a;
  gtk_widget_get_allocation(label, &a);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(label, Area(), 0, 0, &x, &y);
  EXPECT_EQ(x, 15); // floor(10.2 x 1.5)
  EXPECT_EQ(y, 15);
  EXPECT_EQ(a.width, 75 - 15);
  EXPECT_EQ(a.height, 46 - 15); // ceil(45.15)
  G().HidePlatformView(label, true);
  EXPECT_FALSE(gtk_widget_get_visible(label));
  G().HidePlatformView(label, false);
  EXPECT_TRUE(gtk_widget_get_visible(label));
  G().RemovePlatformView(label);
  EXPECT_EQ(gtk_widget_get_parent(label), nullptr);
  g_object_unref(label);
}

TEST_F(EditorViewTest, TooltipsNameTheControlUnderTheMouseInsideRegisteredAreas)
{
  std::string text;
  G().EnableTooltips(true);
  mDelegate.mProbe->SetTooltip("Cutoff");
  G().UpdateTooltips();
  EXPECT_EQ(View().ToolTipCount(), 2); // the background and the probe
  MoveTo(50, 40);
  ASSERT_TRUE(View().StringForToolTip(50, 40, text));
  EXPECT_EQ(text, "Cutoff");
  MoveTo(10, 10); // over the background, which mouse-over never finds: no text
  ASSERT_TRUE(View().StringForToolTip(10, 10, text));
  EXPECT_EQ(text, "");
  mDelegate.mProbe->Hide(true);
  G().UpdateTooltips();
  EXPECT_EQ(View().ToolTipCount(), 1);
}

// The one-line text field opened over the view; null when none is open.
GtkWidget* FindEntry(GtkWidget* widget)
{
  if (GTK_IS_ENTRY(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* it = children; it && !found; it = it->next) found = FindEntry(GTK_WIDGET(it->data));
  g_list_free(children);
  return found;
}

// A text field over a control whose text uses a font the editor loaded shows that face (a family no font of the
// system has, so only the loaded file can give it), in its style, at the em size of the toolkit's size.
TEST_F(EditorViewTest, TextFieldShowsTheLoadedFaceAtItsEmSize)
{
  // DejaVu Sans Bold under a family name of its own (same length: the name table's offsets stay).
  std::string bytes = testsupport::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_FALSE(bytes.empty()) << "needs fonts-dejavu-core";
  const std::string from = "DejaVu Sans", to = "Zqfield Tst";
  std::string from16, to16;
  for (size_t i = 0; i < from.size(); i++)
    from16 += std::string(1, '\0') + from[i], to16 += std::string(1, '\0') + to[i];
  for (const auto& [a, b] : {std::pair{from, to}, std::pair{from16, to16}})
    for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + b.size()))
      bytes.replace(at, a.size(), b);
  testsupport::TempFolder dir;
  const std::string file = dir / "FieldFace.ttf";
  testsupport::WriteFile(file, bytes);
  const IFontInfo info(bytes.data(), uint32_t(bytes.size()), 0);
  ASSERT_STREQ(info.GetFamily().Get(), "Zqfield Tst");
  ASSERT_TRUE(G().LoadFont("FieldFace", file.c_str()));

  const IText text(30.0f, COLOR_BLACK, "FieldFace");
  std::string family, resolved;
  PangoWeight weight = PANGO_WEIGHT_NORMAL;
  double px = 0.0;
  platform::Timer look(
      [&]
      {
        GtkWidget* entry = FindEntry(static_cast<GtkWidget*>(View().Platform().NativeWidget()));
        // The field's style reaches its Pango context when the frame clock validates styles, before layout:
        // a field not yet laid out may still show the desktop's font, which the user never sees.
        if (!entry || !gtk_widget_get_mapped(entry) || gtk_widget_get_allocated_height(entry) <= 1) return;
        PangoContext* context = gtk_widget_get_pango_context(entry);
        const PangoFontDescription* asked = pango_context_get_font_description(context);
        family = pango_font_description_get_family(asked) ? pango_font_description_get_family(asked) : "";
        px = double(pango_font_description_get_size(asked)) / PANGO_SCALE;
        if (!pango_font_description_get_size_is_absolute(asked)) px *= 96.0 / 72.0;
        if (PangoFont* font = pango_context_load_font(context, asked))
        {
          PangoFontDescription* shown = pango_font_describe(font);
          resolved = pango_font_description_get_family(shown);
          weight = pango_font_description_get_weight(shown);
          pango_font_description_free(shown);
          g_object_unref(font);
        }
        View().EndUserInput();
      },
      50, true);
  G().CreateTextEntry(*mDelegate.mProbe, text, kProbeRect, "123", 0);
  ASSERT_TRUE(WaitFor([&] { return !family.empty(); }));
  look.Stop();
  EXPECT_EQ(family, "Zqfield Tst");
  EXPECT_EQ(resolved, "Zqfield Tst") << "the loaded file is not among the field's fonts";
  EXPECT_EQ(weight, PANGO_WEIGHT_BOLD);
  EXPECT_NEAR(px, 30.0 * info.GetHeightEMRatio(), 0.01);
  EXPECT_LT(px, 30.0);
}

TEST(EditorViewOpen, WithoutADrawingContextNoViewOpens)
{
  ASSERT_TRUE(testsupport::DisplayReached());
  Delegate delegate(false);
  EXPECT_EQ(delegate.OpenWindow(nullptr), nullptr);
  ASSERT_NE(delegate.UI(), nullptr);
  EXPECT_FALSE(delegate.UI()->WindowIsOpen());
  EXPECT_EQ(delegate.UI()->NControls(), 0); // not laid out
  Pump(50);
  delegate.CloseWindow();
  EXPECT_EQ(delegate.GetUI(), nullptr);
}

// --- Key translation (no window needed) ---

struct KeyCase
{
  const char* name;
  platform::Key key;
  char32_t text;
  unsigned keycode;
  bool shift, control;
  int vk;
  const char* utf8;
  bool S, C;
};

TEST(EditorViewKeys, KeyEventsBecomeKeyPresses)
{
  using platform::Key;
  const KeyCase cases[] = {
      {"Shift+a", Key::None, 'A', 38, true, false, 'A', "A", true, false},
      {"Shift+/", Key::None, '?', 61, true, false, 0, "?", false, false},
      {"Ctrl+q", Key::None, 'q', 24, false, true, 'Q', "q", false, true},
      {"Return", Key::None, 13, 36, false, false, 13, "\r", false, false},
      {"keypad Enter", Key::KeypadEnter, 13, 104, false, false, 0x800D, "\r", false, false},
      {"keypad 7", static_cast<Key>(static_cast<int>(Key::Keypad0) + 7), '7', 79, false, false, 103, "7", false, false},
      {"F17", static_cast<Key>(static_cast<int>(Key::F1) + 16), 0, 193, false, false, 128, "", false, false},
      {"Page Down", Key::PageDown, 0, 117, false, false, 34, "", false, false},
      {"back-tab", Key::None, 25, 23, true, false, 0, "\x19", false, false},
      {"Ctrl+back-tab", Key::None, 25, 23, true, true, 9, "\x19", true, true},
      {"no character", Key::None, 0, 50, false, false, 50 + 1024, "", false, false},
      {"e acute", Key::None, 0xE9, 47, false, false, 0, "\xC3\xA9", false, false},
      {"astral", Key::None, 0x1F3B9, 47, false, false, 0, "\xF0\x9F\x8E\xB9", false, false},
  };
  for (const KeyCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    platform::EditorKeyEvent e;
    e.key = c.key;
    e.text = c.text;
    e.keycode = c.keycode;
    e.shift = c.shift;
    e.control = c.control;
    const IKeyPress k = IGraphicsView_vArdelon4_app::KeyPressFor(e);
    EXPECT_EQ(k.VK, c.vk);
    EXPECT_STREQ(k.utf8, c.utf8);
    EXPECT_EQ(k.S, c.S);
    EXPECT_EQ(k.C, c.C);
  }
}

} // namespace
