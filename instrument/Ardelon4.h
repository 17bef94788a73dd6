// Ardelon4: the instrument object: its configuration, engine, sound slots, non-parameter sound state and tables.
//
// What it is for. The application holds exactly one of these, made by the host's factory MakePlug and deleted at
// shut-down. It joins the framework's standalone plug-in base to the instrument's engine and owns everything a
// sound is made of besides its 413 parameters: curve handles, cosine modes, modulation routing, strip settings,
// space-table stacks, the lookup tables the voices read, and the three A/B/C slots. All of it is held by value;
// the constructor builds the object completely.
//
// Its state is private and kept by owners with one job each (instrument/state/): the slot bank (slots, active
// slot, slot clipboard), the preset browser's position and the current preset path, the user tuning tables and
// their Scala files, the oscillators' space-table key parts and installed tables, and the live tuning published
// for both threads. The editor and the host reach it through the operations below and the owners' read-only
// views; the wave browser reaches the oscillators through the instrument as its host. The instrument reaches its
// editor only through Ardelon4EditorView, and builds it with the maker the product installs.
//
// How data flows. Parameters hold display units (percent, milliseconds, decibels, choice indices). Every change
// reaches OnParamChange, the one place that converts a value into engine units: it writes the engine's matrix
// state (which the voices glide toward, noticing the change through its change counter), a few engine members
// (envelope increments, resonator targets, the front end's bend range) and the instrument's own pitch state, and
// records the value in the active slot while slot tracking is on. Tuning and performance settings (402..411)
// are never recorded in a slot. "Root Note" and "Tuning" are also published to the process-wide shared values,
// which every other instance adopts at its next block. Oversampling and voice count are only posted as requests
// that the audio thread takes at its next block (one reset, one silent block). The engine's values that a dispatch
// writes are shared values (whole, never torn); the tables the voices read (envelope shapes, key-level gains) are
// built here and published whole, and the audio thread takes the newest at the start of its next block.
//
// Which thread calls what.
//   Main thread: construction and destruction, editor edits and the host's announcement of every parameter
//   (OnParamChange), slot capture, space-table requests, the 20 ms idle tick, and OnReset before audio starts.
//   Audio thread: ProcessBlock, ProcessMidiMsg, OnReset when a structural request is applied, and the dispatch of
//   "Root Note" and "Tuning" when another instance's choice is adopted or a root-selection key is played. Nothing on
//   the audio thread touches the editor or the slots: what the editor must show is queued toward the main thread and
//   drained by the 20 ms idle tick. The audio path takes no lock and allocates nothing. The root and the 12-degree
//   table the keys play are the one piece of sound state both threads change: they are never written in place but
//   published as whole records (LiveTuning), so a key always plays one tuning, never half of one and half of another.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "IPlugin/IPluginAPP.h"
#include "instrument/sound/Ardelon4CurveHandles.h"
#include "instrument/Ardelon4EditorView.h"
#include "instrument/Ardelon4EngineVoice.h"
#include "instrument/Ardelon4MorphBaker.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/sound/Ardelon4Tuning.h"
#include "instrument/presets/Ardelon4Preset.h"
#include "instrument/sound/Ardelon4Sound.h"
#include "instrument/sound/Ardelon4ViewChoices.h"
#include "instrument/space/SpaceTable.h"
#include "instrument/space/SpaceTableKey.h"
#include "instrument/space/WaveBrowser.h"
#include "instrument/space/WaveBrowserHost.h"
#include "instrument/state/LiveTuning.h"
#include "instrument/state/NewestRecord.h"
#include "instrument/state/OscSpaceTables.h"
#include "instrument/state/PresetBrowseState.h"
#include "instrument/state/SlotBank.h"
#include "instrument/state/UserTunings.h"

namespace iplugin::igraphics
{
class IGraphics;
}

