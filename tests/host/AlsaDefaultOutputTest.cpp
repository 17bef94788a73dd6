// The library drivers on ALSA on a machine without a sound card, whose default device is made of plug-ins with no
// control device beside it (here a file device from the user's ~/.asoundrc): the default is listed, and the host's
// stream plays through it.
#include "IPlugin/APP/IPluginAPPHost.h"
#include "tests/host/FakeDevices.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace
{

using testsupport::SinePlugin;

constexpr uint32_t kAlsa = 3;     // the driver type
constexpr uint32_t kRate = 48000; // the stored rate, which the file device takes
constexpr uint32_t kFrames = 512; // the stored buffer size
constexpr double kPlaySeconds = 0.5;
constexpr double kTolerance = 1e-6;         // the device takes 32-bit floats
constexpr double kQueueSlackSeconds = 0.25; // a queue of about 30 ms, and the close's fade-out and silent buffers

TEST(AlsaDefaultOutput, ADefaultWithoutAControlDeviceIsListedAndPlaysTheStream)
{
  testsupport::TempFolder home;
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  const std::string played = home / "played.raw";
  std::ofstream(home / ".asoundrc") << "pcm.!default { type file slave.pcm null file \"" << played
                                    << "\" format raw }\n";

  SinePlugin plug;
  iplugin::IPluginAPPHost host(&plug, iplugin::LibraryHostServices(iplugin::MidiApi::kJack));
  ASSERT_TRUE(host.InitState());
  host.mSettings.mDriverType = kAlsa;
  host.mSettings.mAudioSampleRate = kRate;
  host.mSettings.mBufferFrames = kFrames;
  ASSERT_TRUE(host.TryToChangeAudioDriverType());
  host.ProbeAudioIO();
  if (!host.mDeviceNames.empty() && host.mDeviceNames != std::vector<std::string>{"default"})
    GTEST_SKIP() << "this machine's ALSA lists devices of its own (a sound card)";
  ASSERT_EQ(host.mDeviceNames, std::vector<std::string>{"default"}) << "the default device is not listed";
  EXPECT_EQ(host.mOutputDeviceIds, std::vector<uint32_t>{0});
  EXPECT_EQ(host.mDefaultOutputDevice, 0);
  EXPECT_TRUE(host.mInputDeviceIds.empty());

  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(host.TryToChangeAudio());
  EXPECT_EQ(host.mSettingsInUse.mAudioSampleRate, kRate);
  std::this_thread::sleep_for(std::chrono::duration<double>(kPlaySeconds));
  host.CloseAudio();
  const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(host.IsStreamOpen());

  // Interleaved stereo: frame k holds the sine's frame k on both channels once the first buffer's fade-in is over.
  std::ifstream in(played, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  const size_t frames = samples.size() / 2;
  ASSERT_GE(frames, size_t(0.5 * kPlaySeconds * kRate)) << "the stream played too little";
  // A device that takes samples at once must not have the stream render ahead of the clock.
  EXPECT_LE(frames, size_t((ran + kQueueSlackSeconds) * kRate)) << "the stream ran ahead of real time";
  // The stream stopped after silent buffers, which carried its fade-out buffer out of the device's queue.
  size_t sounding = frames;
  while (sounding > 0 && samples[2 * sounding - 2] == 0.0f && samples[2 * sounding - 1] == 0.0f) sounding--;
  EXPECT_GE(frames - sounding, size_t(host.mDeviceBufferFrames)) << "the stream stopped right after its fade-out";
  size_t wrong = 0;
  for (size_t k = host.mDeviceBufferFrames; k + 2 * host.mDeviceBufferFrames < sounding; k++)
    for (int c = 0; c < 2; c++)
      if (std::fabs(samples[2 * k + size_t(c)] - SinePlugin::Sample(long(k))) > kTolerance) wrong++;
  EXPECT_EQ(wrong, 0u) << "samples that are not the stream's, in its order";
}

} // namespace
