// The instrument's tables: envelope tables attached to the engine, key scaling from the keyboard parameters, and
// Morph oscillators baked on the idle tick while the engine renders on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "InstrumentRig.h"
#include "InstrumentProbe.h"
#include "instrument/sound/Ardelon4ParamIds.h"

using instrumenttest::InstrumentRig;

namespace
{

TEST(InstrumentTables, EnvelopeTablesAreBuiltAndAttached)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  for (int i = 0; i < Ardelon4::kLUTSize; i += 101) EXPECT_NEAR(Probe(p).EnvLUTs()[3][0][i], i / 1023.0, 1e-6);
  constexpr size_t kTableBytes = sizeof(double) * Ardelon4::kLUTSize;
  EXPECT_EQ(std::memcmp(Probe(p).Engine().mSpeedEnv.mAttackLUT, Probe(p).MonoEnvLUTs()[0], kTableBytes), 0);

  // An edited attack handle reaches the voices' envelopes as a new table from the audio thread's next block on;
  // the table they read until then is left as it was, never rewritten under them.
  const double* playing = Probe(p).Engine().GetVoice(5).GetEnvelope(3).mAttackLUT;
  ASSERT_NE(playing, nullptr);
  const double playingAt200 = playing[200];
  Probe(p).Sound().oscEnvHandles[3][0].ay1 = 0.9f;
  p.RecalcOscEnvLUT(3, 0);
  EXPECT_GT(Probe(p).EnvLUTs()[3][0][200], 200 / 1023.0 + 0.1);
  EXPECT_EQ(Probe(p).Engine().GetVoice(5).GetEnvelope(3).mAttackLUT, playing);
  EXPECT_EQ(playing[200], playingAt200);
  Probe(p).TakeTables();
  const double* taken = Probe(p).Engine().GetVoice(5).GetEnvelope(3).mAttackLUT;
  EXPECT_EQ(std::memcmp(taken, Probe(p).EnvLUTs()[3][0], kTableBytes), 0);
  EXPECT_EQ(playing[200], playingAt200);
  p.RecalcOscEnvLUT(6, 0); // out of range: nothing
  p.RecalcOscEnvLUT(0, 3);
}

TEST(InstrumentTables, KeyboardParametersRebuildTheGains)
{
  InstrumentRig rig;
  rig.StartAudio();
  rig.Set(OscParam(1, kOscKbdLDepth), -100.0);
  Probe(*rig.plug).TakeTables();
  const double* gains = Probe(*rig.plug).Engine().mState.mKlsGain[1];
  EXPECT_NEAR(20 * std::log10(gains[0]), -48.0, 0.1);
  EXPECT_NEAR(gains[60], 1.0, 1e-3);
  EXPECT_NEAR(gains[127], 1.0, 1e-9);
}

// "Spd Power" tables are built where the knob is turned and reach the voices whole at the next block. While the
// knob moves from one shaped power to the next the voices go on with the last curve until the new one is taken,
// and never play a stretch unshaped; power 1 ends the shaping at once and a return to the last power needs no
// build.
TEST(InstrumentTables, SpeedPowerTablesAreHandedOverWhole)
{
  InstrumentRig rig;
  rig.StartAudio();
  const Ardelon4MatrixState& st = Probe(*rig.plug).Engine().mState;
  auto taken = [&](double p)
  {
    ASSERT_EQ(st.mCurvePower, p);
    for (int k : {2, 3000, 8193})
    {
      const double x = 1.0 - (k - 2) / 8191.0;
      EXPECT_NEAR(st.mCurveA[k], 1.0 - std::pow(x, p), 1e-12) << p;
      EXPECT_NEAR(st.mCurveB[k], 1.0 - std::pow(x, 1.0 / p), 1e-12) << p;
    }
  };
  rig.Set(kParamSpdPower, 2.0);
  EXPECT_FALSE(CurveShapingActive(st)); // from 1: unshaped until the block takes the tables
  Probe(*rig.plug).TakeTables();
  taken(2.0);
  EXPECT_TRUE(CurveShapingActive(st));

  const double* playing = st.mCurveA;
  for (double p : {2.1, 2.2, 2.3}) // a drag between two blocks
  {
    rig.Set(kParamSpdPower, p);
    EXPECT_TRUE(CurveShapingActive(st)) << p;
    EXPECT_EQ(st.mCurveA, playing);
    EXPECT_NEAR(playing[3000], 1.0 - std::pow(1.0 - 2998 / 8191.0, 2.0), 1e-12); // not rewritten under a reader
  }
  Probe(*rig.plug).TakeTables();
  taken(2.3);

  rig.Set(kParamSpdPower, 1.0);
  EXPECT_FALSE(CurveShapingActive(st));
  Probe(*rig.plug).TakeTables();
  rig.Set(kParamSpdPower, 2.3);
  EXPECT_TRUE(CurveShapingActive(st));
  taken(2.3);
}

TEST(InstrumentTables, MorphOscillatorRendersWhileTheBakerRuns)
{
  InstrumentRig rig;
  rig.StartAudio();
  Ardelon4& p = *rig.plug;
  rig.Set(OscParam(0, kOscWaveMode), 2.0); // Morph
  const float square[10] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1};
  std::copy(square, square + 10, Probe(p).Sound().morphLast[0].x);
  p.MarkOscMorphDirty(0);

  std::vector<double> l, r;
  rig.Render(1, l, r);
  p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 60, 100));

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<bool> finite{true};
  std::thread audio(
      [&]
      {
        std::vector<double> bl(64), br(64);
        while (!stop.load(std::memory_order_relaxed))
        {
          double* outs[2] = {bl.data(), br.data()};
          p.ProcessBlock(nullptr, outs, 64);
          for (double s : bl)
            if (!std::isfinite(s)) finite = false;
          blocks.fetch_add(1, std::memory_order_release);
        }
      });
  for (int tick = 0; tick < 1500 && !Probe(p).Engine().mState.mWaveFrames[0].load(); ++tick)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    blocks.load(std::memory_order_acquire);
    p.PumpMorphBaker();
  }
  const long seen = blocks.load(std::memory_order_acquire);
  while (blocks.load(std::memory_order_acquire) < seen + 10) std::this_thread::yield();
  stop = true;
  audio.join();

  const double* set = Probe(p).Engine().mState.mWaveFrames[0].load();
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(finite.load());
  // The last frame is the square outline.
  const double* last = set + 1023 * 4099;
  EXPECT_EQ(last[1 + 1000], 1.0);
  EXPECT_EQ(last[1 + 3000], -1.0);
}

} // namespace
