// jalv, the console LV2 host, plays the plug-in from the bundle of the build tree on a JACK server with the dummy
// back end: the test's keyboard plays into its MIDI input and its outputs are recorded, as a DAW user would hear;
// a factory preset chosen through jalv's console then plays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "IPlugin/APP/AppJackMidi.h"
#include "tests/e2e/AppDriver.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/RecordingChecks.h"

extern char** environ;

namespace
{

using namespace e2e::checks;

constexpr const char* kClient = "ardelon4-lv2-jalv";
constexpr double kStartSeconds = 30.0;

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

// Starts argv with pipes as its standard input and output: the input stays open while inputWriter does (the
// console host quits when its input ends), and what it prints is read from outputReader.
bool StartWithConsole(e2e::ChildProcess& process, const std::vector<std::string>& argv, int& inputWriter,
                      int& outputReader)
{
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0)
  {
    close(in[0]), close(in[1]);
    return false;
  }
  const int savedInput = dup(STDIN_FILENO);
  const int savedOutput = dup(STDOUT_FILENO);
  std::fflush(stdout);
  dup2(in[0], STDIN_FILENO); // the copies on 0 and 1 are inherited; the pipes' ends themselves are close-on-exec
  dup2(out[1], STDOUT_FILENO);
  const bool started = process.Start(argv, JalvEnvironment());
  dup2(savedInput, STDIN_FILENO);
  dup2(savedOutput, STDOUT_FILENO);
  close(savedInput), close(savedOutput), close(in[0]), close(out[1]);
  inputWriter = in[1];
  outputReader = out[0];
  return started;
}

// Reads the console's output until it has printed text; false when it has not within seconds.
bool WaitForOutput(int reader, const std::string& text, double seconds)
{
  std::string seen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (seen.find(text) == std::string::npos)
  {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{reader, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(reader, buffer, sizeof(buffer));
    if (n <= 0) return false;
    seen.append(buffer, size_t(n));
  }
  return true;
}

// The test's keyboard: the application's own JACK MIDI output, connected to the plug-in's MIDI input. It closes
// its client before its message ring goes, so no late cycle of a loaded server reads a ring already freed.
std::unique_ptr<iplugin::MidiOutClient> ConnectToPlugin()
{
  std::unique_ptr<iplugin::MidiOutClient> out = iplugin::MakeJackMidiOut();
  for (unsigned i = 0; i < out->GetPortCount(); i++)
    if (out->GetPortName(i).find(std::string(kClient) + ":midi_in") != std::string::npos)
      return out->OpenPort(i, "keys") ? std::move(out) : nullptr;
  return nullptr;
}

TEST(JalvPlays, ThePlugInPlaysNotesInTheJustTuningFallsSilentAndPlaysAPresetTheHostChooses)
{
  e2e::JackRecorder recorder("ardelon4-lv2-recorder", 20.0);
  ASSERT_EQ(recorder.Start(), "");
  const double rate = recorder.SampleRate();

  e2e::ChildProcess jalv;
  int input = -1, output = -1;
  ASSERT_TRUE(StartWithConsole(jalv, {"jalv", "-x", "-n", kClient, ARDELON4_LV2_URI}, input, output));
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return recorder.ListenTo(kClient) == 2 || !jalv.Running(); }));
  ASSERT_TRUE(jalv.Running()) << "jalv ended";
  std::unique_ptr<iplugin::MidiOutClient> keyboard;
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
  const size_t missedBeforeTheNotes = recorder.MissedFrames();
  for (Note& note : notes)
  {
    const uint8_t on[] = {0x90, uint8_t(note.key), 100}, off[] = {0x80, uint8_t(note.key), 0};
    note.on = recorder.Frames();
    ASSERT_TRUE(keyboard->SendMessage(on, sizeof(on)));
    ASSERT_TRUE(waitFrames(0.8));
    note.off = recorder.Frames();
    ASSERT_TRUE(keyboard->SendMessage(off, sizeof(off)));
    ASSERT_TRUE(waitFrames(0.8));
  }
  ASSERT_TRUE(waitFrames(1.5));

  // A factory preset chosen in the host: the deep sub bass sounds an octave down, so C5 plays C4's pitch. jalv's
  // console reads the bundle's presets when it lists them ("presets"), and only then finds one by its URI; once
  // it has applied one it prints the controls, the preset's octave among them.
  const std::string choose = std::string("presets\npreset ") + ARDELON4_LV2_URI + ":preset:basses_deep_sub_bass\n";
  ASSERT_EQ(write(input, choose.data(), choose.size()), ssize_t(choose.size()));
  ASSERT_TRUE(WaitForOutput(output, "octave = -1.000000", kStartSeconds)) << "jalv did not apply the preset";
  ASSERT_TRUE(waitFrames(0.1));
  Note bass{72, EqualHz(60)};
  {
    const uint8_t on[] = {0x90, 72, 100}, off[] = {0x80, 72, 0};
    bass.on = recorder.Frames();
    ASSERT_TRUE(keyboard->SendMessage(on, sizeof(on)));
    ASSERT_TRUE(waitFrames(1.0));
    bass.off = recorder.Frames();
    ASSERT_TRUE(keyboard->SendMessage(off, sizeof(off)));
    ASSERT_TRUE(waitFrames(0.3));
  }
  const std::vector<double> left = Widened(recorder.Channel(0));
  const std::vector<double> right = Widened(recorder.Channel(1));
  // The frames the test counted are the server's only when the recorder saw every cycle while the keys played; a
  // server that skipped its clients' late cycles also dropped the keyboard's events in them.
  ASSERT_EQ(recorder.MissedFrames(), missedBeforeTheNotes) << "the server skipped cycles of its clients";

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
  EXPECT_LT(Peak(left, notes[2].off + size_t(1.2 * rate), bass.on), kSilence) << "sound after the last release";

  const size_t bassOnset = Onset(left, bass.on);
  ASSERT_LT(bassOnset, bass.off) << "the preset's note was not heard";
  const double bassHz = PitchHz(left, bassOnset + size_t(0.15 * rate), bass.off, bass.hz, rate);
  EXPECT_NEAR(Cents(bassHz, bass.hz), 0.0, kPitchToleranceCents) << "the preset did not take";
  printf("  preset Deep Sub Bass, key 72: expected %.3f Hz, measured %.3f Hz\n", bass.hz, bassHz);

  close(input);
  EXPECT_TRUE(jalv.Stop().has_value());
  close(output);
}

} // namespace
