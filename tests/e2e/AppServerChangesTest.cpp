// The real application while its JACK server changes under it: another program changes the server's buffer size,
// which drops the application's stream, and the server stalls while the user opens Preferences or quits. The user is
// told when the stream stops playing, OK in Preferences brings the sound back, Preferences comes without the stalled
// server, and a quit is seen to be taken at once.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/NoteHeard.h"
#include "tests/e2e/OwnJackServer.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace
{

using namespace e2e::checks;
using e2e::kExitSeconds;
using e2e::kListenerName;
using e2e::kStartSeconds;
using e2e::kStreamClient;

constexpr double kReportSeconds = 20; // the stream's watch takes a few seconds to tell a dropped stream

// A fresh home set to JACK and the virtual MIDI input (for the test's keys), on a server of the test's own that
// the test listens to.
class AppServerChangesTest : public e2e::DisplayTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(DisplayTest::SetUp());
    ASSERT_TRUE(server.Start()) << "the test's JACK server did not start";
    // The listener and the keys find the server by this name, as the application does.
    setenv("JACK_DEFAULT_SERVER", server.Name().c_str(), 1);
    ASSERT_EQ(listener.Start(), "");
    testsupport::CreateParentFolders(app.SettingsPath());
    std::ofstream(app.SettingsPath()) << "[audio]\ndriver=1\n[midi]\nindev=virtual input\n";
    ASSERT_TRUE(x.Connected());
    ASSERT_TRUE(app.Start({"JACK_DEFAULT_SERVER=" + server.Name()}));
    window = x.WaitForWindow("Ardelon4", kStartSeconds);
    ASSERT_NE(window, 0u) << "no main window";
    ASSERT_TRUE(PollFor(kStartSeconds, [&] { return listener.ListenTo(kStreamClient) == 2; }))
        << "the application opened no stream";
    ASSERT_TRUE(PollFor(kStartSeconds, [&] { return (keys = ConnectToApplication()) != nullptr; }))
        << "no \"" << kMidiPortName << "\" MIDI port";
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the sender's connection settles
  }

  bool HearsANote() { return e2e::HearsANote(listener, *keys); }

  e2e::OwnJackServer server{"changes"};
  e2e::JackRecorder listener{kListenerName, 60};
  e2e::AppRun app{*sDisplay};
  e2e::DisplayClient x{sDisplay->Name()};
  unsigned long window = 0;
  std::unique_ptr<AppKeys> keys;
};

TEST_F(AppServerChangesTest, AStreamDroppedForANewBufferSizeIsReportedAndOKPlaysAgain)
{
  ASSERT_TRUE(HearsANote());
  ASSERT_TRUE(server.SetBufferSize(256));
  const unsigned long alert = x.WaitForWindow("Error", kReportSeconds);
  ASSERT_NE(alert, 0u) << "no word that the stream stopped playing";
  ASSERT_TRUE(x.PressKeys(alert, "Return"));
  ASSERT_TRUE(x.WaitUntilGone(alert, 10));

  // The settings are as they were, and OK alone opens the stream again, at the server's new period.
  ASSERT_TRUE(x.PressKeys(window, "ctrl+comma"));
  const unsigned long prefs = x.WaitForWindow("Preferences", 20);
  ASSERT_NE(prefs, 0u) << "no Preferences";
  ASSERT_TRUE(x.PressKeys(prefs, "Return"));
  ASSERT_TRUE(x.WaitUntilGone(prefs, 10));
  EXPECT_TRUE(HearsANote()) << "no sound after OK";
  EXPECT_EQ(x.FindWindow("Error"), 0u) << "the stream opened again was reported";

  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
}

TEST_F(AppServerChangesTest, PreferencesWhileTheServerStallsComesAndTheStreamPlaysOnWhenItGoesOn)
{
  ASSERT_TRUE(HearsANote());
  server.Stop();
  ASSERT_TRUE(x.PressKeys(window, "ctrl+comma"));
  const unsigned long prefs = x.WaitForWindow("Preferences", 20);
  EXPECT_NE(prefs, 0u) << "Preferences waited for the stalled server";
  // Meanwhile the stream is found silent, and the soundcard message says so.
  if (const unsigned long alert = x.WaitForWindow("Error", 10))
  {
    ASSERT_TRUE(x.PressKeys(alert, "Return"));
    ASSERT_TRUE(x.WaitUntilGone(alert, 10));
  }
  if (prefs)
  {
    ASSERT_TRUE(x.PressKeys(prefs, "Escape"));
    ASSERT_TRUE(x.WaitUntilGone(prefs, 10));
  }
  // Cancel changed nothing: the stream plays on once the server does.
  server.Continue();
  EXPECT_TRUE(HearsANote()) << "no sound once the server went on";
  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
}

TEST_F(AppServerChangesTest, AQuitWhileTheServerStallsTakesTheWindowAtOnce)
{
  ASSERT_TRUE(HearsANote());
  server.Stop();
  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_TRUE(x.WaitUntilGone(window, 5)) << "the window stayed while the stream's server stalled";
  // The stream is closed on the server once it goes on, and the settings are kept.
  server.Continue();
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
  EXPECT_TRUE(PollFor(2, [&] { return !server.HasPortsOf("Ardelon4:"); })) << "the stream was left on the server";
  EXPECT_NE(ReadAll(app.SettingsPath()).find("outdev=system"), std::string::npos) << "the settings were not written";
}

} // namespace
