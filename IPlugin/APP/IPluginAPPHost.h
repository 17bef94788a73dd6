// IPluginAPPHost: the standalone host: its life, devices, settings and the audio and MIDI callbacks.
//
// Life (main thread): the application entry makes the one host with Create(); its constructor builds the plug-in
// through the factory and Init() reads the settings and announces every parameter. The main window and the
// editor's first frame come next, and only once they are on the screen does OpenDevices start the device opener, a
// thread that makes the drivers, opens the MIDI ports and opens the audio stream, so that a slow or missing device
// or sound server never holds up the window: the main loop goes on drawing and taking input meanwhile. When the
// opener is done, the main loop hands its result to FinishOpeningDevices, which prepares the plug-in, starts the
// stream and says on the status line what came of it. The main window
// (MainDlgProc) carries the plug-in's editor; its destruction closes the editor and destroys the host, which stops the
// audio, then the MIDI input, then deletes the drivers and last the plug-in, so nothing is left that could call into
// it. A quit gives the devices a bounded time to close (CloseDevicesWithin): a sound server that stalls is not waited
// for, and the process then ends without freeing what the devices still use.
//
// Main thread: settings (settings.ini under the user's config folder), probing and choosing devices, opening and
// closing the stream; the opener thread does the first probing and opening in its place (see OpenDevices). Audio
// thread: AudioCallback runs the plug-in in 64-frame blocks, fading in over the first buffer after every start and out
// over the buffer after a close request; the close stops the stream only once silent buffers have carried that one out
// of the device. MIDI thread: MIDICallback turns each short message into a MIDI record stamped
// with its arrival, which the audio thread places at its frame in the buffer one period later, and each longer one into
// a SysEx record that follows the same timeline, in arrival order with the short ones (a voice dump sent after a note
// never overtakes it). The threads share only the flags below (atomics, each written by one thread) and the plug-in's
// single-producer single-consumer queues; the audio and MIDI paths take no lock and allocate nothing.
#pragma once

