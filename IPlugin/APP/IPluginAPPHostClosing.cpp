// The devices' closing: at a quit it is given a bounded time, as a sound server that stalls (stopped, hung) holds
// every call to it until it goes on, which may be never.
#include "IPlugin/APP/IPluginAPPHost.h"

#include <thread>

namespace iplugin
{

namespace
{
constexpr auto kClosingPoll = std::chrono::milliseconds(10);

// True once done() holds; false when it still does not at deadline.
template <class F> bool WaitUntil(std::chrono::steady_clock::time_point deadline, F&& done)
{
  while (!done())
  {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kClosingPoll);
  }
  return true;
}
} // namespace

void IPluginAPPHost::CloseDevices()
{
  CloseAudio();
  if (mMidiInPort) mMidiInPort->CancelCallback();
  if (mMidiOutPort) mMidiOutPort->ClosePort();
  mMidiOutPort.reset();
  mMidiInPort.reset();
  mListedDriver.reset();
  mAudioDriver.reset();
}

bool IPluginAPPHost::CloseDevicesWithin(std::chrono::milliseconds patience)
{
  const auto deadline = std::chrono::steady_clock::now() + patience;
  mShuttingDown = true;
  // The watches belong to the main loop: they stop here, before the devices close on another thread.
  if (mMidiWatch) mMidiWatch->Stop();
  if (mStreamWatch) mStreamWatch->Stop();
  if (mOpener.joinable() && !WaitUntil(deadline, [this] { return mOpenerDone.load(); })) return false;
  // The settings the opener chose are written now, before anything waits on a device again.
  JoinOpener();
  if (!mCloser.joinable())
  {
    mDevicesClosed = false;
    mCloser = std::thread(
        [this]
        {
          CloseDevices();
          mDevicesClosed = true;
        });
  }
  if (!WaitUntil(deadline, [this] { return mDevicesClosed.load(); })) return false;
  mCloser.join();
  return true;
}

} // namespace iplugin
