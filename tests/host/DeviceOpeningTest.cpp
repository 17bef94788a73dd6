// Tests of the devices' first opening beside the main loop: a sound server that does not answer holds neither the
// loop nor a quit for longer than it takes, and its outcome reaches the player through the main thread.
#include "IPlugin/APP/AppMidiClock.h"
#include "platform/platform_App.h"
#include "tests/host/HostFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{

using testsupport::Device;
using testsupport::HostTest;
using testsupport::ReadFile;
using Clock = std::chrono::steady_clock;

using testsupport::RunLoopUntil;

constexpr int kLoopStepMs = 10; // as RunLoopUntil steps

const std::vector<std::string> kPorts = {"Keys"};

// As in the application, the main loop runs before any device opens.
class DeviceOpeningTest : public HostTest
{
protected:
  void SetUp() override
  {
    HostTest::SetUp();
    platform::DispatchPendingEvents(1);
  }

  // A host started on the settings file `settings`, with the port "Keys" listed, once its devices are open (null
  // after a failed assertion).
  std::unique_ptr<iplugin::IPluginAPPHost> OpenedOn(const char* settings)
  {
    EXPECT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
    testsupport::WriteFile(SettingsFile(), settings);
    auto host =
        MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kManual, 0, &kPorts);
    if (!host->Init()) return nullptr;
    host->OpenDevices();
    if (!RunLoopUntil([&] { return !host->OpeningDevices(); }) || !host->IsStreamOpen()) return nullptr;
    return host;
  }

  // The server closes the stream and the MIDI ports, as a JACK server that stops does; true once the host sees it.
  // The server is back after it.
  bool ServerStops(const iplugin::IPluginAPPHost& host)
  {
    mStream.mServerClosedStream = true;
    mMidiIn->mPortLost = mMidiOut->mPortLost = true;
    const bool seen = RunLoopUntil([&] { return !host.IsStreamOpen(); });
    mStream.mServerClosedStream = false;
    return seen;
  }
};

TEST_F(DeviceOpeningTest, TheMainLoopRunsWhileTheServerDoesNotAnswerAndTakesTheStreamWhenItDoes)
{
  auto host = MakeHost({Device("Maker: Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kThreaded, 0,
                       &kPorts);
  ASSERT_TRUE(host->Init());
  mStream.Hold();
  host->OpenDevices();
  ASSERT_TRUE(RunLoopUntil([&] { return mStream.Waiting() == 1; })) << "the opener never asked the server";

  // The loop goes on: work posted to it runs, and each step takes its own length, not the server's silence.
  int ran = 0;
  const auto start = Clock::now();
  for (int i = 0; i < 10; ++i)
  {
    platform::RunOnMainThread([&] { ran++; });
    platform::RunLoopFor(kLoopStepMs);
  }
  EXPECT_EQ(ran, 10);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(host->OpeningDevices());
  EXPECT_EQ(host->AudioStatus(), "Audio: opening the devices...");
  EXPECT_FALSE(host->IsStreamOpen());
  const uint8_t note[3] = {0x90, 60, 100};
  EXPECT_FALSE(host->SendMidiOut(note, 3)) << "the output port is the opener's until it is done";
  EXPECT_EQ(mPlug.mResets, 0) << "the plug-in is prepared only for a stream that opened";

  // Preferences asked for now does not wait for the silent server: the status line says it comes.
  const auto asked = Clock::now();
  host->OpenPreferencesWhenOpened();
  EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(100));
  EXPECT_TRUE(host->OpeningDevices());
  EXPECT_EQ(host->AudioStatus(), "Audio: opening the devices... (Preferences next)");

  mStream.Release();
  ASSERT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices(); })) << "the opener's result was never taken over";
  EXPECT_TRUE(host->IsStreamOpen());
  EXPECT_EQ(mPlug.mResets, 1);
  EXPECT_EQ(mPlug.mSampleRate, 44100.0);
  EXPECT_EQ(host->AudioStatus(), "Audio: Speakers, 44100 Hz, 512");
  EXPECT_TRUE(host->SendMidiOut(note, 3));
  EXPECT_TRUE(RunLoopUntil(
      [&]
      {
        std::lock_guard<std::mutex> lock(mStream.mMutex);
        return mStream.mBuffers.size() >= 4;
      }))
      << "the stream was never started";
  EXPECT_EQ(mStream.mOpens, 1);
  EXPECT_NE(ReadFile(SettingsFile()).find("outdev=Speakers"), std::string::npos) << "the default taken is stored";
  EXPECT_TRUE(mMessages.empty());
  EXPECT_EQ(mShownElsewhere, 0);

  // Preferences asks for the outcome again: it is there already, and nothing opens a second time.
  host->FinishOpeningDevices();
  platform::RunLoopFor(kLoopStepMs);
  EXPECT_EQ(mStream.mOpens, 1);
  EXPECT_EQ(mStatuses, (std::vector<std::string>{"Audio: opening the devices...",
                                                 "Audio: opening the devices... (Preferences next)",
                                                 "Audio: Speakers, 44100 Hz, 512"}));
}

