// Ardelon4: the instrument object: its configuration, engine, sound slots, non-parameter sound state and tables.
//
// What it is for. The application holds exactly one of these, made by the host's factory MakePlug and deleted at
// shut-down. It joins the framework's standalone plug-in base to the instrument's engine and owns everything a
// sound is made of besides its 413 parameters: curve handles, cosine modes, modulation routing, strip settings,
// space-table stacks, the lookup tables the voices read, and the three A/B/C slots. All of it is held by value;
// the constructor builds the object completely.
//
// How data flows. Parameters hold display units (percent, milliseconds, decibels, choice indices). Every change
// reaches OnParamChange, the one place that converts a value into engine units: it writes the engine's matrix
// state (which the voices glide toward, noticing the change through its change counter), a few engine members
// (envelope increments, resonator targets, the front end's bend range) and the instrument's own pitch state, and
// records the value in the active slot while slot tracking is on. Tuning and performance settings (402..411)
// are never recorded in a slot. "Root Note" and "Tuning" are also published to the process-wide shared values,
// which every other instance adopts at its next block. Oversampling and voice count are only posted as requests
// that the audio thread takes at its next block (one reset, one silent block).
//
// Which thread calls what.
//   Main thread: construction and destruction, editor edits and the host's announcement of every parameter
//   (OnParamChange), slot capture, space-table requests, the 20 ms idle tick, and OnReset before audio starts.
//   Audio thread: ProcessBlock, ProcessMidiMsg, OnReset when a structural request is applied, and the dispatch of
//   "Root Note" and "Tuning" when another instance's choice is adopted. Nothing on the audio thread touches the
//   editor or the slots: what the editor must show is queued toward the main thread and drained by the 20 ms
//   idle tick. The audio path takes no lock and allocates nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IPlugin/APP/IPluginAPP.h"
#include "KIT/KIT_String.h"
#include "instrument/Ardelon4CurveHandles.h"
#include "instrument/Ardelon4EngineVoice.h"
#include "instrument/Ardelon4MorphBaker.h"
#include "instrument/Ardelon4ParamIds.h"
#include "instrument/Ardelon4Tuning.h"
#include "instrument/presets/Ardelon4Preset.h"
#include "instrument/space/SpaceTable.h"
#include "instrument/space/SpaceTableKey.h"

namespace iplugin
{
namespace igraphics
{
class IGraphics;
}
} // namespace iplugin

class Ardelon4 : public iplugin::IPluginAPP
{
public:
  static constexpr int kNumOscs = kArdelon4NumOscs;
  static constexpr int kNumSlots = 3;
  static constexpr int kNumVoices = 32;
  static constexpr int kLUTSize = 1024;
  static constexpr int kEnvStages = 3; // attack, decay, release
  static constexpr int kMaxStackKeys = Ardelon4Preset::kMaxStackKeys;
  static constexpr uint8_t kNoModPlanet = 255;
  static constexpr int kEditorWidth = 800;
  static constexpr int kEditorHeight = 600;
  static constexpr int kEditorFps = 60;

  // The configuration the framework bases are built from.
  static iplugin::Config MakeConfig();

  explicit Ardelon4(const iplugin::InstanceInfo& info);
  ~Ardelon4() override;

  // --- Plug-in hooks ---

  // Converts parameter paramIdx (0..412) into engine units; see the header essay. Main thread, or the audio
  // thread for "Root Note" and "Tuning" adopted from another instance.
  void OnParamChange(int paramIdx) override;
  // Audio thread: takes the structural requests, else publishes the transport and runs the engine.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  // Audio thread: hands a channel message to the engine's front end at the oversampled offset.
  void ProcessMidiMsg(const iplugin::IMidiMsg& msg) override;
  // Resets the engine at the processor's rate and block size, then refreshes the rate-dependent parameters and
  // adopts the shared root note and tuning.
  void OnReset() override;

  // --- Parameter dispatch helpers ---

  // Dispatches again every parameter whose conversion depends on the running rate.
  void RefreshSRDependentParams();
  // The active tuning table from "Root Note" and "Tuning".
  void RebuildActiveTuningTable();
  // Pitch of a MIDI key in octaves relative to A4, with the current root, table and shifts.
  double MidiNoteToPitch(int key) const;
  // Audio thread, at the start of every normal block: adopts a root note or tuning another instance published.
  void SyncSharedGlobals();
  // End of every reset: publishes this instance's choices when none are published, else adopts them.
  void AdoptSharedGlobals();

  // --- Slots and non-parameter state (main thread) ---

  // Copies the current sound (parameters except tuning and performance settings, and all non-parameter state)
  // into slot 0..2.
  void CaptureToSlot(int slot);
  // Copies the non-parameter state into the active slot.
  void SyncActiveSlotNonParamState();

  // --- Space tables (main thread) ---

  // Builds and installs oscillator osc's table from its Space parameters.
  void RequestOscSpaceTable(int osc);
  // Shows the queued fallback texts in the editor's alert, one line per oscillator, and empties the queue.
  void FlushSpaceFallbackAlerts();

  // --- Lookup tables (main thread) ---

  // Oscillator osc 0..5, stage 0 attack, 1 decay (with its blend table), 2 release; others do nothing.
  void RecalcOscEnvLUT(int osc, int stage);
  void RebuildAllOscEnvLUTs();
  void RecalcMonoEnvLUT(int stage);
  void RebuildAllMonoEnvLUTs();
  // Wave tables are frame sets baked by the morph baker: these only mark the oscillator for baking.
  void RebuildOscWaveLUT(int osc);
  void RebuildAllOscWaveLUTs();
  void MarkOscMorphDirty(int osc);
  // Key-level scaling: handles from the oscillator's keyboard parameters, gains from the handles.
  void BuildKlsHandlesFromParams(int osc);
  void RebuildOscKlsLut(int osc);
  void RebuildAllOscKlsLuts();
  // After the editor reshaped mKlsHandles[osc]: rebuilds its gains and records it in the active slot.
  void OnKlsHandlesEdited(int osc);

