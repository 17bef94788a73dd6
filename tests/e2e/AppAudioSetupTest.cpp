// The real application's audio set-up against a sound server at 48 kHz (the rate most run at). A player's first
// start, with no [audio] settings yet: the stream opens at the server's rate without a word to the user, a note
// plays at its true pitch and the rate is kept in settings.ini. Preferences driven from the keyboard: choosing
// another driver type touches nothing until OK, and choosing the first again leaves the stream as it ran.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/NoteHeard.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

using namespace e2e::checks;
using e2e::kExitSeconds;
using e2e::kListenerName;
using e2e::kStartSeconds;
using e2e::kStreamClient;

// A fresh home with only the virtual MIDI input set (for the test's keys): nothing about audio, so the
// application's defaults (44.1 kHz) meet the server's 48 kHz.
class AppAudioSetupTest : public e2e::DisplayTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(DisplayTest::SetUp());
    const char* server = getenv("JACK_DEFAULT_SERVER");
    ASSERT_NE(server, nullptr) << "run through ctest: the fixture starts the JACK server";
    ASSERT_EQ(listener.Start(), "");
    ASSERT_EQ(listener.SampleRate(), 48000.0) << "the fixture's server runs at 48 kHz";
    testsupport::CreateParentFolders(app.SettingsPath());
    std::ofstream(app.SettingsPath()) << "[midi]\nindev=virtual input\n";
    ASSERT_TRUE(app.Start({"JACK_DEFAULT_SERVER=" + std::string(server)}));
    ASSERT_TRUE(x.Connected());
    window = x.WaitForWindow("Ardelon4", kStartSeconds);
    ASSERT_NE(window, 0u) << "no main window";
    EXPECT_EQ(x.FindWindow("Error"), 0u) << "the soundcard message came up";
    // The stream went to the server's default speakers; the test listens in.
    ASSERT_TRUE(PollFor(kStartSeconds, [&] { return listener.ListenTo(kStreamClient) == 2; }))
        << "the application opened no stream";
    ASSERT_TRUE(PollFor(kStartSeconds, [&] { return (keys = ConnectToApplication()) != nullptr; }))
        << "no \"" << kMidiPortName << "\" MIDI port";
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the sender's connection settles
    missedAtStart = listener.MissedFrames();
  }

  bool HearsANote() { return e2e::HearsANote(listener, *keys); }

  std::string Settings() { return ReadAll(app.SettingsPath()); }

  // Types the keys one after another into the window (each an xdotool key name).
  bool Press(unsigned long into, std::initializer_list<const char*> names)
  {
    for (const char* name : names)
      if (!x.PressKeys(into, name)) return false;
    return true;
  }

  e2e::JackRecorder listener{kListenerName, 60};
  e2e::AppRun app{*sDisplay};
  e2e::DisplayClient x{sDisplay->Name()};
  unsigned long window = 0;
  std::unique_ptr<AppKeys> keys;
  size_t missedAtStart = 0; // cycles the recorder missed while the application started: nothing played in them
};

TEST_F(AppAudioSetupTest, AFirstStartOpensAtTheServersRateAndPlaysInTune)
{
  // Middle C, the default tuning's root: its pitch is the same in every tuning, and a plug-in that ran at another
  // rate than the stream's would play it 1.5 semitones off.
  const std::vector<unsigned char> on{0x90, 60, 100}, off{0x80, 60, 0};
  const size_t start = listener.Frames();
  keys->Send(on);
  ASSERT_TRUE(PollFor(
      10, [&] { return listener.Frames() >= start + 48000; }, 0.005));
  keys->Send(off);
  const std::vector<double> left = Widened(listener.Channel(0));
  ASSERT_EQ(listener.MissedFrames(), missedAtStart) << "the server skipped cycles of its clients";
  const size_t onset = Onset(left, start);
  ASSERT_LT(onset, start + 9600) << "no note within 0.2 s";
  const size_t from = onset + 4800, to = std::min(left.size(), onset + 38400);
  ASSERT_GT(to, from + 9600);
  EXPECT_GT(Rms(left, from, to), 0.01) << "too quiet";
  const double hz = PitchHz(left, from, to, EqualHz(60), listener.SampleRate());
  EXPECT_NEAR(Cents(hz, EqualHz(60)), 0.0, kPitchToleranceCents) << hz << " Hz";

  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
  const std::string settings = Settings();
  EXPECT_NE(settings.find("sr=48000\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("driver=0\n"), std::string::npos) << settings;
}

TEST_F(AppAudioSetupTest, PreferencesDriverChoicesFromTheKeyboardKeepTheStream)
{
  ASSERT_TRUE(HearsANote());
  // Preferences opens with the focus on its first button, OK; Tab goes by place on the screen (Cancel to its
  // right, then the top row's first list, the driver type), and a list's arrow keys choose the next or the previous
  // entry.
  auto openPreferences = [&]
  {
    if (!x.PressKeys(window, "ctrl+comma")) return 0ul;
    return x.WaitForWindow("Preferences", 20);
  };
  unsigned long prefs = openPreferences();
  ASSERT_NE(prefs, 0u) << "no Preferences";
  ASSERT_TRUE(Press(prefs, {"Tab", "Tab", "Down"})); // Auto -> JACK
  EXPECT_TRUE(HearsANote()) << "choosing a driver type alone changed the stream";
  ASSERT_TRUE(x.PressKeys(prefs, "Return")); // OK: the stream moves to the JACK driver
  ASSERT_TRUE(x.WaitUntilGone(prefs, 10));
  EXPECT_TRUE(PollFor(5, [&] { return Settings().find("driver=1\n") != std::string::npos; }))
      << "OK keeps the driver chosen";
  EXPECT_TRUE(HearsANote()) << "no stream after OK";

  // The round trip: another type and back, then OK; the same, then Cancel. The stream runs on throughout.
  for (const char* end : {"Return", "Escape"})
  {
    SCOPED_TRACE(end);
    prefs = openPreferences();
    ASSERT_NE(prefs, 0u) << "no Preferences";
    ASSERT_TRUE(Press(prefs, {"Tab", "Tab", "Down"})); // JACK -> PulseAudio
    EXPECT_TRUE(HearsANote()) << "choosing a driver type alone changed the stream";
    ASSERT_TRUE(x.PressKeys(prefs, "Up")); // back to JACK
    ASSERT_TRUE(x.PressKeys(prefs, end));
    ASSERT_TRUE(x.WaitUntilGone(prefs, 10));
    EXPECT_TRUE(HearsANote()) << "no stream after going back";
    EXPECT_EQ(x.FindWindow("Error"), 0u);
  }
  EXPECT_NE(Settings().find("driver=1\n"), std::string::npos);
  EXPECT_EQ(listener.MissedFrames(), missedAtStart) << "the server skipped cycles of its clients";
  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
}

} // namespace