TEST_F(DeviceOpeningTest, WaitingForTheOpeningTakesItsOutcomeOnceWhateverItIs)
{
  // Preferences, opened while the server is silent, waits for the opening and takes its result; the main loop's
  // own hand-over then finds nothing left to do.
  struct Case
  {
    const char* name;
    std::vector<iplugin::AudioDeviceInfo> devices;
    std::vector<unsigned> refusedFrames;
    const char* status;
    bool message;
  };
  const Case cases[] = {
      {"the stream opens", {Device("Speakers", 2, 2, true, true)}, {}, "Audio: Speakers, 44100 Hz, 512", false},
      {"no device", {}, {}, "Audio device unavailable: no output device found", true},
      {"the device refuses",
       {Device("Speakers", 2, 2, true, true)},
       {512},
       "Audio device unavailable: Speakers did not open",
       true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mMessages.clear();
    mStatuses.clear();
    mStream.mRefusedFrames = c.refusedFrames;
    auto host = MakeHost(c.devices);
    ASSERT_TRUE(host->Init());
    mStream.Hold();
    host->OpenDevices();
    std::thread server(
        [&]
        {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          mStream.Release();
        });
    host->FinishOpeningDevices();
    server.join();
    EXPECT_FALSE(host->OpeningDevices());
    platform::RunLoopFor(5 * kLoopStepMs); // the main loop's own hand-over comes and finds it done
    EXPECT_EQ(host->AudioStatus(), c.status);
    EXPECT_EQ(mStatuses.size(), 2u) << "opening, then the outcome once";
    EXPECT_EQ(mMessages.size(), c.message ? 1u : 0u);
    EXPECT_EQ(host->IsStreamOpen(), !c.message);
    EXPECT_EQ(mShownElsewhere, 0) << "the opener showed something itself";
  }
}

// A sound server that closes the running stream (a JACK server stopped), or a device that fails under it and stops
// it (unplugged, or the server behind an ALSA device ended), leaves nothing playing: the status line stops naming
// the stream and says so, with the soundcard message, once. A stopped stream is closed. A stream opened again (OK
// in Preferences once the device is back) is named again and watched again.
TEST_F(DeviceOpeningTest, AStreamThatStopsIsReportedOnceAndAStreamOpenedAgainIsWatchedAgain)
{
  struct Case
  {
    std::atomic<bool> testsupport::FakeStreamLog::*lost;
    std::string why;
  };
  const Case cases[] = {{&testsupport::FakeStreamLog::mServerClosedStream, "the sound server closed the stream"},
                        {&testsupport::FakeStreamLog::mDeviceFailed, "the device stopped taking sound"}};
  const std::string running = "Audio: Speakers, 44100 Hz, 512";
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.why);
    mStatuses.clear();
    mMessages.clear();
    const std::string lost = "Audio device unavailable: " + c.why;
    auto host = MakeHost({Device("Speakers", 2, 2, true, true)});
    ASSERT_TRUE(host->Init());
    host->OpenDevices();
    ASSERT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices(); }));
    ASSERT_EQ(host->AudioStatus(), running);
    for (int round = 1; round <= 2; round++)
    {
      SCOPED_TRACE(round);
      mStream.*c.lost = true;
      ASSERT_TRUE(RunLoopUntil([&] { return host->AudioStatus() != running; })) << "the status line still names it";
      EXPECT_EQ(host->AudioStatus(), lost);
      EXPECT_EQ(mMessages.size(), size_t(round));
      EXPECT_FALSE(host->IsStreamOpen());
      mStream.*c.lost = false;
      ASSERT_TRUE(host->TryToChangeAudio());
      EXPECT_EQ(host->AudioStatus(), running);
    }
    host.reset();
    platform::RunLoopFor(kLoopStepMs);
    EXPECT_EQ(mStatuses,
              (std::vector<std::string>{"Audio: opening the devices...", running, lost, running, lost, running}))
        << "each stop is reported once";
    EXPECT_EQ(mMessages.size(), 2u);
  }
}

