// IPluginAPIBase: the API-side base of the plug-in: identity from the configuration, the thread-transfer queues
// between processor and editor, the 20 ms main-thread timer and the editor-to-plug-in paths.
//
// Data flow: the editor changes parameters through SetParameterValue (main thread, or the audio thread when the
// instrument forces a parameter) and sends MIDI through DeferMidiMsg into mMidiMsgsFromEditor, which the audio
// thread drains before each block. The audio thread pushes copies of device MIDI and SysEx into
// mMidiMsgsFromProcessor and mSysExDataFromProcessor; every 20 ms OnTimer drains those and
// mParamChangeFromProcessor toward the editor and then calls the plug-in's OnIdle. Each queue has exactly one
// producer thread and one consumer thread; a full queue drops the new item.
#pragma once

#include <memory>
#include <string_view>

#include "IPlugin/Core/IMidiMsg.h"
#include "IPlugin/IPluginBase.h"
#include "IPlugin/IPluginConfig.h"
#include "IPlugin/IPluginTimer.h"
#include "IPlugin/Core/ParamTuple.h"
#include "IPlugin/Core/TransferQueue.h"
#include "KIT/KIT_String.h"
#include "KIT/KIT_TypedBuf.h"

namespace iplugin
{

class AppHostLink;

// What the host hands to the plug-in factory and on to the instrument's constructor.
struct InstanceInfo
{
  AppHostLink* mAppHost = nullptr; // the standalone host, not owned
};

class IPluginAPIBase : public IPluginBase
{
public:
  static constexpr int kParamQueueSize = 512;
  static constexpr int kMidiQueueSize = 32;
  static constexpr int kSysExQueueSize = 4;
  static constexpr unsigned kTimerIntervalMs = 20;
  // After this many ticks in a row with nothing to hand on and an idle that reports quiet, the timer rests at the
  // longer interval until a tick finds work again.
  static constexpr int kQuietTicksBeforeRest = 25;
  static constexpr unsigned kRestingTimerIntervalMs = 100;
  static constexpr int kMaxNameLength = 128;
  // Code of SetHost for a host name containing "standalone".
  static constexpr int kHostStandalone = 24;

  IPluginAPIBase(const Config& config, EAPI api);
  ~IPluginAPIBase() override;

  // Main thread, once at start-up: identifies the host from its name (any letter case).
  void SetHost(const char* host, int version);
  // Starts the 20 ms timer; a previous timer is stopped and deleted.
  void CreateTimer();
  // The one road by which the editor changes a parameter: the normalised value goes through the parameter's
  // shape, step and range, is stored, and reaches OnParamChange(idx, UI, -1). Main thread, or the audio thread
  // when the instrument forces a parameter. An unknown index or a value that is not finite changes nothing.
  void SetParameterValue(int idx, double normalized);
  // The timer's callback (main thread): drains the processor-to-editor queues, then OnIdle.
  void OnTimer(Timer& timer);

  // --- Editor to plug-in (main thread) ---

  void DirtyParametersFromUI() override;
  void BeginInformHostOfParamChangeFromUI(int idx) override { BeginInformHostOfParamChange(idx); }
  // SetParameterValue, then the value is stored again and OnParamChangeUI(idx, UI) follows.
  void SendParameterValueFromUI(int idx, double normalized) override;
  void EndInformHostOfParamChangeFromUI(int idx) override { EndInformHostOfParamChange(idx); }
  bool EditorResizeFromUI(int width, int height, bool needsPlatformResize) override;
  void SendMidiMsgFromUI(const IMidiMsg& msg) override { DeferMidiMsg(msg); }
  void SendSysexMsgFromUI(const ISysEx& msg) override { DeferSysexMsg(msg); }
  void SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data) override;
  // Queues the message for the audio thread; dropped when 32 are already waiting.
  void DeferMidiMsg(const IMidiMsg& msg) override;
  // Copies at most 512 bytes into a queued record; dropped when the queue is full.
  void DeferSysexMsg(const ISysEx& msg) override;