class Ardelon4 : public iplugin::IPluginAPP, public spacetables::WaveBrowserHost
{
public:
  static constexpr int kNumOscs = kArdelon4NumOscs;
  static constexpr int kNumSlots = SlotBank::kNumSlots;
  static constexpr int kNumVoices = 32;
  static constexpr int kLUTSize = 1024;
  static constexpr int kEnvStages = kNumEnvStages; // attack, decay, release
  static constexpr int kMaxStackKeys = Ardelon4Preset::kMaxStackKeys;
  static constexpr uint8_t kNoModPlanet = OscSpaceTables::kNoModPlanet;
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
  // Audio thread: takes the tables published since the last block, the bend range and the structural requests, else
  // publishes the transport and runs the engine.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  // Audio thread, before the block the message belongs to: controller values, controller learning, root-key
  // switching, velocity shaping, the Speed envelope's keys and the resonator's notes, then the hand-over to the
  // engine's front end at the oversampled offset. Dropped while a structural request waits.
  void ProcessMidiMsg(const iplugin::IMidiMsg& msg) override;
  // Resets the engine at the processor's rate and block size, then refreshes the rate-dependent parameters and
  // adopts the shared root note and tuning.
  void OnReset() override;
  // Main thread, every 20 ms: meters, strip modulation, space-table upkeep, the morph baker, held-key redraws.
  void OnIdle() override;
  bool IdleIsQuiet() const override { return mIdleQuiet; }

  // --- MIDI entry helpers (audio thread) ---

  // The mono Speed envelope follows one key at a time: note 0..127 (others ignored), velocity 0..1.
  void HandleMonoEnvNoteOn(int channel, int note, double velocity);
  void HandleMonoEnvNoteOff(int channel, int note);
  // Forgets every held key and releases the Speed envelope (reset, all notes off).
  void ClearMonoEnvKeys();
  // Main thread: user controller source 0..2 learns the number of the next control change; -1 stops learning.
  void LearnUserCC(int source) { mCCLearnSlot.store(source >= 0 && source < Ardelon4Preset::kUserCCs ? source : -1); }
  // Main thread: plays note 0..127 on channel 1 as if from the device (velocity 0..127 when on).
  void UISendNote(int note, bool on, int velocity);

  // --- Parameter dispatch helpers ---

  // Dispatches again every parameter whose conversion depends on the running rate.
  void RefreshSRDependentParams();
  // The active tuning table from "Root Note" and "Tuning".
  void RebuildActiveTuningTable();
  // Pitch of a MIDI key in octaves relative to A4, with the current root, table and shifts. Any thread.
  double MidiNoteToPitch(int key) const;
  // The tuning the keys play now: root and tuning choices, root pitch class, the 12-degree table. Any thread.
  LiveTuning::Record ActiveTuning() const { return mLiveTuning.Current(); }
  // Audio thread, at the start of every normal block: adopts a root note or tuning another instance published.
  void SyncSharedGlobals();
  // End of every reset: publishes this instance's choices when none are published, else adopts them.
  void AdoptSharedGlobals();

  // --- Slots and non-parameter state (main thread) ---

  // Copies the current sound (parameters except tuning and performance settings, and all non-parameter state)
  // into slot 0..2.
  void CaptureToSlot(int slot);
  // While slot tracking is on: copies the non-parameter state into the active slot.
  void SyncActiveSlotNonParamState() override;
  // Stack counts (at most 8) and keys of every oscillator's wave stack; entries past a stack hold the default key.
  void CaptureSpaceStackToSlot(Ardelon4Preset& rec) const;
  // Refills every oscillator's wave stack with the first min(count, 8) keys of rec.
  void RestoreSpaceStackFromSlot(const Ardelon4Preset& rec);
  // Makes slot 0..2 the live sound: non-parameter state, handles and tables, wave stacks, then every parameter
  // but the tuning and performance settings. False, with nothing changed, for another index or a record that
  // holds a non-finite or out-of-range value. Slot tracking is off during the recall and restored after it.
  bool RecallSlot(int slot);
  // Rebuilds every envelope, wave and key-scaling table from the live handles (and shows them in the editor).
  void ApplyRestoredHandles();
  // Slot 0..2 is recalled and, once the recall succeeded, becomes the active slot; a refused recall leaves the
  // active slot where it was.
  void SetActiveSlot(int slot);
  int ActiveSlot() const { return mSlots.Active(); }
  const SlotBank& Slots() const { return mSlots; }
  // Whole-record copies between a slot and the slot clipboard; a paste into the active slot recalls it. A paste
  // of a record the recall would refuse is refused (false).
  void CopySlotToClipboard(int slot);
  bool PasteClipboardToSlot(int slot);

