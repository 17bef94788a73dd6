// The instrument object: configuration, construction defaults, the shared root note between instances and an
// offline render through the block entry.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "IGraphics/Platforms/IGraphicsMac.h"
#include "IPlugin/IPluginIOConfig.h"
#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/Ardelon4TableBuilders.h"
#include "instrument/presets/PresetLibrary.h"
#include "InstrumentRig.h"
#include "InstrumentProbe.h"
#include "tests/dsp/SignalMeasure.h"

using instrumenttest::InstrumentRig;

namespace
{

TEST(Instrument, ConfigurationReachesTheFramework)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  EXPECT_EQ(p.NParams(), 413);
  EXPECT_STREQ(p.GetPluginName(), "Ardelon4");
  EXPECT_STREQ(p.GetProductName(), "Ardelon4");
  EXPECT_STREQ(p.GetMfrName(), "Norvelquin");
  EXPECT_EQ(p.GetPluginVersion(false), 0x10000);
  EXPECT_EQ(p.GetUniqueID(), 0x566D6B71); // "Vmkq"
  EXPECT_EQ(p.GetMfrID(), 0x4E727671);    // "Nrvq"
  EXPECT_TRUE(p.IsInstrument());
  EXPECT_TRUE(p.DoesMIDIIn());
  EXPECT_FALSE(p.DoesMIDIOut());
  EXPECT_TRUE(p.DoesMPE());
  EXPECT_TRUE(p.DoesStateChunks());
  EXPECT_TRUE(p.HasUI());
  EXPECT_EQ(p.MaxNChannels(iplugin::kInput), 0);
  EXPECT_EQ(p.MaxNChannels(iplugin::kOutput), 2);
  EXPECT_EQ(p.GetEditorWidth(), 800);
  EXPECT_EQ(p.GetEditorHeight(), 600);
  int w = 10000, h = 10;
  p.ConstrainEditorResize(w, h);
  EXPECT_EQ(w, 2400);
  EXPECT_EQ(h, 200);
}

TEST(Instrument, ConstructionLeavesTheDefaultSoundInEverySlot)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  EXPECT_EQ(Probe(p).PendingOversampleMode().load(), -1);
  EXPECT_EQ(Probe(p).PendingVoiceCountIndex().load(), -1);
  EXPECT_EQ(p.ActiveSlot(), 0);
  EXPECT_TRUE(Probe(p).Slots().Tracking());
  EXPECT_EQ(std::memcmp(&Probe(p).Slots().Slot(0), &Probe(p).Slots().Slot(1), sizeof(Ardelon4Preset)), 0);
  EXPECT_EQ(std::memcmp(&Probe(p).Slots().Slot(0), &Probe(p).Slots().Slot(2), sizeof(Ardelon4Preset)), 0);

  // Every parameter was declared and captured with its default; tuning and performance settings were not.
  for (const ParamSpec& spec : Ardelon4ParamSpecs())
  {
    EXPECT_STREQ(p.GetParam(spec.index)->GetName(), spec.name);
    const double expected = IsArdelon4PerformanceParam(spec.index) ? 0.0 : spec.row->def;
    EXPECT_EQ(Probe(p).Slots().Slot(0).params[spec.index], expected) << spec.name;
  }

  // Routing: A/B and AB/C of oscillator n shaped by its own envelope, levels unrouted, in the engine as well.
  for (int n = 0; n < Ardelon4::kNumOscs; ++n)
  {
    EXPECT_EQ(Probe(p).Sound().modRouting[6 * n + 4].law, n + 1);
    EXPECT_EQ(Probe(p).Sound().modRouting[6 * n + 5].law, n + 1);
    EXPECT_EQ(Probe(p).Sound().modRouting[6 * n].law, 0);
    EXPECT_EQ(Probe(p).Sound().modRouting[40 + n].mask, 0);
  }
  EXPECT_EQ(Probe(p).Sound().modRouting[46].mask, 0);
  EXPECT_EQ(Probe(p).Sound().modRouting[47].mask, 1);
  // Route by route, field by field: a route's padding byte holds whatever the copy it came from left there.
  for (int d = 0; d < Ardelon4Sound::kModRoutes; ++d)
  {
    const Ardelon4Sound::ModRoute sound = Probe(p).Sound().modRouting[d];
    const Ardelon4Sound::ModRoute engine = LoadShared(Probe(p).Engine().mState.mModRoute[d]);
    const Ardelon4Sound::ModRoute slot = Probe(p).Slots().Slot(0).sound.modRouting[d];
    EXPECT_TRUE(engine.mask == sound.mask && engine.law == sound.law) << "the engine's route " << d;
    EXPECT_TRUE(slot.mask == sound.mask && slot.law == sound.law) << "the first slot's route " << d;
  }
  EXPECT_EQ(Probe(p).Engine().mState.mUserCC[0], -1);
  EXPECT_EQ(Probe(p).Engine().mState.mStripModRange[6], 50.0);

  // The user tables start as the just ratio tables, major then minor.
  EXPECT_DOUBLE_EQ(p.UserTuningTables().Values()[0][1], 1.1944280826109726);
  EXPECT_DOUBLE_EQ(p.UserTuningTables().Values()[1][1], 0.8446719346967759);
  EXPECT_DOUBLE_EQ(p.UserTuningTables().Values()[1][10], 10.175962878659401);

  // The tables the voices read were built from the default handles: key-level scaling in the engine's state, the
  // envelope stages behind every voice and the Speed envelope.
  for (int n = 0; n < Ardelon4::kNumOscs; ++n)
  {
    double gains[128];
    BuildKlsLut(Probe(p).Sound().oscKlsHandles[n], gains);
    EXPECT_EQ(std::memcmp(gains, Probe(p).Engine().mState.mKlsGain[n], sizeof(gains)), 0) << "oscillator " << n;
  }
  constexpr size_t kTableBytes = sizeof(double) * Ardelon4::kLUTSize;
  EXPECT_EQ(std::memcmp(Probe(p).Engine().mSpeedEnv.mAttackLUT, Probe(p).MonoEnvLUTs()[0], kTableBytes), 0);
  EXPECT_EQ(std::memcmp(Probe(p).Engine().mSpeedEnv.mReleaseLUT, Probe(p).MonoEnvLUTs()[2], kTableBytes), 0);

  // The preset folder exists from the start, for the first save prompt and the browser.
  EXPECT_TRUE(std::filesystem::is_directory(Ardelon4PresetRootFolder()));

  // The delegate's make-graphics function makes the platform graphics object: 800 x 600 points at 60 frames a
  // second and scale 1, with the identifiers and the shared resource folder of this instrument.
  std::unique_ptr<iplugin::igraphics::IGraphics> ui(p.CreateGraphics());
  ASSERT_NE(dynamic_cast<iplugin::igraphics::IGraphicsMac*>(ui.get()), nullptr);
  EXPECT_EQ(ui->Width(), 800);
  EXPECT_EQ(ui->Height(), 600);
  EXPECT_EQ(ui->FPS(), 60);
  EXPECT_EQ(ui->GetDrawScale(), 1.0f);
  EXPECT_STREQ(ui->GetBundleID(), "com.Norvelquin.app.Ardelon4");
  EXPECT_STREQ(ui->GetAppGroupID(), "group.com.Norvelquin.Ardelon4");
  EXPECT_STREQ(ui->GetSharedResourcesSubPath(), "Ardelon4");
  EXPECT_FALSE(ui->WindowIsOpen());
  p.LayoutUI(nullptr);
}

