// The devices' first opening: the opener thread that makes the drivers and opens the ports and the stream, and the
// main thread's taking over of what it made.
#include "IPlugin/APP/IPluginAPPHost.h"
#include "IPlugin/APP/IPluginAPPResources.h"
#include "wemu/wemu-timer.h"

#include "platform/platform_App.h"

#include <utility>

namespace iplugin
{

void IPluginAPPHost::OpenDevices()
{
  if (mDevicesOpened) return;
  mDevicesOpened = true;
  // Opening may take a while (a sound server starting, a busy device): the window says so meanwhile.
  ShowStatus("Audio: opening the devices...");
  mSettingsToWrite = false;
  mOpenFailure.clear();
  mOpeningDevices = true;
  mOpenerDone = false;
  // Made here, on the main thread, and only handed through the opener: the main loop runs it once the opener is
  // done, and it does nothing when the host went before (a quit during the opening already joined the opener).
  std::function<void()> done = [this, alive = std::weak_ptr<int>(mLifeToken)]
  {
    if (alive.lock()) FinishOpeningDevices();
  };
  mOpener = std::thread(
      [this, done = std::move(done)]() mutable
      {
        OpenDevicesInOpener();
        mOpenerDone = true;
        platform::RunOnMainThread(std::move(done));
      });
}

void IPluginAPPHost::OpenDevicesInOpener()
{
  TryToChangeAudioDriverType();
  ProbeAudioIO();
  InitMidi();
  ProbeMidiIO();
  SelectMIDIDevice(kMidiInput, mSettings.mMidiInDevice.Get());
  SelectMIDIDevice(kMidiOutput, mSettings.mMidiOutDevice.Get());
  // Opens without starting: the plug-in is the main thread's to prepare.
  TryToChangeAudio();
}

bool IPluginAPPHost::JoinOpener()
{
  if (!mOpener.joinable()) return false;
  mOpener.join();
  mOpeningDevices = false;
  if (std::exchange(mSettingsToWrite, false)) UpdateINI();
  return true;
}

void IPluginAPPHost::FinishOpeningDevices()
{
  if (!JoinOpener()) return;
  if (IsStreamOpen() && StartOpenedStream())
    ReportAudioRunning();
  else
  {
    if (IsStreamOpen()) mOpenFailure = std::string(mSettings.mAudioOutDevice.Get()) + " did not start";
    ReportAudioUnavailable(mOpenFailure);
  }
  // The MIDI input's note is on the line already; its message, if any, comes after the audio's.
  WatchMidiPorts();
  if (const std::string message = std::exchange(mMidiInMessage, {}); !message.empty() && mServices.mShowMessage)
    mServices.mShowMessage(message.c_str(), "MIDI");
  // Posted, not opened here: the dialog's own loop must not run inside the hand-over.
  if (std::exchange(mPreferencesWaiting, false) && gHWND) PostMessage(gHWND, WM_COMMAND, ID_PREFERENCES, 0);
}

void IPluginAPPHost::OpenPreferencesWhenOpened()
{
  if (!mOpeningDevices) return;
  mPreferencesWaiting = true;
  ShowStatus("Audio: opening the devices... (Preferences next)");
}

bool IPluginAPPHost::StartOpenedStream()
{
  mPlug->PrepareForStream(kSubBlockFrames, mStreamRate);
  if (!mAudioDriver->StartStream())
  {
    CloseAudio();
    return false;
  }
  mSettingsInUse = mSettings;
  return true;
}

} // namespace iplugin
