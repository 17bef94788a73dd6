// The preferences dialog on fake drivers: its controls from the resource, the lists it fills, the choices it
// applies, OK writing settings.ini and Cancel restoring the stream and the MIDI ports in use before it opened.
#include "IPlugin/APP/AppPrefsResource.h"
#include "wemu/wemu-controls.h"
#include "platform/platform_App.h"
#include "platform/platform_Screen.h"
#include "tests/host/HostFixture.h"
#include "tests/host/PrefsDialogDriver.h"
#include "tests/support/DisplayReached.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

// The font library keeps its configuration caches for the life of the process once widget text is drawn.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace
{
using namespace iplugin;
using testsupport::Device;

class PrefsDialogTest : public testsupport::HostTest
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
    HostTest::SetUp();
    AudioDeviceInfo mic = Device("Mic", 4, 0, true), speakers = Device("Speakers", 0, 2, false, true),
                    studio = Device("Studio", 4, 6);
    mic.mSampleRates = {44100, 48000, 96000};
    studio.mSampleRates = {96000, 48000, 44100};
    // The dialog serves the application's one host.
    mHost = IPluginAPPHost::Install(
        MakeHost({mic, speakers, studio}, testsupport::FakeAudioDriver::Mode::kManual, 0, &mPorts));
    ASSERT_TRUE(mHost->InitState());
    ASSERT_TRUE(mHost->TryToChangeAudioDriverType());
    mHost->ProbeAudioIO();
    ASSERT_TRUE(mHost->InitMidi());
    mHost->ProbeMidiIO();
    mHost->mSettings.mAudioInDevice.Set("Mic");
    mHost->mSettings.mAudioOutDevice.Set("Speakers");
    ASSERT_TRUE(mHost->TryToChangeAudio());
  }

  void TearDown() override
  {
    if (mDialog) DestroyWindow(mDialog);
    IPluginAPPHost::DestroyInstance();
    platform::ProcessPendingEvents();
  }

  HWND Open()
  {
    mDialog = WEMU_CreateDialog(PreferencesDialogResource(), MAKEINTRESOURCE(kPrefsDialogId), nullptr,
                                &IPluginAPPHost::PreferencesDlgProc, 0);
    return mDialog;
  }

  // The dialog run modally, as the main window runs it: whileOpen acts in it as the user would, then OK is pressed.
  int RunModalThenOk(const std::function<void(WemuWindow*)>& whileOpen)
  {
    platform::RunOnMainThread(
        [&]
        {
          WemuWindow* window = WemuModalWindow();
          ASSERT_TRUE(window);
          mDialog = window->ContentView()->Handle();
          whileOpen(window);
          WemuControlAs<WemuControl>(GetDlgItem(mDialog, IDOK))->Control().PerformClick();
          mDialog = nullptr;
        });
    return WEMU_DialogBox(PreferencesDialogResource(), MAKEINTRESOURCE(kPrefsDialogId), nullptr,
                          &IPluginAPPHost::PreferencesDlgProc, 0);
  }

  std::vector<std::string> Items(int id) { return testsupport::Items(mDialog, id); }
  std::string Shown(int id) { return testsupport::Shown(mDialog, id); }
  void Choose(int id, const char* text) { testsupport::Choose(mDialog, id, text); }

  std::string SettingsText()
  {
    std::ifstream in(SettingsFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A stream on a JACK server at 48000 Hz and 256 frames, which the server then closed on restarting at 44100 Hz
  // and 1024 frames; the dialog opens on that.
  void OpenAfterTheServerRestarted()
  {
    IPluginAPPHost::DestroyInstance();
    AudioDeviceInfo server = Device("system", 2, 2, true, true);
    server.mSampleRates = {48000};
    server.mPreferredSampleRate = 48000;
    server.mServerBufferFrames = 256;
    mHost = IPluginAPPHost::Install(MakeHost({server}, testsupport::FakeAudioDriver::Mode::kManual, 256, &mPorts));
    ASSERT_TRUE(mHost->InitState());
    ASSERT_TRUE(mHost->TryToChangeAudioDriverType());
    mHost->ProbeAudioIO();
    ASSERT_TRUE(mHost->TryToChangeAudio());
    ASSERT_EQ(mStream.mSampleRate, 48000u);

    AudioDeviceInfo restarted = server;
    restarted.mSampleRates = {44100};
    restarted.mPreferredSampleRate = 44100;
    restarted.mServerBufferFrames = 1024;
    mRestarted = {restarted};
    mDevicesLater = &mRestarted;
    mStream.mServerClosedStream = true;
    ASSERT_TRUE(Open());
    mStream.mServerClosedStream = false;
  }

  // The application's start with settings.ini holding text: the devices open beside the main loop.
  void StartWithSettings(const std::string& text)
  {
    IPluginAPPHost::DestroyInstance();
    ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
    testsupport::WriteFile(SettingsFile(), text);
    mHost = IPluginAPPHost::Install(
        MakeHost({Device("Speakers", 2, 2, true, true)}, testsupport::FakeAudioDriver::Mode::kManual, 0, &mPorts));
    ASSERT_TRUE(mHost->Init());
    mHost->OpenDevices();
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !mHost->OpeningDevices(); }));
    mMessages.clear();
  }

  std::vector<std::string> mPorts{"Keys", "Synth"};
  IPluginAPPHost* mHost = nullptr;
  HWND mDialog = nullptr;
  std::vector<AudioDeviceInfo> mRestarted; // the devices of the restarted server
};

