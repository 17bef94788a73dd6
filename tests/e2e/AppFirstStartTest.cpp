// A player's first start: no [audio] settings yet and a sound server that runs at 48 kHz (as most do). The real
// application opens its stream at the server's rate without a word to the user, plays a note at its true pitch
// and keeps the rate in settings.ini.
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

using namespace e2e::checks;

constexpr const char* kRecorderName = "ardelon4-e2e-listener";
constexpr const char* kStreamClient = "RtApiJack"; // the JACK client the application's stream makes
constexpr double kStartSeconds = 90;               // generous for a sanitizer build on a busy machine
constexpr double kExitSeconds = 30;
constexpr double kPitchToleranceCents = 3.0;

using AppFirstStartTest = e2e::DisplayTest;

TEST_F(AppFirstStartTest, OpensAtTheServersRateAndPlaysInTune)
{
  const char* server = getenv("JACK_DEFAULT_SERVER");
  ASSERT_NE(server, nullptr) << "run through ctest: the fixture starts the JACK server";
  e2e::JackRecorder listener(kRecorderName, 30);
  ASSERT_EQ(listener.Start(), "");
  ASSERT_EQ(listener.SampleRate(), 48000.0) << "the fixture's server runs at 48 kHz";

  // Nothing about audio in the settings: the application's defaults (44.1 kHz) meet the server's 48 kHz. The
  // virtual MIDI input is there for the test's keys.
  e2e::AppRun app(*sDisplay);
  testsupport::CreateParentFolders(app.SettingsPath());
  std::ofstream(app.SettingsPath()) << "[midi]\nindev=virtual input\n";
  ASSERT_TRUE(app.Start({"JACK_DEFAULT_SERVER=" + std::string(server)}));
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());
  const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
  ASSERT_NE(window, 0u) << "no main window";
  EXPECT_EQ(x.FindWindow("Error"), 0u) << "the soundcard message came up";

  // The stream went to the server's default speakers; the test listens in.
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return listener.ListenTo(kStreamClient) == 2; }))
      << "the application opened no stream";
  std::unique_ptr<RtMidiOut> keys;
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return (keys = ConnectToApplication()) != nullptr; }))
      << "no \"" << kMidiPortName << "\" MIDI port";
  std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the sender's connection settles

  // Middle C, the default tuning's root: its pitch is the same in every tuning, and a plug-in that ran at another
  // rate than the stream's would play it 1.5 semitones off.
  const std::vector<unsigned char> on{0x90, 60, 100}, off{0x80, 60, 0};
  const size_t start = listener.Frames();
  keys->sendMessage(&on);
  ASSERT_TRUE(PollFor(10, [&] { return listener.Frames() >= start + 48000; }, 0.005));
  keys->sendMessage(&off);
  const std::vector<double> left = Widened(listener.Channel(0));
  const size_t onset = Onset(left, start);
  ASSERT_LT(onset, start + 9600) << "no note within 0.2 s";
  const size_t from = onset + 4800, to = std::min(left.size(), onset + 38400);
  ASSERT_GT(to, from + 9600);
  EXPECT_GT(Rms(left, from, to), 0.01) << "too quiet";
  const double hz = PitchHz(left, from, to, EqualHz(60), listener.SampleRate());
  EXPECT_NEAR(Cents(hz, EqualHz(60)), 0.0, kPitchToleranceCents) << hz << " Hz";

  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
  const std::string settings = ReadAll(app.SettingsPath());
  EXPECT_NE(settings.find("sr=48000\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("driver=0\n"), std::string::npos) << settings;
}

} // namespace