// A sound server that stops calling the running stream without closing it (a JACK server that stalls, or whose
// buffer size another program changed) leaves nothing playing: the status line says so with the soundcard message,
// and names the stream again when the server goes on. A stream left for good is opened again by OK in Preferences
// with the settings unchanged.
TEST_F(DeviceOpeningTest, AStreamTheServerStopsCallingIsReportedAndOpensAgain)
{
  const std::string running = "Audio: Speakers, 44100 Hz, 512";
  const std::string stopped = "Audio device unavailable: the sound server stopped the stream";
  auto host = MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kThreaded);
  ASSERT_TRUE(host->Init());
  host->OpenDevices();
  ASSERT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices(); }));
  ASSERT_EQ(host->AudioStatus(), running);
  // A short gap (a late cycle) is no news.
  mStream.mServerSkipsStream = true;
  platform::RunLoopFor(300);
  mStream.mServerSkipsStream = false;
  platform::RunLoopFor(1000);
  EXPECT_EQ(host->AudioStatus(), running);
  EXPECT_TRUE(mMessages.empty());

  // The server stalls, and goes on.
  mStream.mServerSkipsStream = true;
  ASSERT_TRUE(RunLoopUntil([&] { return host->AudioStatus() != running; })) << "the status line still names it";
  EXPECT_EQ(host->AudioStatus(), stopped);
  EXPECT_FALSE(host->IsStreamOpen());
  ASSERT_TRUE(RunLoopUntil([&] { return !mMessages.empty(); }));
  mStream.mServerSkipsStream = false;
  ASSERT_TRUE(RunLoopUntil([&] { return host->AudioStatus() == running; })) << "the stream plays again unnamed";
  EXPECT_TRUE(host->IsStreamOpen());
  EXPECT_EQ(mMessages.size(), 1u);

  // The server drops it for good: Preferences' OK finds no stream playing and opens it again.
  mStream.mServerSkipsStream = true;
  ASSERT_TRUE(RunLoopUntil([&] { return host->AudioStatus() == stopped; }));
  mStream.mServerSkipsStream = false; // the new stream is called
  ASSERT_FALSE(host->mSettingsInUse != host->mSettings);
  ASSERT_FALSE(host->IsStreamOpen());
  ASSERT_TRUE(host->TryToChangeAudio());
  EXPECT_EQ(mStream.mOpens, 2);
  EXPECT_EQ(host->AudioStatus(), running);
  platform::RunLoopFor(2500);
  EXPECT_EQ(host->AudioStatus(), running) << "the stream opened again is taken for silent";
  EXPECT_EQ(mMessages.size(), 2u);
}

