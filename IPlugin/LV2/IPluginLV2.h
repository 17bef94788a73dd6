// IPluginLV2: the LV2 plug-in API: one LV2 instance drives one plug-in from the factory, as the standalone host
// drives its own.
//
// What it is for. The plug-in the factory makes is the same object the application plays, headless here: its
// editor is built only when a window opens, and no window opens in this API. The instance hands the host's
// blocks, MIDI events, parameter values and state to it through the processor and API bases, and supplies what
// the application's main loop supplies otherwise: a thread for main-thread work and the 20 ms idle tick.
//
// Parameters are control ports, one per parameter (LV2Ports.h), rather than patch messages: every common host
// lists, automates and saves control ports, while patch parameters are still shown or automated by only some of
// them. The host writes plain values (display units); a port that changed since the last block, to a value the
// plug-in does not hold already, is handed to the plug-in as if its editor had set the value: stored, then
// OnParamChange and OnParamChangeUI, and the engine glides to it where it glides to any change. Changes the plug-in
// makes itself (a preset, a root key played) are not written back to the ports; a port counts as changed only when the
// host moved it.
//
// Threads. run() is the audio thread: it takes the changed ports, MIDI at each event's frame and renders; it
// allocates nothing, takes no lock and never blocks. Everything the application does on its main thread happens
// in the host's worker (the LV2 worker extension): run() posts "parameters changed" and, every 20 ms of audio,
// "idle", and the worker applies the parameter values and runs the plug-in's timer tick (space tables, morph
// baking, file reads). Host calls outside the audio thread (state save and restore, activation) and the worker
// exclude one another with a mutex that run() never touches.
//
// Blocks. Any block length from 1 frame on is rendered in pieces of at most 64 frames, the block size the
// plug-in is set to, and a piece also ends at each event's frame: the plug-in takes a block's messages at the
// start of the block, so every event opens a piece and a note starts on the frame the host gave it, whatever
// the host's block length.
//
// Bypass. While the host's "enabled" port is 0 every note is released, incoming MIDI is dropped and the output
// fades to silence within 64 frames; turning it on again fades the instrument back in.
//
// State. The state interface saves the plug-in's state chunk as one atom:Chunk and restores it through the
// plug-in's own reader, which refuses a chunk it cannot apply whole. After a restore the ports the host sets are
// taken as the restored values, not as changes: a session reopens with the chunk's sound, slots and tunings.
// Some hosts restore (load a preset) from their own thread while run() goes on, so a restore renders nothing
// itself: the block that settles the restored structure is spent by the next run().
// A state without a chunk may carry the text of a preset file instead (the presets the bundle ships): that is
// loaded as the plug-in's preset browser loads the file, into the active slot, and the host's ports again count
// as restored values.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "IPlugin/IPluginAPP.h"

namespace iplugin
{

// The plug-in factory; the instrument provides it.
IPluginAPP* MakePlug(const InstanceInfo& info);

class IPluginLV2
{
public:
  static constexpr int kPieceFrames = 64; // the plug-in's block size: the longest piece rendered at once
  static constexpr double kTickSeconds = 0.02;
  static constexpr int kFadeFrames = 64; // bypass fade
  static constexpr uint32_t kMaxStateBytes = 64u << 20;
  static constexpr uint32_t kMaxPresetTextBytes = 4u << 20;

  // Null when the host lacks urid:map or work:schedule, the rate is not a positive finite number or the factory
  // makes no plug-in.
  static std::unique_ptr<IPluginLV2> Create(double sampleRate, const char* pluginUri,
                                            const LV2_Feature* const* features);
  ~IPluginLV2();
  IPluginLV2(const IPluginLV2&) = delete;
  IPluginLV2& operator=(const IPluginLV2&) = delete;

  void ConnectPort(uint32_t port, void* data);
  // Resets the plug-in: voices silenced, engine at the instance's rate.
  void Activate();
  void Run(uint32_t nFrames);

  // The worker: applies posted parameter values, runs the idle tick.
  LV2_Worker_Status Work(uint32_t size, const void* data);
  LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
  enum class EWork : uint32_t
  {
    kApplyParams = 1,
    kTick = 2,
  };

  IPluginLV2(std::unique_ptr<IPluginAPP> plug, double sampleRate, LV2_URID_Map* map, LV2_Worker_Schedule* schedule,
             const char* pluginUri);
  // Spends the block in which the plug-in applies structural changes; on the audio thread, or where no run()
  // can overlap (creation, activation).
  void SettleStructure();
  // A restore's end: run() settles the structure and takes the next port values as restored.
  void AfterRestore();
  void TakeChangedPorts(bool resync);
  // False when the host's queue refused the job.
  bool PostWork(EWork kind, std::atomic<bool>& posted);
  void ReleaseAllNotes();
  // One MIDI event for the start of the next piece.
  void HandleEvent(const uint8_t* bytes, uint32_t size);
  void ApplyFade(float* left, float* right, uint32_t nFrames);
  LV2_State_Status RestorePresetText(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  std::unique_ptr<IPluginAPP> mPlug;
  LV2_Worker_Schedule* mSchedule;
  LV2_URID mUridMidiEvent;
  LV2_URID mUridChunk;
  LV2_URID mUridStateKey;
  LV2_URID mUridString;
  LV2_URID mUridPresetTextKey;

  // Ports.
  const void* mMidiIn = nullptr; // LV2_Atom_Sequence
  float* mOut[2] = {nullptr, nullptr};
  const float* mEnabled = nullptr;
  std::vector<const float*> mParamPorts;

  // Audio thread only.
  std::vector<float> mLastSeen; // each port's value as last taken
  uint32_t mFramesSinceTick;
  uint32_t mTickFrames;
  bool mWasEnabled = true;
  bool mParamsRefused = false; // the host's queue refused the last post of changed ports
  float mGain = 1.0f;

  // Audio thread to worker: the latest value of each changed port, and whether work of each kind is posted.
  std::unique_ptr<std::atomic<float>[]> mPendingValue;
  std::unique_ptr<std::atomic<bool>[]> mPendingDirty;
  std::atomic<bool> mParamsPosted{false};
  std::atomic<bool> mTickPosted{false};

  // Host thread to audio thread, set by a restore: the structure is to be settled (done by activation too), and
  // the next port values are to be taken as they are.
  std::atomic<bool> mSettlePending{false};
  std::atomic<bool> mResyncPorts{false};

  // Held by the worker and by host calls outside the audio thread while they reach the plug-in.
  std::mutex mMainMutex;
};

} // namespace iplugin
