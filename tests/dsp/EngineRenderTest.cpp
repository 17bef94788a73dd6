// The engine frame rendered offline: pitch, level and release at every oversampling factor, aliasing,
// structural requests and block-size limits.
#include "SignalMeasure.h"
#include "SineTestVoice.h"
#include "instrument/dsp/ModLaw.h"
#include "instrument/dsp/OfflineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
using Render = OfflineRender<SineTestVoice>;

struct Stereo
{
  std::vector<double> l, r;
};

std::unique_ptr<Render> MakeRender(int mode)
{
  SineTestVoice::sBright = false;
  SineTestVoice::sClick = false;
  auto r = std::make_unique<Render>(32);
  r->GetEngine().mRequestedOversampleMode = mode;
  r->Reset(kRate, kBlock);
  return r;
}
} // namespace

// A4 at velocity 127: 440 Hz at a quarter of full scale (half from the voice, half from the chain), and
// silence after the release, at every factor; the note starts at its offset.
TEST(EngineRender, NotePitchLevelAndReleaseAtEveryFactor)
{
  for (int mode = 0; mode <= 4; ++mode)
  {
    auto r = MakeRender(mode);
    EXPECT_EQ(r->GetEngine().mOversampleFactor, 1 << mode);
    Stereo s;
    ASSERT_TRUE(r->NoteOn(40, 69, 127));
    r->Render(300, s.l, s.r); // 0.4 s
    ASSERT_TRUE(r->NoteOff(0, 69));
    r->Render(75, s.l, s.r); // 0.1 s

    // The front end starts notes in sub-blocks of 32 samples at the running rate: not before sample 32.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(s.l[i], 0.0) << "mode " << mode << " sample " << i;
    EXPECT_GT(Peak(s.l, 40, 40 + 48), 1e-4) << mode; // the attack is under way within 1 ms
    EXPECT_NEAR(ZeroCrossingHz(s.l, 4800, 19200, kRate), 440.0, 0.05) << mode;
    EXPECT_NEAR(Rms(s.l, 4800, 19200), 0.25 / std::numbers::sqrt2, 0.002) << mode;
    EXPECT_EQ(s.l, s.r);
    EXPECT_LT(Peak(s.l, 19200 + 2400, s.l.size()), 1e-6) << mode;
  }
}

// A naive sawtooth at 3520 Hz: its harmonics sit on multiples of 352 bins of a 4800-point transform, and
// whatever lands elsewhere is aliasing. Each doubling of the factor must lower it (by about 6 dB).
TEST(EngineRender, AliasingFallsAsTheFactorRises)
{
  double previous = 1e9;
  for (int mode = 0; mode <= 4; ++mode)
  {
    auto r = MakeRender(mode);
    SineTestVoice::sBright = true;
    Stereo s;
    r->NoteOn(0, 105, 127);
    r->Render(150, s.l, s.r);
    SineTestVoice::sBright = false;

    const int n = 4800;
    const size_t from = s.l.size() - n;
    double harmonic = 0.0, alias = 0.0;
    for (int k = 1; k < n / 2; ++k)
    {
      std::complex<double> acc = 0.0;
      for (int i = 0; i < n; ++i) acc += s.l[from + i] * std::polar(1.0, -2.0 * std::numbers::pi * k * i / n);
      (k % 352 == 0 ? harmonic : alias) += std::norm(acc);
    }
    const double ratioDb = 10.0 * std::log10(alias / harmonic);
    EXPECT_LT(ratioDb, previous - 4.0) << "mode " << mode;
    previous = ratioDb;
    if (mode == 4)
    {
      EXPECT_LT(ratioDb, -30.0);
    }
  }
}

