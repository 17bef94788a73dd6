// The real application starts without any audio device, tells the user so in its drawn window, and ends with
// status 0 through its Quit command and through the close box.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
using e2e::kEditorH;
using e2e::kEditorW;
using e2e::kExitSeconds;
using e2e::kStartSeconds;

constexpr double kShowSeconds = 10;

using AppQuitTest = e2e::DisplayTest;

// Sharp steps between neighbouring pixels inside the status line's place (the editor's lower right corner, above its
// frame line): text makes hundreds, the smooth background there next to none.
int InkInStatusLine(const e2e::WindowImage& shot)
{
  const int top = shot.height - kEditorH; // the menu bar is above the editor
  int steps = 0;
  for (int y = top + kEditorH - 28; y < top + kEditorH - 8; y++)
    for (int x = kEditorW - 440; x < kEditorW - 12; x++)
    {
      const unsigned a = shot.Pixel(x, y), b = shot.Pixel(x - 1, y);
      for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 24)
        {
          steps++;
          break;
        }
    }
  return steps;
}

using e2e::Colours;
} // namespace

TEST_F(AppQuitTest, WithoutAnAudioDeviceTheDrawnWindowSaysSo)
{
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());
  e2e::AppRun app(*sDisplay);
  ASSERT_TRUE(app.Start());
  // While the soundcard message waits for an answer, the main window behind it is drawn and names the problem.
  const unsigned long alert = x.WaitForWindow("Error", kStartSeconds);
  ASSERT_NE(alert, 0u) << "no soundcard message";
  const unsigned long main = x.WaitForWindow("Ardelon4", kStartSeconds);
  ASSERT_NE(main, 0u);
  e2e::WindowImage shot;
  bool shown = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kShowSeconds);
       !shown && std::chrono::steady_clock::now() < until;)
  {
    shot = x.Capture(main);
    shown = shot.width >= kEditorW && InkInStatusLine(shot) > 150;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(shown) << "no status line in the window";
  EXPECT_GE(Colours(shot), 200u) << "the editor is not drawn";

  // Answered, the message goes and the line stays; the window still does what it is asked.
  ASSERT_TRUE(x.PressKeys(alert, "Return"));
  ASSERT_TRUE(x.WaitUntilGone(alert, kStartSeconds));
  shot = x.Capture(main);
  EXPECT_GT(InkInStatusLine(shot), 150) << "the status line went with the message";
  ASSERT_TRUE(x.PressKeys(main, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
}

TEST_F(AppQuitTest, QuitCommandAndCloseBoxEndTheProcessCleanly)
{
  ASSERT_FALSE(sDisplay->Name().empty());
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());
  for (const e2e::QuitWay& c : e2e::kQuitWays)
  {
    SCOPED_TRACE(c.name);
    e2e::AppRun app(*sDisplay);
    const unsigned long main = StartWithoutAudio(app, x, kStartSeconds);
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(std::filesystem::exists(app.SettingsPath())) << "the run keeps to its own home";

    ASSERT_TRUE(c.quit(x, main));
    EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
    EXPECT_TRUE(x.WaitUntilGone(main, 1));
  }
}
