// The host object's life and its settings file.
#include "IPlugin/APP/IPluginAPPHost.h"

#include "IPlugin/APP/AppPluginProcessor.h"
#include "wemu/wemu-ini.h"
#include "platform/platform_Folders.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace iplugin
{

namespace
{
constexpr int kTextValueBytes = 100;
// A settings file holds a few hundred bytes; one larger than this is not ours to read.
constexpr off_t kMostSettingsFileBytes = 1 << 20;

struct TextKey
{
  const char* section;
  const char* key;
  KIT_String AppState::*field;
  const char* fallback; // when the file lacks the key
};

struct NumberKey
{
  const char* section;
  const char* key;
  uint32_t AppState::*field;
  int fallback;
  bool isSigned; // written as a signed decimal
  // The values that mean something; anything else read from the file (a negative buffer, a rate of 0) is taken
  // as unset, gets the fallback and is written back as that.
  int64_t lowest, highest;
};

constexpr int64_t kDriverTypes = 4;     // Auto, JACK, PulseAudio, ALSA
constexpr int64_t kMostChannels = 1024; // a device channel number beyond any device
constexpr int64_t kMidiChannels = 16;   // 0 is all of them

// settings.ini, in the order the keys are read and written.
const NumberKey kNumbersBefore[] = {{"audio", "driver", &AppState::mDriverType, 0, false, 0, kDriverTypes - 1}};
const TextKey kTexts[] = {
    {"audio", "indev", &AppState::mAudioInDevice, "Built-in Input"},
    {"audio", "outdev", &AppState::mAudioOutDevice, "Built-in Output"},
};
const NumberKey kAudioNumbers[] = {
    {"audio", "in1", &AppState::mInputChannelL, 1, false, 1, kMostChannels},
    {"audio", "in2", &AppState::mInputChannelR, 2, false, 1, kMostChannels},
    {"audio", "out1", &AppState::mOutputChannelL, 1, false, 1, kMostChannels},
    {"audio", "out2", &AppState::mOutputChannelR, 2, false, 1, kMostChannels},
    {"audio", "buffer", &AppState::mBufferFrames, kDefaultBufferFrames, true, kSmallestBufferFrames,
     kLargestBufferFrames},
    {"audio", "sr", &AppState::mAudioSampleRate, kDefaultSampleRate, true, kLowestSampleRate, kHighestSampleRate},
};
// "no input" and "no output" name no port: selecting the MIDI devices turns them into "off".
const TextKey kMidiTexts[] = {
    {"midi", "indev", &AppState::mMidiInDevice, "no input"},
    {"midi", "outdev", &AppState::mMidiOutDevice, "no output"},
};
const NumberKey kMidiNumbers[] = {
    {"midi", "inchan", &AppState::mMidiInChannel, 0, false, 0, kMidiChannels},
    {"midi", "outchan", &AppState::mMidiOutChannel, 0, false, 0, kMidiChannels},
};

bool Exists(const char* path)
{
  struct stat info;
  return stat(path, &info) == 0;
}

// A file in the settings' place that reading could hang on or fill memory with: a pipe, a device, a huge file.
bool Unreadable(const char* path)
{
  struct stat info;
  return stat(path, &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size > kMostSettingsFileBytes);
}

void ReadKeys(AppState& s, const char* file, const NumberKey* numbers, size_t nNumbers, const TextKey* texts,
              size_t nTexts)
{
  for (size_t i = 0; i < nTexts; i++)
  {
    char value[kTextValueBytes];
    GetPrivateProfileString(texts[i].section, texts[i].key, texts[i].fallback, value, sizeof(value), file);
    (s.*texts[i].field).Set(value);
  }
  for (size_t i = 0; i < nNumbers; i++)
  {
    const NumberKey& n = numbers[i];
    const int64_t value = GetPrivateProfileInt(n.section, n.key, n.fallback, file);
    s.*n.field = uint32_t(value >= n.lowest && value <= n.highest ? value : n.fallback);
  }
}

bool WriteKeys(const AppState& s, const char* file, const NumberKey* numbers, size_t nNumbers, const TextKey* texts,
               size_t nTexts)
{
  bool ok = true;
  for (size_t i = 0; i < nTexts; i++)
    ok = WritePrivateProfileString(texts[i].section, texts[i].key, (s.*texts[i].field).Get(), file) && ok;
  for (size_t i = 0; i < nNumbers; i++)
  {
    char value[16];
    const uint32_t v = s.*numbers[i].field;
    if (numbers[i].isSigned)
      snprintf(value, sizeof(value), "%d", int32_t(v));
    else
      snprintf(value, sizeof(value), "%u", v);
    ok = WritePrivateProfileString(numbers[i].section, numbers[i].key, value, file) && ok;
  }
  return ok;
}

template <class T, size_t N> constexpr size_t Count(const T (&)[N])
{
  return N;
}
} // namespace

IPluginAPPHost::IPluginAPPHost(AppProcessor* plug, AppHostServices services)
    : mPlug(plug), mServices(std::move(services))
{
}

IPluginAPPHost::IPluginAPPHost(PlugFactory factory, AppHostServices services)
    : mPlug(nullptr), mServices(std::move(services))
{
  // The plug-in keeps this host (as its AppHostLink) from its construction on.
  if (factory) mOwnedPlug.reset(factory(InstanceInfo{this}));
  if (mOwnedPlug)
  {
    mOwnedProcessor = std::make_unique<AppPluginProcessor>(*mOwnedPlug);
    mPlug = mOwnedProcessor.get();
  }
}

IPluginAPPHost::~IPluginAPPHost()
{
  mShuttingDown = true;
  if (mMidiWatch) mMidiWatch->Stop();
  // A closing given up on at a quit has the devices until it ends.
  if (mCloser.joinable()) mCloser.join();
  // A quit while the devices open waits for the opener, then closes what it made like any other device.
  JoinOpener();
  CloseDevices();
  // Last: nothing that could call into the plug-in is left.
  mPlug = nullptr;
  mOwnedProcessor.reset();
  mOwnedPlug.reset();
  // A sheet left shown by an editor that is gone covers nothing any more.
  CoverMainWindowStatus(false);
}

bool IPluginAPPHost::InitState()
{
  const std::string folder = platform::FolderPath(platform::Folder::Settings, false);
  if (folder.empty()) return false;
  mSettingsPath.Set((folder + "/").c_str());
  // Made with its parents, mode 0755: never writable by others, whatever the process's file-creation mask.
  if (!Exists(folder.c_str()) && !platform::CreateFolders(folder)) return false;
  mSettingsPath.Append("settings.ini");
  const char* file = mSettingsPath.Get();
  if (Unreadable(file))
  {
    // The defaults, and the file stays as it is until the player keeps settings of their own.
    mSettingsFileHeld = true;
    return true;
  }
  if (Exists(file))
  {
    // Every key from the file as it was at one moment: another instance may rewrite it meanwhile.
    WEMU_BeginIniBatch(file);
    ReadKeys(mSettings, file, kNumbersBefore, Count(kNumbersBefore), kTexts, Count(kTexts));
    ReadKeys(mSettings, file, kAudioNumbers, Count(kAudioNumbers), nullptr, 0);
    ReadKeys(mSettings, file, kMidiNumbers, Count(kMidiNumbers), kMidiTexts, Count(kMidiTexts));
    WEMU_EndIniBatch(file);
  }
  UpdateINI();
  return true;
}

bool IPluginAPPHost::UpdateINI()
{
  // What the host settles on by itself (a default device, a rate that worked) does not replace an unread file.
  if (mSettingsFileHeld) return true;
  if (mOpeningDevices)
  {
    // The opener keeps off the window layer's files: the settings are written once it has been joined.
    mSettingsToWrite = true;
    return true;
  }
  const char* file = mSettingsPath.Get();
  // Without a settings file name (the folder could not be made) nothing is written.
  if (!strchr(file, '/') || file[strlen(file) - 1] == '/') return false;
  // All keys in one write: two instances that quit together each leave the whole file theirs, never a mix. A file
  // that was not read is replaced without being read now either.
  if (!(mReplaceSettingsFile ? WEMU_BeginIniBatchReplacing(file) : WEMU_BeginIniBatch(file))) return false;
  bool ok = WriteKeys(mSettings, file, kNumbersBefore, Count(kNumbersBefore), kTexts, Count(kTexts));
  ok = WriteKeys(mSettings, file, kAudioNumbers, Count(kAudioNumbers), nullptr, 0) && ok;
  ok = WriteKeys(mSettings, file, kMidiNumbers, Count(kMidiNumbers), kMidiTexts, Count(kMidiTexts)) && ok;
  ok = WEMU_EndIniBatch(file) && ok;
  if (ok) mReplaceSettingsFile = false;
  return ok;
}

bool IPluginAPPHost::KeepChosenSettings()
{
  if (std::exchange(mSettingsFileHeld, false)) mReplaceSettingsFile = true;
  errno = 0;
  if (UpdateINI()) return true;
  const int why = errno; // left by the failed write of the file (a read-only folder, a full disk)
  if (mServices.mShowMessage)
  {
    // Without a settings folder the path holds the folder alone (or nothing when no home folder is known).
    std::string path = mSettingsPath.Get();
    std::string text = "The settings cannot be kept for the next start: ";
    if (!path.empty() && path.back() != '/')
    {
      // The folder is there but the file could not be written; the file keeps what it held.
      text += "the settings file " + path + " could not be written";
      if (why != 0) text += std::string(" (") + strerror(why) + ")";
      text += ".";
    }
    else
    {
      if (path.size() > 1) path.pop_back();
      text += "the settings folder " + (path.empty() ? std::string("(no home folder)") : path) + " could not be made.";
    }
    mServices.mShowMessage(text.c_str(), "Preferences");
  }
  return false;
}

bool IPluginAPPHost::AudioSettingsInStateAreEqual(const AppState& a, const AppState& b)
{
  return a.mDriverType == b.mDriverType && strcmp(a.mAudioInDevice.Get(), b.mAudioInDevice.Get()) == 0 &&
         strcmp(a.mAudioOutDevice.Get(), b.mAudioOutDevice.Get()) == 0 && a.mAudioSampleRate == b.mAudioSampleRate &&
         a.mBufferFrames == b.mBufferFrames && a.mInputChannelL == b.mInputChannelL &&
         a.mInputChannelR == b.mInputChannelR && a.mOutputChannelL == b.mOutputChannelL &&
         a.mOutputChannelR == b.mOutputChannelR;
}

bool IPluginAPPHost::MIDISettingsInStateAreEqual(const AppState& a, const AppState& b)
{
  return strcmp(a.mMidiInDevice.Get(), b.mMidiInDevice.Get()) == 0 &&
         strcmp(a.mMidiOutDevice.Get(), b.mMidiOutDevice.Get()) == 0 && a.mMidiInChannel == b.mMidiInChannel &&
         a.mMidiOutChannel == b.mMidiOutChannel;
}

} // namespace iplugin
