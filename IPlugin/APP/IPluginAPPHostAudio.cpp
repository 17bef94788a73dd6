// The host's audio side: driver, device lists, opening and closing the stream, and the audio callback.
#include "IPlugin/APP/IPluginAPPHost.h"

#include "platform/platform_App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace iplugin
{

namespace
{
constexpr const char* kUnusableDevice = "Generic Low Latency ASIO Driver";
constexpr int kFadeOutPollMs = 10;
// A stalled stream must not hang the application: the fade-out, and the silent buffers that carry it out of the
// device, are awaited for two device buffers more than those and this much time, then the stream is stopped anyway.
constexpr int kFadeOutGraceMs = 200;
constexpr const char* kSoundcardMessage = "Please check your soundcard settings in Preferences";
constexpr unsigned kStreamWatchMs = 500;
// A running stream that has not been called for this long, and for four of its buffers, has stopped playing: its
// sound server stalls, or dropped it without closing it (a JACK server whose buffer size was changed).
constexpr double kStreamSilentSeconds = 2.0;
constexpr double kStreamSilentBuffers = 4.0;

// The library reports "maker: device"; the host names devices by what follows the last ": ".
std::string DisplayName(const std::string& name)
{
  const size_t sep = name.rfind(": ");
  if (name.size() < 2 || sep == std::string::npos) return name;
  return name.substr(sep + 2);
}

int FindName(const std::vector<std::string>& names, const char* name)
{
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == name) return int(i);
  return -1;
}

void FlushDenormals()
{
#if defined(__SSE__)
  _mm_setcsr(_mm_getcsr() | 0x8040); // flush-to-zero and denormals-are-zero
#endif
}
} // namespace

bool IPluginAPPHost::TryToChangeAudioDriverType()
{
  CloseAudio();
  mListedDriver.reset();
  mListingOtherType = false;
  mAudioDriver.reset();
  if (mServices.mMakeAudioDriver) mAudioDriver = mServices.mMakeAudioDriver(mSettings.mDriverType);
  mDriverTypeInUse = mSettings.mDriverType;
  return mAudioDriver != nullptr;
}

void IPluginAPPHost::ListDriverType(uint32_t driverType)
{
  mSettings.mDriverType = driverType;
  mListedDriver.reset();
  mListingOtherType = !(mAudioDriver && driverType == mDriverTypeInUse);
  if (mListingOtherType && mServices.mMakeAudioDriver) mListedDriver = mServices.mMakeAudioDriver(driverType);
  ProbeAudioIO();
}

bool IPluginAPPHost::IsStreamOpen() const
{
  return !mOpeningDevices && !mStreamSilent && mAudioDriver && mAudioDriver->IsStreamOpen();
}

void IPluginAPPHost::ProbeAudioIO()
{
  printf("\nRtAudio Version %s\n", mServices.mAudioLibraryVersion ? mServices.mAudioLibraryVersion().c_str() : "");
  mInputDeviceIds.clear();
  mOutputDeviceIds.clear();
  mDeviceNames.clear();
  // A default found by an earlier probe may be gone, or belong to another driver, now.
  mDefaultInputDevice = -1;
  mDefaultOutputDevice = -1;
  AudioDriver* driver = ListingDriver();
  if (!driver) return;
  driver->Refresh();

  const unsigned count = driver->GetDeviceCount();
  for (unsigned i = 0; i < count; i++)
  {
    AudioDeviceInfo info;
    if (!driver->GetDeviceInfo(i, info)) info.mProbed = false;
    const std::string name = DisplayName(info.mName);
    mDeviceNames.push_back(name);
    if (!info.mProbed || name == kUnusableDevice)
    {
      printf("%s: Probe Status = Unsuccessful\n", name.c_str());
      continue;
    }
    if (info.mInputChannels > 0) mInputDeviceIds.push_back(i);
    if (info.mOutputChannels > 0) mOutputDeviceIds.push_back(i);
    if (info.mIsDefaultInput) mDefaultInputDevice = int(i);
    if (info.mIsDefaultOutput) mDefaultOutputDevice = int(i);
  }
  fflush(stdout);
}