TEST_F(PrefsDialogTest, ResourceMakesItsControlsAtScale)
{
  ASSERT_TRUE(Open());
  RECT client{};
  GetClientRect(mDialog, &client);
  const double widened = (client.right - client.left) / 334.0;
  EXPECT_GE(widened, 1.0);
  const WEMU_DialogItemRecord* records = PreferencesDialogControls();
  int buttons = 0, lists = 0, labels = 0, groups = 0;
  for (int i = 0; i < kPrefsControlCount; i++)
  {
    const WEMU_DialogItemRecord& r = records[i];
    const std::string type = r.typeName;
    buttons += type == "__WEMU_BUTTON";
    lists += type == "__WEMU_COMBO";
    labels += type == "__WEMU_LABEL";
    groups += type == "__WEMU_GROUP";
    if (r.id == 0) continue; // labels and boxes share id 0
    WemuControl* c = WemuControlFromHandle(GetDlgItem(mDialog, r.id));
    ASSERT_TRUE(c) << r.id;
    const platform::Rect f = c->Frame();
    SCOPED_TRACE(r.id);
    // Across, the dialog may be widened (by the same factor for all) to give its labels room for their text.
    EXPECT_NEAR(f.x, r.x * 1.5 * widened, 2.0);
    EXPECT_EQ(f.y, int(r.y * 1.5 + 0.5));
    EXPECT_NEAR(f.w, r.w * 1.5 * widened, 2.0);
    EXPECT_EQ(f.h, type == "__WEMU_COMBO" ? 18 : int(r.h * 1.5 + 0.5));
    char name[16];
    GetClassName(c->Handle(), name, sizeof(name));
    EXPECT_STREQ(name, type == "__WEMU_COMBO" ? "combobox" : type == "__WEMU_LABEL" ? "Static" : "Button");
  }
  EXPECT_EQ((std::vector<int>{buttons, lists, labels, groups}), (std::vector<int>{4, 13, 14, 2}));
  EXPECT_EQ(WemuViewFromHandle(mDialog)->Subviews().size(), 33u);
  EXPECT_EQ(WEMU_GetDefaultButtonID(mDialog, true), IDOK);
}

TEST_F(PrefsDialogTest, EveryLabelHasRoomForItsTextAndNoneOverlaps)
{
  ASSERT_TRUE(Open());
  std::vector<WemuControl*> labels;
  for (WemuView* child : WemuViewFromHandle(mDialog)->Subviews())
    if (auto* label = dynamic_cast<Wemu_vArdelon4_textfield*>(child)) labels.push_back(label);
  ASSERT_EQ(labels.size(), 14u);
  for (WemuControl* label : labels)
  {
    const std::string text = label->Control().Title();
    double w = 0, h = 0;
    label->Control().FittingSize(w, h);
    EXPECT_GE(label->Frame().w + 0.5, w) << "\"" << text << "\" is drawn wider than its frame";
    for (WemuControl* other : labels)
    {
      if (other == label) continue;
      const platform::Rect a = label->Frame(), b = other->Frame();
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << "\"" << text << "\" overlaps \"" << other->Control().Title() << "\"";
    }
  }
}

