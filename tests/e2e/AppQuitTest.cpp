// The real application starts without any audio device, tells the user so, and ends with status 0 through its
// Quit command and through the close box.
#include "tests/e2e/DisplayTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Generous for a sanitizer build on a busy machine; a run that takes longer has hung.
constexpr double kStartSeconds = 90;
constexpr double kExitSeconds = 30;

using AppQuitTest = e2e::DisplayTest;
} // namespace

TEST_F(AppQuitTest, QuitCommandAndCloseBoxEndTheProcessCleanly)
{
  ASSERT_FALSE(sDisplay->Name().empty());
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());
  struct Case
  {
    const char* name;
    bool (*quit)(e2e::DisplayClient& x, unsigned long window);
  };
  const Case cases[] = {
      {"Ctrl+Q", [](e2e::DisplayClient& x, unsigned long window) { return x.PressKeys(window, "ctrl+q"); }},
      {"close box", [](e2e::DisplayClient& x, unsigned long window) { return x.Close(window); }},
  };
  for (const Case& c : cases)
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