TEST(Instrument, ClosingTheEditorForgetsItsView)
{
  InstrumentRig rig;
  instrumenttest::QuietEditorView view;
  rig.plug->SetEditorView(&view);
  rig.plug->CloseWindow();
  EXPECT_EQ(rig.plug->EditorView(), nullptr);
}

TEST(Instrument, MakePlugBuildsIndependentInstruments)
{
  instrumenttest::TempHome home;
  std::unique_ptr<iplugin::IPluginAPP> a(iplugin::MakePlug({}));
  std::unique_ptr<iplugin::IPluginAPP> b(iplugin::MakePlug({}));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  a->GetParam(kParamMaster)->Set(10.0);
  EXPECT_NE(b->GetParam(kParamMaster)->Value(), 10.0);
}

TEST(Instrument, KeyToPitchUsesRootTableAndShifts)
{
  InstrumentRig rig;
  rig.StartAudio();
  rig.Set(kParamTuning, kTuningEqual);
  rig.Set(kParamRootNote, 0);
  EXPECT_DOUBLE_EQ(rig.plug->MidiNoteToPitch(69), 0.0);
  EXPECT_DOUBLE_EQ(rig.plug->MidiNoteToPitch(60), -0.75);
  EXPECT_DOUBLE_EQ(rig.plug->MidiNoteToPitch(57), -1.0);

  rig.Set(kParamOctave, 1);
  rig.Set(kParamTranspose, 2);
  EXPECT_DOUBLE_EQ(rig.plug->MidiNoteToPitch(60), 5.0 / 12.0);

  rig.Set(kParamOctave, 0);
  rig.Set(kParamTranspose, 0);
  rig.Set(kParamRootNote, 21); // "A min"
  rig.Set(kParamTuning, kTuningTarvex);
  EXPECT_EQ(rig.plug->ActiveTuning().rootPitchClass, 9);
  EXPECT_DOUBLE_EQ(rig.plug->ActiveTuning().degrees[1], 12.0 * std::log2(21.0 / 20.0));
  EXPECT_DOUBLE_EQ(rig.plug->MidiNoteToPitch(81), 1.0);
  EXPECT_DOUBLE_EQ(rig.plug->MidiNoteToPitch(70), 12.0 * std::log2(21.0 / 20.0) / 12.0);
}

