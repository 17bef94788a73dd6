// The instrument's configuration, construction and destruction, its graphics object and its editor functions.
#include "instrument/Ardelon4.h"

#include <algorithm>

#include "instrument/Ardelon4ParamDeclare.h"
#include "instrument/dsp/CosineTable.h"
#include "instrument/presets/FactoryPresets.h"
#include "instrument/presets/PresetLibrary.h"
#include "instrument/space/ephemeris/SpaceTableBuild.h"
#include "instrument/presets/ScalaFile.h"
#include "instrument/space/WaveBankRoot.h"
#include "platform/platform_Folders.h"
#include "IGraphics/Platforms/IGraphicsMac.h"

namespace
{
constexpr int FourCC(char a, char b, char c, char d)
{
  return (int(uint8_t(a)) << 24) | (int(uint8_t(b)) << 16) | (int(uint8_t(c)) << 8) | int(uint8_t(d));
}
} // namespace

iplugin::Config Ardelon4::MakeConfig()
{
  iplugin::Config c;
  c.nParams = kNumArdelon4Params;
  c.nPresets = 1;
  c.channelIOStr = "0-2";
  c.pluginName = "Ardelon4";
  c.productName = "Ardelon4";
  c.mfrName = "Norvelquin";
  c.vendorVersion = 0x10000;
  c.uniqueID = FourCC('V', 'm', 'k', 'q');
  c.mfrID = FourCC('N', 'r', 'v', 'q');
  c.latency = 0;
  c.plugDoesMidiIn = true;
  c.plugDoesMidiOut = false;
  c.plugDoesMPE = true;
  c.plugDoesChunks = true;
  c.plugType = iplugin::kPlugTypeInstrument;
  c.plugHasUI = true;
  c.plugWidth = kEditorWidth;
  c.plugHeight = kEditorHeight;
  c.plugMinWidth = 266;
  c.plugMaxWidth = 2400;
  c.plugMinHeight = 200;
  c.plugMaxHeight = 1800;
  c.plugHostResize = false;
  c.bundleID = "com.Norvelquin.app.Ardelon4";
  c.appGroupID = "group.com.Norvelquin.Ardelon4";
  return c;
}

Ardelon4::Ardelon4(const iplugin::InstanceInfo& info) : iplugin::IPluginAPP(info, MakeConfig())
{
  // Pitch state, shared-setting mirrors, requests and the owners have their defaults from their declarations; the
  // user tables start as the built-in just tables. The live sound starts as a fresh record: every routing velocity
  // with law 0 until the final defaults below, strip settings, no learning.
  mLiveTuning.PublishUserTables(mUserTunings.Values());

  mDSP.mSampleRateChangedFunc = [this] { RefreshSRDependentParams(); };
  mMorphBaker.WatchBlocks(&mAudioBlocks);

  // The user's folders are made here, so that the first save prompt, the browser and the tuning rows' panels open
  // on folders that exist and the wave bank has its place; without a home folder or permission only what uses
  // them is affected.
  EnsureArdelon4PresetDir();
  EnsureTuningTablesDir();
  // The wave bank lies in the user's data folder as this layer finds it (the space tables see no platform).
  spacetables::SetDataFolderSource([] { return platform::FolderPath(platform::Folder::AppData, false); });
  if (const std::string bank = spacetables::WaveBankRoot(); !bank.empty()) platform::CreateFolders(bank);

  // Space tables missing from the wave bank are computed from the ephemeris on the registry's worker.
  spacetables::InstallEphemerisBuilder();
  InstallFactoryPresetsOnFirstStart();

  tonwell_sinlut::GetLUT<double>();

  RebuildAllOscEnvLUTs();
  RebuildAllMonoEnvLUTs();
  RebuildAllOscKlsLuts();
  // No audio runs yet: the engine takes the first tables now, so it never plays without them.
  TakePublishedTables();

  // No parameter is dispatched here: the host announces them all once audio is set up.
  DeclareArdelon4Params(*this);

  mDSP.mSynth.GetVoiceAllocator().SetKeyToPitchFunction([this](int key) { return float(MidiNoteToPitch(key)); });
  // Many voices of a heavy sound at a high oversampling need more than one core: the engine spreads its voice
  // groups over a few threads beside the audio thread.
  mDSP.SetRenderThreads(iplugin::ParallelJobs::SuggestedWorkers());

  for (int d = 0; d < Ardelon4MatrixState::kNumModDestinations; ++d)
    mSound.modRouting[d] = Ardelon4MatrixState::DefaultModRoute(d);

  PushModStateToEngine();

  for (int s = 0; s < kNumSlots; ++s) CaptureToSlot(s);
  mSlots.SetTracking(true);

  mMakeGraphicsFunc = [this]
  { return iplugin::igraphics::MakeGraphics(*this, kEditorWidth, kEditorHeight, kEditorFps, 1.0f); };
  mLayoutFunc = [this](iplugin::igraphics::IGraphics* graphics) { SetupUILayout(graphics); };
}

void Ardelon4::OnUIClose()
{
  // Before the graphics object deletes the controls the editor's registries point at.
  mEditorView = nullptr;
  mEditor.reset();
}

// The host has stopped the audio before it deletes the instrument, so nothing reads the engine or the installed
// space tables any more; the members go in reverse order.
Ardelon4::~Ardelon4() = default;

void Ardelon4::SetupUILayout(iplugin::igraphics::IGraphics* graphics)
{
  mEditorView = nullptr;
  mEditor.reset();
  if (!graphics || !mEditorMaker) return;
  mEditor = mEditorMaker(*this, *graphics);
  mEditorView = mEditor.get();
}

namespace iplugin
{
namespace igraphics
{
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale)
{
  auto* graphics = new IGraphicsMac(dlg, width, height, fps, scale);
  graphics->SetBundleID("com.Norvelquin.app.Ardelon4");
  graphics->SetAppGroupID("group.com.Norvelquin.Ardelon4");
  graphics->SetSharedResourcesSubPath("Ardelon4");
  return graphics;
}
} // namespace igraphics

} // namespace iplugin