// A structural request is answered with one silent block; MIDI while it is pending is dropped, and the
// held note ends with the reset.
TEST(EngineRender, StructuralRequestsTakeOneSilentBlock)
{
  auto r = MakeRender(1);
  Stereo s;
  r->NoteOn(0, 69, 127);
  r->Render(40, s.l, s.r);
  ASSERT_GT(Peak(s.l, s.l.size() - kBlock, s.l.size()), 0.1);

  r->RequestOversampleMode(3);
  r->RequestVoiceCount(0);
  EXPECT_FALSE(r->NoteOn(0, 72, 127));
  EXPECT_FALSE(r->NoteOff(0, 69));

  std::vector<double> l(kBlock, 1.0), rr(kBlock, 1.0);
  EXPECT_FALSE(r->RenderBlock(l.data(), rr.data(), kBlock)); // one silent block applies both
  EXPECT_EQ(Peak(l, 0, kBlock), 0.0);
  EXPECT_EQ(r->GetEngine().mOversampleFactor, 8);
  EXPECT_EQ(r->GetEngine().mActiveVoiceCount, 1);

  s = {};
  r->Render(20, s.l, s.r);
  EXPECT_LT(Peak(s.l, 0, s.l.size()), 1e-9); // the reset ended the held note

  EXPECT_TRUE(r->NoteOn(0, 69, 127)); // runs again, now mono at 8x
  r->Render(200, s.l, s.r);
  EXPECT_NEAR(ZeroCrossingHz(s.l, 4800, s.l.size(), kRate), 440.0, 0.05);
}

// Blocks longer than Reset prepared are refused and silenced; empty blocks do nothing, at any factor.
TEST(EngineRender, BlockSizeLimitsAreHeld)
{
  for (int mode : {0, 4})
  {
    auto r = MakeRender(mode);
    r->NoteOn(0, 69, 127);
    Stereo s;
    r->Render(20, s.l, s.r);
    std::vector<double> l(4 * kBlock, 1.0), rr(4 * kBlock, 1.0);
    double* outs[2] = {l.data(), rr.data()};
    r->GetEngine().ProcessBlock(nullptr, outs, 2, 4 * kBlock);
    EXPECT_EQ(Peak(l, 0, l.size()), 0.0);
    EXPECT_EQ(r->GetEngine().GetRefusedBlocks(), 1);

    l.assign(kBlock, 7.0);
    r->GetEngine().ProcessBlock(nullptr, outs, 2, 0);
    EXPECT_EQ(l[0], 7.0); // outputs untouched

    r->Render(20, s.l, s.r); // and the note plays on
    EXPECT_GT(Peak(s.l, s.l.size() - kBlock, s.l.size()), 0.1) << mode;
  }
}

// Controller sources: smoothed per sample toward the table, an unassigned user source reads 0, and the
// meters see the sums.
TEST(EngineRender, ControllerSourcesAreSmoothedAndMetered)
{
  auto r = MakeRender(0);
  Ardelon4MatrixState& st = r->State();
  st.mModRoute[0].mask = 0x0004 | 0x0080; // mod wheel + user source 1 (unassigned)
  iplugin::IMidiMsg wheel(0, 0xB0, 1, 127);
  r->QueueMidi(wheel);
  Stereo s;
  r->Render(1, s.l, s.r);
  ASSERT_NE(st.mSourceValues[1], nullptr);
  EXPECT_GT(st.mSourceValues[1][0], 0.0);
  EXPECT_LT(st.mSourceValues[1][kBlock - 1], 0.2); // 10 ms smoothing: far from 1 after 64 samples
  EXPECT_EQ(st.mSourceValues[5][kBlock - 1], 0.0);
  r->Render(100, s.l, s.r);
  EXPECT_NEAR(r->GetEngine().mModSourceMeters[0].load(), 1.0, 1e-3);
  // The velocity routes beside it read no note, the last one routed like the first reads the wheel again.
  st.mModRoute[Ardelon4MatrixState::kNumModDestinations - 1].mask = st.mModRoute[0].mask;
  r->Render(1, s.l, s.r);
  EXPECT_EQ(r->GetEngine().mModSourceMeters[1].load(), 0.f);
  EXPECT_NEAR(r->GetEngine().mModSourceMeters[Ardelon4MatrixState::kNumModDestinations - 1].load(), 1.0, 1e-3);
}