// The MIDI ports the user chose go with a stopped JACK server and come back, as chosen, when the devices open
// again; ports still open are left alone.
TEST_F(DeviceOpeningTest, MidiPortsTheServerClosedOpenAgainWithTheStream)
{
  auto host = OpenedOn("[midi]\nindev=Keys\noutdev=virtual output\n");
  ASSERT_TRUE(host);
  const std::vector<std::string> inOpened = {"close", "open 0 RtMidi Input"};
  const std::vector<std::string> outOpened = {"close", "virtual From Ardelon4"};
  ASSERT_EQ(mMidiIn->mLog, inOpened);
  ASSERT_EQ(mMidiOut->mLog, outOpened);

  // Opened again while the ports live: they stay as they are.
  ASSERT_TRUE(host->TryToChangeAudio());
  EXPECT_EQ(mMidiIn->mLog, inOpened);
  EXPECT_EQ(mMidiOut->mLog, outOpened);

  ASSERT_TRUE(ServerStops(*host));
  ASSERT_TRUE(host->TryToChangeAudio());
  EXPECT_EQ(mMidiIn->mLog, (std::vector<std::string>{"close", "open 0 RtMidi Input", "close", "open 0 RtMidi Input"}));
  EXPECT_EQ(mMidiOut->mLog,
            (std::vector<std::string>{"close", "virtual From Ardelon4", "close", "virtual From Ardelon4"}));
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "Keys");
  EXPECT_NE(testsupport::ReadFile(SettingsFile()).find("indev=Keys\n"), std::string::npos);
}

// A JACK server that stops and comes back lists other programs' ports anew, and a keyboard's may come back later
// than the server: the keyboard stays the choice, in the settings too, and is taken as soon as its port is back.
TEST_F(DeviceOpeningTest, AKeyboardBackAfterTheServerStaysChosenAndIsTakenWhenItReturns)
{
  auto host = OpenedOn("[midi]\nindev=Keys\n");
  ASSERT_TRUE(host);
  ASSERT_TRUE(ServerStops(*host));
  mMidiIn->mPorts.clear(); // the server is back, the keyboard's program not yet
  ASSERT_TRUE(host->TryToChangeAudio());
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "Keys");
  EXPECT_NE(testsupport::ReadFile(SettingsFile()).find("indev=Keys\n"), std::string::npos);
  EXPECT_FALSE(host->MidiInputStatus().empty()) << "the status line says the keyboard is not there";

  mMidiIn->mPorts = kPorts;
  ASSERT_TRUE(RunLoopUntil([&] { return host->MidiInputStatus().empty(); })) << "the keyboard is taken once back";
  EXPECT_EQ(mMidiIn->mLog.back(), "open 0 RtMidi Input");
  EXPECT_NE(testsupport::ReadFile(SettingsFile()).find("indev=Keys\n"), std::string::npos);
}

// A keyboard or sound module chosen in the settings but not plugged in at the start stays the choice, in the file
// too, and is taken as soon as it appears; from then on it is watched: taken again when it comes back after going
// away, and still chosen through a JACK server that stops and comes back before it does. Input and output alike.
TEST_F(DeviceOpeningTest, AMidiPortMissingAtTheStartStaysChosenAndIsTakenWheneverItAppears)
{
  struct Case
  {
    const char* key;
    bool input;
    const char* opened; // what our port is called
  };
  for (const Case& c : {Case{"indev", true, "RtMidi Input"}, Case{"outdev", false, "RtMidi Output"}})
  {
    SCOPED_TRACE(c.key);
    const std::string line = std::string(c.key) + "=Synth\n";
    auto host = OpenedOn(("[midi]\n" + line).c_str());
    ASSERT_TRUE(host);
    testsupport::FakeMidiClientLog& client =
        c.input ? static_cast<testsupport::FakeMidiClientLog&>(*mMidiIn) : *mMidiOut;
    const auto openedAt = [&](int index) { return "open " + std::to_string(index) + " " + c.opened; };
    const auto times = [&](const std::string& entry)
    { return std::count(client.mLog.begin(), client.mLog.end(), entry); };
    platform::RunLoopFor(600);
    EXPECT_NE(ReadFile(SettingsFile()).find(line), std::string::npos) << ReadFile(SettingsFile());
    EXPECT_EQ(times(openedAt(0)), 0);

    client.mPorts = {"Keys", "Synth"};
    ASSERT_TRUE(RunLoopUntil([&] { return client.mLog.back() == openedAt(1); })) << client.mLog.back();

    client.mPorts = {"Keys"};
    platform::RunLoopFor(1500); // the watch sees it gone
    client.mPorts = {"Keys", "Synth"};
    ASSERT_TRUE(RunLoopUntil([&] { return times(openedAt(1)) == 2; })) << "not taken again when back";

    ASSERT_TRUE(ServerStops(*host));
    client.mPorts.clear(); // the server is back, the device's program not yet
    ASSERT_TRUE(host->TryToChangeAudio());
    EXPECT_NE(ReadFile(SettingsFile()).find(line), std::string::npos);
    client.mPorts = {"Synth"};
    ASSERT_TRUE(RunLoopUntil([&] { return client.mLog.back() == openedAt(0); })) << client.mLog.back();
    EXPECT_STREQ((c.input ? host->mSettings.mMidiInDevice : host->mSettings.mMidiOutDevice).Get(), "Synth");
    EXPECT_NE(ReadFile(SettingsFile()).find(line), std::string::npos);
    EXPECT_EQ(mMessages.size(), c.input ? 1u : 0u) << "the input alone is named missing, once";
    mMessages.clear();
  }
}