  // --- Oscillator and master clipboards (main thread; shared by every instance under one mutex) ---

  // Oscillator 0..5 with its matrix row and column, curves, flags, routings and wave stack.
  void CopyOscToClipboard(int osc);
  // Pastes onto oscillator 0..5; cells that referred to the source oscillator refer to the target.
  void PasteOscFromClipboard(int osc);
  // The Speed envelope's four times and levels with its three curves.
  void CopyMasterToClipboard();
  void PasteMasterFromClipboard();

  // --- State chunk (main thread) ---

  // Appends the whole state: parameters, live sound, slots, user tuning tables. False when the chunk could not grow.
  bool SerializeState(iplugin::IByteChunk& chunk) const override;
  // Reads a chunk written by SerializeState and applies it. Returns the position after it; startPos, with nothing
  // changed, when the bytes there are not this format; -1, with nothing changed, when the chunk is cut short or
  // holds a value that may not be applied.
  int UnserializeState(const iplugin::IByteChunk& chunk, int startPos) override;

  // --- Space tables (main thread) ---

  // Builds and installs oscillator osc's table (0..5; others do nothing): the average of its wave stack when the
  // stack holds two or more keys, else, or when fewer than two of them load, the table of its Space parameters'
  // key; none when that is missing too (the oscillator then plays its sine). A table the wave bank lacks is built
  // by the registry's worker while the oscillator is in wave mode Space: it plays its sine meanwhile, and the idle
  // tick requests again once every table it waits for is built or failed. A fallback is noted with its message
  // (a failed build with the registry's reason) while the oscillator is in wave mode Space; outside it the request
  // notes success, as nothing is heard of it.
  void RequestOscSpaceTable(int osc) override;
  // Oscillator osc (0..5) fell back from a missing table, message saying how: a message that differs from the
  // oscillator's last one is kept as its last, and a non-empty one is queued as "Osc <osc + 1>: <message>" (at most
  // 255 bytes), replacing a line of the same oscillator that still waits; an empty one withdraws that line.
  // Others are ignored.
  void NoteSpaceFallback(int osc, const std::string& message);
  // A wave picked in the browser did not read: queued as "Osc <osc + 1>: <line>" like a fallback, every time (a
  // second pick of the same broken file says so again), without touching the oscillator's last fallback message.
  void NoteUnreadableWave(int osc, const std::string& line) override;
  // Shows the queued fallback texts in the editor's alert, one line per oscillator, and empties the queue. While
  // the editor is closed or being built (no alert yet) they stay queued, to be shown when it opens.
  void FlushSpaceFallbackAlerts() override;
  // Shows text in the open editor's alert; an empty text or a closed editor does nothing.
  void ShowSpaceFallbackAlert(const std::string& text);
  // Oscillator osc's status text: the registry's word on its key when it has one, else the installed table's
  // frames, period and deviations, else an ellipsis. Empty for another index.
  std::string SpaceStatusText(int osc);
  // Shows SpaceStatusText in oscillator osc's status line, when the editor shows that line and the text changed.
  void RefreshSpaceStatus(int osc);
  // Empties oscillator osc's wave stack (and files that into the active slot) without requesting a table.
  void ClearWaveStack(int osc);
  // An oscillator with a stack of two or more keys: its first key goes into the Space parameters and the average
  // is requested again.
  void RebuildOscSpaceStackTable(int osc);
  // Writes key into oscillator osc's Space parameters and body numbers without requesting a table.
  void ApplySpaceTableKey(int osc, const spacetables::SpaceTableKey& key);
  // The oscillators' wave browser and wave stacks; it reaches the oscillators through the host functions below.
  spacetables::WaveBrowser& WaveBrowse() { return mWaveBrowser; }

  // --- The wave browser's host (main thread, oscillator 0..5) ---

  spacetables::SpaceTableKey OscSpaceKey(int osc) override;
  double SpaceParam(int osc, spacetables::EOscSpaceParam which) override;
  void SetSpaceParam(int osc, spacetables::EOscSpaceParam which, double value) override;
  void SetOscBodies(int osc, int32_t waveBody, int32_t modBody, uint8_t modPlanet) override;
  void SetApplyingSpaceKey(int osc, bool applying) override;
  std::vector<spacetables::SpaceTableKey> WaveStackKeys(int osc) override;
  void SetWaveStackKeys(int osc, const std::vector<spacetables::SpaceTableKey>& keys) override;
  void InstallOscSpaceTable(int osc, spacetables::SharedSpaceTable table) override;
  void RefreshWaveBrowseUI(int row) override;

