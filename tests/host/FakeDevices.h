// Test doubles of the host's drivers and plug-in: scripted device lists, a stream that calls back from its own
// thread (or only when the test drives it), MIDI clients that log what they were asked, and a sine plug-in.
#pragma once

#include "IPlugin/APP/AppDrivers.h"
#include "IPlugin/APP/AppProcessor.h"
#include "IPlugin/Core/TransferQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{

// Writes sin(2 pi 440 k / 44100) for stream frame k into every output, or copies input 0 when it has one.
class SinePlugin : public iplugin::AppProcessor
{
public:
  explicit SinePlugin(int nInputs = 0, int nOutputs = 2) { Configure(nInputs, nOutputs); }
  void Configure(int nInputs, int nOutputs)
  {
    mInputs = nInputs;
    mOutputs = nOutputs;
    mFrame = 0;
    mBadBlocks = 0;
  }
  static double Sample(long k) { return std::sin(2.0 * std::numbers::pi * 440.0 * double(k) / 44100.0); }

  int NInputChannels() const override { return mInputs; }
  int NOutputChannels() const override { return mOutputs; }
  void PrepareForStream(int blockSize, double sampleRate) override
  {
    mBlockSize = blockSize;
    mSampleRate = sampleRate;
    mFrame = 0;
    mResets++;
  }
  void AppProcess(double** inputs, double** outputs, int nFrames) override
  {
    if (nFrames != 64 || mBlockSize != 64) mBadBlocks++;
    iplugin::IMidiMsg msg;
    while (mTakeMidiEachBlock && mMidi.Pop(msg)) mTaken.push_back(msg);
    for (int i = 0; i < nFrames; i++, mFrame++)
      for (int c = 0; c < mOutputs; c++) outputs[c][i] = mInputs > 0 ? inputs[0][i] : Sample(mFrame);
  }
  bool PushMidiFromDevice(const iplugin::IMidiMsg& msg) override
  {
    if (mLogDelivery) mDelivered.push_back({msg.mStatus, mFrame});
    return mMidi.Push(msg);
  }
  bool PushSysExFromDevice(const iplugin::SysExData& sysex) override
  {
    if (mLogDelivery) mDelivered.push_back({0xF0, mFrame});
    return mSysEx.Push(sysex);
  }

  int mInputs = 0, mOutputs = 0;
  int mBlockSize = 0;
  double mSampleRate = 0;
  long mFrame = 0;
  int mResets = 0;
  std::atomic<int> mBadBlocks{0};
  iplugin::TransferQueue<iplugin::IMidiMsg> mMidi{32};
  iplugin::TransferQueue<iplugin::SysExData> mSysEx{4};
  // Only for tests that drive the callbacks on their own thread: each device message handed over, as its status
  // byte (0xF0 for SysEx) and the first stream frame of the block it was handed over for.
  struct Delivery
  {
    int status;
    long frame;
  };
  bool mLogDelivery = false;
  std::vector<Delivery> mDelivered;
  // For tests of buffers of many blocks: each block takes the device messages handed to it, as an instrument does.
  bool mTakeMidiEachBlock = false;
  std::vector<iplugin::IMidiMsg> mTaken;
};

struct FakeStreamLog
{
  std::mutex mMutex;
  std::vector<std::vector<double>> mBuffers; // what each callback left in the output buffer
  unsigned mOutputDevice = ~0u, mInputDevice = ~0u, mSampleRate = 0, mRequestedFrames = 0;
  int mOpens = 0;
  int mCloses = 0;
  // A device as a sound server is: it opens only at a rate it lists, and not with these buffer sizes.
  bool mOnlyListedRates = false;
  std::vector<unsigned> mRefusedFrames;
  // The sound server closes the open stream on its own, as a JACK server that stops does.
  std::atomic<bool> mServerClosedStream{false};
  // The sound server no longer calls the running stream and leaves it open, as a JACK server that stalls, or whose
  // buffer size was changed, does.
  std::atomic<bool> mServerSkipsStream{false};
  // The device failed under the running stream: the stream stopped, still open until the host closes it.
  std::atomic<bool> mDeviceFailed{false};
  // The buffers the device holds ahead of what is heard (a sound server's queue), and how many callbacks the
  // stream had begun when it was stopped.
  unsigned mBuffersHeldAhead = 1;
  size_t mBuffersAtStop = 0;

  // A sound server that does not answer (stopped, or busy) until the test lets it: while held, listing the devices
  // and opening, stopping or closing a stream wait. mWaiting counts the calls waiting now.
  void Hold()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mHeld = true;
  }
  void Release()
  {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mHeld = false;
    }
    mAnswer.notify_all();
  }
  void WaitForAnswer()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    mWaiting++;
    mAnswer.wait(lock, [this] { return !mHeld; });
    mWaiting--;
  }
  int Waiting()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mWaiting;
  }

private:
  std::condition_variable mAnswer;
  bool mHeld = false;
  int mWaiting = 0;
};

class FakeAudioDriver : public iplugin::AudioDriver
{
public:
  enum class Mode
  {
    kThreaded, // calls back from its own thread about every millisecond while running
    kStalled,  // reports running but never calls back
    kManual,   // never calls back and reports not running: the test drives the callback
  };
  FakeAudioDriver(std::vector<iplugin::AudioDeviceInfo> devices, FakeStreamLog* log, Mode mode = Mode::kManual,
                  unsigned grantedFrames = 0)
      : mDevices(std::move(devices)), mLog(log), mMode(mode), mGranted(grantedFrames)
  {
  }
  ~FakeAudioDriver() override { Stop(); }