// With the desktop's text drawn larger (large text, a fractional scale: a higher font resolution), each label
// still stands above the box it names: the dialog grows downward as well as across.
TEST_F(PrefsDialogTest, LabelsStandClearOfTheirBoxesWhenTheDesktopDrawsLargerText)
{
  GdkScreen* screen = gdk_screen_get_default();
  ASSERT_TRUE(screen);
  const std::vector<platform::Screen> screens = platform::Screens();
  ASSERT_FALSE(screens.empty());
  const platform::Rect work = screens.front().visible;
  // Three times the text makes the dialog taller than any common screen: it must then fit the work area, its text
  // drawn smaller, and still keep each label clear of its box.
  for (double scale : {1.0, 1.5, 2.0, 3.0})
  {
    SCOPED_TRACE(scale);
    gdk_screen_set_resolution(screen, 96.0 * scale);
    ASSERT_TRUE(Open());
    RECT client{};
    GetClientRect(mDialog, &client);
    EXPECT_LE(std::abs(client.bottom - client.top), work.h);
    EXPECT_LE(client.right - client.left, work.w);
    if (scale * 463 <= work.h)
    {
      EXPECT_GE(std::abs(client.bottom - client.top), int(scale * 463)); // no smaller than needed
    }
    for (int id : {int(IDOK), int(IDCANCEL), int(kIdApply)})
    {
      const platform::Rect b = WemuControlFromHandle(GetDlgItem(mDialog, id))->Frame();
      EXPECT_LE(b.y + b.h, std::abs(client.bottom - client.top)) << id << " lies below the dialog";
    }
    std::vector<WemuControl*> controls;
    for (WemuView* child : WemuViewFromHandle(mDialog)->Subviews())
      if (auto* control = dynamic_cast<WemuControl*>(child)) controls.push_back(control);
    for (WemuControl* label : controls)
    {
      if (!dynamic_cast<Wemu_vArdelon4_textfield*>(label) || label->Control().Title().empty()) continue;
      double w = 0, h = 0;
      label->Control().FittingSize(w, h);
      const platform::Rect a = label->Frame();
      // The nearest control below the label's top that shares some of its width: the box it names.
      double room = 1e9;
      for (WemuControl* other : controls)
      {
        const platform::Rect b = other->Frame();
        const bool sideBySide = a.x + a.w <= b.x || b.x + b.w <= a.x;
        if (other != label && !sideBySide && b.y > a.y && b.h < 100) room = std::min(room, b.y - a.y);
      }
      EXPECT_GE(room + 2.0, h) << "\"" << label->Control().Title() << "\" runs into the box below it";
    }
    DestroyWindow(mDialog);
    mDialog = nullptr;
    platform::ProcessPendingEvents();
  }
  gdk_screen_set_resolution(screen, 96.0);
}

TEST_F(PrefsDialogTest, ListsComeFromTheDevicesAndSettings)
{
  mHost->mSettings.mMidiInDevice.Set("Gone");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Items(kIdDriver), (std::vector<std::string>{"Auto", "JACK", "PulseAudio", "ALSA"}));
  EXPECT_EQ(Items(kIdAudioIn), (std::vector<std::string>{"Mic", "Studio"}));
  EXPECT_EQ(Items(kIdAudioOut), (std::vector<std::string>{"Speakers", "Studio"}));
  EXPECT_EQ(Shown(kIdBufferSize), "512");
  EXPECT_EQ(Items(kIdIn1), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Items(kIdIn2), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(Items(kIdSampleRate), (std::vector<std::string>{"44100", "48000"})); // shared by both devices
  EXPECT_EQ(Shown(kIdSampleRate), "44100");
  EXPECT_EQ(Items(kIdMidiOut), (std::vector<std::string>{"off", "virtual output", "Keys", "Synth"}));
  EXPECT_EQ(Items(kIdMidiInChannel).size(), 17u);
  // A stored port that is not there now is listed last, as not connected, and stays the choice.
  EXPECT_EQ(Items(kIdMidiIn),
            (std::vector<std::string>{"off", "virtual input", "Keys", "Synth", "Gone (not connected)"}));
  EXPECT_EQ(Shown(kIdMidiIn), "Gone (not connected)");
  EXPECT_STREQ(mHost->mSettings.mMidiInDevice.Get(), "Gone");
}

