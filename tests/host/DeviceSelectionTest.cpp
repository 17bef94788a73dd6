// Tests of the host's device decisions on fake drivers: probing, resolving stored names, MIDI port choice and
// the records the MIDI callback makes.
#include "IPlugin/APP/AppMidiClock.h"
#include "tests/host/HostFixture.h"

#include <array>
#include <cstring>

namespace
{

using testsupport::Device;
using testsupport::HostTest;
using testsupport::ReadFile;

TEST_F(HostTest, ProbingNamesDevicesAndFindsTheDefaults)
{
  auto host = MakeHost({Device("Maker: Box", 2, 2, true, false), Device("a: b: Speakers", 0, 2, false, true),
                        Device("Broken", 2, 2, true, true, false), Device("Generic Low Latency ASIO Driver", 2, 2)});
  ASSERT_TRUE(host->TryToChangeAudioDriverType());
  host->ProbeAudioIO();
  EXPECT_EQ(host->mDeviceNames,
            (std::vector<std::string>{"Box", "Speakers", "Broken", "Generic Low Latency ASIO Driver"}));
  EXPECT_EQ(host->mInputDeviceIds, (std::vector<uint32_t>{0}));
  EXPECT_EQ(host->mOutputDeviceIds, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(host->mDefaultInputDevice, 0);
  EXPECT_EQ(host->mDefaultOutputDevice, 1);
  EXPECT_EQ(host->GetAudioDeviceIdx("Speakers"), 1);

  // A driver type that does not exist leaves no driver; probing then forgets the old defaults too.
  host->mSettings.mDriverType = 9;
  EXPECT_FALSE(host->TryToChangeAudioDriverType());
  host->ProbeAudioIO();
  EXPECT_TRUE(host->mDeviceNames.empty());
  EXPECT_EQ(host->mDefaultInputDevice, -1);
  EXPECT_EQ(host->mDefaultOutputDevice, -1);
  EXPECT_FALSE(host->TryToChangeAudio());
  EXPECT_EQ(mMessages, (std::vector<std::string>{"Error: Please check your soundcard settings in Preferences"}));
}

TEST_F(HostTest, AMissingStoredDeviceFallsBackToTheDefaultAndIsStored)
{
  auto host = MakeHost({Device("Mic", 2, 0, true), Device("Old", 0, 2), Device("Speakers", 0, 2, false, true)});
  ASSERT_TRUE(host->InitState());
  host->mSettings.mAudioOutDevice.Set("Unplugged");
  host->mSettings.mAudioInDevice.Set("Mic");
  host->mSettings.mBufferFrames = 256;
  host->mSettings.mAudioSampleRate = 48000;
  ASSERT_TRUE(host->TryToChangeAudioDriverType());
  host->ProbeAudioIO();
  ASSERT_TRUE(host->TryToChangeAudio());
  EXPECT_EQ(mStream.mOutputDevice, 2u);
  EXPECT_EQ(mStream.mInputDevice, 0u);
  EXPECT_EQ(mStream.mSampleRate, 48000u);
  EXPECT_EQ(mStream.mRequestedFrames, 256u);
  EXPECT_EQ(mPlug.mBlockSize, 64);
  EXPECT_EQ(mPlug.mSampleRate, 48000.0);
  EXPECT_STREQ(host->mSettings.mAudioOutDevice.Get(), "Speakers");
  EXPECT_NE(ReadFile(SettingsFile()).find("outdev=Speakers\n"), std::string::npos);
  EXPECT_EQ(host->mSettingsInUse, host->mSettings);
  EXPECT_TRUE(mMessages.empty());
}

// Without any input device (a JACK server without capture ports), a processor that takes no sound in plays on the
// output alone; one with inputs opens nothing and says why.
TEST_F(HostTest, WithoutAnInputDeviceOnlyAProcessorWithInputsOpensNoStream)
{
  struct Case
  {
    const char* name;
    int processorInputs;
    const char* storedInput;
    bool opens;
  };
  const Case cases[] = {
      {"an instrument, nothing stored", 0, "Built-in Input", true},
      {"an instrument, its input device gone", 0, "Mic", true},
      {"an effect", 2, "Built-in Input", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mMessages.clear();
    mStatuses.clear();
    mStream.mOpens = 0;
    mPlug.Configure(c.processorInputs, 2);
    auto host = MakeHost({Device("Speakers", 0, 2, false, true)});
    ASSERT_TRUE(host->InitState());
    host->mSettings.mAudioInDevice.Set(c.storedInput);
    ASSERT_TRUE(host->TryToChangeAudioDriverType());
    host->ProbeAudioIO();
    EXPECT_EQ(host->TryToChangeAudio(), c.opens);
    EXPECT_EQ(host->IsStreamOpen(), c.opens);
    EXPECT_EQ(mStream.mOpens, c.opens ? 1 : 0);
    if (c.opens)
    {
      EXPECT_EQ(mStream.mOutputDevice, 0u);
      EXPECT_TRUE(mMessages.empty());
      EXPECT_STREQ(host->mSettings.mAudioOutDevice.Get(), "Speakers");
      EXPECT_STREQ(host->mSettings.mAudioInDevice.Get(), c.storedInput) << "kept for a device that comes back";
      // The stream plays the processor's sound.
      std::vector<double> out(2 * 64, 0.0);
      host->AudioCallback(out.data(), nullptr, 64);
      host->AudioCallback(out.data(), nullptr, 64);
      EXPECT_NEAR(out[10], testsupport::SinePlugin::Sample(64 + 10), 1e-12);
    }
    else
    {
      EXPECT_EQ(mMessages, (std::vector<std::string>{"Error: Please check your soundcard settings in Preferences"}));
      ASSERT_FALSE(mStatuses.empty());
      EXPECT_EQ(mStatuses.back(), "Audio device unavailable: no input device found");
    }
  }
}

TEST_F(HostTest, ASoundServerStartedAfterTheFailedStartIsListedAgainAndOpens)
{
  auto host = MakeHost({});
  ASSERT_TRUE(host->InitState());
  ASSERT_TRUE(host->TryToChangeAudioDriverType());
  host->ProbeAudioIO();
  EXPECT_FALSE(host->TryToChangeAudio());
  ASSERT_EQ(mMessages.size(), 1u);

  // The server starts; Preferences lists its devices and OK opens them, with "Auto" left as it was.
  const std::vector<iplugin::AudioDeviceInfo> server = {Device("system", 2, 2, true, true)};
  mDevicesLater = &server;
  host->ListDevicesAgainWhenNoneRuns();
  EXPECT_EQ(host->mDeviceNames, std::vector<std::string>{"system"});
  EXPECT_TRUE(host->TryToChangeAudio());
  EXPECT_EQ(mStream.mOpens, 1);
  EXPECT_EQ(mMessages.size(), 1u);

  // A running stream is left alone: no second listing closes it.
  host->ListDevicesAgainWhenNoneRuns();
  EXPECT_TRUE(host->IsStreamOpen());
  EXPECT_EQ(mStream.mOpens, 1);
}

TEST_F(HostTest, ARateOrBufferSizeTheDeviceRefusesGivesWayToWhatItOffers)
{
  // Devices that open only at the rates they list (as a sound server does at its own rate).
  struct Case
  {
    const char* name;
    std::vector<unsigned> rates;
    unsigned preferred;
    uint32_t storedRate, storedFrames;
    std::vector<unsigned> refusedFrames;
    bool opens;
    uint32_t rate, frames; // what the stream and settings.ini get
  };
  const Case cases[] = {
      {"the stored rate is offered", {44100, 48000}, 48000, 44100, 512, {}, true, 44100, 512},
      {"a server at 48 kHz, a fresh settings file", {48000}, 48000, 44100, 512, {}, true, 48000, 512},
      {"the preferred rate before the others", {44100, 96000, 48000}, 48000, 22050, 256, {}, true, 48000, 256},
      {"no preferred rate: the first offered", {96000, 48000}, 0, 22050, 256, {}, true, 96000, 256},
      {"a buffer size the device refuses", {44100}, 44100, 44100, 4096, {4096}, true, 44100, 512},
      {"neither the rate nor the size", {96000, 48000}, 48000, 44100, 4096, {4096}, true, 48000, 512},
      {"nothing opens", {48000}, 48000, 44100, 256, {256, 512}, false, 44100, 256},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mMessages.clear();
    mStream.mOnlyListedRates = true;
    mStream.mRefusedFrames = c.refusedFrames;
    iplugin::AudioDeviceInfo device = Device("Server", 2, 2, true, true);
    device.mSampleRates = c.rates;
    device.mPreferredSampleRate = c.preferred;
    auto host = MakeHost({device});
    ASSERT_TRUE(host->InitState());
    host->mSettings.mAudioSampleRate = c.storedRate;
    host->mSettings.mBufferFrames = c.storedFrames;
    ASSERT_TRUE(host->UpdateINI());
    ASSERT_TRUE(host->TryToChangeAudioDriverType());
    host->ProbeAudioIO();
    EXPECT_EQ(host->TryToChangeAudio(), c.opens);
    EXPECT_EQ(host->mSettings.mAudioSampleRate, c.rate);
    EXPECT_EQ(host->mSettings.mBufferFrames, c.frames);
    const std::string file = ReadFile(SettingsFile());
    EXPECT_NE(file.find("sr=" + std::to_string(c.rate) + "\n"), std::string::npos) << file;
    EXPECT_NE(file.find("buffer=" + std::to_string(c.frames) + "\n"), std::string::npos) << file;
    if (c.opens)
    {
      EXPECT_EQ(mStream.mSampleRate, c.rate);
      EXPECT_EQ(mStream.mRequestedFrames, c.frames);
      EXPECT_EQ(mPlug.mSampleRate, double(c.rate));
      EXPECT_EQ(host->mSettingsInUse, host->mSettings);
      EXPECT_TRUE(mMessages.empty());
    }
    else
    {
      EXPECT_FALSE(host->IsStreamOpen());
      EXPECT_EQ(mMessages, (std::vector<std::string>{"Error: Please check your soundcard settings in Preferences"}));
    }
  }
}

TEST_F(HostTest, MidiPortsAreChosenByName)
{
  const std::vector<std::string> ports = {"Keys", "Pads", "Keys"};
  auto host = MakeHost({}, testsupport::FakeAudioDriver::Mode::kManual, 0, &ports);
  ASSERT_TRUE(host->InitState());
  ASSERT_TRUE(host->InitMidi());
  host->ProbeMidiIO();
  EXPECT_EQ(host->mMidiInputNames, (std::vector<std::string>{"off", "virtual input", "Keys", "Pads", "Keys"}));
  EXPECT_EQ(host->mMidiOutputNames[1], "virtual output");

  using Host = iplugin::IPluginAPPHost;
  EXPECT_TRUE(host->SelectMIDIDevice(Host::kMidiOutput, "virtual output"));
  EXPECT_TRUE(host->SelectMIDIDevice(Host::kMidiInput, "virtual input"));
  EXPECT_TRUE(host->SelectMIDIDevice(Host::kMidiInput, "Keys")); // the first of two equal names
  EXPECT_TRUE(host->SelectMIDIDevice(Host::kMidiOutput, "off"));
  EXPECT_EQ(mMidiOut->mLog, (std::vector<std::string>{"close", "virtual From Ardelon4", "close"}));
  EXPECT_EQ(mMidiIn->mLog, (std::vector<std::string>{"close", "virtual To Ardelon4", "close", "open 0 RtMidi Input"}));

  // A name no port has any more becomes "off", in the file too.
  host->mSettings.mMidiInDevice.Set("Gone");
  ASSERT_TRUE(host->UpdateINI());
  EXPECT_TRUE(host->SelectMIDIDevice(Host::kMidiInput, "Gone"));
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "off");
  EXPECT_NE(ReadFile(SettingsFile()).find("[midi]\ninchan=0\nindev=off\n"), std::string::npos);
}

// The ALSA sequencer lists a port as "<client>:<port> <client number>:<port number>", and a keyboard plugged in again
// may come back under another client number: a stored port is found again by its names, and kept under the name
// it has now. The exact name comes first; other names, or a port without numbers (a JACK port), are not taken.
TEST_F(HostTest, AStoredPortIsFoundAgainUnderOtherSequencerNumbers)
{
  struct Case
  {
    std::vector<std::string> ports;
    const char* stored;
    const char* opened; // the log's last line
    const char* kept;   // the stored name afterwards
  };
  const char* const keys = "Keys:Keys MIDI 1 24:0";
  const Case cases[] = {
      {{"Other:Out 24:0", "Keys:Keys MIDI 1 28:0"}, keys, "open 1 RtMidi Input", "Keys:Keys MIDI 1 28:0"},
      {{"Keys:Keys MIDI 1 28:0", keys}, keys, "open 1 RtMidi Input", keys},
      {{"Keys:Keys MIDI 2 28:1", "Keys:Keys MIDI 12 28:0"}, keys, "close", "off"},
      {{"Keys:Keys MIDI 1"}, keys, "close", "off"},
      {{"system:midi_capture_2"}, "system:midi_capture_1", "close", "off"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stored + std::string(" among ") + c.ports[0]);
    auto host = MakeHost({}, testsupport::FakeAudioDriver::Mode::kManual, 0, &c.ports);
    ASSERT_TRUE(host->InitState());
    ASSERT_TRUE(host->InitMidi());
    host->mSettings.mMidiInDevice.Set(c.stored);
    ASSERT_TRUE(host->UpdateINI());
    EXPECT_TRUE(host->SelectMIDIDevice(iplugin::IPluginAPPHost::kMidiInput, host->mSettings.mMidiInDevice.Get()));
    EXPECT_EQ(mMidiIn->mLog.back(), c.opened);
    EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), c.kept);
    EXPECT_NE(ReadFile(SettingsFile()).find(std::string("indev=") + c.kept + "\n"), std::string::npos);
  }
}

