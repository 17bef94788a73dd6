// The real application on a JACK server that does not answer (stopped) when it starts: its window is drawn and
// takes keys while the devices wait for the server, and once the server answers again the stream opens and the
// status line says so; a quit meanwhile does not wait for the server.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/OwnJackServer.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using e2e::kDrawnColours;
using e2e::kExitSeconds;
using e2e::kStalledQuitSeconds;
using e2e::kStartSeconds;
using e2e::checks::PollFor;

constexpr double kSettleSeconds = 0.5; // for the devices to start opening after the first frame
constexpr size_t kPageChange = 5000;   // pixels: another page is another picture, not a redrawn detail
constexpr int kStatusBandHeight = 30;  // the status line lies within this many rows of the window's lower edge
constexpr int kStatusBandWidth = 440;  // ...and this many columns of its right edge
constexpr const char* kStreamPorts = "Ardelon4:"; // the ports of the application's stream

// A fresh home and a server of the test's own, stopped before the application starts on it.
class AppSilentServerTest : public e2e::DisplayTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(DisplayTest::SetUp());
    ASSERT_TRUE(server.Start()) << "the test's JACK server did not start";
    server.Stop();
    ASSERT_TRUE(x.Connected());
    ASSERT_TRUE(app.Start({"JACK_DEFAULT_SERVER=" + server.Name()}));
    ASSERT_TRUE(PollFor(kStartSeconds,
                        [&] {
                          return (window || (window = x.FindWindow("Ardelon4"))) &&
                                 e2e::Colours(x.Capture(window)) >= kDrawnColours;
                        }))
        << "the main window was never drawn";
    // The devices open after the first frame; from then on they wait for the server.
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
  }

  e2e::OwnJackServer server{"silent"};
  e2e::DisplayClient x{sDisplay->Name()};
  e2e::AppRun app{*sDisplay};
  unsigned long window = 0;
};

TEST_F(AppSilentServerTest, TheWindowAnswersWhileTheServerIsSilentAndTheStreamComesWhenItAnswers)
{
  const e2e::WindowImage opening = x.Capture(window);
  const int editorBottom = opening.height - kStatusBandHeight;
  auto pageChange = [&](const e2e::WindowImage& a, const e2e::WindowImage& b)
  { return e2e::DifferingPixels(a, b, 0, 0, a.width, editorBottom); };
  auto statusChange = [&](const e2e::WindowImage& a, const e2e::WindowImage& b)
  { return e2e::DifferingPixels(a, b, a.width - kStatusBandWidth, editorBottom, a.width, a.height); };

  // Another page, and back: each key changes the picture while the server stays silent.
  ASSERT_TRUE(x.PressKeys(window, "ctrl+a"));
  EXPECT_TRUE(PollFor(10, [&] { return pageChange(opening, x.Capture(window)) >= kPageChange; }))
      << "the window did not answer Ctrl+A while the devices waited";
  ASSERT_TRUE(x.PressKeys(window, "ctrl+m"));
  EXPECT_TRUE(PollFor(10, [&] { return pageChange(opening, x.Capture(window)) < kPageChange; }))
      << "the window did not answer Ctrl+M while the devices waited";
  // All that time the devices waited: the status line still says what it said at the start, and no alert came.
  EXPECT_EQ(statusChange(opening, x.Capture(window)), 0u) << "the opening ended without the server";
  EXPECT_EQ(x.FindWindow("Error"), 0u);

  // Preferences asked for now comes once the devices answer; meanwhile the window goes on taking keys.
  ASSERT_TRUE(x.PressKeys(window, "ctrl+comma"));
  ASSERT_TRUE(x.PressKeys(window, "ctrl+a"));
  EXPECT_TRUE(PollFor(10, [&] { return pageChange(opening, x.Capture(window)) >= kPageChange; }))
      << "the window did not answer after Preferences was asked for while the devices waited";
  ASSERT_TRUE(x.PressKeys(window, "ctrl+m")); // the status line shows on the main page
  EXPECT_TRUE(PollFor(10, [&] { return pageChange(opening, x.Capture(window)) < kPageChange; }));
  EXPECT_EQ(x.FindWindow("Preferences"), 0u) << "Preferences came before the devices answered";
  // The status line says that Preferences waits for the devices.
  e2e::WindowImage asked;
  EXPECT_TRUE(PollFor(10, [&] { return statusChange(opening, asked = x.Capture(window)) > 0; }))
      << "the status line did not say that Preferences waits";

  server.Continue();
  EXPECT_TRUE(PollFor(kStartSeconds, [&] { return server.HasPortsOf(kStreamPorts); }))
      << "no stream on the server once it answered";
  const unsigned long prefs = x.WaitForWindow("Preferences", 20);
  ASSERT_NE(prefs, 0u) << "Preferences asked for while the devices waited never came";
  ASSERT_TRUE(x.PressKeys(prefs, "Escape"));
  ASSERT_TRUE(x.WaitUntilGone(prefs, 10));
  EXPECT_TRUE(PollFor(10, [&] { return statusChange(asked, x.Capture(window)) > 0; }))
      << "the status line did not change once the stream opened";
  EXPECT_EQ(x.FindWindow("Error"), 0u) << "the soundcard message came up";

  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
}

TEST_F(AppSilentServerTest, AQuitWhileTheServerIsSilentEndsWithoutItAndKeepsTheSettings)
{
  // The settings as the start wrote them; the opening, which waits for the server, has chosen nothing yet.
  const std::string settings = e2e::checks::ReadAll(app.SettingsPath());
  ASSERT_FALSE(settings.empty());
  // The quit is taken at once: the window goes, and the process gives the devices a moment, not the server's
  // silence, before it ends.
  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_TRUE(x.WaitUntilGone(window, 10)) << "the window stayed while the devices waited";
  EXPECT_EQ(app.WaitForExit(kStalledQuitSeconds), std::optional<int>(0)) << "the quit waited for the silent server";
  EXPECT_EQ(e2e::checks::ReadAll(app.SettingsPath()), settings) << "the settings file changed";
  server.Continue();
  EXPECT_TRUE(PollFor(5, [&] { return !server.HasPortsOf(kStreamPorts); })) << "a stream was left on the server";
}

} // namespace