// The resonator rings at the played note: a click into the loop at feedback 0.99 decays at the note's pitch
// within 5 cents from C1 to C7 at every factor. The loop's tone low-passes and DC blocker shift the ring by up
// to a few semitones (flat at high notes, sharp at low ones, where the blocker leads) unless the tap leaves
// them their delay.
TEST(EngineRender, ResonatorRingsAtTheNotesPitch)
{
  for (int mode = 0; mode <= 4; ++mode)
    for (int octave = 1; octave <= 7; ++octave)
    {
      const int note = 12 * (octave + 1);
      const double hz = 440.0 * std::exp2((note - 69) / 12.0);
      auto r = MakeRender(mode);
      Resonator& reso = r->GetEngine().mResonator;
      reso.mFeedbackTarget = 0.99;
      reso.mMixTarget = 1.0;
      r->State().mSpeedSustain = 1.0;
      r->Reset(kRate, kBlock);                       // the glides start on their targets
      r->GetEngine().mSpeedEnv.Start(1.0, 0.0, 1.0); // the resonator's output follows the Speed envelope
      SineTestVoice::sClick = true;
      Stereo s;
      r->NoteOn(0, note, 64);
      r->Render(400, s.l, s.r); // 0.53 s
      SineTestVoice::sClick = false;
      const double cents = 1200.0 * std::log2(RingHz(s.l, kRate, hz) / hz);
      EXPECT_NEAR(cents, 0.0, 5.0) << "factor " << (1 << mode) << " C" << octave;
    }
}

// A block before the first Reset finds nothing sized: it is silent and counted, whatever its length.
TEST(EngineRender, BlockBeforeTheFirstResetIsSilentAndCounted)
{
  Render r(32);
  int refused = 0;
  for (int frames : {1, 32, 64})
  {
    std::vector<double> l(frames, 1.0), rr(frames, 1.0);
    double* outs[2] = {l.data(), rr.data()};
    r.GetEngine().ProcessBlock(nullptr, outs, 2, frames);
    EXPECT_EQ(Peak(l, 0, frames), 0.0) << frames;
    EXPECT_EQ(Peak(rr, 0, frames), 0.0) << frames;
    EXPECT_EQ(r.GetEngine().GetRefusedBlocks(), ++refused);
  }
  r.Reset(kRate, kBlock); // and it plays once reset
  Stereo s;
  r.NoteOn(0, 69, 127);
  r.Render(20, s.l, s.r);
  EXPECT_GT(Peak(s.l, 0, s.l.size()), 0.1);
}

// The curve tables for a power hold 1 - x^p and 1 - x^(1/p) with their guard entries. They are built where the
// power is set and handed over (the offline driver does it as the dispatch would), kept and not read at power 1;
// the block itself builds none: a power that no tables were handed over for leaves the last ones in use.
TEST(EngineRender, CurveTablesFollowThePowerAndTheBlockBuildsNone)
{
  auto r = MakeRender(0);
  Ardelon4MatrixState& st = r->State();
  Stereo s;
  auto expectCurve = [&](double p)
  {
    ASSERT_EQ(st.mCurvePower, p);
    for (int k : {0, 2, 1000, 4097, 8000, 8193, 8195})
    {
      const double x = std::max(0.0, 1.0 - (k - 2) / 8191.0);
      EXPECT_NEAR(st.mCurveA[k], 1.0 - std::pow(x, p), 1e-12) << "p " << p << " k " << k;
      EXPECT_NEAR(st.mCurveB[k], 1.0 - std::pow(x, 1.0 / p), 1e-12) << "p " << p << " k " << k;
    }
  };
  st.mSpeedPower = 2.0;
  r->Render(1, s.l, s.r);
  expectCurve(2.0);
  EXPECT_LT(st.mCurveA[0], 0.0); // the guard entries before x = 1 lie just below 0
  st.mSpeedPower = 1.0;
  r->Render(1, s.l, s.r);
  expectCurve(2.0);
  EXPECT_FALSE(CurveShapingActive(st));
  st.mSpeedPower = 0.5;
  r->Render(1, s.l, s.r);
  expectCurve(0.5);

  st.mSpeedPower = 3.0; // set, with no tables handed over yet
  double l[64], rr[64];
  double* outs[2] = {l, rr};
  r->GetEngine().ProcessBlock(nullptr, outs, 2, 64);
  expectCurve(0.5);
  EXPECT_TRUE(CurveShapingActive(st)); // the knob moves on from a shaped power: the shaping goes on meanwhile
}

