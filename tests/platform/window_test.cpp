// Platform windows under a display: numeric locale, stored frames, refused close and key tracking.
#include "platform/platform_App.h"
#include "platform/platform_Screen.h"
#include "platform/platform_View.h"
#include "platform/platform_Window.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace
{
class PlatformWindowTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    setenv("LC_ALL", "de_DE.UTF-8", 1); // a comma locale when it is installed; harmless when not
    setenv("NO_AT_BRIDGE", "1", 0);     // no accessibility bus: it keeps allocations until exit
    ASSERT_TRUE(platform::StartApplication(nullptr, nullptr)) << "needs a display (run under xvfb-run)";
  }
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
