// jalv, the console LV2 host, plays the plug-in from the bundle of the build tree on a JACK server with the dummy
// back end: the test's keyboard plays into its MIDI input and its outputs are recorded, as a DAW user would hear.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/AppDriver.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/RecordingChecks.h"

extern char** environ;

namespace
{

using namespace e2e::checks;

constexpr const char* kClient = "ardelon4-lv2-jalv";
constexpr double kStartSeconds = 30.0;
constexpr double kPitchToleranceCents = 3.0; // a server without real-time scheduling may play a cycle late

// This test's environment, with the build tree's bundle first on the LV2 path; under AddressSanitizer the
// plug-in needs its runtime loaded ahead of jalv's own libraries.
std::vector<std::string> JalvEnvironment()
{
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LV2_PATH=", 9) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.emplace_back(*e);
  env.push_back(std::string("LV2_PATH=") + ARDELON4_LV2_BUNDLE_PARENT + ":/usr/lib/lv2");
  if (*ARDELON4_SANITIZER_RUNTIME)
  {
    env.push_back(std::string("LD_PRELOAD=") + ARDELON4_SANITIZER_RUNTIME);
    env.push_back("ASAN_OPTIONS=detect_leaks=0"); // jalv's own allocations are not ours to judge
  }
  return env;
}

// Starts argv with a pipe as its standard input that stays open while the returned descriptor does: the console
// host quits when its input ends.
bool StartWithOpenInput(e2e::ChildProcess& process, const std::vector<std::string>& argv, int& inputWriter)
{
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const int savedInput = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO); // the copy on 0 is inherited; both ends themselves are close-on-exec
  const bool started = process.Start(argv, JalvEnvironment());
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  close(fds[0]);
  inputWriter = fds[1];
  return started;
}

std::unique_ptr<RtMidiOut> ConnectToPlugin()
{
  try
  {
    auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "ardelon4-lv2-keyboard");
    for (unsigned i = 0; i < out->getPortCount(); i++)
      if (out->getPortName(i).find(std::string(kClient) + ":midi_in") != std::string::npos)
      {
        out->openPort(i);
        return out;
      }
  }
  catch (const RtMidiError&)
  {
  }
  return nullptr;
}

TEST(JalvPlays, ThePlugInPlaysNotesFromMidiInTheJustTuningAndFallsSilent)
{
  e2e::JackRecorder recorder("ardelon4-lv2-recorder", 20.0);
  ASSERT_EQ(recorder.Start(), "");
  const double rate = recorder.SampleRate();

  e2e::ChildProcess jalv;
  int input = -1;
  ASSERT_TRUE(StartWithOpenInput(jalv, {"jalv", "-x", "-n", kClient, ARDELON4_LV2_URI}, input));
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return recorder.ListenTo(kClient) == 2 || !jalv.Running(); }));
  ASSERT_TRUE(jalv.Running()) << "jalv ended";
  std::unique_ptr<RtMidiOut> keyboard;
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return (keyboard = ConnectToPlugin()) != nullptr; }))
      << "no MIDI input of jalv's plug-in";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  auto waitFrames = [&](double seconds)
  {
    const size_t until = recorder.Frames() + size_t(seconds * rate);
    return PollFor(
        10.0 + seconds * 4, [&] { return recorder.Frames() >= until; }, 0.005);
  };
  struct Note
  {
    int key;
    double hz;
    size_t on = 0, off = 0;
  } notes[] = {{60, EqualHz(60)}, {64, EqualHz(60) * 5.0 / 4.0}, {67, EqualHz(60) * 3.0 / 2.0}};
  for (Note& note : notes)
  {
    std::vector<unsigned char> on = {0x90, (unsigned char)note.key, 100}, off = {0x80, (unsigned char)note.key, 0};
    note.on = recorder.Frames();
    keyboard->sendMessage(&on);
    ASSERT_TRUE(waitFrames(0.8));
    note.off = recorder.Frames();
    keyboard->sendMessage(&off);
    ASSERT_TRUE(waitFrames(0.8));
  }
  ASSERT_TRUE(waitFrames(1.5));
  const std::vector<double> left = Widened(recorder.Channel(0));
  const std::vector<double> right = Widened(recorder.Channel(1));

  for (const Note& note : notes)
  {
    // Each note starts out of silence: the one before it has died away within its 0.8 s after release.
    EXPECT_LT(Peak(left, note.on - size_t(0.2 * rate), note.on), kSilence) << "key " << note.key;
    const size_t onset = Onset(left, note.on);
    ASSERT_LT(onset, note.off) << "key " << note.key << " was not heard";
    const double hz = PitchHz(left, onset + size_t(0.15 * rate), note.off, note.hz, rate);
    EXPECT_NEAR(Cents(hz, note.hz), 0.0, kPitchToleranceCents) << "key " << note.key;
    EXPECT_GT(Rms(right, onset, note.off), 0.01) << "key " << note.key << ": the right output is silent";
    printf("  key %d: expected %.3f Hz, measured %.3f Hz (%+.2f cents), heard %.1f ms after it was sent\n", note.key,
           note.hz, hz, Cents(hz, note.hz), 1000.0 * double(onset - note.on) / rate);
  }
  EXPECT_LT(Peak(left, notes[2].off + size_t(1.2 * rate), left.size()), kSilence) << "sound after the last release";

  close(input);
  EXPECT_TRUE(jalv.Stop().has_value());
}

} // namespace
