// The application test rig: recording plug-in, MakePlug, logging drivers and the per-test home.
#include "tests/app/AppTestRig.h"

#include "platform/platform_App.h"
#include "tests/support/DisplayReached.h"

#include <algorithm>
#include <cstdlib>

// The font library keeps its configuration caches for the life of the process once widget text is drawn (the
// preferences dialog's controls).
extern "C" const char* __lsan_default_suppressions()
{
  // LeakSanitizer reads this list itself and leaves out of its report the leaks whose call stack
  // passes through a matching module.
  return "leak:libfontconfig.so\n";
}

namespace apptest
{

// The plug-in and the drivers below append to this one list, so a test can compare the order of
// events across them.
std::vector<std::string> gLog;
// Not an owner: MakePlug sets it and the plug-in's destructor clears it.
RecordingPlug* gPlug = nullptr;
bool gHaveAudioDevice = true;
// Read in RecordingPlug's constructor, so a test must set it before Launch; a later change has no
// effect on that plug-in.
int gEditorScalePercent = 100;

int FirstIndex(const std::string& what)
{
  auto it = std::find(gLog.begin(), gLog.end(), what);
  return it == gLog.end() ? -1 : int(it - gLog.begin());
}

// The distance from a reverse iterator to rend() is the forward index plus one: a match at index 3
// gives 4 - 1 = 3.
int LastIndex(const std::string& what)
{
  auto it = std::find(gLog.rbegin(), gLog.rend(), what);
  return it == gLog.rend() ? -1 : int(gLog.rend() - it) - 1;
}

int Count(const std::string& what)
{
  return int(std::count(gLog.begin(), gLog.end(), what));
}

namespace
{
iplugin::Config PlugConfig()
{
  iplugin::Config c;
  c.nParams = 3;
  c.nPresets = 1;
  c.channelIOStr = "0-2";
  c.pluginName = "Recorder";
  c.productName = "Recorder";
  c.mfrName = "Test";
  c.vendorVersion = 0x10203;
  c.plugType = iplugin::kPlugTypeInstrument;
  c.plugDoesMidiIn = true;
  c.plugDoesMidiOut = true;
  c.plugHasUI = true;
  c.plugWidth = 800;
  c.plugHeight = 600;
  c.plugMinWidth = 266;
  c.plugMaxWidth = 2400;
  c.plugMinHeight = 200;
  c.plugMaxHeight = 1800;
  return c;
}

class LoggingAudioDriver : public iplugin::AudioDriver
{
public:
  ~LoggingAudioDriver() override { gLog.push_back("audio driver deleted"); }
  unsigned GetDeviceCount() override { return gHaveAudioDevice ? 1 : 0; }
  bool GetDeviceInfo(unsigned index, iplugin::AudioDeviceInfo& info) override
  {
    if (index != 0 || !gHaveAudioDevice) return false;
    info.mProbed = true;
    info.mName = "Test: Device";
    info.mInputChannels = 2;
    info.mOutputChannels = 2;
    info.mIsDefaultInput = info.mIsDefaultOutput = true;
    info.mSampleRates = {44100, 48000};
    return true;
  }
  // Opening succeeds without keeping the callback, so no audio is ever processed, and the
  // by-reference argument stays as the caller set it.
  bool OpenStream(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned&, iplugin::AudioDriverCallback,
                  void*) override
  {
    gLog.push_back("stream open");
    mOpen = true;
    return true;
  }
  bool StartStream() override
  {
    gLog.push_back("stream start");
    return true;
  }
  void AbortStream() override { gLog.push_back("stream abort"); }
  void CloseStream() override
  {
    gLog.push_back("stream close");
    mOpen = false;
  }
  bool IsStreamOpen() override { return mOpen; }
  // Not running: the host does not wait for a fade-out that no callback would bring.
  bool IsStreamRunning() override { return false; }

private:
  bool mOpen = false;
};

// Shared by both directions. It reports no ports, and mName starts each log line, which tells the
// input's entries from the output's.
template <class Base> class LoggingMidi : public Base
{
public:
  explicit LoggingMidi(const char* name) : mName(name) {}
  ~LoggingMidi() override { gLog.push_back(mName + " deleted"); }
  unsigned GetPortCount() override { return 0; }
  std::string GetPortName(unsigned) override { return ""; }
  bool OpenPort(unsigned, const std::string&) override { return true; }
  bool OpenVirtualPort(const std::string&) override { return true; }
  void ClosePort() override { gLog.push_back(mName + " port closed"); }

protected:
  std::string mName;
};

class LoggingMidiIn : public LoggingMidi<iplugin::MidiInClient>
{
public:
  LoggingMidiIn() : LoggingMidi("midi in") {}
  void SetCallback(iplugin::MidiInCallback, void*) override {}
  void CancelCallback() override { gLog.push_back("midi in callback cancelled"); }
  void IgnoreTypes(bool, bool, bool) override {}
};

class LoggingMidiOut : public LoggingMidi<iplugin::MidiOutClient>
{
public:
  LoggingMidiOut() : LoggingMidi("midi out") {}
  // Logs the length and the first byte in decimal: a three-byte message starting with 0x90 gives
  // "midi out sent 3 from 144". The message must hold at least one byte.
  bool SendMessage(const uint8_t* bytes, size_t size) override
  {
    gLog.push_back("midi out sent " + std::to_string(size) + " from " + std::to_string(bytes[0]));
    return true;
  }
};

iplugin::AppHostServices TestServices()
{
  iplugin::AppHostServices s;
  s.mMakeAudioDriver = [](unsigned) -> std::unique_ptr<iplugin::AudioDriver>
  { return std::make_unique<LoggingAudioDriver>(); };
  s.mMakeMidiIn = []() -> std::unique_ptr<iplugin::MidiInClient> { return std::make_unique<LoggingMidiIn>(); };
  s.mMakeMidiOut = []() -> std::unique_ptr<iplugin::MidiOutClient> { return std::make_unique<LoggingMidiOut>(); };
  s.mAudioLibraryVersion = [] { return std::string("test"); };
  // The host's own message box, which goes to the prompt service.
  s.mShowMessage = iplugin::LibraryHostServices().mShowMessage;
  // The library's own status function as well, because the tests read the text back from the main
  // window.
  s.mShowStatus = iplugin::LibraryHostServices().mShowStatus;
  return s;
}
} // namespace

RecordingPlug::RecordingPlug(const iplugin::InstanceInfo& info) : IPluginAPP(info, PlugConfig())
{
  gLog.push_back("plug made");
  // Multiplying before dividing keeps the integer arithmetic exact here: at 200 percent, 800 x 600
  // becomes 1600 x 1200.
  mEditorWidth = mEditorWidth * gEditorScalePercent / 100;
  mEditorHeight = mEditorHeight * gEditorScalePercent / 100;
  // The size at opening is kept because FitEditorWithin takes half of it as its lower limit,
  // whatever the editor's size is by then.
  mOpenedWidth = mEditorWidth;
  mOpenedHeight = mEditorHeight;
}

RecordingPlug::~RecordingPlug()
{
  gLog.push_back("plug deleted");
  // When a host is replaced, the new plug-in is already in gPlug while the old one is deleted;
  // without the comparison the new pointer would be lost.
  if (gPlug == this) gPlug = nullptr;
}

void RecordingPlug::OnParamChange(int idx, iplugin::EParamSource source, int)
{
  gLog.push_back("param " + std::to_string(idx) + " source " + std::to_string(int(source)));
}

void RecordingPlug::OnActivate(bool active)
{
  gLog.push_back(active ? "activate" : "deactivate");
}

void RecordingPlug::OnReset()
{
  gLog.push_back("reset");
}

void* RecordingPlug::OpenWindow(void* parent)
{
  gLog.push_back("editor open");
  mOpenedIn = parent;
  return parent;
}

// Only ever shrinks, by one factor for both sides: 1600 x 1200 within 1600 x 900 gives 0.75, so
// 1200 x 900. The lower limit wins over the room given: an editor opened at 3200 x 2400 stops at
// 1600 x 1200 there. False when it already fits or has no size.
bool RecordingPlug::FitEditorWithin(int width, int height)
{
  const int w = GetEditorWidth(), h = GetEditorHeight();
  if (w <= 0 || h <= 0 || (w <= width && h <= height)) return false;
  const double fit = std::min(double(width) / w, double(height) / h);
  return EditorResize(std::max(int(w * fit), mOpenedWidth / 2), std::max(int(h * fit), mOpenedHeight / 2));
}

void RecordingPlug::CloseWindow()
{
  gLog.push_back("editor close");
}

void AppTest::SetUpTestSuite()
{
  // Set before GTK starts, since its accessibility bridge looks at this then; the final 0 keeps a
  // value already in the environment.
  setenv("NO_AT_BRIDGE", "1", 0);
  testsupport::StartWindowSystem();
  // Must be in place before the first host is created, or that host would not get the logging
  // drivers.
  iplugin::IPluginAPPHost::sMakeServices = &TestServices;
}

void AppTest::SetUp()
{
  ASSERT_TRUE(testsupport::DisplayReached());
  // Both point into the test's own directory, so each start is a first launch and the user's real
  // settings stay untouched.
  setenv("HOME", mHome.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (mHome / "config").c_str(), 1);
  gLog.clear();
  gHaveAudioDevice = true;
  gEditorScalePercent = 100;
  g_wemu_terminating = 0;
}

// The window goes before its host, as in a normal close. The loop then runs once more so that a
// quit posted by the window's destruction does not reach the next test.
void AppTest::TearDown()
{
  if (gHWND) DestroyWindow(gHWND);
  iplugin::IPluginAPPHost::DestroyInstance();
  platform::ProcessPendingEvents();
}

std::vector<std::string> AppTest::Shown() const
{
  std::vector<std::string> out;
  for (const platform::MessagePrompt& m : mPrompts.messages) out.push_back(m.title + ": " + m.text);
  return out;
}

// Loading makes the host and plug-in, and the second message opens the window. Devices are opened
// only after its first frame, so events must run before the wait.
void AppTest::Launch()
{
  WEMUAppMain(APPMSG_ONLOAD, 0, 0);
  WEMUAppMain(APPMSG_LOADED, 0, 0);
  platform::ProcessPendingEvents();
  WaitForDevices();
}

void AppTest::WaitForDevices()
{
  // The opener runs beside the main loop; its result reaches the main thread through the loop.
  constexpr int kWaitSteps = 500, kStepMs = 10;
  // Waits about 5 seconds at most (500 steps of 10 ms). Running out of time is not reported here;
  // the caller's own expectations show it.
  for (int i = 0; i < kWaitSteps; ++i)
  {
    // Fetched anew on every round, because events run by the loop can destroy the host.
    iplugin::IPluginAPPHost* host = iplugin::IPluginAPPHost::GetInstance();
    if (!host || !host->OpeningDevices()) break;
    platform::RunLoopFor(kStepMs);
  }
  platform::ProcessPendingEvents();
}

} // namespace apptest

namespace iplugin
{
// The host calls this to get its plug-in and later deletes it; gPlug merely gives the tests access
// to the same object.
IPluginAPP* MakePlug(const InstanceInfo& info)
{
  apptest::gPlug = new apptest::RecordingPlug(info);
  return apptest::gPlug;
}
} // namespace iplugin