  // --- Lookup tables (main thread) ---
  // Each rebuild is published whole; the voices play it from the audio thread's next block on.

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
  // After the editor reshaped the live sound's oscKlsHandles[osc]: rebuilds its gains and records it in the active
  // slot.
  void OnKlsHandlesEdited(int osc);

  // --- Curve editors (main thread) ---

  // The live sound's records that the key-scaling, table and morph editors edit in place (last: the morph's last
  // frame); null for an index out of range. They keep their address for the instrument's life.
  KlsHandles* EditOscKlsHandles(int osc);
  TableHandles* EditOscTableHandles(int osc);
  MorphPoints* EditOscMorphPoints(int osc, bool last);
  // An envelope or decay editor's copy written back whole into the live sound (oscillator 0..5, stage 0..2); the
  // caller rebuilds the table. Other indices are ignored.
  void SetOscEnvHandles(int osc, int stage, const EnvCurveHandles& handles);
  void SetOscDecayHandles(int osc, const DecayHandles& handles);
  void SetMonoEnvHandles(int stage, const EnvCurveHandles& handles);
  // Whether key 0..127 is held now (written on the audio thread, read with a relaxed load); false for others.
  bool IsNoteHeld(int note) const;

  // --- Morph baker (main thread; the idle tick pumps it) ---

  void EnsureMorphPool();
  void PumpMorphBaker();

  // --- Preset library (main thread) ---

  // Opens the save prompt at the current preset (or the root); a chosen path gets the current sound and becomes the
  // current preset, and an open browser moves onto it.
  void PromptSavePreset();
  // Loads one preset file into the active slot and recalls it. False, with nothing changed, when it fails.
  bool ApplyPresetFromFile(const char* path);
  // The text of one preset file, loaded as ApplyPresetFromFile loads the file; the current preset stays as it was.
  bool OnHostLoadingPresetText(std::string_view text) override;
  // Tuning and performance settings stay with the instrument when a preset is loaded.
  bool IsPresetParam(int idx) const override { return !IsArdelon4PerformanceParam(idx); }
  // Shows the current preset, or the root when there is none, in the file browser.
  void RevealPresetLocation();
  // On the first start ever, before anything scans the presets folder: the factory group the application ships,
  // copied in when the folder has none (a marker in the settings folder keeps it from coming back).
  void InstallFactoryPresetsOnFirstStart();
  // "Restore Factory Presets": copies the factory group's missing files back, never replacing one, and says how
  // many came back. False when the application ships no factory group.
  bool OnHostRequestingFactoryRestore() override;
  // Fills record with the current sound: every parameter, the active tuning table and all non-parameter state.
  void CaptureCurrentSound(Ardelon4Preset& record) const;
  // The load both the browser and ApplyPresetFromFile make: the file over the current parameter values goes into
  // the active slot, which is recalled; then it is the current preset. False, with nothing changed, on failure,
  // and problem (when given) says why.
  bool LoadPresetIntoActiveSlot(const std::string& path, std::string* problem = nullptr);
  // The load's second half: record goes into the active slot, which is recalled. False, with the slot as it was,
  // when the recall refuses it.
  bool RecallIntoActiveSlot(const Ardelon4Preset& record);

  // --- Preset browser (main thread): top folders, their folders, one folder's presets ---

