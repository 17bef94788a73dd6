// A MIDI keyboard under the running application: played from the settings' choice, pulled out with a key held and
// plugged in again, or plugged in only after the start, on a JACK server with the dummy back end. The held note falls
// silent when the keyboard goes, and the keyboard plays once it is there, without a visit to Preferences.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/support/JackKeyboard.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace
{

using namespace e2e::checks;
using e2e::kExitSeconds;
using e2e::kStartSeconds;

constexpr const char* kRecorderName = "ardelon4-e2e-midi-recorder";
constexpr double kRecordSeconds = 60;
// The default sound's release is over well within this after its note-off.
constexpr double kReleaseSeconds = 1.5;

class AppMidiDeviceTest : public e2e::DisplayTest
{
protected:
  bool WaitFrames(double seconds)
  {
    const size_t until = mRecorder.Frames() + Seconds(seconds);
    return PollFor(
        seconds + 10.0, [&] { return mRecorder.Frames() >= until; }, 0.002);
  }
  // Starts the application on the test's JACK server with the keyboard chosen and its outputs on the recorder: the
  // main window, or 0 when any of that failed.
  unsigned long StartWithTheKeyboardChosen(e2e::AppRun& app, e2e::DisplayClient& x)
  {
    const char* server = getenv("JACK_DEFAULT_SERVER");
    if (!server) return ADD_FAILURE() << "run through ctest: the fixture starts the JACK server", 0;
    if (const std::string failed = mRecorder.Start(); !failed.empty()) return ADD_FAILURE() << failed, 0;
    testsupport::CreateParentFolders(app.SettingsPath());
    std::ofstream(app.SettingsPath()) << "[audio]\ndriver=1\noutdev=" << kRecorderName
                                      << "\n[midi]\nindev=" << mKeyboard.PortName() << "\n";
    if (!app.Start({"JACK_DEFAULT_SERVER=" + std::string(server)}) || !x.Connected())
      return ADD_FAILURE() << "the application did not start", 0;
    const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
    if (!window) return ADD_FAILURE() << "no main window", 0;
    if (!PollFor(kStartSeconds, [&] { return mRecorder.Connections(0) > 0 && mRecorder.Connections(1) > 0; }))
      return ADD_FAILURE() << "the application did not connect its outputs to the recorder", 0;
    return window;
  }
  size_t Seconds(double s) const { return size_t(s * mRecorder.SampleRate()); }
  // The level of the left output over the last seconds recorded.
  double RecentRms(double seconds)
  {
    const std::vector<double> left = Widened(mRecorder.Channel(0));
    return Rms(left, left.size() - Seconds(seconds), left.size());
  }

  e2e::JackRecorder mRecorder{kRecorderName, kRecordSeconds};
  testsupport::JackKeyboard mKeyboard{"ardelon4-e2e-keys", "out"};
};

TEST_F(AppMidiDeviceTest, AKeyboardPulledOutWithAKeyHeldFallsSilentAndPlaysAgainWhenPluggedIn)
{
  ASSERT_EQ(mKeyboard.Plug(), "");
  e2e::AppRun app(*sDisplay);
  e2e::DisplayClient x(sDisplay->Name());
  const unsigned long window = StartWithTheKeyboardChosen(app, x);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return mKeyboard.Connections() > 0; }))
      << "the application did not take the keyboard";

  ASSERT_TRUE(mKeyboard.Send({0x90, 60, 100}));
  ASSERT_TRUE(WaitFrames(0.5));
  const double held = RecentRms(0.3);
  EXPECT_GT(held, 0.01) << "the key does not sound";

  mKeyboard.Unplug();
  ASSERT_TRUE(WaitFrames(kReleaseSeconds + 0.5));
  const double afterUnplug = RecentRms(0.5);
  printf("held note: rms %.4f; %.1f s after the keyboard went: rms %.6f\n", held, kReleaseSeconds, afterUnplug);
  EXPECT_LT(afterUnplug, 1e-3) << "the note the keyboard held still sounds";

  ASSERT_EQ(mKeyboard.Plug(), "");
  ASSERT_TRUE(PollFor(10, [&] { return mKeyboard.Connections() > 0; })) << "the keyboard is not taken again";
  ASSERT_TRUE(mKeyboard.Send({0x90, 67, 100}));
  ASSERT_TRUE(WaitFrames(0.5));
  const double again = RecentRms(0.3);
  EXPECT_GT(again, 0.01) << "the keyboard plugged in again does not play";
  ASSERT_TRUE(mKeyboard.Send({0x80, 67, 0}));
  printf("plugged in again: rms %.4f\n", again);

  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
  EXPECT_NE(ReadAll(app.SettingsPath()).find("indev=" + mKeyboard.PortName() + "\n"), std::string::npos)
      << "the keyboard is no longer the chosen input";
}

// The player starts the program first and plugs the keyboard in afterwards: told once that it is missing, they get
// their notes as soon as it is plugged in, with no second message, and it stays the chosen input.
TEST_F(AppMidiDeviceTest, AKeyboardPluggedInAfterTheStartPlays)
{
  e2e::AppRun app(*sDisplay);
  e2e::DisplayClient x(sDisplay->Name());
  const unsigned long window = StartWithTheKeyboardChosen(app, x);
  ASSERT_NE(window, 0u);
  const unsigned long missing = x.WaitForWindow("MIDI", 20);
  ASSERT_NE(missing, 0u) << "no message that the keyboard is missing";
  ASSERT_TRUE(x.PressKeys(missing, "Return"));
  ASSERT_TRUE(x.WaitUntilGone(missing, 10));

  ASSERT_EQ(mKeyboard.Plug(), "");
  ASSERT_TRUE(PollFor(10, [&] { return mKeyboard.Connections() > 0; })) << "the keyboard plugged in is not taken";
  ASSERT_TRUE(mKeyboard.Send({0x90, 64, 100}));
  ASSERT_TRUE(WaitFrames(0.5));
  const double played = RecentRms(0.3);
  printf("plugged in after the start: rms %.4f\n", played);
  EXPECT_GT(played, 0.01) << "the keyboard plugged in after the start does not play";
  ASSERT_TRUE(mKeyboard.Send({0x80, 64, 0}));
  EXPECT_EQ(x.WaitForWindow("MIDI", 2), 0u) << "a second message came up";

  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
  EXPECT_NE(ReadAll(app.SettingsPath()).find("indev=" + mKeyboard.PortName() + "\n"), std::string::npos)
      << "the keyboard is no longer the chosen input";
}

} // namespace
