// A host on fake drivers with its settings folder in a temporary tree.
#pragma once

#include "IPlugin/APP/IPluginAPPHost.h"
#include "platform/platform_App.h"
#include "tests/host/FakeDevices.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{

// Runs the main loop in short steps until done() holds, 5 s at most (anything the opener does once the server
// answers); false when it never did.
template <class F> bool RunLoopUntil(F&& done)
{
  constexpr int kLoopStepMs = 10, kWaitSteps = 500;
  for (int i = 0; i < kWaitSteps; ++i)
  {
    if (done()) return true;
    platform::RunLoopFor(kLoopStepMs);
  }
  return done();
}

class HostTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setenv("HOME", mDir.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mDir / "config").c_str(), 1);
  }

  std::string SettingsFile() const { return mDir / "config/Ardelon4/settings.ini"; }

  // A host whose drivers are fakes; midiPorts null makes MIDI clients impossible to create.
  std::unique_ptr<iplugin::IPluginAPPHost> MakeHost(std::vector<iplugin::AudioDeviceInfo> devices,
                                                    FakeAudioDriver::Mode mode = FakeAudioDriver::Mode::kManual,
                                                    unsigned grantedFrames = 0,
                                                    const std::vector<std::string>* midiPorts = nullptr)
  {
    return std::make_unique<iplugin::IPluginAPPHost>(&mPlug, FakeServices(devices, mode, grantedFrames, midiPorts));
  }

  // The drivers and windows of MakeHost, for a host that makes and owns its plug-in as the application's does.
  iplugin::AppHostServices FakeServices(std::vector<iplugin::AudioDeviceInfo> devices, FakeAudioDriver::Mode mode,
                                        unsigned grantedFrames, const std::vector<std::string>* midiPorts)
  {
    iplugin::AppHostServices services;
    services.mMakeAudioDriver = [=, this](unsigned type) -> std::unique_ptr<iplugin::AudioDriver>
    {
      if (type != 0) return nullptr;
      return std::make_unique<FakeAudioDriver>(mDevicesLater ? *mDevicesLater : devices, &mStream, mode, grantedFrames);
    };
    services.mMakeMidiIn = [=, this]() -> std::unique_ptr<iplugin::MidiInClient>
    {
      if (!midiPorts) return nullptr;
      auto client = std::make_unique<FakeMidiIn>(*midiPorts);
      client->mRefuseOpen = mMidiRefusesOpen;
      mMidiIn = client.get();
      return client;
    };
    services.mMakeMidiOut = [=, this]() -> std::unique_ptr<iplugin::MidiOutClient>
    {
      if (!midiPorts) return nullptr;
      auto client = std::make_unique<FakeMidiOut>(*midiPorts);
      mMidiOut = client.get();
      return client;
    };
    services.mAudioLibraryVersion = [] { return std::string("test"); };
    services.mShowMessage = [this](const char* text, const char* title)
    {
      mMessages.push_back(std::string(title) + ": " + text);
      if (std::this_thread::get_id() != mTestThread) mShownElsewhere++;
    };
    services.mShowStatus = [this](const char* text)
    {
      mStatuses.push_back(text);
      if (std::this_thread::get_id() != mTestThread) mShownElsewhere++;
    };
    return services;
  }

  TempFolder mDir;
  // When set, drivers made from then on find these devices (a sound server started meanwhile).
  const std::vector<iplugin::AudioDeviceInfo>* mDevicesLater = nullptr;
  SinePlugin mPlug;
  FakeStreamLog mStream;
  FakeMidiIn* mMidiIn = nullptr;
  bool mMidiRefusesOpen = false; // MIDI input clients made from then on open no port
  FakeMidiOut* mMidiOut = nullptr;
  std::vector<std::string> mMessages;
  std::vector<std::string> mStatuses; // every status line shown, in order
  // Messages and status lines shown from a thread other than the test's (the main thread's stand-in).
  std::atomic<int> mShownElsewhere{0};
  const std::thread::id mTestThread = std::this_thread::get_id();
};

} // namespace testsupport