  // Opens the browser positioned on a preset path inside the root; loads nothing. Closes it when the path lies
  // outside the root, directly in it, or in a folder without presets.
  void EnterPresetBrowse(const char* path);
  void ExitPresetBrowse();
  // The Load button's action while the browser is closed: converts DX7 files, then opens at the current or first
  // preset.
  void RevealLoadControls();
  void RebuildFolderLevel();
  void RebuildPresetLevel();
  // While browsing: reads the three lists from disk again (what was added or removed meanwhile), keeping
  // each level on the entry it was on; an entry that is gone leaves its level without a choice. Loads nothing.
  void RescanPresetBrowse();
  void SelectTopFolder(int i);
  void SelectFolder(int i);
  void SelectPreset(int i);
  // Loads preset i of the list, wrapped into its range, into the active slot; the controls are not refreshed. A
  // file that does not load is named to the user with the reason, and nothing changes.
  void LoadPresetAtIndex(int i);
  // Steps d presets; past either end of the list, on to the next folder with presets of the same top folder.
  // Presets that do not load are stepped over and named to the user, so a broken file never stops the arrows; when
  // none on the way loads, nothing changes but the lists, which are read again from disk.
  void StepPreset(int d);
  void RefreshPresetBrowseUI();
  std::string TopFolderNameAt(int i) const;
  std::string FolderNameAt(int i) const;
  std::string PresetNameAt(int i) const;
  // Where the browser stands; the current preset path ("" none).
  const PresetBrowseState& PresetBrowse() const { return mBrowse; }
  const std::string& CurrentPresetPath() const { return mBrowse.CurrentPath(); }

  // --- User tuning tables (main thread) ---

  // Sets degree 1..11 of table 0 or 1 in semitones; anything else, or a value no degree may take (not finite, or
  // more than kTuningDegreeLimit from the root), is ignored.
  void SetUserTableValue(int table, int degree, double semitones);
  // The save and open prompts of table 0 or 1; their completions write and read the .scl file.
  void SaveUserScl(int table);
  void LoadUserScl(int table);
  void RefreshUserEditorRow(int table);
  const UserTunings& UserTuningTables() const { return mUserTunings; }

  // The live sound's non-parameter record (its cell modes are in the engine; see the data below).
  const Ardelon4Sound& Sound() const { return mSound; }
  // The open editor's view of its controls, null while closed; the editor sets it when it opens.
  void SetEditorView(Ardelon4EditorView* view) { mEditorView = view; }
  Ardelon4EditorView* EditorView() const { return mEditorView; }

  // --- Editor ---

  // Builds an editor over a new graphics object and registers it as the view; null when it cannot.
  using EditorMaker = std::function<std::unique_ptr<Ardelon4EditorView>(Ardelon4&, iplugin::igraphics::IGraphics&)>;
  // The editor this instrument builds whenever its window opens; the product installs it after construction. Without
  // one the window opens empty and the instrument runs with no view.
  void SetEditorMaker(EditorMaker maker) { mEditorMaker = std::move(maker); }
  // Lays out the editor on a new graphics object; the layout function the constructor installs in the editor
  // delegate calls it. The maker builds the editor, which becomes the view; a previous one is dropped first.
  void SetupUILayout(iplugin::igraphics::IGraphics* graphics);
  // The editor closed: the instrument forgets its view of the editor's controls.
  void OnUIClose() override;
  // A parameter changed (host, preset, controller or control): the open editor shows what depends on it. Runs with
  // the editor closed too, then only the instrument's own page views follow.
  void OnParamChangeUI(int paramIdx, iplugin::EParamSource source) override;
  // Oscillator 0..5's page view (EOscPageView; the envelope view for another index). A wave view asked
  // of a Sine oscillator becomes the envelope view; a change is filed into the active slot and shown.
  int GetOscPageView(int osc) const;
  void SetOscPageView(int osc, int view);
  // The Speed page's view (ESpeedPageView); other values are ignored. Survives closing the editor.
  int SpeedPageView() const { return mSpeedPageView; }
  void SetSpeedPageView(int view);
  // Whether the setup page's user tuning rows are open; toggling re-applies the rule that closes them again
  // unless the setup page is shown with the User tuning.
  bool TuningEditOpen() const { return mTuningEditOpen; }
  void SetTuningEditOpen(bool open) { mTuningEditOpen = open; }
  void ToggleTuningEdit();

  // --- Matrix cell modes, strip modulation, cosine flags, controller learning (main thread) ---
  // Each setter keeps the instrument's and the engine's copy in step and files the change into the active slot.