// What the MIDI lists show for each stored choice: a port not plugged in now is listed as not connected and stays
// the choice, on either side; a name that names no port (a fresh settings file's) becomes "off", in the file too.
TEST_F(PrefsDialogTest, AStoredMidiPortNotPluggedInIsListedAsNotConnected)
{
  struct Case
  {
    int id;
    const char* stored;
    const char* shown;
    const char* kept;
    bool listedApart; // the shown entry is added after the ports
  };
  const Case cases[] = {
      {kIdMidiIn, "Pads", "Pads (not connected)", "Pads", true},
      {kIdMidiIn, "Keys", "Keys", "Keys", false},
      {kIdMidiIn, "no input", "off", "off", false},
      {kIdMidiOut, "Drums", "Drums (not connected)", "Drums", true},
      {kIdMidiOut, "no output", "off", "off", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stored);
    if (mDialog) DestroyWindow(mDialog);
    const bool input = c.id == kIdMidiIn;
    (input ? mHost->mSettings.mMidiInDevice : mHost->mSettings.mMidiOutDevice).Set(c.stored);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Shown(c.id), c.shown);
    std::vector<std::string> entries{"off", input ? "virtual input" : "virtual output", "Keys", "Synth"};
    if (c.listedApart) entries.push_back(c.shown);
    EXPECT_EQ(Items(c.id), entries);
    EXPECT_STREQ((input ? mHost->mSettings.mMidiInDevice : mHost->mSettings.mMidiOutDevice).Get(), c.kept);
    SendMessage(mDialog, WM_COMMAND, IDOK, 0);
    mHost->UpdateINI(); // what the main window does after OK
    EXPECT_NE(SettingsText().find(std::string(input ? "indev=" : "outdev=") + c.kept + "\n"), std::string::npos);
  }
}

// A device that runs at another size than the one asked for: the box shows the size in use, in the list's order,
// and says the device set it; the request stays what the user chose.
TEST_F(PrefsDialogTest, TheBufferSizeShownIsTheOneTheDeviceRunsAt)
{
  IPluginAPPHost::DestroyInstance();
  AudioDeviceInfo both = Device("Both", 2, 2, true, true);
  mHost = IPluginAPPHost::Install(MakeHost({both}, testsupport::FakeAudioDriver::Mode::kManual, 300, &mPorts));
  ASSERT_TRUE(mHost->InitState());
  ASSERT_TRUE(mHost->TryToChangeAudioDriverType());
  mHost->ProbeAudioIO();
  ASSERT_TRUE(mHost->TryToChangeAudio());
  ASSERT_TRUE(Open());
  auto note = [&]
  {
    char text[64] = "";
    GetDlgItemText(mDialog, kIdBufferSizeNote, text, sizeof(text));
    return std::string(text);
  };
  EXPECT_EQ(Shown(kIdBufferSize), "300");
  EXPECT_EQ(note(), "Set by the device");
  const std::vector<std::string> sizes = Items(kIdBufferSize);
  const auto at = std::find(sizes.begin(), sizes.end(), "300");
  ASSERT_NE(at, sizes.end());
  EXPECT_EQ(*(at - 1), "256");
  EXPECT_EQ(*(at + 1), "512");
  EXPECT_EQ(mHost->mSettings.mBufferFrames, 512u) << "the request is kept";

  Choose(kIdBufferSize, "128");
  SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
  EXPECT_EQ(mStream.mRequestedFrames, 128u);
  EXPECT_EQ(Shown(kIdBufferSize), "300");
  EXPECT_EQ(mHost->mSettings.mBufferFrames, 128u);
}

// ALSA's conversion plug-ins take any channel count and report 10000 ("plug") or 2^30 - 1 ("null"): the channel
// boxes offer the first channels and the dialog opens at once, instead of filling four boxes with every count. Of
// the rates they take, those no stream is opened at are not offered.
TEST_F(PrefsDialogTest, AConversionDeviceListsTheChannelsAndRatesAStreamTakes)
{
  IPluginAPPHost::DestroyInstance();
  AudioDeviceInfo any = Device("default", 10000, 10000, true, true);
  any.mSampleRates = {4000, 5512, 8000, 44100, 48000, 192000};
  mHost = IPluginAPPHost::Install(MakeHost({any}, testsupport::FakeAudioDriver::Mode::kManual, 0, &mPorts));
  ASSERT_TRUE(mHost->InitState());
  ASSERT_TRUE(mHost->TryToChangeAudioDriverType());
  mHost->ProbeAudioIO();
  ASSERT_TRUE(mHost->TryToChangeAudio());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Open());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  for (int id : {kIdIn2, kIdOut2})
  {
    const std::vector<std::string> channels = Items(id);
    ASSERT_EQ(channels.size(), 256u) << id;
    EXPECT_EQ(channels.front(), "1");
    EXPECT_EQ(channels.back(), "256");
  }
  EXPECT_EQ(Items(kIdOut1).size(), 255u);
  EXPECT_EQ(Shown(kIdOut1), "1");
  EXPECT_EQ(Shown(kIdOut2), "2");
  EXPECT_EQ(Items(kIdSampleRate), (std::vector<std::string>{"8000", "44100", "48000", "192000"}));
}