bool IPluginAPPHost::TryToChangeAudio()
{
  if (mListingOtherType)
  {
    // The driver type chosen in Preferences takes the stream now; the lists already name its devices.
    CloseAudio();
    mAudioDriver = std::move(mListedDriver);
    mDriverTypeInUse = mSettings.mDriverType;
    mListingOtherType = false;
  }
  // Opening the devices again brings back the MIDI ports a stopped sound server took with it.
  ReopenLostMidiPorts();
  int inputId = FindName(mDeviceNames, mSettings.mAudioInDevice.Get());
  int outputId = FindName(mDeviceNames, mSettings.mAudioOutDevice.Get());
  bool tookDefault = false, missing = false;
  // An instrument takes no sound in: it plays on a machine or sound server without any input (a JACK server without
  // capture ports), and the input device is then only remembered for Preferences.
  const bool needsInput = StreamTakesInput();

  auto resolve = [&](int& id, int defaultId, const std::vector<uint32_t>& ids, KIT_String& stored, bool needed)
  {
    if (id != -1) return;
    if (defaultId < 0)
    {
      missing = missing || needed;
      return;
    }
    id = defaultId;
    tookDefault = true;
    if (!ids.empty()) stored.Set(GetAudioDeviceName(defaultId).c_str());
  };
  resolve(inputId, mDefaultInputDevice, mInputDeviceIds, mSettings.mAudioInDevice, needsInput);
  resolve(outputId, mDefaultOutputDevice, mOutputDeviceIds, mSettings.mAudioOutDevice, true);

  if (tookDefault) UpdateINI();
  if (missing || (needsInput && inputId < 0) || outputId < 0)
  {
    ReportAudioUnavailable(!mAudioDriver  ? "no sound system answered"
                           : outputId < 0 ? "no output device found"
                                          : "no input device found");
    return false;
  }

  // A rate or buffer size the devices do not take (a sound server runs at its own rate, whatever a fresh
  // settings file says) gives way to what they offer; what opened is kept.
  const uint32_t storedRate = mSettings.mAudioSampleRate, storedFrames = mSettings.mBufferFrames;
  std::vector<uint32_t> sizes{storedFrames};
  if (storedFrames != kDefaultBufferFrames) sizes.push_back(kDefaultBufferFrames);
  const uint32_t inputDevice = inputId < 0 ? kNoAudioDevice : uint32_t(inputId);
  const std::vector<uint32_t> rates = RatesToTry(inputDevice, uint32_t(outputId), storedRate);
  for (uint32_t frames : sizes)
  {
    for (uint32_t rate : rates)
    {
      mSettings.mAudioSampleRate = rate;
      mSettings.mBufferFrames = frames;
      if (!InitAudio(inputDevice, uint32_t(outputId), rate, frames)) continue;
      if (rate != storedRate || frames != storedFrames) UpdateINI();
      ReportAudioRunning();
      return true;
    }
  }
  mSettings.mAudioSampleRate = storedRate;
  mSettings.mBufferFrames = storedFrames;
  ReportAudioUnavailable(GetAudioDeviceName(outputId) + " did not open");
  return false;
}

void IPluginAPPHost::ShowStatus(const std::string& text)
{
  mAudioStatus = text;
  ShowDevicesLine();
}

void IPluginAPPHost::ShowDevicesLine()
{
  if (!mServices.mShowStatus) return;
  // While the devices open, the MIDI input's note is the opener's to write: the line names the audio alone.
  const std::string line = mOpeningDevices || mMidiInStatus.empty() ? mAudioStatus
                           : mAudioStatus.empty()                   ? mMidiInStatus
                                                                    : mAudioStatus + " · " + mMidiInStatus;
  mServices.mShowStatus(line.c_str());
}

void IPluginAPPHost::ReportAudioRunning()
{
  // The opener's stream is not started yet: FinishOpeningDevices reports it once it runs.
  if (mOpeningDevices) return;
  ShowStatus(RunningStatus());
  WatchStream();
}

std::string IPluginAPPHost::RunningStatus() const
{
  std::string text = "Audio: ";
  const std::string system = mAudioDriver ? mAudioDriver->SystemName() : std::string();
  text += system.empty() ? mSettingsInUse.mAudioOutDevice.Get() : system;
  text += ", " + std::to_string(mSettingsInUse.mAudioSampleRate) + " Hz, " + std::to_string(mDeviceBufferFrames);
  return text;
}

void IPluginAPPHost::WatchStream()
{
  mStreamSilent = false;
  mWatchedCallbacks = mCallbacks.load(std::memory_order_relaxed);
  mLastCallbackSeen = std::chrono::steady_clock::now();
  mSilentChecks = 0;
  mStreamWatch = std::make_unique<platform::Timer>([this] { CheckStream(); }, kStreamWatchMs, true);
}

