// A JACK client of the tests with two input ports: it keeps what arrives on its first one and counts the frames
// that were not silent. Active and unconnected, it is a device the host can choose and connect its outputs to.
// It can note what a counter of the test said when the first sound arrived: on a server that runs a player before
// the clients it plays into, how far the player had got by then.
#pragma once

#include <RtAudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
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

  // periodFrames: the server's period. Tried a few times: the JACK clients of every server on the machine share one
  // folder of sockets named after the clients, so an opening fails when another process opens a client of the same
  // name at that moment (the audio library gives its probing clients one name everywhere).
  bool Start(unsigned periodFrames)
  {
    for (int attempt = 0; attempt < 3; attempt++)
    {
      if (StartOnce(periodFrames)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  }

  // Before Start: the counter to read in the first cycle with sound (it must outlive the recorder's stream).
  void NoteAtFirstSound(const std::atomic<long>* counter) { mCounter = counter; }

  // The first four seconds that arrived, and how many frames that is so far.
  std::vector<double> Samples() const { return {mSamples.begin(), mSamples.begin() + long(mCount.load())}; }
  size_t Frames() const { return mCount.load(std::memory_order_acquire); }
  size_t Capacity() const { return mSamples.size(); }
  // Frames with sound on the first port since the start, however long it ran.
  size_t Heard() const { return mHeard.load(std::memory_order_acquire); }
  // Where in Samples() the first cycle with sound begins, and the noted counter's value in that cycle; both -1
  // until sound came (or when it came after the first four seconds).
  long FirstSoundFrame() const { return mFirstSoundFrame.load(std::memory_order_acquire); }
  long NotedAtFirstSound() const { return mFirstSoundFrame.load(std::memory_order_acquire) < 0 ? -1 : mNoted; }

private:
  bool StartOnce(unsigned periodFrames)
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
      if (mAudio.isStreamOpen()) mAudio.closeStream();
      return false;
    }
  }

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
    if (loud > 0 && take > 0 && r->mFirstSoundFrame.load(std::memory_order_relaxed) < 0)
    {
      r->mNoted = r->mCounter ? r->mCounter->load(std::memory_order_acquire) : 0;
      r->mFirstSoundFrame.store(long(count), std::memory_order_release);
    }
    r->mHeard.fetch_add(loud, std::memory_order_release);
    return 0;
  }

  RtAudio mAudio{RtAudio::UNIX_JACK};
  std::string mName;
  std::vector<double> mSamples;
  std::atomic<size_t> mCount{0};
  std::atomic<size_t> mHeard{0};
  const std::atomic<long>* mCounter = nullptr;
  long mNoted = -1; // written once, before mFirstSoundFrame
  std::atomic<long> mFirstSoundFrame{-1};
};

} // namespace testsupport
