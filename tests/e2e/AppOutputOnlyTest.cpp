// The real application on a JACK server that only plays (no capture ports, as a machine without a microphone or a
// server started for playback alone): the instrument takes no sound in, so its stream opens on the playback ports,
// plays a note, and no soundcard message comes up.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/NoteHeard.h"
#include "tests/e2e/OwnJackServer.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

namespace
{

using namespace e2e::checks;
using e2e::kExitSeconds;
using e2e::kListenerName;
using e2e::kStartSeconds;
using e2e::kStreamClient;

constexpr double kAlertSeconds = 5; // the soundcard message comes at once when no stream opened

class AppOutputOnlyTest : public e2e::DisplayTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(DisplayTest::SetUp());
    ASSERT_TRUE(server.Start(512, 0)) << "the test's JACK server did not start";
    setenv("JACK_DEFAULT_SERVER", server.Name().c_str(), 1);
    ASSERT_FALSE(server.HasPortsOf("system:capture")) << "the server has capture ports";
    ASSERT_EQ(listener.Start(), "");
  }

  e2e::OwnJackServer server{"outputonly"};
  e2e::JackRecorder listener{kListenerName, 60};
  e2e::DisplayClient x{sDisplay->Name()};
};

TEST_F(AppOutputOnlyTest, TheInstrumentPlaysOnAServerWithoutCapturePorts)
{
  e2e::AppRun app{*sDisplay};
  testsupport::CreateParentFolders(app.SettingsPath());
  std::ofstream(app.SettingsPath()) << "[audio]\ndriver=1\n[midi]\nindev=virtual input\n";
  ASSERT_TRUE(x.Connected());
  ASSERT_TRUE(app.Start({"JACK_DEFAULT_SERVER=" + server.Name()}));
  const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
  ASSERT_NE(window, 0u) << "no main window";
  EXPECT_TRUE(PollFor(kStartSeconds, [&] { return listener.ListenTo(kStreamClient) == 2; }))
      << "the application opened no stream";
  EXPECT_EQ(x.WaitForWindow("Error", kAlertSeconds), 0u) << "the soundcard message came up";
  std::unique_ptr<AppKeys> keys;
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return (keys = ConnectToApplication()) != nullptr; }))
      << "no \"" << kMidiPortName << "\" MIDI port";
  std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the sender's connection settles
  EXPECT_TRUE(e2e::HearsANote(listener, *keys)) << "no sound";
  const std::vector<double> left = Widened(listener.Channel(0));
  const double loudest = Peak(left, 0, left.size());
  std::printf("the note's peak: %.1f dBFS\n", loudest > 0 ? 20.0 * std::log10(loudest) : -999.0);
  // The stream is kept: the next start opens the same device.
  EXPECT_NE(ReadAll(app.SettingsPath()).find("outdev=system\n"), std::string::npos);

  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
}

} // namespace