  unsigned GetDeviceCount() override
  {
    mLog->WaitForAnswer();
    return unsigned(mDevices.size());
  }
  bool GetDeviceInfo(unsigned i, iplugin::AudioDeviceInfo& info) override
  {
    if (i >= mDevices.size()) return false;
    info = mDevices[i];
    return true;
  }
  // As the library does, a stream without inputs opens no input side: its input device is not looked at.
  bool OpenStream(unsigned out, unsigned nOut, unsigned in, unsigned nIn, unsigned rate, unsigned& frames,
                  iplugin::AudioDriverCallback cb, void* user) override
  {
    if (out >= mDevices.size() || (nIn > 0 && in >= mDevices.size())) return false;
    mLog->WaitForAnswer();
    std::lock_guard<std::mutex> lock(mLog->mMutex);
    const std::vector<unsigned>& rates = mDevices[out].mSampleRates;
    if (mLog->mOnlyListedRates && std::find(rates.begin(), rates.end(), rate) == rates.end()) return false;
    if (std::find(mLog->mRefusedFrames.begin(), mLog->mRefusedFrames.end(), frames) != mLog->mRefusedFrames.end())
      return false;
    mLog->mOutputDevice = out;
    mLog->mInputDevice = in;
    mLog->mSampleRate = rate;
    mLog->mRequestedFrames = frames;
    mLog->mOpens++;
    if (mGranted) frames = mGranted;
    mFrames = frames;
    mOutputs = nOut;
    mCallback = cb;
    mUser = user;
    mOpen = true;
    return true;
  }
  bool StartStream() override
  {
    mRunning = true;
    if (mMode == Mode::kThreaded)
      mThread = std::thread(
          [this]
          {
            std::vector<double> buffer(size_t(mFrames) * mOutputs);
            while (mRunning)
            {
              if (mLog->mServerSkipsStream)
              {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
              }
              mCalls++;
              mCallback(buffer.data(), nullptr, mFrames, mUser);
              {
                std::lock_guard<std::mutex> lock(mLog->mMutex);
                mLog->mBuffers.push_back(buffer);
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
          });
    return true;
  }
  void AbortStream() override
  {
    mLog->WaitForAnswer();
    mLog->mBuffersAtStop = mCalls;
    Stop();
  }
  void CloseStream() override
  {
    mLog->WaitForAnswer();
    Stop();
    mOpen = false;
    std::lock_guard<std::mutex> lock(mLog->mMutex);
    mLog->mCloses++;
  }
  bool IsStreamOpen() override { return mOpen && !mLog->mServerClosedStream; }
  bool DeviceFailed() override { return mOpen && mLog->mDeviceFailed; }
  bool IsStreamRunning() override { return mMode != Mode::kManual && mRunning; }
  unsigned BuffersHeldAhead() const override { return mLog->mBuffersHeldAhead; }

private:
  void Stop()
  {
    mRunning = false;
    if (mThread.joinable()) mThread.join();
  }

  std::vector<iplugin::AudioDeviceInfo> mDevices;
  FakeStreamLog* mLog;
  Mode mMode;
  unsigned mGranted, mFrames = 0, mOutputs = 0;
  iplugin::AudioDriverCallback mCallback = nullptr;
  void* mUser = nullptr;
  bool mOpen = false;
  std::atomic<bool> mRunning{false};
  std::atomic<size_t> mCalls{0}; // callbacks begun by the thread
  std::thread mThread;
};

inline iplugin::AudioDeviceInfo Device(const char* name, unsigned ins, unsigned outs, bool defIn = false,
                                       bool defOut = false, bool probed = true)
{
  iplugin::AudioDeviceInfo d;
  d.mProbed = probed;
  d.mName = name;
  d.mInputChannels = ins;
  d.mOutputChannels = outs;
  d.mIsDefaultInput = defIn;
  d.mIsDefaultOutput = defOut;
  d.mSampleRates = {44100, 48000};
  return d;
}

// Logs the port operations: "close", "open 1 RtMidi Output", "virtual From Ardelon4".
// What a test sees of a fake MIDI client of either side: the ports it lists and what it was asked to do.
struct FakeMidiClientLog
{
  std::vector<std::string> mPorts;
  std::vector<std::string> mLog;
  bool mPortLost = false; // the server closed the open port, as a JACK server that stops does
};

template <class Base> class FakeMidiClient : public Base, public FakeMidiClientLog
{
public:
  explicit FakeMidiClient(std::vector<std::string> ports) : FakeMidiClientLog{std::move(ports), {}, false} {}
  unsigned GetPortCount() override { return unsigned(mPorts.size()); }
  std::string GetPortName(unsigned i) override { return i < mPorts.size() ? mPorts[i] : ""; }
  bool OpenPort(unsigned i, const std::string& name) override
  {
    mLog.push_back("open " + std::to_string(i) + " " + name);
    mPortLost = false;
    return !mRefuseOpen;
  }
  bool OpenVirtualPort(const std::string& name) override
  {
    mLog.push_back("virtual " + name);
    mPortLost = false;
    return !mRefuseOpen;
  }
  void ClosePort() override
  {
    mLog.push_back("close");
    mPortLost = false;
  }
  bool PortLost() override { return mPortLost; }

  bool mRefuseOpen = false; // no port opens, as without a MIDI system
};

class FakeMidiIn : public FakeMidiClient<iplugin::MidiInClient>
{
public:
  using FakeMidiClient::FakeMidiClient;
  void SetCallback(iplugin::MidiInCallback, void*) override {}
  void CancelCallback() override {}
  void IgnoreTypes(bool, bool, bool) override {}
};

class FakeMidiOut : public FakeMidiClient<iplugin::MidiOutClient>
{
public:
  using FakeMidiClient::FakeMidiClient;
  bool SendMessage(const uint8_t*, size_t) override { return true; }
};

} // namespace testsupport
