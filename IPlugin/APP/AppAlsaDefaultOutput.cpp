// Playing ALSA's "default" device through alsa-lib on an output thread of our own.
#include "IPlugin/APP/AppAlsaDefaultOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace iplugin
{

namespace
{
// The rates a listing asks the device about (a plug-in device takes any; these are those a stream is opened at).
constexpr unsigned kRatesAsked[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
// Writes in a row that failed after recovery: the device is gone (its sound server ended).
constexpr unsigned kFailingWritesToStop = 64;

// Opens "default" for playback; null when it does not open. Non-blocking for the probe: a sound server's plug-in
// that cannot reach its server must not hold up the listing.
snd_pcm_t* OpenDefault(int mode)
{
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, AlsaDefaultOutput::kDeviceName, SND_PCM_STREAM_PLAYBACK, mode) < 0) return nullptr;
  return pcm;
}
} // namespace

struct AlsaDefaultOutput::Impl
{
  snd_pcm_t* mPcm = nullptr;
  snd_pcm_format_t mFormat = SND_PCM_FORMAT_FLOAT_LE;
  unsigned mChannels = 0, mRate = 0, mPeriod = 0, mQueued = 0; // mQueued: frames the device holds
  AudioDriverCallback mCallback = nullptr;
  void* mUser = nullptr;
  std::thread mThread;
  std::atomic<bool> mRunning{false};
  std::atomic<bool> mFailed{false};

  void Run();
  void Stop()
  {
    mRunning = false;
    if (mThread.joinable()) mThread.join();
  }
};

bool AlsaDefaultOutput::Probe(AudioDeviceInfo& info)
{
  snd_pcm_t* pcm = OpenDefault(SND_PCM_NONBLOCK);
  if (!pcm) return false;
  snd_pcm_hw_params_t* params = nullptr;
  snd_pcm_hw_params_alloca(&params);
  unsigned channels = 0;
  const bool asked =
      snd_pcm_hw_params_any(pcm, params) >= 0 && snd_pcm_hw_params_get_channels_max(params, &channels) >= 0;
  info = AudioDeviceInfo();
  info.mName = kDeviceName;
  info.mOutputChannels = asked ? channels : 0;
  for (unsigned rate : kRatesAsked)
    if (asked && snd_pcm_hw_params_test_rate(pcm, params, rate, 0) == 0) info.mSampleRates.push_back(rate);
  info.mProbed = info.mOutputChannels > 0 && !info.mSampleRates.empty();
  info.mIsDefaultOutput = info.mProbed;
  snd_pcm_close(pcm);
  return info.mProbed;
}

AlsaDefaultOutput::AlsaDefaultOutput() : mImpl(std::make_unique<Impl>()) {}

AlsaDefaultOutput::~AlsaDefaultOutput()
{
  Close();
}

bool AlsaDefaultOutput::Open(unsigned nOutputs, unsigned sampleRate, unsigned& bufferFrames, unsigned periods,
                             AudioDriverCallback callback, void* user)
{
  Close();
  if (nOutputs == 0 || bufferFrames == 0 || !callback) return false;
  snd_pcm_t* pcm = OpenDefault(0);
  if (!pcm) return false;
  snd_pcm_hw_params_t* params = nullptr;
  snd_pcm_hw_params_alloca(&params);
  snd_pcm_uframes_t period = bufferFrames;
  snd_pcm_uframes_t queue = snd_pcm_uframes_t(bufferFrames) * std::max(2u, periods);
  // 32-bit floats where the device takes them (every plug-in device converts), else 16-bit integers.
  snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
  const bool set = snd_pcm_hw_params_any(pcm, params) >= 0 &&
                   snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
                   (snd_pcm_hw_params_set_format(pcm, params, format) >= 0 ||
                    snd_pcm_hw_params_set_format(pcm, params, format = SND_PCM_FORMAT_S16_LE) >= 0) &&
                   snd_pcm_hw_params_set_channels(pcm, params, nOutputs) >= 0 &&
                   snd_pcm_hw_params_set_rate(pcm, params, sampleRate, 0) >= 0 &&
                   snd_pcm_hw_params_set_period_size_near(pcm, params, &period, nullptr) >= 0 &&
                   snd_pcm_hw_params_set_buffer_size_near(pcm, params, &queue) >= 0 &&
                   snd_pcm_hw_params(pcm, params) >= 0 &&
                   snd_pcm_hw_params_get_period_size(params, &period, nullptr) >= 0 &&
                   snd_pcm_hw_params_get_buffer_size(params, &queue) >= 0 && period > 0;
  if (!set)
  {
    fprintf(stderr, "\nALSA: the default device does not play %u channels at %u Hz\n\n", nOutputs, sampleRate);
    snd_pcm_close(pcm);
    return false;
  }
  Impl& s = *mImpl;
  s.mPcm = pcm;
  s.mFormat = format;
  s.mChannels = nOutputs;
  s.mRate = sampleRate;
  s.mPeriod = unsigned(period);
  s.mQueued = unsigned(queue);
  s.mCallback = callback;
  s.mUser = user;
  s.mFailed = false;
  bufferFrames = s.mPeriod;
  return true;
}