void IPluginAPPHost::CheckStream()
{
  if (mOpeningDevices) return;
  if (!mAudioDriver || !mAudioDriver->IsStreamOpen() || mAudioDriver->DeviceFailed())
  {
    mStreamSilent = false;
    // A stream its failed device stopped is closed, so that Apply or OK opens one anew.
    const bool failed = mAudioDriver && mAudioDriver->IsStreamOpen();
    if (failed) CloseAudio();
    ReportAudioUnavailable(failed ? "the device stopped taking sound" : "the sound server closed the stream");
    return;
  }
  // Only the library's stream can tell whether it is still called, and asking the server could block the window
  // on a server that stalls: the callbacks are counted instead.
  const uint32_t calls = mCallbacks.load(std::memory_order_relaxed);
  const auto now = std::chrono::steady_clock::now();
  if (calls != mWatchedCallbacks || !mAudioDriver->IsStreamRunning())
  {
    mWatchedCallbacks = calls;
    mLastCallbackSeen = now;
    mSilentChecks = 0;
    // A server that stalled and goes on plays the stream again.
    if (std::exchange(mStreamSilent, false)) ShowStatus(RunningStatus());
    return;
  }
  const double rate = std::max(kLowestSampleRate, mSettingsInUse.mAudioSampleRate);
  const double limit = std::max(kStreamSilentSeconds, kStreamSilentBuffers * mDeviceBufferFrames / rate);
  // Both the time and the watch's own checks count: after the machine wakes from sleep the first check finds a long
  // time without calls before the stream has been called again, which is no fault of the stream.
  ++mSilentChecks;
  const bool checkedLongEnough = mSilentChecks * (kStreamWatchMs / 1000.0) >= limit;
  if (mStreamSilent || !checkedLongEnough || std::chrono::duration<double>(now - mLastCallbackSeen).count() < limit)
    return;
  // The stream stays open (closing it would wait on a stalled server) and the watch goes on; OK in Preferences
  // opens it again. The message waits for the user outside the watch, so that the status line follows a server
  // that goes on meanwhile.
  mStreamSilent = true;
  ShowStatus("Audio device unavailable: the sound server stopped the stream");
  platform::RunOnMainThread(
      [this, alive = std::weak_ptr<int>(mLifeToken)]
      {
        if (alive.lock() && mServices.mShowMessage) mServices.mShowMessage(kSoundcardMessage, "Error");
      });
}

void IPluginAPPHost::ReportAudioUnavailable(const std::string& why)
{
  if (mOpeningDevices)
  {
    // The opener keeps off the window layer: FinishOpeningDevices tells the user.
    mOpenFailure = why;
    return;
  }
  if (mStreamWatch) mStreamWatch->Stop();
  // The window says what is wrong before the message asks the user to act on it.
  ShowStatus("Audio device unavailable: " + why);
  if (mServices.mShowMessage) mServices.mShowMessage(kSoundcardMessage, "Error");
}

std::vector<uint32_t> IPluginAPPHost::RatesToTry(uint32_t inputDevice, uint32_t outputDevice, uint32_t stored) const
{
  AudioDeviceInfo out, in;
  std::vector<uint32_t> offered;
  if (mAudioDriver && mAudioDriver->GetDeviceInfo(outputDevice, out) && out.mProbed)
    offered.assign(out.mSampleRates.begin(), out.mSampleRates.end());
  // The input device counts only when the stream has inputs.
  if (StreamTakesInput() && mAudioDriver && mAudioDriver->GetDeviceInfo(inputDevice, in) && in.mProbed &&
      !in.mSampleRates.empty())
    std::erase_if(offered, [&](uint32_t r)
                  { return std::find(in.mSampleRates.begin(), in.mSampleRates.end(), r) == in.mSampleRates.end(); });
  auto offers = [&](uint32_t r)
  { return offered.empty() || std::find(offered.begin(), offered.end(), r) != offered.end(); };
  std::vector<uint32_t> rates;
  auto add = [&](uint32_t r)
  {
    if (r >= kLowestSampleRate && r <= kHighestSampleRate && std::find(rates.begin(), rates.end(), r) == rates.end())
      rates.push_back(r);
  };
  if (offers(stored)) add(stored);
  if (out.mPreferredSampleRate && offers(out.mPreferredSampleRate)) add(out.mPreferredSampleRate);
  for (uint32_t r : offered) add(r);
  add(stored); // last, for a device that takes more than it lists
  return rates;
}

