// Tests of the audio stream on fake drivers: whole 64-frame plug-in blocks for any device buffer size, the fades
// after a start and before a stop (heard before the stream stops), and a close that cannot hang on a stalled stream.
#include "tests/host/HostFixture.h"

#include <chrono>

namespace
{

using testsupport::Device;
using testsupport::FakeAudioDriver;
using testsupport::HostTest;
using testsupport::SinePlugin;

constexpr double kTolerance = 1e-12;

std::vector<iplugin::AudioDeviceInfo> Devices()
{
  return {Device("Duplex", 2, 2, true, true)};
}

// Plays frames of the plug-in's sine through buffers of n frames, driven by the test, and checks what comes out:
// the first buffer rises from silence, then the sine continues sample for sample.
TEST_F(HostTest, EveryBufferSizeGetsWholeBlocksAndAContinuousSine)
{
  for (unsigned n : {64u, 512u, 96u, 32u, 100u, 1u, 4097u})
  {
    mPlug.Configure(0, 2);
    auto host = MakeHost(Devices(), FakeAudioDriver::Mode::kManual, n);
    ASSERT_TRUE(host->TryToChangeAudioDriverType());
    ASSERT_TRUE(host->InitAudio(0, 0, 44100, 512));
    EXPECT_EQ(host->mDeviceBufferFrames, n);
    long frame = 0;
    for (int buffer = 0; buffer < 6; buffer++)
    {
      std::vector<double> out(2 * n, 7.0); // exactly the device buffer: a block past it is caught by ASan
      host->AudioCallback(out.data(), nullptr, n);
      for (unsigned c = 0; c < 2; c++)
        for (unsigned i = 0; i < n; i++)
        {
          const double gain = buffer == 0 ? double(i) / n : 1.0;
          ASSERT_NEAR(out[c * n + i], gain * SinePlugin::Sample(frame + i), kTolerance)
              << "n " << n << " buffer " << buffer << " frame " << i;
        }
      frame += n;
    }
    EXPECT_EQ(mPlug.mBadBlocks, 0);
  }
}

TEST_F(HostTest, CarriedBlocksLoseNoInput)
{
  const unsigned n = 96;
  mPlug.Configure(1, 1); // copies its input to its output
  auto host = MakeHost(Devices(), FakeAudioDriver::Mode::kManual, n);
  ASSERT_TRUE(host->TryToChangeAudioDriverType());
  ASSERT_TRUE(host->InitAudio(0, 0, 44100, 512));
  std::vector<double> heard, played;
  for (int buffer = 0; buffer < 5; buffer++)
  {
    std::vector<double> in(n), out(n);
    for (unsigned i = 0; i < n; i++) in[i] = 1.0 + double(buffer * n + i);
    host->AudioCallback(out.data(), in.data(), n);
    for (unsigned i = 0; i < n; i++) played.push_back(in[i]); // as faded by the host
    heard.insert(heard.end(), out.begin(), out.end());
  }
  // Each frame comes out one block (64 frames) later, none dropped; the first buffer's output is faded in.
  for (size_t k = 0; k < heard.size(); k++)
  {
    const double gain = k < n ? double(k) / n : 1.0;
    const double expected = k < 64 ? 0.0 : gain * played[k - 64];
    ASSERT_NEAR(heard[k], expected, kTolerance) << k;
  }
}

TEST_F(HostTest, ClosingFadesOutAndThenStaysSilent)
{
  // A device that holds buffers ahead of what is heard (a sound server's queue) drops them when the stream stops.
  struct Case
  {
    unsigned n, ahead;
  };
  for (const Case c : {Case{64, 1}, Case{96, 1}, Case{64, 40}})
  {
    SCOPED_TRACE(std::to_string(c.n) + " frames, " + std::to_string(c.ahead) + " held ahead");
    const unsigned n = c.n;
    mStream.mBuffersHeldAhead = c.ahead;
    mStream.mBuffers.clear();
    mPlug.Configure(0, 2);
    auto host = MakeHost(Devices(), FakeAudioDriver::Mode::kThreaded, n);
    ASSERT_TRUE(host->TryToChangeAudioDriverType());
    ASSERT_TRUE(host->InitAudio(0, 0, 44100, 512));
    // Let the stream play a few buffers; a loaded machine may take a while to schedule its thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
      {
        std::lock_guard<std::mutex> lock(mStream.mMutex);
        if (mStream.mBuffers.size() >= 3) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    host->CloseAudio();

    // The fade-out buffer is the last one the plug-in played into; everything after it is silent.
    std::lock_guard<std::mutex> lock(mStream.mMutex);
    const auto& buffers = mStream.mBuffers;
    ASSERT_GE(buffers.size(), 3u);
    const long played = mPlug.mFrame;
    size_t fadeOut = 0;
    long frame = 0;
    for (size_t b = 0; b < buffers.size() && frame + long(n) <= played; b++, frame += n) fadeOut = b;
    ASSERT_GT(fadeOut, 0u);
    frame = long(fadeOut) * n;
    for (unsigned i = 0; i < n; i++)
      ASSERT_NEAR(buffers[fadeOut][i], double(n - 1 - i) / n * SinePlugin::Sample(frame + i), kTolerance) << i;
    for (size_t b = fadeOut + 1; b < buffers.size(); b++)
      for (double v : buffers[b]) ASSERT_EQ(v, 0.0);
    // The stream stopped only once the fade-out had left the device, silent buffers behind it.
    EXPECT_GE(mStream.mBuffersAtStop, fadeOut + 1 + c.ahead);
  }
}

TEST_F(HostTest, AStalledStreamStillCloses)
{
  // Also when the device holds many buffers ahead, whose silent followers the close would wait for.
  for (unsigned ahead : {1u, 40u})
  {
    mStream.mBuffersHeldAhead = ahead;
    auto host = MakeHost(Devices(), FakeAudioDriver::Mode::kStalled, 512);
    ASSERT_TRUE(host->TryToChangeAudioDriverType());
    ASSERT_TRUE(host->InitAudio(0, 0, 44100, 512));
    const auto start = std::chrono::steady_clock::now();
    host->CloseAudio();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << ahead;
  }
}

} // namespace