  // Amplitude cell (row i, column j, 0..6): 0 "AM", 1 "Ring", 2 "Pong"; 0 out of range.
  int GetAmpMode(int i, int j) const;
  void SetAmpMode(int i, int j, int mode);
  // Phase cell (row 0..5, column 0..6): 0 "x0.1", 1 "x1", 2 "x10", 3 "sqrt", 4 "isqrt"; 1 out of range.
  int GetPhaseScale(int i, int j) const;
  void SetPhaseScale(int i, int j, int scale);
  // The cell's mode as its button shows it; "" for a cell that does not exist.
  const char* MatrixCellLabel(bool isAmp, int i, int j) const;
  // Oscillator 0..5's cosine sign and multiply flags; the cosine amounts are converted again with the new sign.
  void SetCosineMode(int osc, bool flip, bool mod);
  // Strip 0..6 (6 the master): modulation scale in percent, clamped to -100..100.
  void SetStripModScale(int strip, double scale);
  // Oscillator 0..5's strip mute; its strip slider is redrawn.
  void SetOscStripMute(int osc, bool mute);
  // Oscillator 0..5 on or off, running as an LFO or not, at a fixed frequency or not ("Osc%d On", "IsLFO",
  // "Fixed"), as if the three were set from the editor; unless it becomes an audible oscillator its strip mute is
  // cleared first.
  void SetOscMode(int osc, bool on, bool lfo, bool fixed);
  // After the live strip scales and mutes were replaced wholesale: the engine takes them.
  void PushStripModToDSP();
  // User source 0..2 learns the next controller number (other values change nothing); cancelling stops learning.
  void StartUserCCLearn(int source)
  {
    if (source >= 0 && source < Ardelon4Preset::kUserCCs) mCCLearnSlot.store(source);
  }
  void CancelUserCCLearn() { mCCLearnSlot.store(-1); }
  // The user source waiting for a controller, -1 none. Any thread.
  int UserCCLearnSource() const { return mCCLearnSlot.load(); }
  // Destination 0..47's routing; for any other index the default {velocity only, law 0}.
  Ardelon4MatrixState::ModRoute GetModRouting(int dest) const;
  // Destination 0..47 takes a source mask (bits 0..10) and a law 0..18, in the live sound and the engine; any other
  // destination, or a law past 18, changes nothing.
  void SetModRouting(int dest, uint16_t mask, int law);
  // User source 0..2 takes controller number 0..127, or -1 for none, in the live sound and the engine; anything
  // else changes nothing.
  void SetUserCC(int source, int number);
  // Open the modulation set-up panes (learning stops): a knob's for destination 0..47, a strip's for strip 0..6.
  void OpenKnobSetPane(int destination);
  void OpenSliderSetPane(int strip);

  // The threads that render voice groups beside the audio thread (the constructor starts a few; 0 renders every
  // voice on the audio thread). Main thread, while the audio is stopped.
  void SetRenderThreads(int workers) { mDSP.SetRenderThreads(workers); }
  int GetRenderThreads() const { return mDSP.GetRenderThreads(); }
  int64_t GetRenderBatches() const { return mDSP.GetRenderBatches(); }
  // Whether an oversampled block's bodies may render their voices in one hand-over (on; a test compares), and how
  // many blocks did. Main thread, while the audio is stopped.
  void SetWholeBlocks(bool on) { mDSP.SetWholeBlocks(on); }
  int64_t GetWholeBlocks() const { return mDSP.GetWholeBlocks(); }

  // True exactly once per instance, at the first editor open: the only open that may load a first preset.
  bool MarkFirstEditorOpen()
  {
    const bool first = !mFirstOpenDone;
    mFirstOpenDone = true;
    return first;
  }
  // Whether a state chunk was applied to this instance.
  bool StateRestoredFromChunk() const { return mStateRestoredFromChunk; }

private:
  // Tests reach the engine and the owners through this one accessor (tests/instrument/InstrumentProbe.h).
  friend class Ardelon4TestAccess;

  // --- Engine ---

  Ardelon4Engine mDSP{kNumVoices};

  // --- Pitch state ---

  // Dispatched on the main thread, read by the audio thread's keys.
  SharedValue<int32_t> mOctaveShift = 0;    // "Octave"
  SharedValue<int32_t> mTranspose = 0;      // "Transpose", semitones
  SharedValue<double> mVelocityShape = 0.0; // "Dyn" / 100, -1..1
  int32_t mHeldRootKeys = 0;                // root-selection keys held (audio thread)
  // The root and the table the keys play, published whole for both threads.
  LiveTuning mLiveTuning;

