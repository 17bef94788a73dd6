// Platform windows under a display: numeric locale, stored frames, refused close and key tracking.
#include "platform/platform_App.h"
#include "platform/platform_Control.h"
#include "platform/platform_Screen.h"
#include "platform/platform_View.h"
#include "platform/platform_Window.h"
#include "tests/support/DisplayReached.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>

// The font a label is given is looked up through fontconfig, whose caches the library itself keeps until exit.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace
{
class PlatformWindowTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    setenv("LC_ALL", "de_DE.UTF-8", 1); // a comma locale when it is installed; harmless when not
    setenv("NO_AT_BRIDGE", "1", 0);     // no accessibility bus: it keeps allocations until exit
    testsupport::StartWindowSystem();
  }
  void SetUp() override { ASSERT_TRUE(testsupport::DisplayReached()); }
};
// Counts the toolkit's warnings and critical errors for the life of the object.
class ToolkitComplaints
{
public:
  ToolkitComplaints() { mPrevious = g_log_set_default_handler(&Count, this); }
  ~ToolkitComplaints() { g_log_set_default_handler(mPrevious, nullptr); }
  int count = 0;

private:
  static void Count(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data)
  {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR))
    {
      static_cast<ToolkitComplaints*>(data)->count++;
      ADD_FAILURE() << (domain ? domain : "") << ": " << message;
    }
  }
  GLogFunc mPrevious = nullptr;
};
} // namespace

TEST_F(PlatformWindowTest, NumericLocaleStaysC)
{
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
  char text[16];
  snprintf(text, sizeof(text), "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
}

TEST_F(PlatformWindowTest, ScreensAreInUpwardCoordinates)
{
  const auto screens = platform::Screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens[0].frame.x, 0);
  EXPECT_EQ(screens[0].frame.y, 0); // the primary screen's lower-left corner is the origin
  EXPECT_EQ(platform::PrimaryScreenHeight(), screens[0].frame.h);
  // A box at the top of the screen in upward coordinates sits at the window system's y 0.
  EXPECT_EQ(platform::ToSystemY(screens[0].frame.h - 100, 100), 0);
  EXPECT_EQ(platform::FromSystemY(0, 100), screens[0].frame.h - 100);
}

TEST_F(PlatformWindowTest, CloseBoxAsksAndNeverCloses)
{
  platform::Window window(platform::kStyleTitled | platform::kStyleClosable, false);
  platform::View content;
  window.SetContent(&content);
  int closeRequests = 0;
  std::vector<bool> keyChanges;
  platform::Window::Callbacks callbacks;
  callbacks.closeRequest = [&] { closeRequests++; };
  callbacks.keyChanged = [&](bool key) { keyChanges.push_back(key); };
  window.SetCallbacks(callbacks);
  const platform::Rect frame{100, 200, 320, 240};
  window.SetFrame(frame);
  window.MakeKey();
  platform::ProcessPendingEvents();
  EXPECT_TRUE(window.IsVisible());
  EXPECT_TRUE(window.IsKey());
  window.PressCloseBox();
  platform::ProcessPendingEvents();
  EXPECT_EQ(closeRequests, 1);
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(window.Frame(), frame);
  window.Hide();
  EXPECT_FALSE(window.IsKey());
  EXPECT_EQ(keyChanges, (std::vector<bool>{true, false}));
}

TEST_F(PlatformWindowTest, NestedLoopQuitsFromTheLoop)
{
  platform::NestedLoop loop;
  int ran = 0;
  platform::RunOnMainThread(
      [&]
      {
        ran++;
        loop.Quit();
      });
  loop.Run();
  EXPECT_EQ(ran, 1);
  platform::NestedLoop early;
  early.Quit();
  early.Run(); // returns at once
}

// A content view may go before its window, or move to another window, without the first window touching it.
TEST_F(PlatformWindowTest, ContentViewMayLeaveBeforeItsWindow)
{
  ToolkitComplaints complaints;
  {
    auto window = std::make_unique<platform::Window>(platform::kStyleTitled, false);
    auto content = std::make_unique<platform::View>();
    window->SetContent(content.get());
    window->SetFrame({100, 200, 320, 240});
    platform::ProcessPendingEvents();
    content.reset();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    window->Snapshot(pixels, w, h); // draws the window itself, not the view that went
    platform::View next;
    window->SetContent(&next);
    window.reset();
  }
  {
    platform::Window first(platform::kStyleTitled, false);
    platform::Window second(platform::kStyleTitled, false);
    platform::View content;
    first.SetContent(&content);
    second.SetContent(&content);
    first.SetContent(nullptr); // no longer the first window's: left where it is
    EXPECT_NE(gtk_widget_get_parent(static_cast<GtkWidget*>(content.NativeWidget())), nullptr);
    second.SetContent(nullptr);
  }
  platform::ProcessPendingEvents();
  EXPECT_EQ(complaints.count, 0);
}

// A child that wants more room than its frame (a label in a large desktop font) leaves its window at the window's
// frame, also when the window puts the child back along its lower edge at each change of size, as the main window
// does with its status line: the window neither grows once nor keeps growing.
TEST_F(PlatformWindowTest, ChildWantingMoreThanItsFrameLeavesTheWindowAtItsFrame)
{
  constexpr double kLineH = 16;
  platform::Window window(platform::kStyleTitled, false);
  platform::View content;
  window.SetContent(&content);
  content.SetFrame({0, 0, 320, 240});
  platform::View lineHolder;
  lineHolder.SetFrame({0, 240 - kLineH, 320, kLineH});
  content.SetChildren({&lineHolder});
  platform::Control line(platform::ControlKind::kLabel, lineHolder);
  line.SetSize(320, kLineH);
  line.SetFont("DejaVu Sans", 40); // over three times the line's height
  line.SetTitle("Audio: JACK, 48000 Hz, 256");
  int changes = 0;
  platform::Window::Callbacks callbacks;
  callbacks.frameChanged = [&](const platform::Rect& f)
  {
    changes++;
    lineHolder.SetFrame({0, f.h - kLineH, f.w, kLineH});
  };
  window.SetCallbacks(callbacks);
  const platform::Rect frame{100, 200, 320, 240};
  window.SetFrame(frame);
  window.Show();
  platform::RunLoopFor(600);
  EXPECT_EQ(window.Frame(), frame);
  EXPECT_EQ(changes, 0);
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window.NativeWindow()), &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
}

// A window shrinks to a smaller frame also where its content was just set back to the earlier, larger size: a window
// manager reports the earlier size while it carries out a change, and the content follows each report. A content that
// held its window at its size kept the window from ever getting smaller under a window manager, with a blank band
// where the editor had shrunk.
TEST_F(PlatformWindowTest, WindowShrinksPastTheSizeItsContentLastHad)
{
  for (const unsigned style : {unsigned(platform::kStyleTitled), platform::kStyleTitled | platform::kStyleResizable})
  {
    platform::Window window(style, false);
    platform::View content;
    window.SetContent(&content);
    window.SetFrame({100, 200, 640, 480});
    content.SetFrame({0, 0, 640, 480});
    window.Show();
    platform::RunLoopFor(300);
    const platform::Rect smaller{100, 200, 400, 300};
    window.SetFrame(smaller);
    content.SetFrame({0, 0, 640, 480}); // a late report of the earlier size
    platform::RunLoopFor(600);
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window.NativeWindow()), &w, &h);
    EXPECT_EQ(w, 400) << "style " << style;
    EXPECT_EQ(h, 300) << "style " << style;
    EXPECT_EQ(window.Frame(), smaller) << "style " << style;
  }
}
