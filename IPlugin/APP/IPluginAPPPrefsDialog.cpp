// The preferences dialog's procedure: fills the device, buffer, rate, channel and MIDI lists from the host and
// applies the user's choices.
#include "IPlugin/APP/AppBufferSizes.h"
#include "IPlugin/APP/AppPrefsResource.h"
#include "IPlugin/APP/IPluginAPPHost.h"

#include "wemu/wemu-controls.h"
#include "platform/platform_Launch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace iplugin
{

namespace
{
LRESULT Send(HWND dlg, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
{
  return SendMessage(GetDlgItem(dlg, id), msg, wParam, lParam);
}

void Add(HWND dlg, int id, const char* text)
{
  Send(dlg, id, CB_ADDSTRING, 0, LPARAM(reinterpret_cast<intptr_t>(text)));
}

void Add(HWND dlg, int id, long number)
{
  Add(dlg, id, std::to_string(number).c_str());
}

// Selects the item whose text is text exactly (case aside); no selection when none is.
void SelectText(HWND dlg, int id, const std::string& text)
{
  const LRESULT index = Send(dlg, id, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(reinterpret_cast<intptr_t>(text.c_str())));
  Send(dlg, id, CB_SETCURSEL, WPARAM(index));
}

int Selected(HWND dlg, int id)
{
  return int(Send(dlg, id, CB_GETCURSEL));
}

// The selected item's text, empty without a selection.
std::string SelectedText(HWND dlg, int id)
{
  const int index = Selected(dlg, id);
  const LRESULT len = Send(dlg, id, CB_GETLBTEXTLEN, WPARAM(index));
  if (index < 0 || len < 0) return std::string();
  std::vector<char> buffer(size_t(len) + 1, 0);
  Send(dlg, id, CB_GETLBTEXT, WPARAM(index), LPARAM(reinterpret_cast<intptr_t>(buffer.data())));
  return std::string(buffer.data());
}

// A MIDI port chosen before but not plugged in now is listed after the others under its name and this, so that the
// player sees it is absent and OK keeps it; its entry's item data marks it.
constexpr const char* kNotConnected = " (not connected)";
constexpr LPARAM kNotConnectedPort = 1;

// The port the selected entry of a MIDI list names, and whether it is the chosen one not plugged in now.
std::string SelectedMidiPort(HWND dlg, int id, bool& notConnected)
{
  std::string name = SelectedText(dlg, id);
  notConnected = Send(dlg, id, CB_GETITEMDATA, WPARAM(Selected(dlg, id))) == kNotConnectedPort;
  if (notConnected) name.resize(name.size() - strlen(kNotConnected));
  return name;
}

// An ALSA device made by a conversion plug-in ("plug", "null", the usual "default" without a sound server) takes
// any channel count, and says so as 10000 or over a billion channels. No interface has more than this; the boxes
// offer the first ones, as the stream always plays from the first channels.
constexpr unsigned kMostChannelsListed = 256;

void FillChannels(HWND dlg, int leftId, int rightId, unsigned channels, uint32_t left, uint32_t right)
{
  Send(dlg, leftId, CB_RESETCONTENT);
  Send(dlg, rightId, CB_RESETCONTENT);
  channels = std::min(channels, kMostChannelsListed);
  // The left channel of a pair can be any but the last; the right one any.
  for (unsigned k = 1; k <= channels; k++)
  {
    if (k < channels) Add(dlg, leftId, long(k));
    Add(dlg, rightId, long(k));
  }
  Send(dlg, leftId, CB_SETCURSEL, WPARAM(int64_t(left) - 1));
  Send(dlg, rightId, CB_SETCURSEL, WPARAM(int64_t(right) - 1));
}
} // namespace

LRESULT IPluginAPPHost::PreferencesDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  IPluginAPPHost* host = GetInstance();
  return host ? host->PreferencesDialog(hwnd, msg, wParam, lParam) : 0;
}

bool IPluginAPPHost::PopulatePreferencesDialog(HWND hwnd)
{
  Send(hwnd, kIdDriver, CB_RESETCONTENT);
  for (const char* name : kDriverTypeNames) Add(hwnd, kIdDriver, name);
  Send(hwnd, kIdDriver, CB_SETCURSEL, WPARAM(mSettings.mDriverType));
  PopulateAudioDialogs(hwnd);
  return PopulateMidiDialogs(hwnd);
}

bool IPluginAPPHost::PopulateAudioDialogs(HWND hwnd)
{
  PopulateDriverSpecificControls(hwnd);
  ShowBufferSize(hwnd);
  return true;
}

void IPluginAPPHost::ShowBufferSize(HWND hwnd)
{
  // The stream runs at the size its driver granted: a sound server may keep its own whatever was asked for. The
  // box shows that size and says who set it; the request stays in the settings for a driver that takes it.
  uint32_t shown = mSettings.mBufferFrames;
  const char* note = "";
  const bool streamListed = !mListingOtherType && IsStreamOpen();
  if (streamListed && mSettings.mBufferFrames == mSettingsInUse.mBufferFrames)
  {
    if (mAudioDriver->ServerSetsBufferSize())
      note = "Set by the JACK server";
    else if (mDeviceBufferFrames != mSettingsInUse.mBufferFrames)
      note = "Set by the device";
    if (*note) shown = mDeviceBufferFrames;
  }
  else if (const uint32_t period = ListedServerPeriod(); !streamListed && period > 0)
  {
    // No stream of the listed devices runs: the next one runs at the server's period, which may differ from the
    // one the last stream ran at (the server was restarted with another).
    note = "Set by the JACK server";
    shown = period;
  }
  Send(hwnd, kIdBufferSize, CB_RESETCONTENT);
  bool listed = false;
  for (const char* size : kBufferSizeOptions)
  {
    const uint32_t frames = uint32_t(atoi(size));
    // A granted size the list does not offer takes its place in the list's order.
    if (!listed && shown < frames) Add(hwnd, kIdBufferSize, long(shown));
    listed = listed || shown <= frames;
    Add(hwnd, kIdBufferSize, size);
  }
  if (!listed) Add(hwnd, kIdBufferSize, long(shown));
  SelectText(hwnd, kIdBufferSize, std::to_string(shown));
  SetDlgItemText(hwnd, kIdBufferSizeNote, note);
}

uint32_t IPluginAPPHost::ListedServerPeriod()
{
  AudioDriver* driver = ListingDriver();
  AudioDeviceInfo info;
  // A server runs every device at one period.
  for (uint32_t id : mOutputDeviceIds)
    if (driver && driver->GetDeviceInfo(id, info) && info.mServerBufferFrames > 0) return info.mServerBufferFrames;
  return 0;
}

bool IPluginAPPHost::PopulateDriverSpecificControls(HWND hwnd)
{
  // A side without a probed device keeps no channels of the devices listed before (another driver's).
  for (int id : {kIdAudioIn, kIdAudioOut, kIdIn1, kIdIn2, kIdOut1, kIdOut2}) Send(hwnd, id, CB_RESETCONTENT);
  int inSel = 0, outSel = 0;
  for (size_t i = 0; i < mInputDeviceIds.size(); i++)
  {
    const std::string name = GetAudioDeviceName(int(mInputDeviceIds[i]));
    Add(hwnd, kIdAudioIn, name.c_str());
    if (name == mSettings.mAudioInDevice.Get()) inSel = int(i);
  }
  for (size_t i = 0; i < mOutputDeviceIds.size(); i++)
  {
    const std::string name = GetAudioDeviceName(int(mOutputDeviceIds[i]));
    Add(hwnd, kIdAudioOut, name.c_str());
    if (name == mSettings.mAudioOutDevice.Get()) outSel = int(i);
  }
  Send(hwnd, kIdAudioIn, CB_SETCURSEL, WPARAM(inSel));
  Send(hwnd, kIdAudioOut, CB_SETCURSEL, WPARAM(outSel));

  AudioDeviceInfo inInfo, outInfo; // not probed until fetched
  AudioDriver* driver = ListingDriver();
  if (!mInputDeviceIds.empty())
  {
    if (!driver || !driver->GetDeviceInfo(mInputDeviceIds[size_t(inSel)], inInfo)) inInfo.mProbed = false;
    PopulateAudioInputList(hwnd, inInfo);
  }
  if (!mOutputDeviceIds.empty())
  {
    if (!driver || !driver->GetDeviceInfo(mOutputDeviceIds[size_t(outSel)], outInfo)) outInfo.mProbed = false;
    PopulateAudioOutputList(hwnd, outInfo);
  }
  return PopulateSampleRateList(hwnd, inInfo, outInfo);
}

bool IPluginAPPHost::PopulateAudioInputList(HWND hwnd, const AudioDeviceInfo& info)
{
  if (!info.mProbed) return false;
  FillChannels(hwnd, kIdIn1, kIdIn2, info.mInputChannels, mSettings.mInputChannelL, mSettings.mInputChannelR);
  return true;
}

bool IPluginAPPHost::PopulateAudioOutputList(HWND hwnd, const AudioDeviceInfo& info)
{
  if (!info.mProbed) return false;
  FillChannels(hwnd, kIdOut1, kIdOut2, info.mOutputChannels, mSettings.mOutputChannelL, mSettings.mOutputChannelR);
  return true;
}

bool IPluginAPPHost::PopulateSampleRateList(HWND hwnd, const AudioDeviceInfo& input, const AudioDeviceInfo& output)
{
  Send(hwnd, kIdSampleRate, CB_RESETCONTENT);
  // The rates the stream opens at: the output device's alone for a processor that takes no sound in (its stream
  // opens on the output alone, whatever input device is chosen) or when no input device is listed; else those both
  // devices support, in the input device's order, an input device that lists no rates narrowing nothing, as when
  // the stream opens. Not those no stream is opened at (ALSA's conversion plug-ins offer 4000 Hz), which would
  // silently give way to another rate.
  const std::vector<unsigned> none, &offered = output.mSampleRates;
  const bool narrowedByInput = StreamTakesInput() && input.mProbed && !input.mSampleRates.empty();
  const std::vector<unsigned>& listed = !output.mProbed ? none : narrowedByInput ? input.mSampleRates : offered;
  for (unsigned rate : listed)
    if (std::find(offered.begin(), offered.end(), rate) != offered.end() && rate >= kLowestSampleRate &&
        rate <= kHighestSampleRate)
    {
      const LRESULT index = Send(hwnd, kIdSampleRate, CB_ADDSTRING, 0,
                                 LPARAM(reinterpret_cast<intptr_t>(std::to_string(int32_t(rate)).c_str())));
      Send(hwnd, kIdSampleRate, CB_SETITEMDATA, WPARAM(index), LPARAM(rate));
    }
  SelectText(hwnd, kIdSampleRate, std::to_string(int32_t(mSettings.mAudioSampleRate)));
  return true;
}

bool IPluginAPPHost::PopulateMidiDialogs(HWND hwnd)
{
  if (!mMidiInPort || !mMidiOutPort) return false;
  auto fill = [&](int id, ERoute route, const std::vector<std::string>& names, KIT_String& stored)
  {
    Send(hwnd, id, CB_RESETCONTENT);
    for (const std::string& name : names) Add(hwnd, id, name.c_str());
    LRESULT index = Send(hwnd, id, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(reinterpret_cast<intptr_t>(stored.Get())));
    if (index < 0 && NamesAPort(route, stored.Get()))
    {
      // A keyboard unplugged, or not yet plugged in, stays the choice: the host awaits it meanwhile.
      index = Send(hwnd, id, CB_ADDSTRING, 0,
                   LPARAM(reinterpret_cast<intptr_t>((std::string(stored.Get()) + kNotConnected).c_str())));
      Send(hwnd, id, CB_SETITEMDATA, WPARAM(index), kNotConnectedPort);
    }
    else if (index < 0)
    {
      stored.Set("off");
      UpdateINI();
      index = 0;
    }
    Send(hwnd, id, CB_SETCURSEL, WPARAM(index));
  };
  fill(kIdMidiIn, kMidiInput, mMidiInputNames, mSettings.mMidiInDevice);
  fill(kIdMidiOut, kMidiOutput, mMidiOutputNames, mSettings.mMidiOutDevice);
  for (int id : {kIdMidiInChannel, kIdMidiOutChannel})
  {
    Send(hwnd, id, CB_RESETCONTENT);
    Add(hwnd, id, "all");
    for (long channel = 1; channel <= 16; channel++) Add(hwnd, id, channel);
  }
  Send(hwnd, kIdMidiInChannel, CB_SETCURSEL, WPARAM(mSettings.mMidiInChannel));
  Send(hwnd, kIdMidiOutChannel, CB_SETCURSEL, WPARAM(mSettings.mMidiOutChannel));
  return true;
}

void IPluginAPPHost::ListDevicesAgainWhenNoneRuns()
{
  if (IsStreamOpen()) return;
  // A stream its server stopped calling stays open on its driver: closing it would wait on a stalled server.
  if (!mAudioDriver || (mDriverTypeInUse == 0 && !mAudioDriver->IsStreamOpen())) TryToChangeAudioDriverType();
  ProbeAudioIO();
}

LRESULT IPluginAPPHost::PreferencesDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
  if (msg == WM_INITDIALOG)
  {
    // The lists and the stream come from the devices' first opening: the dialog waits for it, never a second one.
    FinishOpeningDevices();
    ListDevicesAgainWhenNoneRuns();
    // The MIDI ports as they are now: a keyboard plugged in since the start is listed, and can be chosen.
    ProbeMidiIO();
    PopulatePreferencesDialog(hwnd);
    mSettingsBeforeDialog = mSettings;
    return 1;
  }
  if (msg != WM_COMMAND) return 0;
  const int id = int(wParam & 0xFFFF);
  const int code = int((wParam >> 16) & 0xFFFF);
  const bool selChange = code == CBN_SELCHANGE;
  const int sel = selChange ? Selected(hwnd, id) : -1;
  switch (id)
  {
  case kIdDriver:
    if (selChange && sel >= 0 && uint32_t(sel) != mSettings.mDriverType)
    {
      // Another driver lists other devices; the stream stays where it runs until Apply or OK moves it.
      ListDriverType(uint32_t(sel));
      PopulateDriverSpecificControls(hwnd);
      ShowBufferSize(hwnd);
    }
    break;
  case kIdAudioIn:
  case kIdAudioOut:
    if (selChange && sel >= 0)
    {
      const bool input = id == kIdAudioIn;
      (input ? mSettings.mAudioInDevice : mSettings.mAudioOutDevice).Set(SelectedText(hwnd, id).c_str(), 0);
      (input ? mSettings.mInputChannelL : mSettings.mOutputChannelL) = 1;
      (input ? mSettings.mInputChannelR : mSettings.mOutputChannelR) = 2;
      PopulateDriverSpecificControls(hwnd);
    }
    break;
  case kIdBufferSize:
    // The list may hold the granted size beside the offered ones: the choice is read from its text.
    if (selChange && sel >= 0)
      if (const int frames = atoi(SelectedText(hwnd, id).c_str()); frames > 0)
        mSettings.mBufferFrames = uint32_t(frames);
    break;
  case kIdSampleRate:
    if (selChange && sel >= 0) mSettings.mAudioSampleRate = uint32_t(Send(hwnd, id, CB_GETITEMDATA, WPARAM(sel)));
    break;
  case kIdIn1:
  case kIdOut1:
    if (selChange && sel >= 0)
    {
      const bool input = id == kIdIn1;
      (input ? mSettings.mInputChannelL : mSettings.mOutputChannelL) = uint32_t(sel + 1);
      (input ? mSettings.mInputChannelR : mSettings.mOutputChannelR) = uint32_t(sel + 2);
      Send(hwnd, input ? kIdIn2 : kIdOut2, CB_SETCURSEL, WPARAM(sel + 1));
    }
    break;
  case kIdIn2:
  case kIdOut2:
    // The right channel always follows the left one.
    if (selChange)
      Send(hwnd, id, CB_SETCURSEL,
           WPARAM(int64_t(id == kIdIn2 ? mSettings.mInputChannelR : mSettings.mOutputChannelR) - 1));
    break;
  case kIdMidiIn:
  case kIdMidiOut:
    if (selChange && sel >= 0)
    {
      const bool input = id == kIdMidiIn;
      KIT_String& stored = input ? mSettings.mMidiInDevice : mSettings.mMidiOutDevice;
      bool notConnected = false;
      stored.Set(SelectedMidiPort(hwnd, id, notConnected).c_str(), 0);
      SelectMIDIDevice(input ? kMidiInput : kMidiOutput, stored.Get(), notConnected);
    }
    break;
  case kIdMidiInChannel:
    if (selChange && sel >= 0) mSettings.mMidiInChannel = uint32_t(sel);
    break;
  case kIdMidiOutChannel:
    if (selChange && sel >= 0) mSettings.mMidiOutChannel = uint32_t(sel);
    break;
  case kIdAudioSetup:
    if (code == BN_CLICKED && !platform::LaunchFirstInstalled({"pavucontrol", "qjackctl"}) && mServices.mShowMessage)
      mServices.mShowMessage("No audio set-up application was found (pavucontrol or qjackctl).", "Preferences");
    break;
  case kIdApply:
    TryToChangeAudio();
    // The stream may have opened at what the devices offered instead of what was stored (a sound server's own
    // rate, a default device for one that is gone), and that is kept now: the boxes show it.
    PopulateDriverSpecificControls(hwnd);
    ShowBufferSize(hwnd);
    break;
  case IDOK:
    // Without a stream (none could be opened before) OK tries again, and says so when it fails again.
    if (mSettingsInUse != mSettings || !IsStreamOpen()) TryToChangeAudio();
    EndDialog(hwnd, IDOK);
    break;
  case IDCANCEL:
  {
    EndDialog(hwnd, IDCANCEL);
    // A driver type only listed goes; the lists name the devices of the driver in use again.
    const bool listed = mListingOtherType;
    mListedDriver.reset();
    mListingOtherType = false;
    if (mSettings == mSettingsBeforeDialog)
    {
      if (listed) ProbeAudioIO();
    }
    else
    {
      const bool midiChanged = !MIDISettingsInStateAreEqual(mSettings, mSettingsBeforeDialog);
      mSettings = mSettingsBeforeDialog;
      // The stream is opened again as it was before the dialog, on a driver of the type it had then.
      if (!mAudioDriver || mDriverTypeInUse != mSettings.mDriverType) TryToChangeAudioDriverType();
      ProbeAudioIO();
      TryToChangeAudio();
      // Ports opened by choices in the dialog are closed and those in use before it are opened again; one not
      // plugged in stays the choice, as it was.
      if (midiChanged)
      {
        SelectMIDIDevice(kMidiInput, mSettings.mMidiInDevice.Get(), true);
        SelectMIDIDevice(kMidiOutput, mSettings.mMidiOutDevice.Get(), true);
      }
    }
    break;
  }
  default:
    break;
  }
  return 1;
}

} // namespace iplugin
