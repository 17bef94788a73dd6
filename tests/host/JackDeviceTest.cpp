// The host's own device code on a JACK server with the dummy back end: the stream plays a sine with its fades
// into a recording client of the test, MIDI sent to the host's virtual input port reaches the device queues, and that
// port comes back with the stream on a server stopped and started again.
#include "IPlugin/APP/IPluginAPPHost.h"
#include "tests/host/FakeDevices.h"
#include "tests/host/JackRecorder.h"
#include "tests/support/JackKeyboard.h"
#include "tests/support/PollFor.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

// The JACK client library's metadata database keeps the environment it made when it was the first to create the
// database (after every server had gone).
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libdb-\n";
}

namespace
{

using testsupport::SinePlugin;
using namespace std::chrono_literals;

constexpr const char* kRecorderName = testsupport::JackRecorder::kName;
constexpr unsigned kPeriod = 64;      // the server's period, which the host's device buffer follows
constexpr double kTolerance = 1e-6;   // JACK carries 32-bit floats
constexpr size_t kBlocksToHear = 200; // about 0.3 s of the stream at the server's pace
constexpr double kWaitSeconds = 10;   // for the server's cycles on a machine busy with other work
constexpr int kMostRuns = 10;         // in all, those that could not show the fade-in among them
constexpr int kMostFaultyRuns = 3;    // runs that show a fault: a real one shows in every run

class JackTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(getenv("JACK_DEFAULT_SERVER"), nullptr) << "run through ctest: the fixture starts the server";
    setenv("HOME", mHome.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mHome / "config").c_str(), 1);
  }
  testsupport::TempFolder mHome;
};

// The sine, counting the blocks it played, for the recorder to note how far it had got when the first sound came.
class CountingSine : public SinePlugin
{
public:
  void AppProcess(double** inputs, double** outputs, int nFrames) override
  {
    SinePlugin::AppProcess(inputs, outputs, nFrames);
    mBlocks.fetch_add(1, std::memory_order_release);
  }
  std::atomic<long> mBlocks{0};
};

// What one run heard: no problem when it had the expected shape. The audio library connects the stream's outputs
// only after starting it, and on a loaded machine the first periods can play before the server has made the
// connection: the fade-in then never reaches the recorder, and such a run (startUnseen) shows only that the rest
// was right.
struct Heard
{
  std::string problem;
  bool startUnseen = false;
};

// One run: the stream plays for a while into the recorder, then closes.
Heard PlayAndCheck()
{
  CountingSine plug;
  testsupport::JackRecorder recorder;
  recorder.NoteAtFirstSound(&plug.mBlocks);
  if (!recorder.Start(kPeriod)) return {"the recorder could not start"};

  iplugin::IPluginAPPHost host(&plug, iplugin::LibraryHostServices(iplugin::MidiApi::kJack));
  if (!host.InitState()) return {"no settings folder"};
  host.mSettings.mAudioInDevice.Set("system");
  host.mSettings.mAudioOutDevice.Set(kRecorderName);
  if (!host.TryToChangeAudioDriverType()) return {"no driver"};
  host.ProbeAudioIO();
  if (host.GetAudioDeviceIdx(kRecorderName) < 0) return {"the recorder is not among the devices"};
  if (!host.TryToChangeAudio()) return {"the stream did not open"};
  if (host.mDeviceBufferFrames != kPeriod) return {"the device buffer is not the server's period"};
  // The server's pace, not the clock's: a busy machine runs the cycles late.
  testsupport::PollFor(kWaitSeconds, [&] { return recorder.Heard() >= kBlocksToHear * kPeriod; });
  host.CloseAudio();
  // The fade-out reaches the recorder in the cycle it was played in; a few more cycles leave nothing on the way.
  const size_t closedAt = recorder.Frames();
  testsupport::PollFor(kWaitSeconds,
                       [&] { return recorder.Frames() >= std::min(closedAt + 4 * kPeriod, recorder.Capacity()); });

  // Blocks of 64 frames from the first cycle with sound. A server may drop a period now and then, so a block may
  // be any later stretch of the sine, but never an earlier one or another shape.
  const std::vector<double> heard = recorder.Samples();
  if (recorder.FirstSoundFrame() < 0) return {"nothing arrived"};
  const size_t start = size_t(recorder.FirstSoundFrame());
  size_t last = heard.size();
  while (last > start && std::fabs(heard[last - 1]) < 1e-9) last--;
  const size_t nBlocks = (last - start + kPeriod - 1) / kPeriod;
  if (nBlocks < 10) return {"the stream ran too briefly"};

  auto matches = [&](size_t block, long sineFrame, int fade)
  {
    for (unsigned i = 0; i < kPeriod; i++)
    {
      const size_t k = start + block * kPeriod + i;
      const double gain = fade > 0 ? double(i) / kPeriod : fade < 0 ? double(kPeriod - 1 - i) / kPeriod : 1.0;
      if (k >= heard.size() || std::fabs(heard[k] - gain * SinePlugin::Sample(sineFrame + i)) > kTolerance)
        return false;
    }
    return true;
  };
  // The blocks the stream had played before the one first heard: none, unless the first ones went out before the
  // connection was made. The first block heard is then one of those after them, never the fade-in's.
  const long before = recorder.NotedAtFirstSound() - 1;
  Heard result;
  long next = kPeriod;
  if (!matches(0, 0, 1))
  {
    if (before < 1) return {"the first block heard is not the fade-in from the sine's start"};
    long m = kPeriod;
    while (m <= before * kPeriod && !matches(0, m, 0)) m += kPeriod;
    if (m > before * kPeriod)
      return {"the first block heard is none of the " + std::to_string(before + 1) + " the stream had played"};
    result.startUnseen = true;
    next = m + kPeriod;
  }
  for (size_t b = 1; b < nBlocks; b++)
  {
    const int fade = b + 1 == nBlocks ? -1 : 0;
    long m = next;
    while (m < plug.mFrame && !matches(b, m, fade)) m += kPeriod;
    if (m >= plug.mFrame) return {"block " + std::to_string(b) + " is no later stretch of the sine"};
    next = m + kPeriod;
  }
  for (size_t k = start + nBlocks * kPeriod; k < heard.size(); k++)
    if (heard[k] != 0.0) return {"sound after the fade-out"};
  if (result.startUnseen)
    result.problem = "the stream's first " + std::to_string(before) + " blocks went out before it reached the recorder";
  return result;
}

