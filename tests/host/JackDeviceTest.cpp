// The host's own device code on a JACK server with the dummy back end: the stream plays a sine with its fades
// into a recording client of the test, and MIDI sent to the host's virtual input port reaches the device queues.
#include "IPlugin/APP/IPluginAPPHost.h"
#include "tests/host/FakeDevices.h"
#include "tests/support/TempFolder.h"

#include <RtAudio.h>
#include <RtMidi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{

using testsupport::SinePlugin;
using namespace std::chrono_literals;

constexpr const char* kRecorderName = "ardelon4-test-recorder";
constexpr unsigned kPeriod = 64;    // the server's period, which the host's device buffer follows
constexpr double kTolerance = 1e-6; // JACK carries 32-bit floats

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

// A JACK client of the test with two input ports that keeps what arrives on its first one.
class Recorder
{
public:
  Recorder() : mSamples(44100 * 4) {}
  ~Recorder()
  {
    try
    {
      if (mAudio.isStreamRunning()) mAudio.stopStream();
      if (mAudio.isStreamOpen()) mAudio.closeStream();
    }
    catch (const RtAudioError& e)
    {
      e.printMessage();
    }
  }

  // Active, unconnected: the host finds it among the JACK devices and connects its outputs to it.
  bool Start()
  {
    try
    {
      unsigned system = ~0u;
      for (unsigned i = 0; i < mAudio.getDeviceCount(); i++)
        if (mAudio.getDeviceInfo(i).name == "system") system = i;
      if (system == ~0u) return false;
      RtAudio::StreamParameters in;
      in.deviceId = system;
      in.nChannels = 2;
      RtAudio::StreamOptions options;
      options.flags = RTAUDIO_NONINTERLEAVED | RTAUDIO_JACK_DONT_CONNECT;
      options.streamName = kRecorderName;
      unsigned frames = kPeriod;
      mAudio.openStream(nullptr, &in, RTAUDIO_FLOAT64, 44100, &frames, &Recorder::Callback, this, &options);
      mAudio.startStream();
      return true;
    }
    catch (const RtAudioError& e)
    {
      e.printMessage();
      return false;
    }
  }

  std::vector<double> Samples() const { return {mSamples.begin(), mSamples.begin() + long(mCount.load())}; }

private:
  static int Callback(void*, void* input, unsigned n, double, RtAudioStreamStatus, void* self)
  {
    auto* r = static_cast<Recorder*>(self);
    const size_t count = r->mCount.load(std::memory_order_relaxed);
    const size_t take = std::min<size_t>(n, r->mSamples.size() - count);
    std::copy_n(static_cast<const double*>(input), take, r->mSamples.begin() + long(count));
    r->mCount.store(count + take, std::memory_order_release);
    return 0;
  }

  RtAudio mAudio{RtAudio::UNIX_JACK};
  std::vector<double> mSamples;
  std::atomic<size_t> mCount{0};
};