// A machine without any input device (a JACK server without capture ports): the input boxes stay empty, the rate box
// offers the output device's rates, and a rate chosen there opens the stream on the output alone.
TEST_F(PrefsDialogTest, WithoutAnInputDeviceTheOutputDevicesRatesAreOffered)
{
  IPluginAPPHost::DestroyInstance();
  AudioDeviceInfo speakers = Device("Speakers", 0, 2, false, true);
  speakers.mSampleRates = {44100, 48000, 96000};
  mHost = IPluginAPPHost::Install(MakeHost({speakers}, testsupport::FakeAudioDriver::Mode::kManual, 0, &mPorts));
  ASSERT_TRUE(mHost->InitState());
  ASSERT_TRUE(mHost->TryToChangeAudioDriverType());
  mHost->ProbeAudioIO();
  ASSERT_TRUE(mHost->TryToChangeAudio());
  ASSERT_TRUE(Open());
  for (int id : {kIdAudioIn, kIdIn1, kIdIn2}) EXPECT_EQ(Items(id), std::vector<std::string>{}) << id;
  EXPECT_EQ(Shown(kIdAudioOut), "Speakers");
  EXPECT_EQ(Items(kIdSampleRate), (std::vector<std::string>{"44100", "48000", "96000"}));
  EXPECT_EQ(Shown(kIdSampleRate), "44100");

  Choose(kIdSampleRate, "96000");
  SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
  EXPECT_TRUE(mHost->IsStreamOpen());
  EXPECT_EQ(mStream.mSampleRate, 96000u);
  EXPECT_EQ(Shown(kIdSampleRate), "96000");
  SendMessage(mDialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(mMessages.empty());
  EXPECT_TRUE(mHost->IsStreamOpen());
}

// The rate box offers the rates the stream opens at. An instrument's stream opens on the output alone, so whichever
// input device is chosen, the output device's rates are offered; a processor that takes sound in is offered the
// rates both devices share, unless its input device lists none (the stream then opens at the output's rates too).
TEST_F(PrefsDialogTest, TheRatesOfferedAreThoseTheStreamOpensAt)
{
  AudioDeviceInfo line = Device("Line", 2, 0, true), bare = Device("Bare", 2, 0),
                  out = Device("Out", 0, 2, false, true);
  line.mSampleRates = {96000, 48000, 192000};
  bare.mSampleRates = {};
  out.mSampleRates = {44100, 48000, 88200, 96000};
  const std::vector<std::string> outputs{"44100", "48000", "88200", "96000"};
  struct Case
  {
    int inputs;
    const char* inputDevice;
    std::vector<std::string> rates;
  };
  const Case cases[] = {
      {0, "Line", outputs},
      {0, "Bare", outputs},
      {2, "Line", {"96000", "48000"}},
      {2, "Bare", outputs},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.inputDevice) + " for " + std::to_string(c.inputs) + " inputs");
    if (mDialog) DestroyWindow(mDialog);
    mDialog = nullptr;
    IPluginAPPHost::DestroyInstance();
    mPlug.Configure(c.inputs, 2);
    mStream.mOnlyListedRates = true;
    mHost =
        IPluginAPPHost::Install(MakeHost({line, bare, out}, testsupport::FakeAudioDriver::Mode::kManual, 0, &mPorts));
    ASSERT_TRUE(mHost->InitState());
    ASSERT_TRUE(mHost->TryToChangeAudioDriverType());
    mHost->ProbeAudioIO();
    mHost->mSettings.mAudioInDevice.Set(c.inputDevice);
    ASSERT_TRUE(mHost->TryToChangeAudio());
    ASSERT_TRUE(Open());
    ASSERT_EQ(Shown(kIdAudioIn), c.inputDevice);
    EXPECT_EQ(Items(kIdSampleRate), c.rates) << "on opening";
    // Choosing the other input device and back again lists the same as opening on it.
    Choose(kIdAudioIn, std::string(c.inputDevice) == "Line" ? "Bare" : "Line");
    Choose(kIdAudioIn, c.inputDevice);
    EXPECT_EQ(Items(kIdSampleRate), c.rates) << "after choosing the input device";

    // The lowest rate offered is one the stream opens at, without a word to the user.
    Choose(kIdSampleRate, c.rates.front().c_str());
    SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
    EXPECT_TRUE(mHost->IsStreamOpen());
    EXPECT_EQ(std::to_string(mStream.mSampleRate), c.rates.front());
    EXPECT_EQ(Shown(kIdSampleRate), c.rates.front());
    EXPECT_TRUE(mMessages.empty());
  }
}