TEST_F(HostTest, StoredMidiNamesSurviveWhenMidiCannotStart)
{
  auto host = MakeHost({});
  ASSERT_TRUE(host->InitState());
  host->mSettings.mMidiInDevice.Set("Keys");
  ASSERT_TRUE(host->UpdateINI());
  EXPECT_FALSE(host->InitMidi());
  host->ProbeMidiIO();
  EXPECT_FALSE(host->SelectMIDIDevice(iplugin::IPluginAPPHost::kMidiInput, "Keys"));
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "Keys");
  EXPECT_NE(ReadFile(SettingsFile()).find("indev=Keys\n"), std::string::npos);
  EXPECT_FALSE(host->SendMidiOut(reinterpret_cast<const uint8_t*>("\x90\x40\x7f"), 3));
}

TEST_F(HostTest, MidiCallbackMakesMessagesAndSysExRecords)
{
  auto host = MakeHost({});
  struct Case
  {
    std::vector<uint8_t> bytes;
    bool midi, sysex;
  };
  std::vector<uint8_t> sysex6 = {0xF0, 0x43, 0x10, 0x01, 0x02, 0xF7};
  std::vector<uint8_t> sysex512(512, 0x11), sysex513(513, 0x22);
  const Case cases[] = {
      {{0x90, 60, 100}, true, false}, {{0xC3, 5}, true, false}, {{0xFA}, true, false}, {sysex6, false, true},
      {sysex512, false, true},        {sysex513, false, false}, {{}, false, false}};
  mPlug.Configure(0, 0); // the test's callback below has no buffers to fill
  for (const Case& c : cases)
  {
    // Every message reaches the plug-in from the next audio buffer, inside it. Each is stamped a second before
    // the callback, as one that arrived while the last buffer played: the buffers' timeline smooths the callbacks'
    // moments, so one stamped after a callback that a loaded machine delayed would rightly wait for the next.
    host->MIDICallback(c.bytes.data(), c.bytes.size(), iplugin::AppMidiClockNs() - 1'000'000'000);
    host->AudioCallback(nullptr, nullptr, 64);
    iplugin::IMidiMsg msg;
    iplugin::SysExData record;
    ASSERT_EQ(mPlug.mMidi.Pop(msg), c.midi) << c.bytes.size();
    ASSERT_EQ(mPlug.mSysEx.Pop(record), c.sysex) << c.bytes.size();
    if (c.midi)
    {
      EXPECT_GE(msg.mOffset, 0);
      EXPECT_LT(msg.mOffset, 64);
      EXPECT_EQ(msg.mStatus, c.bytes[0]);
      EXPECT_EQ(msg.mData1, c.bytes.size() >= 2 ? c.bytes[1] : 0);
      EXPECT_EQ(msg.mData2, c.bytes.size() == 3 ? c.bytes[2] : 0);
    }
    if (c.sysex)
    {
      EXPECT_EQ(record.mSize, int(c.bytes.size()));
      EXPECT_EQ(0, memcmp(record.mData, c.bytes.data(), c.bytes.size()));
      if (c.bytes.size() < 512)
      {
        EXPECT_EQ(record.mData[c.bytes.size()], 0);
      }
    }
  }
}

TEST_F(HostTest, SysExKeepsItsPlaceAmongTheNotesAroundIt)
{
  auto host = MakeHost({});
  mPlug.Configure(0, 0);
  mPlug.mLogDelivery = true;
  const std::vector<uint8_t> noteA = {0x90, 60, 100}, noteB = {0x90, 64, 100};
  const std::vector<uint8_t> voice = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B, 0x10, 0xF7}; // a short voice record
  struct Case
  {
    const char* name;
    std::vector<const std::vector<uint8_t>*> sent;
  };
  const Case cases[] = {{"note, SysEx, note", {&noteA, &voice, &noteB}},
                        {"SysEx, note", {&voice, &noteB}},
                        {"note, SysEx", {&noteA, &voice}},
                        {"SysEx, SysEx, note", {&voice, &voice, &noteA}}};
  // Stamped as they arrive just before the buffer, or a second before it: then every one is due in the buffer's
  // first block, and each SysEx record must still hold back what came after it, the next record included.
  for (const int64_t ago : {int64_t{0}, int64_t{1'000'000'000}})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(ago);
      mPlug.mDelivered.clear();
      const int64_t start = iplugin::AppMidiClockNs() - ago;
      for (size_t i = 0; i < c.sent.size(); i++)
        host->MIDICallback(c.sent[i]->data(), c.sent[i]->size(), start + int64_t(i) * 1000);
      // Buffers of 256 frames: each took what arrived in the period before it.
      for (int buffer = 0; buffer < 4; buffer++) host->AudioCallback(nullptr, nullptr, 256);
      iplugin::IMidiMsg msg;
      iplugin::SysExData record;
      while (mPlug.mMidi.Pop(msg) || mPlug.mSysEx.Pop(record))
      {
      }

      ASSERT_EQ(mPlug.mDelivered.size(), c.sent.size());
      for (size_t i = 0; i < c.sent.size(); i++)
      {
        EXPECT_EQ(mPlug.mDelivered[i].status, (*c.sent[i])[0]) << "message " << i << " out of its order";
        // A block plays its notes before its SysEx: a message after a SysEx belongs to a later block.
        if (i > 0 && (*c.sent[i - 1])[0] == 0xF0)
        {
          EXPECT_GT(mPlug.mDelivered[i].frame, mPlug.mDelivered[i - 1].frame) << "message " << i;
        }
        else if (i > 0)
        {
          EXPECT_GE(mPlug.mDelivered[i].frame, mPlug.mDelivered[i - 1].frame) << "message " << i;
        }
      }
    }
}

// The n-th message of a numbered run: a note-off whose key and velocity spell n, so order and loss both show.
std::array<uint8_t, 3> NumberedNoteOff(int n)
{
  return {0x80, uint8_t(n % 128), uint8_t(n / 128 % 128)};
}

int NumberOf(const iplugin::IMidiMsg& msg)
{
  return msg.mData1 + 128 * msg.mData2;
}

TEST_F(HostTest, ABurstLargerThanTheQueueReachesThePluginWhole)
{
  // Messages at one moment: a released chord's note-offs, a sequencer's start-up controllers, a panic button's
  // note-offs on every key. The plug-in's queue takes 32 a block, and the rest must follow in the next blocks in
  // their order, or notes would hang. A JACK cycle carries up to some 2700 short messages.
  for (const int burst : {40, 500, 2700})
  {
    SCOPED_TRACE(burst);
    auto host = MakeHost({});
    mPlug.Configure(0, 0);
    const int64_t start = iplugin::AppMidiClockNs() - 1'000'000'000;
    for (int i = 0; i < burst; i++) host->MIDICallback(NumberedNoteOff(i).data(), 3, start);
    std::vector<int> numbers;
    for (int block = 0; block < burst / 32 + 4; block++)
    {
      host->AudioCallback(nullptr, nullptr, 64);
      iplugin::IMidiMsg msg;
      while (mPlug.mMidi.Pop(msg)) numbers.push_back(NumberOf(msg));
    }
    ASSERT_EQ(numbers.size(), size_t(burst));
    for (int i = 0; i < burst; i++) ASSERT_EQ(numbers[size_t(i)], i);
  }
}

TEST_F(HostTest, AFastStreamKeepsPaceInLongBuffers)
{
  // A pitch wheel sends about a thousand messages a second; a buffer of 8192 frames at 48 kHz lasts 171 ms. Every
  // buffer must hand on all that arrived before it, or the stream falls further behind with each buffer until
  // its queue overflows.
  auto host = MakeHost({});
  mPlug.Configure(0, 0);
  mPlug.mTakeMidiEachBlock = true;
  constexpr int kPerBuffer = 171;
  int sent = 0;
  for (int buffer = 0; buffer < 10; buffer++)
  {
    const int64_t start = iplugin::AppMidiClockNs() - 1'000'000'000;
    for (int i = 0; i < kPerBuffer; i++, sent++) host->MIDICallback(NumberedNoteOff(sent).data(), 3, start);
    host->AudioCallback(nullptr, nullptr, 8192);
    ASSERT_EQ(mPlug.mTaken.size(), size_t(sent)) << "after buffer " << buffer;
  }
  for (int i = 0; i < sent; i++) ASSERT_EQ(NumberOf(mPlug.mTaken[size_t(i)]), i);
}

} // namespace