TEST_F(JackTest, TheStreamPlaysTheSineWithItsFades)
{
  Recorder recorder;
  ASSERT_TRUE(recorder.Start());

  SinePlugin plug;
  iplugin::IPluginAPPHost host(&plug, iplugin::LibraryHostServices(iplugin::MidiApi::kJack));
  ASSERT_TRUE(host.InitState());
  host.mSettings.mAudioInDevice.Set("system");
  host.mSettings.mAudioOutDevice.Set(kRecorderName);
  ASSERT_TRUE(host.TryToChangeAudioDriverType());
  host.ProbeAudioIO();
  ASSERT_GE(host.GetAudioDeviceIdx(kRecorderName), 0);
  ASSERT_TRUE(host.TryToChangeAudio());
  EXPECT_EQ(host.mDeviceBufferFrames, kPeriod);
  std::this_thread::sleep_for(300ms);
  host.CloseAudio();
  std::this_thread::sleep_for(50ms);

  const std::vector<double> heard = recorder.Samples();
  size_t first = 0;
  while (first < heard.size() && std::fabs(heard[first]) < 1e-9) first++;
  ASSERT_LT(first, heard.size()) << "nothing arrived";
  const size_t start = first - 1; // the first frame of a fade-in is silent
  size_t last = heard.size();
  while (last > start && std::fabs(heard[last - 1]) < 1e-9) last--;
  // The fade-out buffer is the last one with sound; its own last frame is silent again.
  const size_t fadeOut = start + (last - start) / kPeriod * kPeriod;
  ASSERT_GT(fadeOut, start + 10 * kPeriod) << "the stream ran too briefly";
  for (size_t k = start; k < fadeOut + kPeriod && k < heard.size(); k++)
  {
    const size_t frame = k - start;
    double gain = 1.0;
    if (frame < kPeriod) gain = double(frame) / kPeriod;
    if (k >= fadeOut) gain = double(kPeriod - 1 - (k - fadeOut)) / kPeriod;
    ASSERT_NEAR(heard[k], gain * SinePlugin::Sample(long(frame)), kTolerance) << "frame " << frame;
  }
  for (size_t k = fadeOut + kPeriod; k < heard.size(); k++) ASSERT_EQ(heard[k], 0.0) << k;
}

TEST_F(JackTest, MidiToTheVirtualInputReachesTheDeviceQueues)
{
  SinePlugin plug;
  iplugin::IPluginAPPHost host(&plug, iplugin::LibraryHostServices(iplugin::MidiApi::kJack));
  ASSERT_TRUE(host.InitState());
  ASSERT_TRUE(host.InitMidi());
  host.ProbeMidiIO();
  ASSERT_TRUE(host.SelectMIDIDevice(iplugin::IPluginAPPHost::kMidiInput, "virtual input"));

  RtMidiOut sender(RtMidi::UNIX_JACK, "ardelon4-test-sender");
  int port = -1;
  for (unsigned i = 0; i < sender.getPortCount(); i++)
    if (sender.getPortName(i).find("To Ardelon4") != std::string::npos) port = int(i);
  ASSERT_GE(port, 0) << "the host's virtual input port is not on the server";
  sender.openPort(unsigned(port));
  std::this_thread::sleep_for(100ms);

  const std::vector<std::vector<unsigned char>> messages = {
      {0x90, 60, 100}, {0xF8}, {0xC0, 7}, {0xF0, 0x7E, 0x01, 0x02, 0x03, 0xF7}, {0x80, 60, 0}};
  for (const auto& m : messages)
  {
    sender.sendMessage(&m);
    std::this_thread::sleep_for(10ms);
  }

  std::vector<iplugin::IMidiMsg> midi;
  std::vector<iplugin::SysExData> sysex;
  for (auto deadline = std::chrono::steady_clock::now() + 3s;
       std::chrono::steady_clock::now() < deadline && (midi.size() < 3 || sysex.empty());)
  {
    iplugin::IMidiMsg msg;
    while (plug.mMidi.Pop(msg)) midi.push_back(msg);
    iplugin::SysExData record;
    while (plug.mSysEx.Pop(record)) sysex.push_back(record);
    std::this_thread::sleep_for(10ms);
  }
  // The clock byte is filtered out; the rest arrives in order.
  ASSERT_EQ(midi.size(), 3u);
  EXPECT_EQ(midi[0].mStatus, 0x90);
  EXPECT_EQ(midi[0].mData1, 60);
  EXPECT_EQ(midi[0].mData2, 100);
  EXPECT_EQ(midi[1].mStatus, 0xC0);
  EXPECT_EQ(midi[1].mData1, 7);
  EXPECT_EQ(midi[1].mData2, 0);
  EXPECT_EQ(midi[2].mStatus, 0x80);
  ASSERT_EQ(sysex.size(), 1u);
  EXPECT_EQ(sysex[0].mSize, 6);
  EXPECT_EQ(sysex[0].mData[1], 0x7E);
  EXPECT_EQ(sysex[0].mData[5], 0xF7);
}

} // namespace