TEST_F(JackTest, TheStreamPlaysTheSineWithItsFades)
{
  // A run that could not show the fade-in is run again; a real fault fails every run that shows it.
  std::string problems;
  int faulty = 0;
  for (int run = 0; run < kMostRuns && faulty < kMostFaultyRuns; run++)
  {
    const Heard heard = PlayAndCheck();
    if (heard.problem.empty()) return;
    if (!heard.startUnseen) faulty++;
    problems += "\n  " + heard.problem;
  }
  ADD_FAILURE() << "no run heard the whole stream as played:" << problems;
}

TEST_F(JackTest, MidiToTheVirtualInputReachesTheDeviceQueues)
{
  // Device MIDI reaches the plug-in through the stream's buffers, so a stream runs into the recorder.
  testsupport::JackRecorder recorder;
  ASSERT_TRUE(recorder.Start(kPeriod));
  SinePlugin plug;
  iplugin::IPluginAPPHost host(&plug, iplugin::LibraryHostServices(iplugin::MidiApi::kJack));
  ASSERT_TRUE(host.InitState());
  host.mSettings.mAudioInDevice.Set("system");
  host.mSettings.mAudioOutDevice.Set(kRecorderName);
  ASSERT_TRUE(host.TryToChangeAudioDriverType());
  host.ProbeAudioIO();
  ASSERT_TRUE(host.TryToChangeAudio());
  ASSERT_TRUE(host.InitMidi());
  host.ProbeMidiIO();
  ASSERT_TRUE(host.SelectMIDIDevice(iplugin::IPluginAPPHost::kMidiInput, "virtual input"));

  testsupport::JackKeyboard sender("ardelon4-test-sender", "out");
  ASSERT_EQ(sender.Plug(), "");
  ASSERT_TRUE(sender.ConnectTo("To Ardelon4")) << "the host's virtual input port is not on the server";
  std::this_thread::sleep_for(100ms);

  std::vector<iplugin::IMidiMsg> midi;
  std::vector<iplugin::SysExData> sysex;
  auto collect = [&]
  {
    iplugin::IMidiMsg msg;
    while (plug.mMidi.Pop(msg)) midi.push_back(msg);
    iplugin::SysExData record;
    while (plug.mSysEx.Pop(record)) sysex.push_back(record);
  };
  // Each message is sent until it arrives: the test's own sending client may lose one on a loaded machine.
  auto deliver = [&](std::vector<unsigned char> bytes, bool isSysEx)
  {
    const size_t before = isSysEx ? sysex.size() : midi.size();
    for (int attempt = 0; attempt < 3; attempt++)
    {
      sender.Send(bytes);
      for (auto deadline = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < deadline;)
      {
        collect();
        if ((isSysEx ? sysex.size() : midi.size()) > before) return true;
        std::this_thread::sleep_for(5ms);
      }
    }
    return false;
  };
  ASSERT_TRUE(deliver({0x90, 60, 100}, false));
  const std::vector<unsigned char> clock = {0xF8}; // filtered out before the host sees it
  sender.Send(clock);
  ASSERT_TRUE(deliver({0xC0, 7}, false));
  ASSERT_TRUE(deliver({0xF0, 0x7E, 0x01, 0x02, 0x03, 0xF7}, true));
  ASSERT_TRUE(deliver({0xFE}, false)); // active sensing does arrive
  collect();

  ASSERT_EQ(midi.size(), 3u);
  EXPECT_EQ(midi[0].mStatus, 0x90);
  EXPECT_EQ(midi[0].mData1, 60);
  EXPECT_EQ(midi[0].mData2, 100);
  EXPECT_EQ(midi[1].mStatus, 0xC0);
  EXPECT_EQ(midi[1].mData1, 7);
  EXPECT_EQ(midi[1].mData2, 0);
  EXPECT_EQ(midi[2].mStatus, 0xFE);
  EXPECT_EQ(midi[2].mData1, 0);
  ASSERT_EQ(sysex.size(), 1u);
  EXPECT_EQ(sysex[0].mSize, 6);
  EXPECT_EQ(sysex[0].mData[1], 0x7E);
  EXPECT_EQ(sysex[0].mData[5], 0xF7);
  EXPECT_EQ(sysex[0].mData[6], 0);
}

