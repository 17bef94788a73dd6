// The preferences dialog on the host's real drivers and a JACK server with the dummy back end: it lists the
// server's devices and ports, an output device or buffer size chosen in it re-opens the stream on the server and is
// kept in settings.ini for the next launch, and Cancel puts the stream and the MIDI input back as they were.
#include "IPlugin/APP/AppPrefsResource.h"
#include "IPlugin/APP/IPluginAPPHost.h"
#include "wemu/wemu-controls.h"
#include "platform/platform_App.h"
#include "tests/host/FakeDevices.h"
#include "tests/host/HostFixture.h"
#include "tests/host/JackRecorder.h"
#include "tests/host/PrefsDialogDriver.h"
#include "tests/support/DisplayReached.h"
#include "tests/support/JackKeyboard.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

// The font library keeps its configuration caches for the life of the process once widget text is drawn. The JACK
// client library's metadata database keeps the environment it made when it was the first to create the database
// (after every server had gone).
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\nleak:libdb-\n";
}

namespace
{
using namespace iplugin;
using namespace std::chrono_literals;
using testing::Contains;

constexpr unsigned kPeriod = 64; // the server's period
constexpr uint32_t kJackDriver = 1;
constexpr const char* kRecorder = testsupport::JackRecorder::kName;
constexpr const char* kKeysPort = "ardelon4-test-keys:keys"; // a MIDI source on the server, made by the test

// Polls until done() holds or two seconds have passed; true when it held.
bool Within(const std::function<bool()>& done)
{
  for (auto deadline = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < deadline;)
  {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

class JackPrefsDialogTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    setenv("NO_AT_BRIDGE", "1", 0);
    testsupport::StartWindowSystem();
  }

  void SetUp() override
  {
    ASSERT_TRUE(testsupport::DisplayReached());
    ASSERT_NE(getenv("JACK_DEFAULT_SERVER"), nullptr) << "run through ctest: the fixture starts the server";
    setenv("HOME", mHome.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mHome / "config").c_str(), 1);
    ASSERT_TRUE(mRecorder.Start(kPeriod));
    ASSERT_EQ(mKeys.Plug(), "");

    // Started as the application starts, on the JACK driver with the server's own ports.
    InstallHost();
    ASSERT_TRUE(mHost->InitState());
    mHost->mSettings.mDriverType = kJackDriver;
    mHost->mSettings.mAudioInDevice.Set("system");
    mHost->mSettings.mAudioOutDevice.Set("system");
    ASSERT_TRUE(mHost->TryToChangeAudioDriverType());
    mHost->ProbeAudioIO();
    ASSERT_TRUE(mHost->InitMidi());
    mHost->ProbeMidiIO();
    ASSERT_TRUE(mHost->TryToChangeAudio());
    ASSERT_TRUE(mHost->UpdateINI());
  }

  void TearDown() override
  {
    if (mDialog) DestroyWindow(mDialog);
    IPluginAPPHost::DestroyInstance();
    platform::ProcessPendingEvents();
    EXPECT_THAT(mMessages, testing::IsEmpty());
  }

  // A new host on the library drivers as the application's one; what it would show the user is kept.
  void InstallHost()
  {
    AppHostServices services = LibraryHostServices(iplugin::MidiApi::kJack);
    services.mShowMessage = [this](const char* text, const char* title)
    { mMessages.push_back(std::string(title) + ": " + text); };
    mHost = IPluginAPPHost::Install(std::make_unique<IPluginAPPHost>(&mPlug, services));
  }

  HWND Open()
  {
    mDialog = WEMU_CreateDialog(PreferencesDialogResource(), MAKEINTRESOURCE(kPrefsDialogId), nullptr,
                                &IPluginAPPHost::PreferencesDlgProc, 0);
    return mDialog;
  }

  std::string SettingsText() const { return testsupport::ReadFile(mHome / "config/Ardelon4/settings.ini"); }

