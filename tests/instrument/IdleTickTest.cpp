// The instrument's idle tick: output and modulation meters with their holds, strip modulation ranges, held-key
// redraws, and a Morph instrument rendering from MIDI on an audio thread while the tick bakes and learns.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "InstrumentRig.h"
#include "InstrumentProbe.h"

namespace
{

class MeterWatch : public Ardelon4
{
public:
  using Ardelon4::Ardelon4;
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data) override
  {
    if (ctrlTag == 4 && msgTag == 0x634D4554 && dataSize == 12)
    {
      float f[3];
      std::memcpy(f, data, sizeof(f));
      mMeters.push_back({f[0], f[1], f[2]});
    }
    if (msgTag == 0x7543434C) ++mUserCCMsgs;
  }
  void Tick() { OnTimer(*mTimer); }
  std::vector<std::vector<float>> mMeters;
  std::atomic<int> mUserCCMsgs{0};
};

struct FakeMeter : IModMeterTarget
{
  int index = 0;
  float source = -1.f, law = -1.f;
  int ModMeterTarget() const override { return index; }
  void SetModMeter(float s, float l) override { source = s, law = l; }
};

struct FakeSlider : IStripModSlider
{
  double value = 0.5;
  int dirty = 0;
  double GetValue() const override { return value; }
  void SetDirty() override { ++dirty; }
};

struct FakeView : instrumenttest::QuietEditorView
{
  std::vector<FakeMeter*> meters;
  FakeSlider slider; // strip slider 0; the others are missing
  int klsRedraws = 0;
  void ForEachModMeterTarget(const std::function<void(IModMeterTarget&)>& fn) override
  {
    for (FakeMeter* m : meters) fn(*m);
  }
  IStripModSlider* StripSlider(int i) override { return i == 0 ? &slider : nullptr; }
  void RedrawKlsEditors() override { ++klsRedraws; }
};

struct Rig
{
  instrumenttest::TempHome home;
  std::unique_ptr<MeterWatch> plug = std::make_unique<MeterWatch>(iplugin::InstanceInfo{});
  Rig()
  {
    instrumenttest::StartAudio(*plug);
    std::vector<double> l(64), r(64);
    double* outs[2] = {l.data(), r.data()};
    plug->ProcessBlock(nullptr, outs, 64); // applies the announced oversampling request
  }
  void Route(int dest, uint16_t mask, uint8_t law)
  {
    Probe(*plug).Sound().modRouting[dest].mask = Probe(*plug).Engine().mState.mModRoute[dest].mask = mask;
    Probe(*plug).Sound().modRouting[dest].law = Probe(*plug).Engine().mState.mModRoute[dest].law = law;
  }
};

TEST(IdleTick, OutputMetersFallFromTheirHold)
{
  Rig rig;
  MeterWatch& p = *rig.plug;
  Probe(p).Engine().GetPostSum().mClipMeter = 0.8f;
  Probe(p).Engine().GetPostSum().mCompMeters[1] = 0.5f;
  p.OnIdle(); // no editor: still shown
  p.OnIdle();
  Probe(p).Engine().GetPostSum().mClipMeter = 0.1f; // lower than the hold: the hold keeps falling
  p.OnIdle();
  ASSERT_EQ(p.mMeters.size(), 3u);
  EXPECT_FLOAT_EQ(p.mMeters[0][0], 0.8f);
  EXPECT_FLOAT_EQ(p.mMeters[1][0], 0.768f);
  EXPECT_FLOAT_EQ(p.mMeters[2][0], 0.8f * 0.96f * 0.96f);
  EXPECT_FLOAT_EQ(p.mMeters[1][2], 0.48f);
  EXPECT_EQ(Probe(p).Engine().GetPostSum().mClipMeter.load(), 0.f); // taken, not read twice
}