// The meters of a destination: a plain law raises its meter to the largest output; the compressor-gain law
// (16) lowers its meter from where the idle tick armed it to the smallest output, and never raises it.
TEST(EngineRender, LawMetersTrackMaximaAndTheCompressorGainsMinimum)
{
  const double cc1 = 64.0 / 127.0;
  const struct
  {
    const char* name;
    uint8_t law;
    float armed;
    double threshold; // linear; 2.0 never reduces
    double lo, hi;    // where the law meter ends
  } cases[] = {
      {"plain", kModLawPlain, 0.f, 2.0, cc1 - 1e-3, cc1 + 1e-3},
      {"gain, no reduction", kModLawCompGain, 1.f, 2.0, cc1 - 1e-3, cc1 + 1e-3},
      {"gain, armed below", kModLawCompGain, 0.2f, 2.0, 0.2 - 1e-6, 0.2 + 1e-6},
      {"gain, reducing", kModLawCompGain, 1.f, 0.01, 0.0, 0.8 * cc1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto r = MakeRender(0);
    Ardelon4MatrixState& st = r->State();
    st.mModRoute[5] = {0x0004, c.law}; // the mod wheel
    st.mCompThresh = c.threshold;
    r->QueueMidi(Render::Msg(0, 0xB0, 1, 64));
    r->NoteOn(0, 69, 127);
    Stereo s;
    r->Render(100, s.l, s.r); // the wheel's smoothing settles
    r->GetEngine().mModSourceMeters[5] = 0.f;
    r->GetEngine().mModLawMeters[5] = c.armed;
    r->Render(40, s.l, s.r);
    EXPECT_NEAR(r->GetEngine().mModSourceMeters[5].load(), cc1, 1e-3);
    const float law = r->GetEngine().mModLawMeters[5].load();
    EXPECT_GE(law, c.lo);
    EXPECT_LE(law, c.hi);
  }
}

// A mode request equal to the mode in force applies nothing at the block: the held note plays on, the clock
// runs on and the rate-change hook stays quiet. A Reset re-applies it all the same.
TEST(EngineRender, ModeRequestEqualToTheCurrentAppliesNothing)
{
  auto r = MakeRender(2);
  int switches = 0;
  r->GetEngine().mSampleRateChangedFunc = [&] { ++switches; };
  r->NoteOn(0, 69, 127);
  Stereo s;
  r->Render(20, s.l, s.r);
  const int64_t clock = r->GetEngine().mSynth.GetSampleTime();
  r->GetEngine().mRequestedOversampleMode = 2;
  r->Render(20, s.l, s.r);
  EXPECT_EQ(switches, 0);
  EXPECT_EQ(r->GetEngine().mSynth.GetSampleTime(), clock + 20 * 4 * kBlock);
  EXPECT_GT(Peak(s.l, s.l.size() - kBlock, s.l.size()), 0.1);

  r->GetEngine().Reset(kRate, kBlock);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(r->GetEngine().mSynth.GetSampleTime(), 0);
  s = {};
  r->Render(20, s.l, s.r);
  EXPECT_LT(Peak(s.l, s.l.size() - kBlock, s.l.size()), 1e-6); // the switch released the note
}

// Voice count 4 after 32: only voices 0..3 take notes; back at 32 the others are chosen again.
TEST(EngineRender, VoiceCountFourAfterThirtyTwo)
{
  auto r = MakeRender(0);
  Stereo s;
  auto keysOf = [&](int from, int to)
  {
    std::vector<int> keys;
    for (int v = from; v < to; ++v) keys.push_back(r->GetEngine().GetVoice(v).GetKey());
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  r->RequestVoiceCount(2);
  r->Render(1, s.l, s.r);
  ASSERT_EQ(r->GetEngine().mActiveVoiceCount, 4);
  for (int k = 0; k < 6; ++k) // one note a block, so their ages differ
  {
    r->NoteOn(0, 60 + k, 100);
    r->Render(1, s.l, s.r);
  }
  EXPECT_EQ(keysOf(0, 4), (std::vector<int>{62, 63, 64, 65})); // the two oldest were stolen
  for (int v = 4; v < 32; ++v) EXPECT_EQ(r->GetEngine().GetVoice(v).GetKey(), iplugin::SynthVoice::kNone) << v;

  r->RequestVoiceCount(5);
  r->Render(1, s.l, s.r);
  ASSERT_EQ(r->GetEngine().mActiveVoiceCount, 32);
  for (int k = 0; k < 10; ++k) r->NoteOn(0, 70 + k, 100);
  r->Render(4, s.l, s.r);
  int beyondFour = 0; // ten notes need six voices past the first four
  for (int v = 4; v < 32; ++v)
  {
    const int key = r->GetEngine().GetVoice(v).GetKey();
    beyondFour += key >= 70 && key < 80 ? 1 : 0;
  }
  EXPECT_GE(beyondFour, 6);
  EXPECT_GT(Peak(s.l, s.l.size() - kBlock, s.l.size()), 0.1);
}