#include "IPlugin/APP/AppDrivers.h"
#include "IPlugin/APP/AppMidiTimeline.h"
#include "IPlugin/Core/TransferQueue.h"
#include "IPlugin/AppHostLink.h"
#include "IPlugin/APP/AppProcessor.h"
#include "IPlugin/APP/AppState.h"
#include "IPlugin/APP/AppWindowPlacement.h"
#include "KIT/KIT_String.h"
#include "platform/Timer.h"
#include "wemu/wemu.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace iplugin
{

class IPluginAPP;
struct InstanceInfo;

// Builds the one plug-in of the application; the instrument supplies it.
IPluginAPP* MakePlug(const InstanceInfo& info);

class IPluginAPPHost : public AppHostLink
{
public:
  using PlugFactory = IPluginAPP* (*)(const InstanceInfo& info);

  static constexpr int kSubBlockFrames = 64;
  // The input device of a stream that opens without one (the processor takes no sound in and none is listed).
  static constexpr uint32_t kNoAudioDevice = ~0u;
  enum ERoute
  {
    kMidiInput = 0,
    kMidiOutput = 1,
  };

  // The plug-in is not owned and must outlive the host. No device is touched here.
  explicit IPluginAPPHost(AppProcessor* plug, AppHostServices services = LibraryHostServices());
  // Builds and owns the plug-in: factory(InstanceInfo{this}). No device is touched here.
  explicit IPluginAPPHost(PlugFactory factory, AppHostServices services = LibraryHostServices());
  // Waits for an opener still at work and for a closing given up on (CloseDevicesWithin), stops the stream (with its
  // fade-out) and the MIDI input before the drivers go, and deletes an owned plug-in last.
  ~IPluginAPPHost() override;
  IPluginAPPHost(const IPluginAPPHost&) = delete;
  IPluginAPPHost& operator=(const IPluginAPPHost&) = delete;

  // --- Life of the application's one host (main thread) ---

  // A new host built with MakePlug and the services of sMakeServices, installed in sInstance; the host held
  // there before is destroyed.
  static IPluginAPPHost* Create();
  // Makes host the application's one host, destroying the one held before; returns it.
  static IPluginAPPHost* Install(std::unique_ptr<IPluginAPPHost> host);
  static IPluginAPPHost* GetInstance() { return sInstance.get(); }
  // Empties sInstance and destroys the host it held, if any.
  static void DestroyInstance();
  // Registered with the process's exit: a host still held then closes the editor before it goes.
  static void DestroyAtExit();
  // Where Create takes its drivers and message box from; tests give fakes.
  static AppHostServices (*sMakeServices)();

  // Host name and settings, then every parameter announced and the processor activated; no device is touched.
  // False only when the settings folder cannot be made (nothing after the settings runs then).
  bool Init();
  // Once, after the main window is on the screen: starts the opener thread, which makes the drivers, opens the MIDI
  // ports and opens (without starting) the audio stream on the stored devices or the defaults, through the same
  // fallbacks as TryToChangeAudio. Returns at once. From here until the opener's result is taken over, the drivers,
  // the ports, the device lists and mSettings are the opener's alone: the main thread leaves them be (IsStreamOpen
  // answers false and SendMidiOut sends nothing meanwhile) or first waits for it with FinishOpeningDevices.
  void OpenDevices();
  // Main thread: waits for the opener, then takes over what it made: writes the settings it changed, prepares the
  // plug-in for the stream's rate and block size and starts the stream, and shows the outcome on the status line
  // (or the soundcard message). The main loop calls it once the opener is done; Preferences calls it before it
  // reads the devices. Nothing when no opener runs or its result was taken over already.
  void FinishOpeningDevices();
  // Main thread: the opener has started and its result has not been taken over yet.
  bool OpeningDevices() const { return mOpeningDevices; }
  // Main thread, while the devices open: Preferences asked for now would wait for a server that may never answer, so
  // the status line says it comes, and the main window is asked for it again once the opening's outcome is shown.
  void OpenPreferencesWhenOpened();
  // Main thread, at a quit: waits up to patience for the opener (then writes the settings it chose) and for the
  // stream, the MIDI ports and the drivers to close, which they do on a thread of their own, as a sound server that
  // stalls holds every call to it. True once everything is closed. False when the server did not answer in time:
  // the devices are then left to the opener or that thread, which still use the host and the plug-in, so nothing
  // may be freed until the process ends; destroying the host waits for them.
  bool CloseDevicesWithin(std::chrono::milliseconds patience);
  // The plug-in's editor inside parent; false when no editor view resulted.
  bool OpenWindow(HWND parent);
  void CloseWindow();
  IPluginAPP* GetPlug() const { return mOwnedPlug.get(); }

  // The main window's dialog procedure.
  static LRESULT MainDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // AppHostLink, for the plug-in.
  bool GetMainWindowRects(AppWindowRect& window, AppWindowRect& client) override;
  void SetMainWindowPos(int x, int y, int width, int height) override;
  // Up to the work area's right and lower edges from the window's left and upper edges, menu bar and frame left out.
  bool GetRoomForEditor(int& width, int& height) override;
  // The status line hides while the editor shows a sheet, so it never lies over one.
  void SetEditorSheetShown(bool shown) override;

  // Settings. InitState finds (making it when missing) the settings folder, reads settings.ini into mSettings
  // and rewrites it whole; false only when the folder cannot be found or made. A file that is not a regular one
  // or is larger than any settings file (over 1 MiB) is neither read nor written: the defaults hold, and the file
  // is replaced only once the player keeps settings (KeepChosenSettings). UpdateINI writes every key of
  // mSettings (nothing, and true, while such a file is held); false when the file could not be written.
  bool InitState();
  bool UpdateINI();
  // What Preferences' OK does: UpdateINI, and when the file could not be written (no folder, a read-only folder, a
  // full disk), a message that the choices will not be there at the next start, naming what failed. False then.
  bool KeepChosenSettings();
  static bool AudioSettingsInStateAreEqual(const AppState& a, const AppState& b);
  static bool MIDISettingsInStateAreEqual(const AppState& a, const AppState& b);

  // Audio (main thread). TryToChangeAudioDriverType makes the driver of the stored type (closing the stream);
  // ProbeAudioIO lists the devices of the listing driver (below). TryToChangeAudio first moves the stream to a
  // driver type chosen in Preferences, then opens the stored devices (or the defaults) at the stored rate and
  // buffer size, or else at what the devices offer (their preferred rate first, then the default buffer size),
  // keeping what worked in settings.ini; only when nothing opens does the user see the soundcard message. Without
  // inputs on the processor the stream needs an output device alone.
  bool TryToChangeAudioDriverType();
  void ProbeAudioIO();
  bool TryToChangeAudio();
  // Preferences: the devices of another driver type are listed by a driver made for that alone, while the stream
  // goes on running on the driver in use; choosing the type in use again drops it. Null unless one is listing.
  void ListDriverType(uint32_t driverType);
  // False while the devices open (the stream is the opener's until then) and while an open stream has stopped
  // playing (its server stalls or dropped it): Preferences' OK then opens it again.
  bool IsStreamOpen() const;
  // Opens the stream on the devices at the rate and buffer size and starts it; in the opener it only opens it. The
  // input device counts only when the processor has inputs (it may be kNoAudioDevice otherwise).
  bool InitAudio(uint32_t inputDevice, uint32_t outputDevice, uint32_t sampleRate, uint32_t bufferFrames);
  void CloseAudio();
  std::string GetAudioDeviceName(int index) const;
  int GetAudioDeviceIdx(const char* name) const;
  // The devices' state as the main window shows it: "Audio: JACK, 48000 Hz, 256" while a stream runs,
  // "Audio device unavailable: ..." when none could open, and what is being done meanwhile.
  const std::string& AudioStatus() const { return mAudioStatus; }

  // MIDI (main thread).
  bool InitMidi();
  void ProbeMidiIO();
  int GetMIDIPortNumber(ERoute route, const char* name) const;
  // Opens the port called name for the route and stores the choice. A name that is not listed turns the choice
  // "off", unless it is missing at the start or keepMissing holds: the name then stays the choice, and the port is
  // awaited and taken as soon as it appears.
  bool SelectMIDIDevice(ERoute route, const char* name, bool keepMissing = false);
  // Whether a stored choice names a port ("off" and a fresh settings file's "no input" do not).
  static bool NamesAPort(ERoute route, const std::string& name);
  // The chosen ports their server closed (a JACK server that stopped) open again, as chosen.
  void ReopenLostMidiPorts();
  // What the status line adds about the MIDI input after the audio: why the chosen input does not play (it did not
  // open, was not found, or its device went away); empty while it plays or none is chosen.
  const std::string& MidiInputStatus() const { return mMidiInStatus; }
  // The watch's check of the chosen device ports, every kMidiWatchMs on the main loop: an input device that went away
  // has its held notes released and is reported; a port that came back, or that was missing at the start, is taken.
  void CheckMidiPorts();
  // Any thread the plug-in sends from: one message through the output client; false without one, and while the
  // devices open.
  bool SendMidiOut(const uint8_t* bytes, int size) override;

  // The preferences dialog (main thread). PreferencesDlgProc serves the application's host; the dialog edits
  // mSettings, opens MIDI ports at once and re-opens the stream on Apply, on OK (when the settings differ from
  // those the stream was opened with) and on a Cancel that restores changed settings.
  static LRESULT PreferencesDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT PreferencesDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool PopulatePreferencesDialog(HWND hwnd);
  bool PopulateAudioDialogs(HWND hwnd);
  // The Buffer Size box: the size the stream runs at, or will run at on a server that sets it, with a note when the
  // driver or the server chose it.
  void ShowBufferSize(HWND hwnd);
  // The period of the sound server whose devices are listed; 0 when they are no server's or it leaves the size to
  // each stream.
  uint32_t ListedServerPeriod();
  bool PopulateDriverSpecificControls(HWND hwnd);
  bool PopulateAudioInputList(HWND hwnd, const AudioDeviceInfo& info);
  bool PopulateAudioOutputList(HWND hwnd, const AudioDeviceInfo& info);
  bool PopulateSampleRateList(HWND hwnd, const AudioDeviceInfo& input, const AudioDeviceInfo& output);
  bool PopulateMidiDialogs(HWND hwnd);
  // When no stream runs, lists the devices afresh, "Auto" choosing its sound system anew: a sound server started
  // after the devices were first listed is then offered, and found by OK.
  void ListDevicesAgainWhenNoneRuns();

  // The callbacks, public so that tests can drive them as the drivers do.
  void AudioCallback(double* output, double* input, unsigned nFrames);
  // timeNs: when the message arrived (AppMidiClockNs); short messages play at their place in the buffer that
  // time gives, one period later, and system-exclusive ones at the start of the block that time falls in; no
  // message overtakes one that arrived before it.
  void MIDICallback(const uint8_t* bytes, size_t size, int64_t timeNs);

  // Scales each of nChannels channels of nFrames frames by i / n (rising) or (n - 1 - i) / n (down).
  static void ApplyFades(double* buffer, int nChannels, unsigned nFrames, bool down);

  AppState mSettings;
  AppState mSettingsBeforeDialog;
  AppState mSettingsInUse;
  KIT_String mSettingsPath;
  bool mSettingsFileHeld = false;    // the file in mSettingsPath was not read: UpdateINI leaves it be
  bool mReplaceSettingsFile = false; // the player kept settings over an unread file: the next write replaces it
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
  static void MidiThunk(const uint8_t* bytes, size_t size, int64_t timeNs, void* host);
  // Audio thread: at the start of a buffer, takes the messages that arrived; before the block that starts at
  // frame blockStart, hands the plug-in those due before frame limit, at their offsets in the block.
  void CollectMidi(unsigned nFrames);
  void DeliverMidi(unsigned blockStart, unsigned limit);
  // The oldest SysEx record not yet taken, then the short messages that have arrived, in that order.
  void TakeArrivals();
  void RunBlocksInPlace(double* output, double* input, unsigned nFrames);
  void RunBlocksCarried(double* output, double* input, unsigned nFrames);
  MidiClient* Client(ERoute route) const;
  // The audio's state on the status line, with the MIDI input's note after it.
  void ShowStatus(const std::string& text);
  void ShowDevicesLine();
  // The input port just chosen (name, whether it opened, whether a stored name was not found and whether it is
  // awaited so): what the status line says of it and the message when a port asked for could not be had.
  void NoteMidiInput(const std::string& name, bool opened, bool notFound, bool awaited);
  // Runs the watch while a port of either route is watched.
  void WatchMidiPorts();
  // Audio thread, once every message that arrived is handed on: the plug-in is given the pedal up and all notes off
  // on every channel, for a device that went away with keys held.
  void ReleaseHeldNotes();
  void ReportAudioRunning();
  // Stops watching the stream and tells the user why none plays.
  void ReportAudioUnavailable(const std::string& why);
  // "Audio: JACK, 48000 Hz, 256" for the running stream.
  std::string RunningStatus() const;
  // Watches the running stream on the main loop: a sound server may close it (JACK stopped) or stop calling it (a
  // stalled server, a JACK server whose buffer size changed), and the window then says so instead of naming the
  // system that no longer plays; a stream called again is named again.
  void WatchStream();
  void CheckStream();
  AudioDriver* ListingDriver() const { return mListingOtherType ? mListedDriver.get() : mAudioDriver.get(); }
  // Opener thread: the drivers, the MIDI ports and an opened stream, as OpenDevices describes.
  void OpenDevicesInOpener();
  // The stream, the MIDI ports and the drivers closed and deleted, on whichever thread waits for them.
  void CloseDevices();
  // Main thread: waits for the opener to end and takes back what it worked on; writes the settings it changed.
  // False when no opener had been started since the last one was joined.
  bool JoinOpener();
  // Main thread: the opened stream's last steps, which the opener leaves to the main thread: the plug-in prepared
  // for the stream, then the stream started. On failure the stream is closed again.
  bool StartOpenedStream();
  // The rates to try on the devices: the stored one when they offer it, their preferred one, the rest they offer,
  // and last the stored one again (a device may take more than it lists).
  std::vector<uint32_t> RatesToTry(uint32_t inputDevice, uint32_t outputDevice, uint32_t stored) const;
  // An instrument takes no sound in: its stream opens no input side, and its input device narrows nothing.
  bool StreamTakesInput() const { return mPlug && mPlug->NInputChannels() > 0; }
  // With the stream closed: true when index still numbers the device the last probe found there, or now numbers
  // it after a new probe; false when that device is gone.
  bool FindMovedDevice(uint32_t& index);

  static std::unique_ptr<IPluginAPPHost> sInstance;

  // An owned plug-in and its adapter; mPlug points at the adapter then. Declared first so they go last.
  std::unique_ptr<IPluginAPP> mOwnedPlug;
  std::unique_ptr<AppProcessor> mOwnedProcessor;
  AppProcessor* mPlug;
  AppHostServices mServices;
  std::unique_ptr<AudioDriver> mAudioDriver;
  uint32_t mDriverTypeInUse = 0;              // the type mAudioDriver was made for
  std::unique_ptr<AudioDriver> mListedDriver; // lists another type's devices in Preferences; no stream
  bool mListingOtherType = false;             // the lists come from mListedDriver (none when it could not be made)
  std::unique_ptr<MidiInClient> mMidiInPort;
  std::unique_ptr<MidiOutClient> mMidiOutPort;

  // Written by the audio thread once the stream's first callback has run (0 until then after each opening).
  std::atomic<uint32_t> mFirstCallbackDone{0};
  bool mDevicesOpened = false; // main thread: OpenDevices has run
  // The opener thread and what it leaves for the main thread. mOpeningDevices is written by the main thread only
  // (set before the opener starts, cleared after it was joined) and read by the opener and by SendMidiOut; while it
  // is set, UpdateINI only notes that the settings need writing and the reports only note their outcome, so the
  // opener never reaches the window layer. The opener's notes are read after the join.
  std::thread mOpener;
  std::atomic<bool> mOpeningDevices{false};
  std::atomic<bool> mOpenerDone{false}; // opener: it has done its work and only hands it over from here
  // The thread that closes the devices at a quit (CloseDevicesWithin), and its word that it is done.
  std::thread mCloser;
  std::atomic<bool> mDevicesClosed{false};
  bool mSettingsToWrite = false;    // opener: the settings changed (a default taken, a rate that worked, a port gone)
  std::string mOpenFailure;         // opener: why no stream opened; empty when one did
  bool mPreferencesWaiting = false; // main thread: Preferences was asked for while the devices opened
  // The main loop's call into FinishOpeningDevices holds a weak reference to this: a host gone meanwhile is left be.
  std::shared_ptr<int> mLifeToken = std::make_shared<int>(0);
  std::string mAudioStatus;                      // main thread: the line last shown about the devices
  std::unique_ptr<platform::Timer> mStreamWatch; // main thread: runs while the status line says the stream plays
  // Main thread: the watch's count of callbacks at its last change, when that was, and whether the stream has been
  // reported as no longer called since.
  uint32_t mWatchedCallbacks = 0;
  std::chrono::steady_clock::time_point mLastCallbackSeen;
  int mSilentChecks = 0; // the watch's checks since, each kStreamWatchMs after the last when the main loop runs
  bool mStreamSilent = false;
  // Main thread: the device port of each route the watch looks for (empty: no device port open) and whether it is
  // away, the status line's note on the input, and a message about it that waits for the opener's outcome.
  struct MidiPortWatch
  {
    std::string name;
    bool gone = false;
  };
  std::unique_ptr<platform::Timer> mMidiWatch;
  std::array<MidiPortWatch, 2> mMidiWatched; // by ERoute
  std::string mMidiInStatus;
  std::string mMidiInMessage;
  std::atomic<bool> mReleaseHeldNotes{false};    // main thread sets it, the audio thread clears it once released
  int mReleasesSent = 0;                         // audio thread: the release messages the plug-in has taken so far
  std::atomic<uint32_t> mCallbacks{0};           // audio thread: callbacks of every stream so far
  std::atomic<bool> mShuttingDown{false};        // main thread; the MIDI callback then ignores everything
  std::atomic<bool> mFadeOutRequested{false};    // main thread; the next callback fades out
  std::atomic<bool> mFadeOutDone{false};         // audio thread, after the fade-out; CloseAudio waits for it
  std::atomic<uint32_t> mBuffersAfterFadeOut{0}; // audio thread: silent buffers since; CloseAudio waits for them

  // Device MIDI on its way from the MIDI thread to the audio thread, with the time it arrived and its place in the
  // order of arrival, which keeps short messages and SysEx records (two queues) in the order they came.
  struct TimedMidiMsg
  {
    IMidiMsg msg;
    int64_t timeNs;
    uint64_t arrival;
  };
  struct TimedSysEx
  {
    SysExData record;
    int64_t timeNs;
    uint64_t arrival;
  };
  // A JACK cycle carries up to some 2700 short messages (its port buffer holds 32 KiB), and its whole burst
  // arrives before the audio thread takes any: room for all of it, so no note-off of a burst is lost.
  static constexpr int kTimedMidiCapacity = 4096;
  static constexpr int kTimedSysExCapacity = 8;
  TransferQueue<TimedMidiMsg> mTimedMidi{kTimedMidiCapacity};
  TransferQueue<TimedSysEx> mTimedSysEx{kTimedSysExCapacity};
  uint64_t mArrivals = 0; // MIDI thread
  // Audio thread: the oldest SysEx record taken from its queue that has not come due yet.
  TimedSysEx mPendingSysEx{};
  bool mHasPendingSysEx = false;
  // Audio thread: messages taken from the queue that have not come due yet, oldest first.
  AppMidiTimeline mMidiTimeline;
  std::array<TimedMidiMsg, 64> mPendingMidi{};
  int mNumPendingMidi = 0;
  bool mMidiQueueDrained = true; // the last take found every short message that had arrived

  // Audio thread while a stream runs; set on the main thread before it starts.
  double mStreamRate = 48000.0;
  bool mStreamOnJack = false;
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

// The main window, null while there is none (main thread).
extern HWND gHWND;

namespace iplugin
{
// Shows text on the main window's status line (made on first use); does nothing without a main window.
void ShowMainWindowStatus(const char* text);
// The border the window manager draws around hwnd, in whole points: none without a window manager or before it
// framed the window.
WindowBorder BorderOfWindow(HWND hwnd);
// Keeps the status line of hwnd at its place after a change of the window's size.
void PlaceMainWindowStatus(HWND hwnd);
// The editor draws at factor times the size it opened at (smaller to fit the screen, larger or smaller by its corner):
// the status line over it follows, its text, height and margins, so that it stays in the editor's lower edge.
void ScaleMainWindowStatus(double factor);
// Hides the status line while something the editor draws covers the editor (a sheet), and shows it again after;
// a status line made meanwhile starts hidden.
void CoverMainWindowStatus(bool covered);
} // namespace iplugin