bool IPluginAPPHost::InitAudio(uint32_t inputDevice, uint32_t outputDevice, uint32_t sampleRate, uint32_t bufferFrames)
{
  CloseAudio();
  if (!mAudioDriver || !mPlug) return false;
  // Neither the plug-in nor the driver is handed a rate or size no stream can have.
  if (sampleRate < kLowestSampleRate || sampleRate > kHighestSampleRate || bufferFrames == 0 ||
      bufferFrames > kLargestBufferFrames)
    return false;
  const int nIn = std::max(mPlug->NInputChannels(), 0);
  const int nOut = std::max(mPlug->NOutputChannels(), 0);
  // A stream without inputs opens no input side: its input device may be none, or gone, and is not looked for.
  if (nIn > 0 && (inputDevice == kNoAudioDevice || !FindMovedDevice(inputDevice))) return false;
  if (!FindMovedDevice(outputDevice)) return false;

  mDeviceBufferFrames = bufferFrames;
  mStreamRate = double(sampleRate);
  mStreamOnJack = mAudioDriver->RunsOnJack();
  mMidiTimeline.Reset();
  mSubBlockPos = 0;
  mFirstCallbackDone = 0;
  mFadeOutRequested = false;
  mFadeOutDone = false;
  mBuffersAfterFadeOut = 0;

  unsigned granted = bufferFrames;
  if (!mAudioDriver->OpenStream(outputDevice, unsigned(nOut), inputDevice, unsigned(nIn), sampleRate, granted,
                                &IPluginAPPHost::AudioThunk, this))
    return false;
  mDeviceBufferFrames = granted;

  // Sized while the stream is open but not yet started: the callback never sees them change.
  mInputChannelPtrs.assign(size_t(nIn), nullptr);
  mOutputChannelPtrs.assign(size_t(nOut), nullptr);
  mCarryIn.assign(size_t(nIn) * kSubBlockFrames, 0.0);
  mCarryOut.assign(size_t(nOut) * kSubBlockFrames, 0.0);
  mCarrying = granted % kSubBlockFrames != 0;

  // The opener thread leaves the plug-in and the start to the main thread (FinishOpeningDevices).
  return mOpeningDevices || StartOpenedStream();
}

bool IPluginAPPHost::FindMovedDevice(uint32_t& index)
{
  // A sound server's clients come and go, and the driver numbers devices by their place in its list as it is now:
  // a device named at the last probe that no longer sits at its number is looked for again by name. Checked with
  // the stream closed, as the host's own stream is one of those clients.
  const std::string name = GetAudioDeviceName(int(index));
  if (name.empty()) return true; // not from a probe: the caller's number stands
  AudioDeviceInfo info;
  if (index < mAudioDriver->GetDeviceCount() && mAudioDriver->GetDeviceInfo(index, info) &&
      DisplayName(info.mName) == name)
    return true;
  ProbeAudioIO();
  const int found = FindName(mDeviceNames, name.c_str());
  if (found < 0) return false; // gone from the server
  index = uint32_t(found);
  return true;
}

void IPluginAPPHost::CloseAudio()
{
  // The host's own closing is no news for the status line.
  if (mStreamWatch) mStreamWatch->Stop();
  mStreamSilent = false;
  if (!mAudioDriver || !mAudioDriver->IsStreamOpen()) return;
  if (mAudioDriver->IsStreamRunning())
  {
    // Stopping the stream drops what the device still holds of it: the faded buffer is heard only once enough
    // silent ones have followed it out, and the stream stops after them instead of cutting the sound off.
    const uint32_t ahead = mAudioDriver->BuffersHeldAhead();
    mFadeOutRequested = true;
    const double rate = std::max(kLowestSampleRate, mSettingsInUse.mAudioSampleRate);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFadeOutGraceMs) +
                       std::chrono::milliseconds(int64_t(1000.0 * (2 + ahead) * mDeviceBufferFrames / rate));
    while (!(mFadeOutDone && mBuffersAfterFadeOut >= ahead) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(kFadeOutPollMs));
    mAudioDriver->AbortStream();
  }
  mAudioDriver->CloseStream();
}

std::string IPluginAPPHost::GetAudioDeviceName(int index) const
{
  return index >= 0 && size_t(index) < mDeviceNames.size() ? mDeviceNames[size_t(index)] : std::string();
}

int IPluginAPPHost::GetAudioDeviceIdx(const char* name) const
{
  return name ? FindName(mDeviceNames, name) : -1;
}

void IPluginAPPHost::AudioThunk(double* output, double* input, unsigned nFrames, void* host)
{
  static_cast<IPluginAPPHost*>(host)->AudioCallback(output, input, nFrames);
}