// A MIDI input the settings ask for that cannot be had (no MIDI system, a port that does not open, a device not
// there) is named on the status line after the audio, with one message, once the devices are open; the audio plays
// all the same. An input that is off is no news.
TEST_F(DeviceOpeningTest, AMidiInputThatCannotBeHadIsReportedAndTheAudioPlays)
{
  const std::string running = "Audio: Speakers, 44100 Hz, 512";
  const std::string hint = "\nPlease check your MIDI settings in Preferences";
  struct Case
  {
    const char* stored;
    bool noClients, refuseOpen;
    std::string line, message;
  };
  const Case cases[] = {
      {"Keys", true, false, running + " · MIDI input did not open",
       "MIDI: The MIDI input \"Keys\" could not be opened." + hint},
      {"Keys", false, true, running + " · MIDI input did not open",
       "MIDI: The MIDI input \"Keys\" could not be opened." + hint},
      {"virtual input", false, true, running + " · MIDI input did not open",
       "MIDI: The MIDI input \"virtual input\" could not be opened." + hint},
      {"Pads", false, false, running + " · MIDI input not found",
       "MIDI: The MIDI input \"Pads\" was not found; it plays as soon as it is plugged in." + hint},
      {"off", false, true, running, ""},
      // A fresh settings file names no input ("no input"): nothing to tell, whether or not MIDI clients exist.
      {"", true, false, running, ""},
      {"", false, false, running, ""},
      {"no input", true, false, running, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.stored) + (c.noClients ? ", no MIDI clients" : c.refuseOpen ? ", nothing opens" : ""));
    mStatuses.clear();
    mMessages.clear();
    mMidiRefusesOpen = c.refuseOpen;
    ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
    testsupport::WriteFile(SettingsFile(), *c.stored ? std::string("[midi]\nindev=") + c.stored + "\n" : "[audio]\n");
    auto host = MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kManual, 0,
                         c.noClients ? nullptr : &kPorts);
    ASSERT_TRUE(host->Init());
    host->OpenDevices();
    ASSERT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices(); }));
    EXPECT_TRUE(host->IsStreamOpen());
    EXPECT_EQ(host->AudioStatus(), running);
    ASSERT_FALSE(mStatuses.empty());
    EXPECT_EQ(mStatuses.back(), c.line);
    EXPECT_EQ(mMessages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(mShownElsewhere, 0) << "the opener showed something itself";
  }
}