  // Whether a note sent from the test's MIDI source reaches the plug-in within the wait.
  bool NoteArrives(std::chrono::milliseconds wait)
  {
    iplugin::IMidiMsg msg;
    while (mPlug.mMidi.Pop(msg))
    {
    }
    const std::vector<unsigned char> note = {0x90, 64, 90};
    mKeys.Send(note);
    for (auto deadline = std::chrono::steady_clock::now() + wait; std::chrono::steady_clock::now() < deadline;)
    {
      if (mPlug.mMidi.Pop(msg)) return msg.mStatus == 0x90 && msg.mData1 == 64;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  testsupport::TempFolder mHome;
  testsupport::JackRecorder mRecorder;
  testsupport::JackKeyboard mKeys{"ardelon4-test-keys", "keys"};
  testsupport::SinePlugin mPlug;
  IPluginAPPHost* mHost = nullptr;
  HWND mDialog = nullptr;
  std::vector<std::string> mMessages;
};

TEST_F(JackPrefsDialogTest, ListsTheServersDevicesAndPorts)
{
  ASSERT_TRUE(Open());
  EXPECT_EQ(testsupport::Shown(mDialog, kIdDriver), "JACK");
  // The server's own ports and the test's recording client; the stream opened on the former.
  EXPECT_THAT(testsupport::Items(mDialog, kIdAudioOut), Contains(kRecorder));
  EXPECT_EQ(testsupport::Shown(mDialog, kIdAudioOut), "system");
  EXPECT_EQ(testsupport::Shown(mDialog, kIdAudioIn), "system");
  // The dummy back end has two ports each way; the server runs at one rate only.
  EXPECT_EQ(testsupport::Items(mDialog, kIdOut2), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(testsupport::Items(mDialog, kIdSampleRate), std::vector<std::string>{"44100"});
  EXPECT_EQ(testsupport::Shown(mDialog, kIdSampleRate), "44100");
  // The server runs every client at its own period, whatever the settings ask for (512 frames), and the dialog
  // says so under the box, in room enough for the words.
  EXPECT_EQ(testsupport::Shown(mDialog, kIdBufferSize), std::to_string(kPeriod));
  EXPECT_EQ(mHost->mSettings.mBufferFrames, 512u);
  auto* note = WemuControlAs<WemuControl>(GetDlgItem(mDialog, kIdBufferSizeNote));
  ASSERT_TRUE(note);
  EXPECT_EQ(note->Control().Title(), "Set by the JACK server");
  double w = 0, h = 0;
  note->Control().FittingSize(w, h);
  EXPECT_GE(note->Frame().w + 0.5, w);
  const std::vector<std::string> midiIn = testsupport::Items(mDialog, kIdMidiIn);
  ASSERT_GE(midiIn.size(), 3u);
  EXPECT_EQ(midiIn[0], "off");
  EXPECT_EQ(midiIn[1], "virtual input");
  EXPECT_THAT(midiIn, Contains(kKeysPort));
}

// The program's own ports are offered in no list: its MIDI output as an input or the other way round, its stream as an
// audio device, would feed it into itself. Another copy's MIDI port, under the name ours asks for, is offered.
TEST_F(JackPrefsDialogTest, NoListOffersTheProgramsOwnPorts)
{
  testsupport::JackKeyboard otherCopy{"Ardelon4 MIDI out", "From Ardelon4"};
  ASSERT_EQ(otherCopy.Plug(), "");
  ASSERT_TRUE(mHost->SelectMIDIDevice(IPluginAPPHost::kMidiInput, "virtual input"));
  ASSERT_TRUE(mHost->SelectMIDIDevice(IPluginAPPHost::kMidiOutput, "virtual output"));
  mHost->ProbeAudioIO(); // listed anew with the stream on the server, as after any re-opening
  mHost->ProbeMidiIO();
  ASSERT_TRUE(Open());
  const auto ofClient = [](const std::vector<std::string>& items, const std::string& client)
  {
    std::vector<std::string> found;
    for (const std::string& item : items)
      if (item.starts_with(client)) found.push_back(item);
    return found;
  };
  const std::vector<std::string> midiIn = testsupport::Items(mDialog, kIdMidiIn);
  EXPECT_EQ(ofClient(midiIn, "Ardelon4 MIDI out"), std::vector<std::string>{otherCopy.PortName()});
  EXPECT_THAT(midiIn, Contains(kKeysPort));
  EXPECT_EQ(ofClient(testsupport::Items(mDialog, kIdMidiOut), "Ardelon4"), std::vector<std::string>{});
  for (int id : {kIdAudioIn, kIdAudioOut})
    EXPECT_EQ(ofClient(testsupport::Items(mDialog, id), "Ardelon4"), std::vector<std::string>{}) << id;
  EXPECT_THAT(testsupport::Items(mDialog, kIdAudioIn), Contains("system"));
  EXPECT_THAT(testsupport::Items(mDialog, kIdAudioOut), Contains(kRecorder));
}

// With no stream on the server (it was closed, or the server restarted), the box shows the period the next stream
// runs at, asked of the server, not the size the settings ask for.
TEST_F(JackPrefsDialogTest, WithoutAStreamTheBufferSizeShownIsTheServersPeriod)
{
  mHost->CloseAudio();
  ASSERT_FALSE(mHost->IsStreamOpen());
  ASSERT_TRUE(Open());
  EXPECT_EQ(testsupport::Shown(mDialog, kIdBufferSize), std::to_string(kPeriod));
  char note[64] = "";
  GetDlgItemText(mDialog, kIdBufferSizeNote, note, sizeof(note));
  EXPECT_STREQ(note, "Set by the JACK server");
  EXPECT_EQ(mHost->mSettings.mBufferFrames, 512u);
}

TEST_F(JackPrefsDialogTest, ChosenOutputAndBufferSizeReopenTheStreamAndPersist)
{
  const int opened = mPlug.mResets;
  platform::RunOnMainThread(
      [&]
      {
        WemuWindow* window = WemuModalWindow();
        ASSERT_TRUE(window);
        HWND dialog = window->ContentView()->Handle();
        testsupport::Choose(dialog, kIdAudioOut, kRecorder);
        testsupport::Choose(dialog, kIdBufferSize, "128");
        EXPECT_EQ(mPlug.mResets, opened) << "the stream waits for Apply or OK";

        SendMessage(dialog, WM_COMMAND, kIdApply, 0);
        EXPECT_EQ(mPlug.mResets, opened + 1);
        EXPECT_STREQ(mHost->mSettingsInUse.mAudioOutDevice.Get(), kRecorder);
        EXPECT_EQ(mHost->mSettingsInUse.mBufferFrames, 128u);
        EXPECT_EQ(mHost->mDeviceBufferFrames, kPeriod) << "the server decides the period";
        EXPECT_EQ(testsupport::Shown(dialog, kIdBufferSize), std::to_string(kPeriod));
        // The status line names the driver as the dialog lists it.
        EXPECT_EQ(mHost->AudioStatus().rfind("Audio: JACK, ", 0), 0u) << mHost->AudioStatus();
        EXPECT_TRUE(Within([&] { return mRecorder.Heard() > 0; })) << "the stream plays into the chosen device";
        EXPECT_EQ(SettingsText().find("buffer=128"), std::string::npos) << "Apply writes nothing";

        // OK right after Apply leaves the stream alone.
        WemuControlAs<WemuControl>(GetDlgItem(dialog, IDOK))->Control().PerformClick();
        EXPECT_EQ(mPlug.mResets, opened + 1);
      });
  ASSERT_EQ(WEMU_DialogBox(PreferencesDialogResource(), MAKEINTRESOURCE(kPrefsDialogId), nullptr,
                           &IPluginAPPHost::PreferencesDlgProc, 0),
            IDOK);
  ASSERT_TRUE(mHost->UpdateINI()); // what the main window does after OK
  const std::string saved = SettingsText();
  EXPECT_NE(saved.find("outdev=" + std::string(kRecorder)), std::string::npos) << saved;
  EXPECT_NE(saved.find("buffer=128"), std::string::npos) << saved;

  // The next launch reads the file and plays into the chosen device again.
  IPluginAPPHost::DestroyInstance();
  const size_t heard = mRecorder.Heard();
  InstallHost();
  ASSERT_TRUE(mHost->InitState());
  EXPECT_EQ(mHost->mSettings.mDriverType, kJackDriver);
  EXPECT_EQ(mHost->mSettings.mBufferFrames, 128u);
  ASSERT_TRUE(mHost->TryToChangeAudioDriverType());
  mHost->ProbeAudioIO();
  ASSERT_TRUE(mHost->TryToChangeAudio());
  EXPECT_TRUE(Within([&] { return mRecorder.Heard() > heard; }));
}

// A device that came after the stream opened stands after the program's own stream on the server, which numbers it
// one lower once the old stream has closed (a PipeWire server lists our stream before every device). Listed by a
// driver type chosen in the dialog while the stream runs, and chosen, it opens and plays all the same.
TEST_F(JackPrefsDialogTest, ADeviceThatCameAfterTheStreamOpensWhenChosen)
{
  constexpr const char* kLate = "ardelon4-test-late";
  testsupport::JackRecorder late{kLate};
  ASSERT_TRUE(late.Start(kPeriod));
  ASSERT_TRUE(Open());
  testsupport::Choose(mDialog, kIdDriver, "Auto");
  testsupport::Choose(mDialog, kIdAudioOut, kLate);
  EXPECT_EQ(testsupport::Items(mDialog, kIdOut2), (std::vector<std::string>{"1", "2"}));
  SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
  EXPECT_TRUE(mHost->IsStreamOpen()) << mHost->AudioStatus();
  EXPECT_STREQ(mHost->mSettingsInUse.mAudioOutDevice.Get(), kLate);
  EXPECT_TRUE(Within([&] { return late.Heard() > 0; })) << "the stream plays into the chosen device";
}

TEST_F(JackPrefsDialogTest, CancelPutsTheStreamAndTheMidiInputBack)
{
  ASSERT_TRUE(Open());
  testsupport::Choose(mDialog, kIdAudioOut, kRecorder);
  SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
  ASSERT_TRUE(Within([&] { return mRecorder.Heard() > 0; }));
  testsupport::Choose(mDialog, kIdMidiIn, kKeysPort);
  // The source's first note may go before the connection is made on the server.
  ASSERT_TRUE(NoteArrives(1s) || NoteArrives(1s)) << "the port chosen in the dialog opens at once";

  const int opened = mPlug.mResets;
  SendMessage(mDialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(mPlug.mResets, opened + 1) << "the stream re-opens with the settings from before";
  EXPECT_STREQ(mHost->mSettingsInUse.mAudioOutDevice.Get(), "system");
  EXPECT_STREQ(mHost->mSettings.mMidiInDevice.Get(), "off");
  // Nothing reaches the recorder or the plug-in through what Cancel undid.
  std::this_thread::sleep_for(100ms);
  const size_t heard = mRecorder.Heard();
  EXPECT_FALSE(NoteArrives(300ms)) << "the port the dialog opened is closed again";
  EXPECT_EQ(mRecorder.Heard(), heard);
  EXPECT_EQ(SettingsText().find(kRecorder), std::string::npos) << "Cancel writes nothing";
}

// The keyboard stored in the settings is not plugged in when the program starts: Preferences lists it as not
// connected and OK keeps it stored; plugged in, it plays, and Preferences then lists it as the server does.
TEST_F(JackPrefsDialogTest, OkKeepsAKeyboardNotPluggedInWhichPlaysOncePluggedIn)
{
  mKeys.Unplug();
  mHost->mSettings.mMidiInDevice.Set(kKeysPort);
  ASSERT_TRUE(mHost->UpdateINI());
  IPluginAPPHost::DestroyInstance();
  InstallHost();
  ASSERT_TRUE(mHost->Init());
  mHost->OpenDevices(); // as the application starts
  ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !mHost->OpeningDevices(); }));
  ASSERT_EQ(mHost->MidiInputStatus(), "MIDI input not found");
  mMessages.clear(); // the start's word that it was not found

  ASSERT_TRUE(Open());
  EXPECT_EQ(testsupport::Shown(mDialog, kIdMidiIn), std::string(kKeysPort) + " (not connected)");
  SendMessage(mDialog, WM_COMMAND, IDOK, 0);
  DestroyWindow(mDialog); // a modeless stand-in: EndDialog leaves it open
  mDialog = nullptr;
  ASSERT_TRUE(mHost->UpdateINI()); // what the main window does after OK
  EXPECT_NE(SettingsText().find("indev=" + std::string(kKeysPort) + "\n"), std::string::npos) << SettingsText();

  ASSERT_EQ(mKeys.Plug(), "");
  ASSERT_TRUE(testsupport::RunLoopUntil([&] { return mHost->MidiInputStatus().empty(); })) << mHost->MidiInputStatus();
  // The source's first note may go before the connection is made on the server.
  EXPECT_TRUE(NoteArrives(1s) || NoteArrives(1s));
  ASSERT_TRUE(Open());
  EXPECT_EQ(testsupport::Shown(mDialog, kIdMidiIn), kKeysPort);
}

TEST_F(JackPrefsDialogTest, ADriverChoiceChangesOnlyTheListsUntilApplyOrOk)
{
  // Whether a stream plays: the plug-in keeps rendering.
  auto plays = [&]
  {
    const long before = mPlug.mFrame;
    return Within([&] { return mPlug.mFrame > before + 4 * long(kPeriod); });
  };
  struct Case
  {
    const char* name;
    bool backToJack; // the first driver chosen again before the dialog ends
    int end;         // IDOK or IDCANCEL
    bool reopens;    // Cancel with changed settings opens the stream again as it was
  };
  for (const Case& c : {Case{"another driver, then Cancel", false, IDCANCEL, true},
                        Case{"another driver and back, then OK", true, IDOK, false},
                        Case{"another driver and back, then Cancel", true, IDCANCEL, false}})
  {
    SCOPED_TRACE(c.name);
    const int opened = mPlug.mResets;
    ASSERT_TRUE(Open());
    testsupport::Choose(mDialog, kIdDriver, "ALSA");
    EXPECT_TRUE(plays());
    EXPECT_EQ(mPlug.mResets, opened) << "a driver choice alone leaves the stream alone";
    EXPECT_THAT(testsupport::Items(mDialog, kIdAudioOut), testing::Not(Contains(kRecorder)))
        << "the lists name the chosen driver's devices";
    if (c.backToJack)
    {
      testsupport::Choose(mDialog, kIdDriver, "JACK");
      EXPECT_THAT(testsupport::Items(mDialog, kIdAudioOut), Contains(kRecorder));
    }
    SendMessage(mDialog, WM_COMMAND, WPARAM(c.end), 0);
    DestroyWindow(mDialog); // a modeless stand-in: EndDialog leaves it open
    mDialog = nullptr;
    EXPECT_TRUE(plays()) << "what ran before runs on";
    EXPECT_EQ(mPlug.mResets, c.reopens ? opened + 1 : opened);
    EXPECT_EQ(mHost->mSettings.mDriverType, kJackDriver);
    EXPECT_EQ(mHost->mSettingsInUse, mHost->mSettings);
  }

  // Apply moves the stream to the driver chosen; Cancel brings it back to the server as it was.
  ASSERT_TRUE(Open());
  testsupport::Choose(mDialog, kIdDriver, "ALSA");
  SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
  EXPECT_FALSE(mHost->IsStreamOpen() && mHost->mSettingsInUse.mDriverType == kJackDriver) << "the stream left JACK";
  mMessages.clear(); // this machine's ALSA may have no device to open
  SendMessage(mDialog, WM_COMMAND, IDCANCEL, 0);
  DestroyWindow(mDialog);
  mDialog = nullptr;
  EXPECT_EQ(mHost->mSettingsInUse.mDriverType, kJackDriver);
  EXPECT_STREQ(mHost->mSettingsInUse.mAudioOutDevice.Get(), "system");
  EXPECT_TRUE(plays()) << "the stream runs again";
}

TEST_F(JackPrefsDialogTest, ADeviceChosenAfterAnotherLeftTheServerGetsTheStream)
{
  // The driver numbers devices by their place in the server's list, which moves as clients come and go.
  auto leaving = std::make_unique<testsupport::JackRecorder>("ardelon4-test-leaving");
  testsupport::JackRecorder chosen("ardelon4-test-chosen");
  ASSERT_TRUE(leaving->Start(kPeriod));
  ASSERT_TRUE(chosen.Start(kPeriod));
  ASSERT_TRUE(mHost->TryToChangeAudioDriverType()); // as the dialog's driver choice does
  mHost->ProbeAudioIO();
  ASSERT_TRUE(mHost->TryToChangeAudio());
  ASSERT_TRUE(Open());
  testsupport::Choose(mDialog, kIdAudioOut, "ardelon4-test-chosen");
  leaving.reset();

  SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
  EXPECT_TRUE(Within([&] { return chosen.Heard() > 0; }));
  EXPECT_STREQ(mHost->mSettingsInUse.mAudioOutDevice.Get(), "ardelon4-test-chosen");
  EXPECT_EQ(mRecorder.Heard(), 0u) << "no other device gets the stream";
}

} // namespace