  // --- The owners of the controller's state (main thread; see each header) ---

  UserTunings mUserTunings;
  PresetBrowseState mBrowse;
  // Names presets that did not load to the user, with the reasons; passedOver when a step went on past them.
  void TellPresetsRefused(const std::vector<std::string>& refused, bool passedOver);
  SlotBank mSlots;
  OscSpaceTables mSpace;
  std::string mLastSpaceFallback[kNumOscs]; // the last fallback message of each oscillator

  // --- Shared-setting mirrors: the last choice published to or adopted from the process-wide values ---

  std::atomic<int32_t> mLastSharedRootNote{0};
  std::atomic<int32_t> mLastSharedTuning{0};

  // --- Structural requests for the audio thread, -1 when none ---

  std::atomic<int32_t> mPendingOversampleMode{-1};
  std::atomic<int32_t> mPendingVoiceCountIndex{-1};
  // Raised by a "PB Lo" or "PB Hi" dispatch; the audio thread sets the front end's bend range at its next block.
  std::atomic<bool> mBendRangeRequest{false};

  bool mSuppressKlsRebuild = false;
  bool mStateRestoredFromChunk = false; // a state chunk was applied: the editor keeps it instead of a first preset

  // --- Non-parameter sound state ---

  // The live sound: handles, flags, routings, strip settings, controller numbers (the engine's copies are in the
  // matrix state) and wave stacks. Its cell modes live in the engine's snapshot and its tuning table is unused;
  // both are filled when a sound is captured.
  Ardelon4Sound mSound;
  // Oscillator osc's wave stack inside the live sound.
  SpaceStackRef WaveStack(int osc);
  // User controller source 0..2 waiting to learn a controller number, -1 none: set by the editor, taken by the
  // audio thread with the next control change.
  std::atomic<int32_t> mCCLearnSlot{-1};
  // The tables as the controller builds them (main thread); the voices read published copies (below).
  double mEnvLUTs[kNumOscs][kEnvStages][kLUTSize] = {};
  double mEnvDecayBlendLUTs[kNumOscs][kLUTSize] = {};

  // The wave browser over this instrument as its host; declared after the state it reaches.
  spacetables::WaveBrowser mWaveBrowser{*this};

  // --- Mono ("Speed") envelope ---

  double mMonoEnvLUTs[kEnvStages][kLUTSize] = {};
  // Key-level-scaling gains per oscillator and MIDI key, as built from the handles.
  double mKlsGains[kNumOscs][128] = {};

  // --- Tables handed to the audio thread, and the morph pool ---

  // Whole copies of the tables above, published after every rebuild and taken by the audio thread at the start
  // of its next block: the envelopes are pointed at the envelope tables, the key-scaling gains copied into the
  // engine's snapshot. A table the voices read is never rewritten while they read it.
  struct EnvelopeTables
  {
    double osc[kNumOscs][kEnvStages][kLUTSize];
    double oscDecayBlend[kNumOscs][kLUTSize];
    double mono[kEnvStages][kLUTSize];
  };
  struct KlsTables
  {
    double gains[kNumOscs][128];
  };
  NewestRecord<EnvelopeTables> mEnvelopeTables;
  NewestRecord<KlsTables> mKlsTables;
  // The "Spd Power" curve tables, built where the parameter is dispatched (2 x 8196 powers: too long for a block
  // start) for the power in mCurveTablesPower, and pointed at by the engine's snapshot from the block that takes
  // them.
  NewestRecord<CurveTables> mCurveTables;
  double mCurveTablesPower = -1.0; // main thread: the power last published
  void PublishEnvelopeTables();
  void PublishKlsTables();
  // Builds and publishes the curve tables for power p unless they were published for it already, or p is 1 (the
  // tables are kept and not read) or not above 0.
  void PublishCurveTables(double p);
  // Audio thread (or before audio runs): the engine takes the tables published since its last block.
  void TakePublishedTables();
  // Builders of the tables above without their publication.
  void BuildOscEnvLUT(int osc, int stage);
  void BuildOscKlsLut(int osc);

  // Counts ProcessBlock's blocks; a frame set the baker replaced is not written again while a block may read it.
  AudioBlockEpoch mAudioBlocks;
  MorphBaker mMorphBaker; // declared after mDSP: destroyed first, joining a running bake