// A MIDI input device that goes away while the program runs (unplugged with keys held) has its notes released, after
// everything it sent before, and the status line says so, once; when it comes back, wherever it now is in the list,
// it is taken again and the line names the audio alone. The stored choice never changes meanwhile.
TEST_F(DeviceOpeningTest, AMidiInputDeviceThatGoesAwayReleasesItsNotesAndIsTakenAgainWhenBack)
{
  ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
  testsupport::WriteFile(SettingsFile(), "[midi]\nindev=Keys\n");
  auto host = MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kManual, 0, &kPorts);
  ASSERT_TRUE(host->Init());
  host->OpenDevices();
  ASSERT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices(); }));
  const std::string running = "Audio: Speakers, 44100 Hz, 512";
  const std::string gone = running + " · MIDI input gone";
  ASSERT_EQ(mStatuses.back(), running);
  std::vector<double> out(2 * 512);
  auto taken = [&]
  {
    for (int i = 0; i < 4; i++) host->AudioCallback(out.data(), nullptr, 512);
    std::vector<iplugin::IMidiMsg> all;
    for (iplugin::IMidiMsg msg; mPlug.mMidi.Pop(msg);) all.push_back(msg);
    return all;
  };

  // A key pressed just before the device went, not yet played when it is found gone.
  const uint8_t noteOn[] = {0x91, 60, 100};
  host->MIDICallback(noteOn, 3, iplugin::AppMidiClockNs() - 1'000'000'000);
  mMidiIn->mPorts.clear();
  ASSERT_TRUE(RunLoopUntil([&] { return mStatuses.back() == gone; })) << mStatuses.back();
  const std::vector<iplugin::IMidiMsg> released = taken();
  ASSERT_EQ(released.size(), 18u);
  EXPECT_EQ(released[0].mStatus, 0x91) << "the key is played before the release";
  EXPECT_EQ(released[1].mStatus, 0xB0);
  EXPECT_EQ(released[1].mData1, 64) << "the pedal goes up";
  EXPECT_EQ(released[1].mData2, 0);
  for (int channel = 0; channel < 16; channel++)
  {
    const iplugin::IMidiMsg& msg = released[size_t(2 + channel)];
    EXPECT_EQ(msg.mStatus, 0xB0 + channel);
    EXPECT_EQ(msg.mData1, 123) << "all notes off";
  }
  platform::RunLoopFor(1200);
  EXPECT_TRUE(taken().empty()) << "released once";
  EXPECT_EQ(std::count(mStatuses.begin(), mStatuses.end(), gone), 1);
  EXPECT_TRUE(mMessages.empty());

  mMidiIn->mPorts = {"Pads", "Keys"};
  ASSERT_TRUE(RunLoopUntil([&] { return mMidiIn->mLog.back() == "open 1 RtMidi Input"; }));
  EXPECT_EQ(mStatuses.back(), running);
  EXPECT_TRUE(mMessages.empty());
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "Keys");
  EXPECT_NE(ReadFile(SettingsFile()).find("indev=Keys\n"), std::string::npos);
  EXPECT_TRUE(taken().empty());
}

// A keyboard chosen in the settings but not plugged in at the start is named missing once, stays the choice, and is
// taken as soon as it appears, wherever it is in the list, without a second message; from then on it is watched like
// any other.
TEST_F(DeviceOpeningTest, AMidiInputMissingAtTheStartIsTakenWhenItAppears)
{
  ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
  testsupport::WriteFile(SettingsFile(), "[midi]\nindev=Pads\n");
  auto host = MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kManual, 0, &kPorts);
  ASSERT_TRUE(host->Init());
  host->OpenDevices();
  ASSERT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices(); }));
  const std::string running = "Audio: Speakers, 44100 Hz, 512";
  ASSERT_EQ(mStatuses.back(), running + " · MIDI input not found");
  ASSERT_EQ(mMessages.size(), 1u);
  platform::RunLoopFor(1200);
  EXPECT_EQ(mStatuses.back(), running + " · MIDI input not found") << "not reported gone while it is awaited";
  EXPECT_EQ(std::count(mMidiIn->mLog.begin(), mMidiIn->mLog.end(), "open 0 RtMidi Input"), 0);
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "Pads");
  EXPECT_EQ(ReadFile(SettingsFile()).find("indev=off"), std::string::npos);

  mMidiIn->mPorts = {"Keys", "Pads"};
  ASSERT_TRUE(RunLoopUntil([&] { return mMidiIn->mLog.back() == "open 1 RtMidi Input"; })) << mMidiIn->mLog.back();
  EXPECT_EQ(mStatuses.back(), running);
  EXPECT_EQ(host->MidiInputStatus(), "");
  EXPECT_EQ(mMessages.size(), 1u) << "no second message when it appears";
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "Pads");

  mMidiIn->mPorts = {"Keys"};
  ASSERT_TRUE(RunLoopUntil([&] { return mStatuses.back() == running + " · MIDI input gone"; }));
  mMidiIn->mPorts = {"Pads"};
  ASSERT_TRUE(RunLoopUntil([&] { return mMidiIn->mLog.back() == "open 0 RtMidi Input"; })) << mMidiIn->mLog.back();
  EXPECT_EQ(mMessages.size(), 1u);
}