  // --- Morph baker (main thread; the idle tick pumps it) ---

  void EnsureMorphPool();
  void PumpMorphBaker();

  // --- Editor ---

  // Lays out the editor on a new graphics object. The editor's pages arrive with the editor itself.
  void SetupUILayout(iplugin::igraphics::IGraphics* graphics);

  // The editor delegate's two functions: make the graphics object when the editor opens, then lay it out.
  std::function<iplugin::igraphics::IGraphics*()> mMakeGraphicsFunc;
  std::function<void(iplugin::igraphics::IGraphics*)> mLayoutFunc;

  // --- Engine ---

  Ardelon4Engine mDSP{kNumVoices};

  // --- Pitch state ---

  int32_t mRootPitchClass = 0; // 0..11
  int32_t mOctaveShift = 0;    // "Octave"
  int32_t mTranspose = 0;      // "Transpose", semitones
  double mVelocityShape = 0.0; // "Dyn" / 100, -1..1
  int32_t mHeldRootKeys = 0;   // root-selection keys held

  // --- User tuning tables: semitones above the root; 0 under major roots, 1 under minor roots ---

  double mUserTables[2][kTuningDegrees];
  KIT_String mUserTableNames[2]; // the .scl file names
  bool mTuningEditorShown = false;

  // --- Shared-setting mirrors: the last choice published to or adopted from the process-wide values ---

  std::atomic<int32_t> mLastSharedRootNote{0};
  std::atomic<int32_t> mLastSharedTuning{0};

  // --- Structural requests for the audio thread, -1 when none ---

  std::atomic<int32_t> mPendingOversampleMode{-1};
  std::atomic<int32_t> mPendingVoiceCountIndex{-1};

  // --- Slots ---

  Ardelon4Preset mSlots[kNumSlots];
  int32_t mActiveSlot = 0;
  Ardelon4Preset mSlotClipboard;
  bool mSlotClipboardFull = false;
  bool mSlotTracking = false; // on once construction ends
  bool mSuppressKlsRebuild = false;

  // --- Non-parameter sound state ---

  bool mCosineFlip[kNumOscs] = {};
  bool mCosineMod[kNumOscs] = {};
  Ardelon4MatrixState::ModRoute mModRoute[Ardelon4MatrixState::kNumModDestinations];
  double mStripModRange[Ardelon4Preset::kStripSliders];
  bool mStripMute[kNumOscs] = {};
  int32_t mUserCC[Ardelon4Preset::kUserCCs];
  int32_t mCCLearnSlot = -1;
  uint8_t mOscPageView[kNumOscs] = {};

  EnvCurveHandles mEnvHandles[kNumOscs][kEnvStages];
  DecayHandles mDecayHandles[kNumOscs];
  double mEnvLUTs[kNumOscs][kEnvStages][kLUTSize] = {};
  double mEnvDecayBlendLUTs[kNumOscs][kLUTSize] = {};
  TableHandles mTableHandles[kNumOscs];
  MorphPoints mMorphPoints[2][kNumOscs]; // first frames, then last frames
  KlsHandles mKlsHandles[kNumOscs];

  // --- Space tables, per oscillator ---

  std::vector<std::string> mSpaceFallbackAlerts; // queued "Osc %d: %s" texts, main thread
  spacetables::SharedSpaceTable mSpaceTables[kNumOscs];
  int32_t mSpacePlanetBody[kNumOscs] = {};
  int32_t mSpaceModBody[kNumOscs] = {};
  uint8_t mSpaceModPlanet[kNumOscs] = {};
  bool mSpaceApplyingKey[kNumOscs] = {}; // set while a whole key is written into the Space parameters
  std::vector<spacetables::SpaceTableKey> mWaveStacks[kNumOscs];
  std::mutex mSpaceMutex;

  // --- Mono ("Speed") envelope ---

  EnvCurveHandles mMonoEnvHandles[kEnvStages];
  double mMonoEnvLUTs[kEnvStages][kLUTSize] = {};

  // --- Table attachment and the morph pool ---

  bool mOscEnvLUTsAttached = false;  // the voices' envelopes point at mEnvLUTs
  bool mMonoEnvLUTsAttached = false; // the Speed envelope points at mMonoEnvLUTs
  MorphBaker mMorphBaker;            // declared after mDSP: destroyed first, joining a running bake

private:
  double ParamValue(int idx) const { return GetParam(idx)->Value(); }
  // Sets a parameter from the audio thread or the main thread and queues the editor's update for the idle tick.
  void SetParameterFromController(int idx, double value);

  // Dispatch families.
  void DispatchOscParam(int osc, int member, double v);
  void DispatchOutputLevel(int level);
  void DispatchGlobalParam(int idx, double v);
  void DispatchSpaceParam(int osc, int member);
  void RebuildOscKlsFromParams(int osc);
  void CaptureNonParamState(Ardelon4Preset& slot) const;
};

namespace iplugin
{
// The host's factory: builds the one instrument under a process-wide mutex. Exceptions from the constructor
// pass to the caller with the memory freed and the mutex released.
IPluginAPP* MakePlug(const InstanceInfo& info);

namespace igraphics
{
// The editor's graphics object for the instrument; null until the platform graphics layer exists.
IGraphics* MakeGraphics(Ardelon4& plug, int width, int height, int fps, float scale);
} // namespace igraphics
} // namespace iplugin