// The fixture's server, stopped and started again while the host runs, as a user may do with theirs. The test
// holds the server alone, and leaves it running at its period, rate and mode.
class JackRestartTest : public JackTest
{
protected:
  void SetUp() override
  {
    JackTest::SetUp();
    ASSERT_NE(getenv("ARDELON4_JACK_STATE"), nullptr) << "run through ctest: the fixture names its state folder";
  }
  void TearDown() override { Server("start"); } // running again for the tests after this one
  static bool Server(const char* action)
  {
    if (std::string(action) == "start" && std::system("jack_wait --check | grep -qx running") == 0) return true;
    const std::string command = "tests/host/jack-dummy.sh " + std::string(action) + " " +
                                getenv("JACK_DEFAULT_SERVER") + " " + getenv("ARDELON4_JACK_STATE") + " " +
                                std::to_string(kPeriod) + " 44100 sync >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
};

// The MIDI input the user chose goes with the server that stops; when the devices open again on the server that is
// back, the port is there again and the notes played into it reach the instrument.
TEST_F(JackRestartTest, TheChosenMidiInputComesBackWithTheStream)
{
  SinePlugin plug;
  iplugin::IPluginAPPHost host(&plug, iplugin::LibraryHostServices(iplugin::MidiApi::kJack));
  ASSERT_TRUE(host.InitState());
  host.mSettings.mAudioInDevice.Set("system");
  host.mSettings.mAudioOutDevice.Set("system");
  ASSERT_TRUE(host.TryToChangeAudioDriverType());
  host.ProbeAudioIO();
  ASSERT_TRUE(host.TryToChangeAudio());
  ASSERT_TRUE(host.InitMidi());
  host.ProbeMidiIO();
  host.mSettings.mMidiInDevice.Set("virtual input");
  ASSERT_TRUE(host.SelectMIDIDevice(iplugin::IPluginAPPHost::kMidiInput, "virtual input"));
  {
    testsupport::JackKeyboard sender("ardelon4-test-sender", "out");
    ASSERT_EQ(sender.Plug(), "");
    ASSERT_TRUE(sender.ConnectTo("To Ardelon4"));
  }

  ASSERT_TRUE(Server("stop"));
  // A server that waits for every client each cycle lets them go only as it ends, which on a loaded machine can
  // take several of its two-second client timeouts.
  for (auto deadline = std::chrono::steady_clock::now() + 30s;
       host.IsStreamOpen() && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(10ms);
  ASSERT_FALSE(host.IsStreamOpen()) << "the stream outlived its server";
  ASSERT_TRUE(Server("start"));
  host.ProbeAudioIO(); // other clients come to the new server before the host's MIDI does

  ASSERT_TRUE(host.TryToChangeAudio());

  testsupport::JackKeyboard sender("ardelon4-test-sender", "out");
  ASSERT_EQ(sender.Plug(), "");
  ASSERT_TRUE(sender.ConnectTo("To Ardelon4")) << "the virtual input did not come back with the stream";
  EXPECT_STREQ(host.mSettings.mMidiInDevice.Get(), "virtual input");
  std::this_thread::sleep_for(100ms);
  // Sent until it arrives: the test's own sending client may lose one on a loaded machine.
  iplugin::IMidiMsg msg;
  bool arrived = false;
  const std::vector<unsigned char> note = {0x90, 64, 90};
  for (int attempt = 0; attempt < 3 && !arrived; attempt++)
  {
    sender.Send(note);
    for (auto deadline = std::chrono::steady_clock::now() + 1s;
         !arrived && std::chrono::steady_clock::now() < deadline;)
    {
      arrived = plug.mMidi.Pop(msg);
      if (!arrived) std::this_thread::sleep_for(5ms);
    }
  }
  ASSERT_TRUE(arrived) << "a note played after the restart did not reach the instrument";
  EXPECT_EQ(msg.mStatus, 0x90);
  EXPECT_EQ(msg.mData1, 64);
  host.CloseAudio();
}

} // namespace
