// A JACK client of the tests with two input ports: it keeps what arrives on its first one and counts the frames
// that were not silent. Active and unconnected, it is a device the host can choose and connect its outputs to.
#pragma once

#include <RtAudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace testsupport
{

class JackRecorder
{
public:
  static constexpr const char* kName = "ardelon4-test-recorder";

  explicit JackRecorder(const char* name = kName) : mName(name), mSamples(44100 * 4) {}
  ~JackRecorder()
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
  JackRecorder(const JackRecorder&) = delete;
  JackRecorder& operator=(const JackRecorder&) = delete;

  // periodFrames: the server's period.
  bool Start(unsigned periodFrames)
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
      options.streamName = mName;
      unsigned frames = periodFrames;
      mAudio.openStream(nullptr, &in, RTAUDIO_FLOAT64, 44100, &frames, &JackRecorder::Callback, this, &options);
      mAudio.startStream();
      return true;
    }
    catch (const RtAudioError& e)
    {
      e.printMessage();
      return false;
    }
  }

  // The first four seconds that arrived.
  std::vector<double> Samples() const { return {mSamples.begin(), mSamples.begin() + long(mCount.load())}; }
  // Frames with sound on the first port since the start, however long it ran.
  size_t Heard() const { return mHeard.load(std::memory_order_acquire); }

private:
  static int Callback(void*, void* input, unsigned n, double, RtAudioStreamStatus, void* self)
  {
    auto* r = static_cast<JackRecorder*>(self);
    const auto* samples = static_cast<const double*>(input);
    const size_t count = r->mCount.load(std::memory_order_relaxed);
    const size_t take = std::min<size_t>(n, r->mSamples.size() - count);
    std::copy_n(samples, take, r->mSamples.begin() + long(count));
    r->mCount.store(count + take, std::memory_order_release);
    size_t loud = 0;
    for (unsigned i = 0; i < n; i++) loud += std::fabs(samples[i]) >= 1e-9;
    r->mHeard.fetch_add(loud, std::memory_order_release);
    return 0;
  }

  RtAudio mAudio{RtAudio::UNIX_JACK};
  std::string mName;
  std::vector<double> mSamples;
  std::atomic<size_t> mCount{0};
  std::atomic<size_t> mHeard{0};
};

} // namespace testsupport