  // --- MIDI entry state (audio thread unless said otherwise) ---

  uint8_t mMonoKeyCount[128] = {}; // channels holding each key down, for the mono Speed envelope
  // The keys each channel holds down. A note-on of a key its channel already holds strikes it again and is not
  // counted twice, so the one note-off that ends it (as the voices end it) lets the key go.
  std::bitset<128> mMonoKeysDown[16];
  std::atomic<int32_t> mMonoHeldKeys{0}; // keys whose count is above 0; the idle tick reads it
  // A number learned on the audio thread for user source 0..2, -1 none; the idle tick moves it into the live sound.
  std::atomic<int32_t> mLearnedCC[Ardelon4Preset::kUserCCs] = {{-1}, {-1}, {-1}};

  // --- Idle tick (main thread) ---

  static constexpr int kNumModDest = Ardelon4MatrixState::kNumModDestinations;
  float mMeterHold[3] = {};                    // soft clip, compressor detector level, gain reduction
  float mModMeterHold[kNumModDest] = {};       // held source meter per destination
  float mModLawHold[kNumModDest] = {};         // held law meter per destination
  int32_t mMonoHeldKeysShown = 0;              // mMonoHeldKeys as of the last tick
  bool mIdleQuiet = false;                     // the last idle tick found nothing moving or waiting
  Ardelon4EditorView* mEditorView = nullptr;   // the open editor every editor-side step goes to; null while closed
  std::unique_ptr<Ardelon4EditorView> mEditor; // the open editor the maker built; null while closed
  EditorMaker mEditorMaker;                    // the product's editor; none: the window stays empty
  bool mFirstOpenDone = false;                 // the editor has been opened once
  int32_t mSpeedPageView = kSpeedViewEnvelope; // the Speed page's view; outlives the editor
  bool mTuningEditOpen = false;                // the user tuning rows are open
  // A stored sound's value is being shown: it brings its own page views, which its wave modes must not replace.
  bool mApplyingSound = false;

  // 0 for an index outside the parameter list.
  double ParamValue(int idx) const
  {
    const auto* param = GetParam(idx);
    return param ? param->Value() : 0.0;
  }
  // Sets a parameter from the audio thread or the main thread and queues the editor's update for the idle tick.
  void SetParameterFromController(int idx, double value);

  // OnParamChange without the record in the active slot: converts parameter paramIdx (0..412) into engine units.
  void DispatchParam(int paramIdx);
  // Dispatch families.
  void DispatchOscParam(int osc, int member, double v);
  void DispatchOutputLevel(int level);
  void DispatchGlobalParam(int idx, double v);
  void DispatchSpaceParam(int osc, int member);
  // Oscillator osc's WaveMode parameter is Space.
  bool OscInSpaceMode(int osc) const;
  // The idle tick's upkeep of a Space oscillator's table: requests it again once every table it waits for is built
  // or failed, or once the registry's back-off of a failed one is over. Asks the registry's cache and worker, not
  // the disk, while nothing has changed.
  void PollOscSpaceBuilds(int osc);
  void RebuildOscKlsFromParams(int osc);
  void CaptureNonParamState(Ardelon4Preset& slot) const;
  // Stores a value (snapped to the step, clamped), shows it in the editor and dispatches it.
  void SetParamFromSound(int idx, double value);
  // Parts of a recall, shared with the state restore.
  // The live sound's cell modes and cosine-multiply flags into the engine.
  void ApplyMatrixModes();
  void ApplyCosineFlags();
  void PushModStateToEngine();
  void RequestStackedSpaceTables();
};

namespace iplugin
{
// The host's factory: builds the one instrument under a process-wide mutex, with the editor installed (defined beside
// the editor, the one place that knows both). Exceptions from the constructor pass to the caller with the memory
// freed and the mutex released.
IPluginAPP* MakePlug(const InstanceInfo& info);

namespace igraphics
{
// The editor's graphics object for delegate dlg: the platform graphics object of width x height points at fps
// frames a second and draw scale scale, with the instrument's identifiers for resource look-ups. Null while this
// build has no platform graphics object: the editor then stays closed.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale);
} // namespace igraphics
} // namespace iplugin