bool AlsaDefaultOutput::Start()
{
  Impl& s = *mImpl;
  if (!s.mPcm || s.mRunning) return false;
  if (snd_pcm_prepare(s.mPcm) < 0) return false;
  s.mFailed = false;
  s.mRunning = true;
  s.mThread = std::thread([&s] { s.Run(); });
  // Real-time scheduling where the system grants it (as the library's streams ask for it); without it the thread
  // runs at normal priority, which the queue's length allows for.
  sched_param priority{};
  priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(s.mThread.native_handle(), SCHED_FIFO, &priority);
  return true;
}

void AlsaDefaultOutput::Abort()
{
  Impl& s = *mImpl;
  s.Stop();
  if (s.mPcm) snd_pcm_drop(s.mPcm);
}

void AlsaDefaultOutput::Close()
{
  Impl& s = *mImpl;
  Abort();
  if (s.mPcm) snd_pcm_close(s.mPcm);
  s.mPcm = nullptr;
}

bool AlsaDefaultOutput::IsOpen() const
{
  return mImpl->mPcm != nullptr;
}

bool AlsaDefaultOutput::IsRunning() const
{
  return mImpl->mRunning;
}

bool AlsaDefaultOutput::Failed() const
{
  return mImpl->mFailed;
}

void AlsaDefaultOutput::Impl::Run()
{
  using Clock = std::chrono::steady_clock;
  std::vector<double> planar(size_t(mPeriod) * mChannels);
  std::vector<float> floats(mFormat == SND_PCM_FORMAT_FLOAT_LE ? planar.size() : 0);
  std::vector<int16_t> shorts(mFormat == SND_PCM_FORMAT_FLOAT_LE ? 0 : planar.size());
  // A device that takes samples faster than it plays them (a "null" or file device) would have the thread render
  // as fast as it can: writing is held to at most one queue ahead of the clock.
  const auto started = Clock::now();
  const double queueSeconds = double(mQueued) / mRate;
  uint64_t written = 0;
  unsigned failing = 0;
  while (mRunning)
  {
    mCallback(planar.data(), nullptr, mPeriod, mUser);
    for (unsigned i = 0; i < mPeriod; i++)
      for (unsigned c = 0; c < mChannels; c++)
      {
        const double x = std::clamp(planar[size_t(c) * mPeriod + i], -1.0, 1.0);
        if (!floats.empty())
          floats[size_t(i) * mChannels + c] = float(x);
        else
          shorts[size_t(i) * mChannels + c] = int16_t(std::lrint(x * 32767.0));
      }
    const char* data = floats.empty() ? static_cast<const char*>(static_cast<const void*>(shorts.data()))
                                      : static_cast<const char*>(static_cast<const void*>(floats.data()));
    const size_t frameBytes = mChannels * (floats.empty() ? sizeof(int16_t) : sizeof(float));
    snd_pcm_uframes_t left = mPeriod;
    while (left > 0 && mRunning)
    {
      snd_pcm_sframes_t n = snd_pcm_writei(mPcm, data + (mPeriod - left) * frameBytes, left);
      // An underrun (or a suspend) is recovered from and the rest written; anything else counts toward a gone device.
      if (n < 0) n = snd_pcm_recover(mPcm, int(n), 1);
      if (n < 0)
      {
        if (++failing >= kFailingWritesToStop)
        {
          fprintf(stderr, "\nALSA: the default device takes no more samples: %s\n\n", snd_strerror(int(n)));
          mFailed = true;
          mRunning = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
      }
      failing = 0;
      left -= snd_pcm_uframes_t(n);
    }
    written += mPeriod;
    const auto due = started + std::chrono::duration<double>(double(written) / mRate - queueSeconds);
    if (mRunning && Clock::now() < due) std::this_thread::sleep_until(due);
  }
}

} // namespace iplugin