TEST(IdleTick, ModulationMetersReachTheEditorOnlyWhileItIsOpen)
{
  Rig rig;
  MeterWatch& p = *rig.plug;
  FakeView view;
  FakeMeter plain, minimum, stray;
  plain.index = 3;
  minimum.index = 10;
  stray.index = 48;
  view.meters = {&plain, &minimum, &stray};
  rig.Route(10, 1, 16); // a law whose meter tracks a minimum

  Probe(p).Engine().mModSourceMeters[3] = 0.5f;
  Probe(p).Engine().mModLawMeters[3] = 0.3f;
  p.OnIdle(); // closed editor: the engine keeps its maxima
  EXPECT_EQ(Probe(p).Engine().mModSourceMeters[3].load(), 0.5f);

  p.SetEditorView(&view);
  Probe(p).Engine().mModLawMeters[10] = 0.4f;
  p.OnIdle();
  EXPECT_FLOAT_EQ(plain.source, 0.5f);
  EXPECT_FLOAT_EQ(plain.law, 0.3f);
  EXPECT_FLOAT_EQ(minimum.law, 0.f);                          // min(hold 0, 0.4)
  EXPECT_EQ(Probe(p).Engine().mModLawMeters[10].load(), 1.f); // re-armed for a minimum
  EXPECT_EQ(Probe(p).Engine().mModLawMeters[3].load(), 0.f);  // re-armed for a maximum
  EXPECT_EQ(stray.source, -1.f);                              // not a destination: left alone

  Probe(p).Engine().mModLawMeters[10] = 0.4f;
  p.OnIdle();
  EXPECT_FLOAT_EQ(plain.source, 0.5f * 0.85f);
  EXPECT_FLOAT_EQ(plain.law, 0.3f * 0.85f);
  EXPECT_FLOAT_EQ(minimum.law, 0.4f * 0.15f); // glides 15 % toward the fresh value instead of falling
}

TEST(IdleTick, StripSliderShowsItsModulationRange)
{
  Rig rig;
  MeterWatch& p = *rig.plug;
  FakeView view;
  p.SetEditorView(&view);
  FakeSlider& slider = view.slider;

  // Routing with a scale of -50 %: t +- 0.25, the position falls from the top as the law meter rises.
  rig.Route(40, 2, 0);
  Probe(p).Sound().stripModScale[0] = -50.0;
  Probe(p).Engine().mModLawMeters[40] = 0.2f;
  p.OnIdle();
  EXPECT_TRUE(slider.mModDisplay.on);
  EXPECT_FLOAT_EQ(slider.mModDisplay.lo, 0.25f);
  EXPECT_FLOAT_EQ(slider.mModDisplay.hi, 0.75f);
  EXPECT_FLOAT_EQ(slider.mModDisplay.pos, 0.25f + 0.5f * 0.8f);
  EXPECT_EQ(slider.dirty, 1);

  // Near an end the range is clipped to 0..1.
  slider.value = 0.9;
  Probe(p).Sound().stripModScale[0] = 50.0;
  p.OnIdle();
  EXPECT_FLOAT_EQ(slider.mModDisplay.lo, 0.65f);
  EXPECT_FLOAT_EQ(slider.mModDisplay.hi, 1.f);

  // Cleared routing switches the display off once and is not redrawn again.
  rig.Route(40, 0, 0);
  const int before = slider.dirty;
  p.OnIdle();
  p.OnIdle();
  p.OnIdle();
  EXPECT_FALSE(slider.mModDisplay.on);
  EXPECT_EQ(slider.mModDisplay.hi, 0.f);
  EXPECT_EQ(slider.dirty, before + 1);
}

TEST(IdleTick, KeyScalingEditorsRedrawWhileKeysAreHeldAndOnceAfter)
{
  Rig rig;
  MeterWatch& p = *rig.plug;
  FakeView view;
  p.SetEditorView(&view);
  p.OnIdle();
  EXPECT_EQ(view.klsRedraws, 0);
  p.ProcessMidiMsg({0, 0x90, 60, 100});
  for (int t = 0; t < 3; ++t) p.OnIdle();
  EXPECT_EQ(view.klsRedraws, 3);
  p.ProcessMidiMsg({0, 0x80, 60, 0});
  for (int t = 0; t < 3; ++t) p.OnIdle();
  EXPECT_EQ(view.klsRedraws, 4);
}

