// The real application on a PulseAudio server of the test's own (one null output at 48 kHz): the stream it opens
// keeps only a few tens of milliseconds queued, so a key sounds about as late as the buffer size chosen says, not
// the 130 ms a server keeps for a stream that sets no bound.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/PulseServer.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

using e2e::kExitSeconds;
using e2e::kStartSeconds;
using e2e::checks::PollFor;

// What the queue may hold: the least the application asks for (30 ms) and a buffer more, with room to spare, and
// far below the server's own choice.
constexpr long kLatestMicroseconds = 60000;

class AppPulseAudioTest : public e2e::DisplayTest
{
};

TEST_F(AppPulseAudioTest, AStreamOnPulseAudioKeepsAShortQueue)
{
  if (!e2e::PulseServerInstalled())
    GTEST_SKIP() << "PulseAudio (packages pulseaudio, pulseaudio-utils) is not installed";
  e2e::OwnPulseServer server;
  ASSERT_TRUE(server.Start()) << "no PulseAudio server";
  e2e::AppRun app{*sDisplay};
  testsupport::CreateParentFolders(app.SettingsPath());
  // PulseAudio, at a buffer size players choose for playing from a keyboard.
  std::ofstream(app.SettingsPath()) << "[audio]\ndriver=2\nbuffer=256\nsr=48000\n";
  ASSERT_TRUE(app.Start({server.ServerEntry()}));
  e2e::DisplayClient x{sDisplay->Name()};
  const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
  ASSERT_NE(window, 0u) << "no main window";
  EXPECT_EQ(x.FindWindow("Error"), 0u) << "the soundcard message came up";
  ASSERT_TRUE(PollFor(
      kStartSeconds, [&] { return server.StreamQueueMicroseconds("Ardelon4") >= 0; }, 0.2))
      << "the application opened no stream on the server";
  // The server reports what the queue holds at the moment it is asked: the most of a second's readings.
  long most = 0;
  for (int reading = 0; reading < 10; reading++)
  {
    most = std::max(most, server.StreamQueueMicroseconds("Ardelon4"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_LE(most, kLatestMicroseconds);
  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), 0);
}

} // namespace
