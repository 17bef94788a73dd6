// IPluginAPPHost: the standalone host's devices, settings and the audio and MIDI callbacks.
//
// Main thread: settings (settings.ini under the user's config folder), probing and choosing devices, opening and
// closing the stream. Audio thread: AudioCallback runs the plug-in in 64-frame blocks, fading in over the first
// buffer after every start and out over the buffer after a close request. MIDI thread: MIDICallback turns each
// message into a MIDI or SysEx record for the plug-in's device queues. The threads share only the flags below
// (atomics, each written by one thread) and the plug-in's single-producer single-consumer queues; the audio and
// MIDI paths take no lock and allocate nothing.
#pragma once

#include "IPlugin/APP/AppDrivers.h"
#include "IPlugin/APP/AppProcessor.h"
#include "IPlugin/APP/AppState.h"
#include "KIT/KIT_String.h"
#include "KIT/wemu/wemu.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iplugin
{

class IPluginAPPHost
{
public:
  static constexpr int kSubBlockFrames = 64;
  enum ERoute
  {
    kMidiInput = 0,
    kMidiOutput = 1,
  };

  // The plug-in is not owned and must outlive the host. No device is touched here.
  explicit IPluginAPPHost(AppProcessor* plug, AppHostServices services = LibraryHostServices());
  // Stops the stream (with its fade-out) and the MIDI input before the drivers go.
  ~IPluginAPPHost();
  IPluginAPPHost(const IPluginAPPHost&) = delete;
  IPluginAPPHost& operator=(const IPluginAPPHost&) = delete;

  // Settings. InitState finds (making it when missing) the settings folder, reads settings.ini into mSettings
  // and rewrites it whole; false only when the folder cannot be found or made. UpdateINI writes every key of
  // mSettings; false when the file could not be written.
  bool InitState();
  bool UpdateINI();
  static bool AudioSettingsInStateAreEqual(const AppState& a, const AppState& b);
  static bool MIDISettingsInStateAreEqual(const AppState& a, const AppState& b);

  // Audio (main thread).
  bool TryToChangeAudioDriverType();
  void ProbeAudioIO();
  bool TryToChangeAudio();
  bool InitAudio(uint32_t inputDevice, uint32_t outputDevice, uint32_t sampleRate, uint32_t bufferFrames);
  void CloseAudio();
  std::string GetAudioDeviceName(int index) const;
  int GetAudioDeviceIdx(const char* name) const;

  // MIDI (main thread).
  bool InitMidi();
  void ProbeMidiIO();
  int GetMIDIPortNumber(ERoute route, const char* name) const;
  bool SelectMIDIDevice(ERoute route, const char* name);
  // Any thread the plug-in sends from: one message through the output client; false without one.
  bool SendMidiOut(const uint8_t* bytes, int size);

  // The preferences dialog (main thread). PreferencesDlgProc serves the host in sPreferencesHost; the dialog edits
  // mSettings, opens MIDI ports at once and re-opens the stream on Apply, on OK (when the settings differ from
  // those the stream was opened with) and on a Cancel that restores changed settings.
  static LRESULT PreferencesDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT PreferencesDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static IPluginAPPHost* sPreferencesHost;
  bool PopulatePreferencesDialog(HWND hwnd);
  bool PopulateAudioDialogs(HWND hwnd);
  bool PopulateDriverSpecificControls(HWND hwnd);
  bool PopulateAudioInputList(HWND hwnd, const AudioDeviceInfo& info);
  bool PopulateAudioOutputList(HWND hwnd, const AudioDeviceInfo& info);
  bool PopulateSampleRateList(HWND hwnd, const AudioDeviceInfo& input, const AudioDeviceInfo& output);
  bool PopulateMidiDialogs(HWND hwnd);

  // The callbacks, public so that tests can drive them as the drivers do.
  void AudioCallback(double* output, double* input, unsigned nFrames);
  void MIDICallback(const uint8_t* bytes, size_t size);

  // Scales each of nChannels channels of nFrames frames by i / n (rising) or (n - 1 - i) / n (down).
  static void ApplyFades(double* buffer, int nChannels, unsigned nFrames, bool down);

  AppState mSettings;
  AppState mSettingsBeforeDialog;
  AppState mSettingsInUse;
  KIT_String mSettingsPath;
  std::vector<uint32_t> mInputDeviceIds;
  std::vector<uint32_t> mOutputDeviceIds;
  std::vector<std::string> mDeviceNames;
  std::vector<std::string> mMidiInputNames;
  std::vector<std::string> mMidiOutputNames;
  int mDefaultInputDevice = -1;
  int mDefaultOutputDevice = -1;
  uint32_t mDeviceBufferFrames = 512; // requested from, and granted by, the driver

private:
  static void AudioThunk(double* output, double* input, unsigned nFrames, void* host);
  static void MidiThunk(const uint8_t* bytes, size_t size, void* host);
  void RunBlocksInPlace(double* output, double* input, unsigned nFrames);
  void RunBlocksCarried(double* output, double* input, unsigned nFrames);
  MidiClient* Client(ERoute route) const;

  AppProcessor* mPlug;
  AppHostServices mServices;
  std::unique_ptr<AudioDriver> mAudioDriver;
  std::unique_ptr<MidiInClient> mMidiInPort;
  std::unique_ptr<MidiOutClient> mMidiOutPort;

  // Written by the audio thread once the stream's first callback has run (0 until then after each opening).
  std::atomic<uint32_t> mFirstCallbackDone{0};
  std::atomic<bool> mShuttingDown{false};     // main thread; the MIDI callback then ignores everything
  std::atomic<bool> mFadeOutRequested{false}; // main thread; the next callback fades out
  std::atomic<bool> mFadeOutDone{false};      // audio thread, after the fade-out; CloseAudio waits for it

  // Audio thread while a stream runs; set on the main thread before it starts.
  uint32_t mSubBlockPos = 0;
  // Device buffers that are not whole multiples of 64 frames go through the carry buffers: each plug-in block is
  // rendered there whole (the input being the 64 device frames before it) and handed out across callbacks.
  bool mCarrying = false;
  std::vector<double> mCarryIn;  // input channels x 64
  std::vector<double> mCarryOut; // output channels x 64
  std::vector<double*> mInputChannelPtrs;
  std::vector<double*> mOutputChannelPtrs;
};

} // namespace iplugin