TEST(IdleTick, ControlsOfSwitchedOffOscillatorsAreGreyed)
{
  const bool on[6] = {true, false, true, true, true, false};
  const struct
  {
    int row, col;
    bool disabled;
  } cells[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {0, 6, false}, {5, 6, true}, {2, 5, true}, {3, 4, false}};
  for (const auto& c : cells) EXPECT_EQ(MatrixCellDisabled(c.row, c.col, on), c.disabled) << c.row << c.col;
  EXPECT_TRUE(OscPageControlDisabled(1, false, on));
  EXPECT_FALSE(OscPageControlDisabled(1, true, on)); // the title toggle switches it back on
  EXPECT_FALSE(OscPageControlDisabled(0, false, on));
}

// The main thread ticks as the 20 ms timer does (queues, then OnIdle) and keeps asking to learn a controller;
// the audio thread takes MIDI and renders. The Morph oscillator's set is baked and published meanwhile.
TEST(IdleTick, MorphInstrumentRendersFromMidiWhileTheTickBakes)
{
  Rig rig;
  MeterWatch& p = *rig.plug;
  FakeView view;
  FakeMeter meter;
  view.meters = {&meter};
  p.SetEditorView(&view);
  iplugin::IParam* mode = p.GetParam(OscParam(0, kOscWaveMode));
  mode->Set(2.0); // Morph
  p.OnParamChange(OscParam(0, kOscWaveMode));
  const float square[10] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1};
  std::copy(square, square + 10, Probe(p).Sound().morphLast[0].x);
  p.MarkOscMorphDirty(0);

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<bool> finite{true};
  std::atomic<double> energy{0.0};
  std::thread audio(
      [&]
      {
        std::vector<double> l(64), r(64);
        double* outs[2] = {l.data(), r.data()};
        for (long b = 0; !stop.load(); ++b)
        {
          if (b % 40 == 0) p.ProcessMidiMsg({0, 0x90, uint8_t(48 + b / 40 % 24), 100});
          if (b % 40 == 30) p.ProcessMidiMsg({0, 0x80, uint8_t(48 + b / 40 % 24), 0});
          if (b % 7 == 0) p.ProcessMidiMsg({0, 0xB0, uint8_t(20 + b % 3), 64});
          p.ProcessBlock(nullptr, outs, 64);
          double e = 0.0;
          for (double s : l)
          {
            if (!std::isfinite(s)) finite = false;
            e += s * s;
          }
          energy = energy.load() + e;
          blocks.fetch_add(1);
        }
      });
  for (int tick = 0; tick < 1500 && (tick < 10 || !Probe(p).Engine().mState.mWaveFrames[0].load()); ++tick)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (tick % 5 == 0) Probe(p).CCLearnSlot() = tick % 3;
    p.Tick();
  }
  const long seen = blocks.load();
  while (blocks.load() < seen + 40) std::this_thread::yield();
  stop = true;
  audio.join();
  p.Tick();

  const double* set = Probe(p).Engine().mState.mWaveFrames[0].load();
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(finite.load());
  EXPECT_GT(energy.load(), 0.0);
  EXPECT_EQ(set[1023 * 4099 + 1 + 3000], -1.0); // the last frame is the square outline
  EXPECT_GE(meter.source, 0.f);                 // the tick showed meters meanwhile
  // Every learned number reached the instrument's copy and the active slot.
  EXPECT_GT(p.mUserCCMsgs.load(), 0);
  for (int s = 0; s < 3; ++s)
    EXPECT_EQ(Probe(p).Slots().Slot(p.ActiveSlot()).sound.userCC[s], Probe(p).Sound().userCC[s]);
}

} // namespace