// Records what reaches the editor side, to see when an adopted setting is shown.
class EditorWatch : public Ardelon4
{
public:
  using Ardelon4::Ardelon4;
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override
  {
    mShown.push_back({idx, normalized ? GetParam(idx)->FromNormalized(value) : value});
  }
  void Tick() { OnTimer(*mTimer); }
  std::vector<iplugin::ParamTuple> mShown;
};

TEST(Instrument, InstancesShareRootNoteAndTuning)
{
  instrumenttest::TempHome home;
  InstrumentRig first;
  first.StartAudio();
  first.Set(kParamRootNote, 7);
  first.Set(kParamTuning, kTuningTarvex);
  first.plug->OnReset();

  // A second instance resetting with its own root adopts the published one, shown by the next idle tick.
  EditorWatch second(iplugin::InstanceInfo{});
  second.mSampleRate = 48000.0;
  second.SetBlockSize(64);
  second.OnParamReset(iplugin::kParamSourceReset);
  second.GetParam(kParamRootNote)->Set(2); // its own choice, not yet published
  second.mShown.clear();
  second.OnReset();
  EXPECT_EQ(second.GetParam(kParamRootNote)->Value(), 7.0);
  EXPECT_EQ(second.ActiveTuning().rootPitchClass, 7);
  EXPECT_TRUE(second.mShown.empty()); // the reset only queued the editor's update
  second.Tick();
  ASSERT_FALSE(second.mShown.empty());
  EXPECT_EQ(second.mShown.back().idx, kParamRootNote);
  EXPECT_EQ(second.mShown.back().value, 7.0);

  // A change in the first instance reaches the second at its next block, with its tuning table.
  first.Set(kParamRootNote, 16); // "E min"
  first.Set(kParamTuning, kTuningUser);
  second.mShown.clear();
  std::vector<double> l(64), r(64);
  double* outs[2] = {l.data(), r.data()};
  second.ProcessBlock(nullptr, outs, 64);
  second.ProcessBlock(nullptr, outs, 64);
  EXPECT_EQ(second.GetParam(kParamRootNote)->Value(), 16.0);
  EXPECT_EQ(second.GetParam(kParamTuning)->Value(), double(kTuningUser));
  EXPECT_EQ(second.ActiveTuning().rootPitchClass, 4);
  EXPECT_DOUBLE_EQ(second.ActiveTuning().degrees[10], second.UserTuningTables().Values()[1][10]);
  EXPECT_TRUE(second.mShown.empty());
  second.Tick();
  EXPECT_EQ(second.mShown.size(), 2u);

  // Adopting never writes a slot: root note and tuning are no part of a sound.
  EXPECT_EQ(Probe(second).Slots().Slot(0).params[kParamRootNote], 0.0);
}

// Sum of squares of a stretch of samples.
double Energy(const std::vector<double>& x, size_t from, size_t to)
{
  double e = 0.0;
  for (size_t i = from; i < to && i < x.size(); ++i) e += x[i] * x[i];
  return e;
}

TEST(Instrument, RendersANoteOfflineWithItsParameters)
{
  InstrumentRig rig;
  rig.StartAudio();
  std::vector<double> l, r;
  rig.Render(1, l, r); // the host's announcement posted the oversampling choice: one silent block applies it
  EXPECT_EQ(Energy(l, 0, l.size()), 0.0);
  EXPECT_EQ(Probe(*rig.plug).Engine().mOversampleFactor, 2);

  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 69, 100));
  rig.Render(200, l, r);
  const size_t start = 64;
  const double loud = Energy(l, start, l.size());
  EXPECT_GT(loud, 0.0);
  for (double s : l) ASSERT_TRUE(std::isfinite(s));
  // The just table on C (the defaults; set again because the process shares its root and tuning): A is C's
  // major sixth, 5/3 above the equal-tempered C.
  rig.Set(kParamRootNote, 0);
  rig.Set(kParamTuning, kTuningTarvex);
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, 69, 0));
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 69, 100));
  rig.Render(300, l, r);
  const double justA = 440.0 * (5.0 / 3.0) / std::pow(2.0, 9.0 / 12.0);
  EXPECT_NEAR(ZeroCrossingHz(l, l.size() - 4800, l.size(), 48000.0), justA, 0.01);

  // Oscillator 1 at coarse ratio 2 sounds an octave higher once the voice has glided to it.
  rig.Set(OscParam(0, kOscCoarse), 2.0);
  rig.Render(300, l, r);
  EXPECT_NEAR(ZeroCrossingHz(l, l.size() - 4800, l.size(), 48000.0), 2.0 * justA, 0.02);

  // Master level at 0 % silences the output once its glide has settled.
  rig.Set(kParamMaster, 0.0);
  l.clear();
  r.clear();
  rig.Render(400, l, r);
  EXPECT_LT(Energy(l, l.size() - 64 * 50, l.size()), 1e-12 * loud + 1e-20);
}

} // namespace
