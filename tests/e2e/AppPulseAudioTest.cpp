// The real application on a PulseAudio server of the test's own (one null output at 48 kHz): the stream it opens
// keeps only a few tens of milliseconds queued, so a key sounds about as late as the buffer size chosen says, not
// the 130 ms a server keeps for a stream that sets no bound; and a note held at a quit fades out on the speakers
// instead of being cut off. The keys come from a MIDI keyboard of the test on a JACK server of its own.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/OwnJackServer.h"
#include "tests/e2e/PulseServer.h"
#include "tests/e2e/RecordingChecks.h"
#include "tests/support/JackKeyboard.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{

using e2e::kExitSeconds;
using e2e::kStartSeconds;
using e2e::checks::PollFor;

// What the queue may hold: the least the application asks for (30 ms) and a buffer more, with room to spare, and
// far below the server's own choice.
constexpr long kLatestMicroseconds = 60000;

constexpr double kRate = 48000; // the test server's rate

class AppPulseAudioTest : public e2e::DisplayTest
{
};

// What the server's output plays, recorded (mono, 32-bit floats) from its start until Samples.
class SpeakersRecorder
{
public:
  bool Start(const e2e::OwnPulseServer& server)
  {
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) env.push_back(*e);
    env.push_back(server.ServerEntry());
    return mRecorder.Start({"parec", "--device=speakers.monitor", "--format=float32le", "--rate=48000", "--channels=1",
                            mFolder / "speakers.raw"},
                           env);
  }
  // The recorder has been taking what the server plays for a while.
  bool Recording() const
  {
    std::error_code missing;
    const uintmax_t bytes = std::filesystem::file_size(mFolder / "speakers.raw", missing);
    return !missing && bytes >= sizeof(float) * size_t(0.2 * kRate);
  }
  // Ends the recording.
  std::vector<double> Samples()
  {
    mRecorder.Stop();
    std::ifstream file(mFolder / "speakers.raw", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return e2e::checks::Widened(samples);
  }

private:
  testsupport::TempFolder mFolder;
  e2e::ChildProcess mRecorder;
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

TEST_F(AppPulseAudioTest, ANoteHeldAtAQuitFadesOutInsteadOfBeingCutOff)
{
  if (!e2e::PulseServerInstalled())
    GTEST_SKIP() << "PulseAudio (packages pulseaudio, pulseaudio-utils) is not installed";
  e2e::OwnPulseServer server;
  ASSERT_TRUE(server.Start()) << "no PulseAudio server";
  e2e::OwnJackServer keysServer("quit-fade");
  ASSERT_TRUE(keysServer.Start()) << "the test's JACK server did not start";
  setenv("JACK_DEFAULT_SERVER", keysServer.Name().c_str(), 1);
  testsupport::JackKeyboard keyboard("ardelon4-e2e-keys", "out");
  ASSERT_EQ(keyboard.Plug(), "");
  e2e::DisplayClient x{sDisplay->Name()};
  for (const e2e::QuitWay& way : e2e::kQuitWays)
  {
    SCOPED_TRACE(way.name);
    e2e::AppRun app{*sDisplay};
    testsupport::CreateParentFolders(app.SettingsPath());
    std::ofstream(app.SettingsPath()) << "[audio]\ndriver=2\nbuffer=512\nsr=48000\n[midi]\nindev="
                                      << keyboard.PortName() << "\n";
    ASSERT_TRUE(app.Start({server.ServerEntry(), "JACK_DEFAULT_SERVER=" + keysServer.Name()}));
    const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
    ASSERT_NE(window, 0u) << "no main window";
    ASSERT_TRUE(PollFor(
        kStartSeconds, [&] { return server.StreamQueueMicroseconds("Ardelon4") >= 0; }, 0.2))
        << "the application opened no stream on the server";
    ASSERT_TRUE(PollFor(kStartSeconds, [&] { return keyboard.Connections() > 0; })) << "the keyboard is not taken";
    SpeakersRecorder speakers;
    ASSERT_TRUE(speakers.Start(server));
    ASSERT_TRUE(PollFor(kStartSeconds, [&] { return speakers.Recording(); })) << "the speakers are not recorded";
    ASSERT_TRUE(keyboard.Send({0x90, 48, 100}));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(way.quit(x, window));
    EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<double> heard = speakers.Samples();

    // The note's own steps while it was held, against the steps where it ended: a note cut off ends in a jump
    // from where it stood to silence, one faded out in steps no larger than its own.
    const size_t end = e2e::checks::SilentFrom(heard, 0, heard.size());
    const size_t tail = size_t(0.1 * kRate);
    ASSERT_GT(end, 5 * tail) << "the note was not heard";
    const double heldStep = e2e::checks::LargestStep(heard, end - 5 * tail, end - 2 * tail);
    ASSERT_GT(e2e::checks::Rms(heard, end - 5 * tail, end - 2 * tail), 0.01) << "the note was not heard";
    EXPECT_LT(e2e::checks::LargestStep(heard, end - tail, end + 1), 1.5 * heldStep)
        << "the sound was cut off: it ended at " << heard[end - 1];
  }
}

} // namespace