// A JACK server restarted with another period and rate closed the stream: the buffer size box shows the period the
// next stream runs at, not the size asked for; the rate box has no selection while the rate asked for is not
// offered, and OK opens the stream at the server's rate.
TEST_F(PrefsDialogTest, AfterTheServerRestartsTheBufferSizeShownIsTheNextStreams)
{
  ASSERT_NO_FATAL_FAILURE(OpenAfterTheServerRestarted());
  char note[64] = "";
  GetDlgItemText(mDialog, kIdBufferSizeNote, note, sizeof(note));
  EXPECT_EQ(Shown(kIdBufferSize), "1024");
  EXPECT_STREQ(note, "Set by the JACK server");
  EXPECT_EQ(Shown(kIdSampleRate), "");
  // The requests stay as they were until a stream opens or the user picks another.
  EXPECT_EQ(mHost->mSettings.mBufferFrames, 512u);
  EXPECT_EQ(mHost->mSettings.mAudioSampleRate, 48000u);

  SendMessage(mDialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(mHost->IsStreamOpen());
  EXPECT_EQ(mStream.mSampleRate, 44100u);
}

// Apply opens the stream at the restarted server's rate, which is the one kept from then on: the rate box shows it
// (it kept the empty selection of the rate asked for before), and OK leaves the stream Apply opened running.
TEST_F(PrefsDialogTest, AfterApplyOpensAtTheServersRateTheRateBoxShowsIt)
{
  ASSERT_NO_FATAL_FAILURE(OpenAfterTheServerRestarted());
  ASSERT_EQ(Shown(kIdSampleRate), "");
  SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
  ASSERT_TRUE(mHost->IsStreamOpen());
  EXPECT_EQ(mStream.mSampleRate, 44100u);
  EXPECT_EQ(mHost->mSettings.mAudioSampleRate, 44100u);
  EXPECT_EQ(Shown(kIdSampleRate), "44100");
  EXPECT_EQ(Shown(kIdAudioOut), "system");

  const int opens = mStream.mOpens;
  SendMessage(mDialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(mStream.mOpens, opens);
  EXPECT_TRUE(mHost->IsStreamOpen());
}

// A driver type that lists no device leaves every device, channel and rate box empty, none showing what the
// devices listed before offered; the devices in use are listed again on going back.
TEST_F(PrefsDialogTest, ADriverWithoutDevicesEmptiesTheDeviceBoxes)
{
  ASSERT_TRUE(Open());
  ASSERT_EQ(Items(kIdOut2), (std::vector<std::string>{"1", "2"}));
  Choose(kIdDriver, "JACK"); // these tests make no driver of that type
  for (int id : {kIdAudioIn, kIdAudioOut, kIdIn1, kIdIn2, kIdOut1, kIdOut2, kIdSampleRate})
    EXPECT_EQ(Items(id), std::vector<std::string>{}) << id;
  Choose(kIdDriver, "Auto");
  EXPECT_EQ(Shown(kIdAudioOut), "Speakers");
  EXPECT_EQ(Items(kIdOut2), (std::vector<std::string>{"1", "2"}));
}

TEST_F(PrefsDialogTest, ChoicesEditTheSettingsAndTheirLists)
{
  ASSERT_TRUE(Open());
  const int opens = mStream.mOpens;
  Choose(kIdAudioOut, "Studio");
  EXPECT_STREQ(mHost->mSettings.mAudioOutDevice.Get(), "Studio");
  EXPECT_EQ(Items(kIdOut2).size(), 6u);
  EXPECT_EQ(Items(kIdSampleRate), (std::vector<std::string>{"96000", "48000", "44100"})); // the output's
  Choose(kIdSampleRate, "96000");
  EXPECT_EQ(mHost->mSettings.mAudioSampleRate, 96000u);
  Choose(kIdIn1, "3");
  EXPECT_EQ(mHost->mSettings.mInputChannelL, 3u);
  EXPECT_EQ(mHost->mSettings.mInputChannelR, 4u);
  EXPECT_EQ(Shown(kIdIn2), "4");
  Choose(kIdIn2, "1"); // the right channel follows the left one
  EXPECT_EQ(Shown(kIdIn2), "4");
  Choose(kIdBufferSize, "128");
  EXPECT_EQ(mHost->mSettings.mBufferFrames, 128u);
  Choose(kIdMidiOutChannel, "16");
  EXPECT_EQ(mHost->mSettings.mMidiOutChannel, 16u);
  EXPECT_EQ(mStream.mOpens, opens); // nothing reaches the stream before Apply or OK

  SendMessage(mDialog, WM_COMMAND, kIdApply, 0);
  EXPECT_EQ(mStream.mOpens, opens + 1);
  EXPECT_EQ(mStream.mRequestedFrames, 128u);
  SendMessage(mDialog, WM_COMMAND, IDOK, 0); // OK right after Apply does not open the stream again
  EXPECT_EQ(mStream.mOpens, opens + 1);
}

TEST_F(PrefsDialogTest, CancelRestoresTheStreamAndTheMidiPorts)
{
  ASSERT_TRUE(Open());
  const int opens = mStream.mOpens;
  Choose(kIdBufferSize, "64");
  Choose(kIdMidiIn, "Keys");
  EXPECT_EQ(mMidiIn->mLog.back(), "open 0 RtMidi Input");
  SendMessage(mDialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(mHost->mSettings.mBufferFrames, 512u);
  EXPECT_STREQ(mHost->mSettings.mMidiInDevice.Get(), "off");
  EXPECT_EQ(mStream.mOpens, opens + 1);
  EXPECT_EQ(mStream.mRequestedFrames, 512u);
  EXPECT_EQ(mMidiIn->mLog.back(), "close"); // the port the dialog opened is closed again
  EXPECT_EQ(SettingsText().find("buffer=64"), std::string::npos);
}

TEST_F(PrefsDialogTest, AudioSetupLaunchesAnInstalledToolOrSaysNoneWasFound)
{
  // A stand-in tool that notes how it was started.
  testsupport::TempFolder bin;
  const std::string marker = bin / "started";
  testsupport::WriteFile(bin / "qjackctl", "#!/bin/sh\necho \"args:$#\" > '" + marker + "'\n");
  ASSERT_EQ(chmod((bin / "qjackctl").c_str(), 0755), 0);
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  ASSERT_TRUE(Open());

  setenv("PATH", (mDir / "nothing").c_str(), 1);
  SendMessage(mDialog, WM_COMMAND, kIdAudioSetup, 0);
  EXPECT_EQ(mMessages,
            std::vector<std::string>{"Preferences: No audio set-up application was found (pavucontrol or qjackctl)."});

  setenv("PATH", bin.Path().c_str(), 1);
  SendMessage(mDialog, WM_COMMAND, kIdAudioSetup, 0);
  setenv("PATH", path.c_str(), 1);
  for (int i = 0; i < 200 && testsupport::ReadFile(marker).empty(); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(testsupport::ReadFile(marker), "args:0\n");
  EXPECT_EQ(mMessages.size(), 1u);
  EXPECT_NE(GetDlgItem(mDialog, IDOK), nullptr) << "the dialog stays open";
}

TEST_F(PrefsDialogTest, ModalDialogShowsItsControlsAndOkPersists)
{
  bool drawn = false;
  int contrastRows = 0;
  EXPECT_EQ(RunModalThenOk(
                [&](WemuWindow* window)
                {
                  platform::ProcessPendingEvents();
                  std::vector<uint32_t> pixels;
                  int w = 0, h = 0;
                  drawn = window->Platform().Snapshot(pixels, w, h);
                  // Rows that cross the controls show more than the background: text, frames, list buttons.
                  for (int y = 0; drawn && y < h; y += 4)
                  {
                    int changes = 0;
                    for (int x = 1; x < w; x++) changes += (pixels[size_t(y * w + x)] != pixels[size_t(y * w + x - 1)]);
                    contrastRows += changes >= 4;
                  }
                  Choose(kIdBufferSize, "256");
                }),
            IDOK);
  EXPECT_TRUE(drawn);
  EXPECT_GT(contrastRows, 20); // an empty window has none
  mHost->UpdateINI();          // what the main window does after OK
  EXPECT_EQ(mStream.mRequestedFrames, 256u);
  EXPECT_NE(SettingsText().find("buffer=256"), std::string::npos);
}

// A keyboard stored in the settings but not plugged in at the start: Preferences shows it as not connected, OK
// (here to change the buffer size alone) keeps it stored, and it is taken as soon as it is plugged in, after which
// Preferences lists it as any other port.
TEST_F(PrefsDialogTest, OkKeepsAKeyboardNotPluggedInAndItIsTakenWhenPluggedIn)
{
  ASSERT_NO_FATAL_FAILURE(StartWithSettings("[midi]\nindev=Pads\n"));
  std::string shown;
  ASSERT_EQ(RunModalThenOk(
                [&](WemuWindow*)
                {
                  shown = Shown(kIdMidiIn);
                  Choose(kIdBufferSize, "256");
                }),
            IDOK);
  mHost->UpdateINI(); // what the main window does after OK
  EXPECT_EQ(shown, "Pads (not connected)");
  EXPECT_NE(SettingsText().find("indev=Pads\n"), std::string::npos) << SettingsText();
  EXPECT_NE(SettingsText().find("buffer=256"), std::string::npos);
  EXPECT_EQ(mHost->MidiInputStatus(), "MIDI input not found");
  EXPECT_TRUE(mMessages.empty());

  mMidiIn->mPorts = {"Keys", "Synth", "Pads"};
  ASSERT_TRUE(testsupport::RunLoopUntil([&] { return mMidiIn->mLog.back() == "open 2 RtMidi Input"; }))
      << mMidiIn->mLog.back();
  EXPECT_EQ(mHost->MidiInputStatus(), "");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Shown(kIdMidiIn), "Pads");
  EXPECT_EQ(Items(kIdMidiIn), (std::vector<std::string>{"off", "virtual input", "Keys", "Synth", "Pads"}));
}

// The player may try another port and come back to the keyboard (or sound module) not plugged in, or cancel: either
// way it is the choice again, awaited without a message (the list said it is not connected), and taken when it is
// plugged in. The input and the output alike. "off" chosen and kept with OK turns it off.
TEST_F(PrefsDialogTest, ChoosingAKeyboardNotPluggedInAgainAwaitsIt)
{
  struct Case
  {
    const char* name;
    bool input;
    const char* back; // the entry chosen last; null for Cancel
  };
  const Case cases[] = {
      {"input chosen again", true, "Pads (not connected)"},
      {"input cancelled", true, nullptr},
      {"output chosen again", false, "Pads (not connected)"},
      {"output cancelled", false, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string key = c.input ? "indev=" : "outdev=";
    const int id = c.input ? kIdMidiIn : kIdMidiOut;
    const std::string opened = c.input ? "RtMidi Input" : "RtMidi Output";
    ASSERT_NO_FATAL_FAILURE(StartWithSettings("[midi]\n" + key + "Pads\n"));
    testsupport::FakeMidiClientLog& client =
        c.input ? static_cast<testsupport::FakeMidiClientLog&>(*mMidiIn) : *mMidiOut;
    const KIT_String& stored = c.input ? mHost->mSettings.mMidiInDevice : mHost->mSettings.mMidiOutDevice;
    ASSERT_TRUE(Open());
    ASSERT_EQ(Shown(id), "Pads (not connected)");
    Choose(id, "Keys");
    ASSERT_EQ(client.mLog.back(), "open 0 " + opened);
    if (c.input)
    {
      EXPECT_EQ(mHost->MidiInputStatus(), "");
    }
    if (c.back)
      Choose(id, c.back);
    else
      SendMessage(mDialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(client.mLog.back(), "close");
    EXPECT_STREQ(stored.Get(), "Pads");
    if (c.input)
    {
      EXPECT_EQ(mHost->MidiInputStatus(), "MIDI input not found");
    }
    EXPECT_TRUE(mMessages.empty());
    if (c.back) SendMessage(mDialog, WM_COMMAND, IDOK, 0);
    DestroyWindow(mDialog); // a modeless stand-in: EndDialog leaves it open
    mDialog = nullptr;
    mHost->UpdateINI();
    EXPECT_NE(SettingsText().find(key + "Pads\n"), std::string::npos);

    client.mPorts = {"Pads"};
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return client.mLog.back() == "open 0 " + opened; }))
        << client.mLog.back();
  }

  ASSERT_NO_FATAL_FAILURE(StartWithSettings("[midi]\nindev=Pads\n"));
  ASSERT_TRUE(Open());
  Choose(kIdMidiIn, "off");
  SendMessage(mDialog, WM_COMMAND, IDOK, 0);
  mHost->UpdateINI();
  EXPECT_NE(SettingsText().find("indev=off\n"), std::string::npos);
  EXPECT_EQ(mHost->MidiInputStatus(), "");
}
} // namespace