// A keyboard on the ALSA sequencer unplugged and plugged in again may come back under another client number, and
// another device may now have its old one: it is taken again by its names, and kept under the name it has now.
TEST_F(DeviceOpeningTest, AMidiInputDeviceBackUnderAnotherClientNumberIsTakenAgain)
{
  const std::vector<std::string> ports = {"Keys:Keys MIDI 1 24:0"};
  ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
  testsupport::WriteFile(SettingsFile(), "[midi]\nindev=Keys:Keys MIDI 1 24:0\n");
  auto host = MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kManual, 0, &ports);
  ASSERT_TRUE(host->Init());
  host->OpenDevices();
  ASSERT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices(); }));
  ASSERT_EQ(mMidiIn->mLog.back(), "open 0 RtMidi Input");

  mMidiIn->mPorts.clear();
  ASSERT_TRUE(RunLoopUntil([&] { return host->MidiInputStatus() == "MIDI input gone"; }));
  mMidiIn->mPorts = {"Pads:Pads MIDI 1 24:0", "Keys:Keys MIDI 1 28:0"};
  ASSERT_TRUE(RunLoopUntil([&] { return mMidiIn->mLog.back() == "open 1 RtMidi Input"; })) << mMidiIn->mLog.back();
  EXPECT_EQ(host->MidiInputStatus(), "");
  EXPECT_TRUE(mMessages.empty());
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "Keys:Keys MIDI 1 28:0");
  EXPECT_NE(ReadFile(SettingsFile()).find("indev=Keys:Keys MIDI 1 28:0\n"), std::string::npos);

  // Gone and back again under the number it has now: watched under that name.
  mMidiIn->mPorts.clear();
  ASSERT_TRUE(RunLoopUntil([&] { return host->MidiInputStatus() == "MIDI input gone"; }));
}

TEST_F(DeviceOpeningTest, AQuitDuringABlockedOpenWaitsForItThenClosesWhatItMade)
{
  auto host =
      MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kThreaded, 0, &kPorts);
  ASSERT_TRUE(host->Init());
  mStream.Hold();
  host->OpenDevices();
  ASSERT_TRUE(RunLoopUntil([&] { return mStream.Waiting() == 1; }));

  constexpr auto kSilence = std::chrono::milliseconds(150);
  std::thread server(
      [&]
      {
        std::this_thread::sleep_for(kSilence);
        mStream.Release();
      });
  const auto start = Clock::now();
  host.reset();
  const auto quitTook = Clock::now() - start;
  server.join();
  EXPECT_GE(quitTook, kSilence - std::chrono::milliseconds(20)) << "the host went while its opener still ran";
  EXPECT_LT(quitTook, std::chrono::seconds(3));
  // The opener's stream was opened and closed again without ever playing, and the plug-in never prepared for it.
  EXPECT_EQ(mStream.mOpens, 1);
  EXPECT_TRUE(mStream.mBuffers.empty());
  EXPECT_EQ(mPlug.mResets, 0);
  EXPECT_NE(ReadFile(SettingsFile()).find("outdev=Speakers"), std::string::npos) << "the settings are still written";

  // The opener's hand-over, still queued in the main loop, finds its host gone and leaves it be.
  mStatuses.clear();
  platform::RunLoopFor(5 * kLoopStepMs);
  EXPECT_TRUE(mStatuses.empty());
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(DeviceOpeningTest, AQuitWithTheDevicesOpenDoesNotWait)
{
  auto host = MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kThreaded);
  ASSERT_TRUE(host->Init());
  host->OpenDevices();
  ASSERT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices(); }));
  const auto start = Clock::now();
  host.reset();
  // The fade-out takes two buffers of 512 frames and a poll or two.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

} // namespace