  // --- Host-facing operations (empty or fixed answers in the standalone build) ---

  // True when every parameter matches the doubles at data[startPos + i] to within 0.00001 as 32-bit floats.
  virtual bool CompareState(const uint8_t* data, int startPos) const;
  virtual bool OnHostRequestingAboutBox() { return false; }
  virtual bool OnHostRequestingProductHelp() { return false; }
  // Brings back the presets the product ships with; false when it ships none.
  virtual bool OnHostRequestingFactoryRestore() { return false; }
  // Applies one sound from the text of one of the plug-in's own preset files, as its preset browser applies that
  // file; false, with nothing changed, when the text is no such preset or the plug-in has no preset files. Main
  // thread.
  virtual bool OnHostLoadingPresetText(std::string_view) { return false; }
  // Whether a preset carries parameter idx; a setting of the instrument that a preset leaves alone (its tuning,
  // say) answers false.
  virtual bool IsPresetParam(int) const { return true; }
  virtual void OnHostIdentified() {}
  virtual void OnHostRequestingImportantParameters(int count, KIT_TypedBuf<int>& results);
  virtual bool OnHostRequestingSupportedViewConfiguration(int width, int height) { return width + height == 0; }
  virtual void OnHostSelectedViewConfiguration(int, int) {}
  virtual bool GetMidiNoteText(int note, char* text) const;
  // The editor's graphics object; null while no editor is open (there is none without a graphics delegate).
  virtual void* GetAAXViewInterface() { return nullptr; }
  // The plug-in's idle work, every 20 ms on the main thread (every 100 ms while resting, see IdleIsQuiet).
  virtual void OnIdle() {}
  // After OnIdle: true when it found nothing moving or waiting, so that the next ticks may come less often.
  virtual bool IdleIsQuiet() const { return false; }
  virtual void GetTrackColor(int& r, int& g, int& b) { r = g = b = 0; }
  virtual void GetTrackName(KIT_String&) {}
  virtual int GetTrackIndex() { return 0; }
  virtual void GetTrackNamespace(KIT_String&) {}
  virtual int GetTrackNamespaceIndex() { return 0; }
  // Queues a parameter value toward the editor (any one producer thread); dropped when the queue is full.
  virtual void SendParameterValueFromAPI(int idx, double value, bool normalized);
  virtual void HostSpecificInit() {}
  virtual bool EditorResize(int, int) { return false; }
  virtual void BeginInformHostOfParamChange(int) {}
  virtual void EndInformHostOfParamChange(int) {}
  virtual void InformHostOfParamChange(int, double) {}
  virtual void TransmitMidiMsgFromProcessor(const IMidiMsg&) {}
  virtual void TransmitSysExDataFromProcessor(const SysExData&) {}

  const char* GetHostName() const { return mHostName.Get(); }
  bool HasTimer() const { return mTimer != nullptr; }

protected:
  std::unique_ptr<Timer> mTimer;
  bool mTimerResting = false; // mTimer runs at kRestingTimerIntervalMs
  int mQuietTicks = 0;
  TransferQueue<ParamTuple> mParamChangeFromProcessor{kParamQueueSize};
  TransferQueue<IMidiMsg> mMidiMsgsFromEditor{kMidiQueueSize};
  TransferQueue<IMidiMsg> mMidiMsgsFromProcessor{kMidiQueueSize};
  TransferQueue<SysExData> mSysExDataFromEditor{kSysExQueueSize};
  TransferQueue<SysExData> mSysExDataFromProcessor{kSysExQueueSize};

private:
  void RestartTimer(unsigned intervalMs, bool resting);
};

// Host code for a host name: the first fragment of a fixed list that the lower-cased name contains, 0 when none.
int LookUpHost(const char* hostName);

} // namespace iplugin