void IPluginAPPHost::ApplyFades(double* buffer, int nChannels, unsigned nFrames, bool down)
{
  if (!buffer || nChannels <= 0 || nFrames == 0) return;
  const double n = double(nFrames);
  for (int c = 0; c < nChannels; c++)
  {
    double* channel = buffer + size_t(c) * nFrames;
    for (unsigned i = 0; i < nFrames; i++) channel[i] *= (down ? double(nFrames - 1 - i) : double(i)) / n;
  }
}

void IPluginAPPHost::AudioCallback(double* output, double* input, unsigned nFrames)
{
  FlushDenormals();
  const int nIn = int(mInputChannelPtrs.size());
  const int nOut = int(mOutputChannelPtrs.size());
  if (!output) nFrames = nOut > 0 ? 0 : nFrames;
  const bool fadeOut = mFadeOutRequested;

  if (mFadeOutDone)
  {
    if (output) memset(output, 0, sizeof(double) * size_t(nOut) * nFrames);
    mBuffersAfterFadeOut.fetch_add(1, std::memory_order_relaxed);
  }
  else if (mPlug)
  {
    CollectMidi(nFrames);
    const bool fade = mFirstCallbackDone == 0 || fadeOut;
    if (fade && input) ApplyFades(input, nIn, nFrames, fadeOut);
    // A device that hands out a size other than a whole number of blocks moves to the carry buffers for good.
    if (!mCarrying && nFrames % kSubBlockFrames != 0) mCarrying = true;
    if (mCarrying)
      RunBlocksCarried(output, input, nFrames);
    else
      RunBlocksInPlace(output, input, nFrames);
    if (fade) ApplyFades(output, nOut, nFrames, fadeOut);
  }
  if (fadeOut) mFadeOutDone = true;
  mFirstCallbackDone = 1;
  mCallbacks.fetch_add(1, std::memory_order_relaxed);
}

void IPluginAPPHost::RunBlocksInPlace(double* output, double* input, unsigned nFrames)
{
  const int nIn = int(mInputChannelPtrs.size());
  const int nOut = int(mOutputChannelPtrs.size());
  for (unsigned i = 0; i < nFrames; i += kSubBlockFrames)
  {
    for (int c = 0; c < nIn; c++) mInputChannelPtrs[size_t(c)] = input ? input + size_t(c) * nFrames + i : nullptr;
    for (int c = 0; c < nOut; c++) mOutputChannelPtrs[size_t(c)] = output + size_t(c) * nFrames + i;
    DeliverMidi(i, i + kSubBlockFrames);
    mPlug->AppProcess(nIn > 0 && input ? mInputChannelPtrs.data() : nullptr,
                      nOut > 0 ? mOutputChannelPtrs.data() : nullptr, kSubBlockFrames);
  }
  mSubBlockPos = 0;
}

void IPluginAPPHost::RunBlocksCarried(double* output, double* input, unsigned nFrames)
{
  const int nIn = int(mInputChannelPtrs.size());
  const int nOut = int(mOutputChannelPtrs.size());
  unsigned i = 0;
  while (i < nFrames)
  {
    mSubBlockPos %= kSubBlockFrames;
    if (mSubBlockPos == 0)
    {
      for (int c = 0; c < nIn; c++) mInputChannelPtrs[size_t(c)] = mCarryIn.data() + size_t(c) * kSubBlockFrames;
      for (int c = 0; c < nOut; c++) mOutputChannelPtrs[size_t(c)] = mCarryOut.data() + size_t(c) * kSubBlockFrames;
      // The block plays from frame i on, into the next buffer when it does not fit.
      DeliverMidi(i, i + kSubBlockFrames);
      mPlug->AppProcess(nIn > 0 ? mInputChannelPtrs.data() : nullptr, nOut > 0 ? mOutputChannelPtrs.data() : nullptr,
                        kSubBlockFrames);
    }
    const unsigned count = std::min(unsigned(kSubBlockFrames) - mSubBlockPos, nFrames - i);
    for (int c = 0; c < nOut; c++)
      memcpy(output + size_t(c) * nFrames + i, mCarryOut.data() + size_t(c) * kSubBlockFrames + mSubBlockPos,
             sizeof(double) * count);
    // The block just rendered took the previous 64 input frames; these wait for the next one.
    for (int c = 0; c < nIn; c++)
    {
      double* slot = mCarryIn.data() + size_t(c) * kSubBlockFrames + mSubBlockPos;
      if (input)
        memcpy(slot, input + size_t(c) * nFrames + i, sizeof(double) * count);
      else
        memset(slot, 0, sizeof(double) * count);
    }
    mSubBlockPos += count;
    i += count;
  }
}

} // namespace iplugin
