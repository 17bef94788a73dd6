// DX7 voice mapping: voices built from chosen values map to the sound a listener would expect of them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/presets/DX7VoiceMapping.h"
#include "tests/presets/DX7SyxBuilder.h"

namespace
{

const dx7::ParamLimitTable& Limits()
{
  static const dx7::ParamLimitTable limits = dx7::ParamLimitsFromSpecs(Ardelon4ParamSpecs());
  return limits;
}

// Every operator at output level 99, no velocity sensitivity, a plain envelope.
dx7::DX7Voice FullVoice(int algorithmNumber, int feedback = 0)
{
  dx7::DX7Voice v = dx7test::NamedVoice("FULL");
  v.algorithm = uint8_t(algorithmNumber - 1);
  v.feedback = uint8_t(feedback);
  return v;
}

std::unique_ptr<Ardelon4Preset> Map(const dx7::DX7Voice& v, std::string* notes = nullptr)
{
  auto p = std::make_unique<Ardelon4Preset>();
  dx7::MapDX7VoiceToPreset(v, Limits(), *p, notes);
  return p;
}

// Phase-matrix cell "src -> dest", operators counted from 1.
double Cell(const Ardelon4Preset& p, int src, int dest)
{
  return p.params[FmMatrixParam(dest - 1, src - 1)];
}

double Osc(const Ardelon4Preset& p, int op, int member)
{
  return p.params[OscParam(op - 1, member)];
}

TEST(DX7Mapping, RatiosBecomeTheNearestCoarseOverDenominator)
{
  const struct
  {
    double ratio;
    int coarse, denom;
  } cases[] = {{1.41, 31, 22}, {0.75, 3, 4}, {2.8, 14, 5}, {7.92, 8, 1}, {0.5, 0, 1}, {1.0, 1, 1}};
  for (const auto& c : cases)
  {
    int coarse = -1, denom = -1;
    dx7::RatioToCoarseDenom(c.ratio, coarse, denom);
    EXPECT_EQ(coarse, c.coarse) << c.ratio;
    EXPECT_EQ(denom, c.denom) << c.ratio;
  }
}

TEST(DX7Mapping, FullLevelAlgorithmOneIsTwoStacksOfFullModulation)
{
  std::string notes;
  const auto p = Map(FullVoice(1), &notes);
  EXPECT_EQ(notes, "");
  for (int op = 1; op <= 6; ++op)
  {
    SCOPED_TRACE(op);
    EXPECT_EQ(Osc(*p, op, kOscSine), 100.0);
    EXPECT_EQ(Osc(*p, op, kOscCosine), 20.0);
    EXPECT_EQ(Osc(*p, op, kOscSineDyn), 0.0);
    EXPECT_EQ(Osc(*p, op, kOscWaveMode), 3.0); // wave modes are not carried over
    const bool carrier = op == 1 || op == 3;
    EXPECT_EQ(p->sound.oscStripMute[op - 1], carrier ? 0 : 1);
    EXPECT_EQ(p->params[OscLevelParam(op - 1)], 50.0);
  }
  // 2>1, 4>3, 5>4, 6>5 at 100 (a modulator's doubled 100 stays 100); nothing else but feedback 0.
  for (int s = 1; s <= 6; ++s)
    for (int d = 1; d <= 6; ++d)
    {
      const bool routed = (s == 2 && d == 1) || (s == 4 && d == 3) || (s == 5 && d == 4) || (s == 6 && d == 5);
      EXPECT_EQ(Cell(*p, s, d), routed ? 100.0 : 0.0) << s << " -> " << d;
    }
  EXPECT_EQ(p->params[kParamMaster], 50.0);
  for (int r = 40; r <= 46; ++r) EXPECT_EQ(p->sound.modRouting[r].mask, 0) << r;
  EXPECT_EQ(p->sound.modRouting[39].mask, 1); // other routings keep the record's defaults
  for (uint8_t s : p->sound.phaseScale) EXPECT_EQ(s, 1);
  EXPECT_EQ(p->params[AmMatrixParam(0, 1)], 0.0);
}

TEST(DX7Mapping, FeedbackGoesOnTheDiagonalAndDoublesOnModulators)
{
  const auto all = Map(FullVoice(32, 7));
  for (int op = 1; op <= 6; ++op) EXPECT_EQ(all->sound.oscStripMute[op - 1], 0) << op;
  EXPECT_NEAR(Cell(*all, 6, 6), 20.0, 1e-9);

  const auto stack = Map(FullVoice(1, 7));
  EXPECT_NEAR(Cell(*stack, 6, 6), 40.0, 1e-9);
}

TEST(DX7Mapping, OutputLevelsFollowTheLevelLaw)
{
  dx7::DX7Voice v = FullVoice(5); // carriers 1 3 5, modulators 2 4 6
  v.op[0].outputLevel = 0;
  v.op[2].outputLevel = 19;
  v.op[4].outputLevel = 91; // 6 dB down
  v.op[1].outputLevel = 0;
  const auto p = Map(v);
  EXPECT_EQ(p->params[OscLevelParam(0)], 0.0);
  EXPECT_NEAR(p->params[OscLevelParam(2)], 50.0 * std::pow(10.0, -61.25 / 20.0), 1e-9);
  EXPECT_NEAR(p->params[OscLevelParam(4)], 50.0 * std::pow(10.0, -6.0 / 20.0), 1e-9);
  EXPECT_EQ(Cell(*p, 2, 1), 0.0);
}

TEST(DX7Mapping, FrequencyDetuneAndVelocity)
{
  dx7::DX7Voice v = FullVoice(32);
  v.op[0].freqCoarse = 0; // 0.5
  v.op[1].freqCoarse = 2;
  v.op[1].freqFine = 40; // 2.8
  v.op[2].oscMode = 1;   // fixed
  v.op[2].freqCoarse = 2;
  v.op[2].freqFine = 33;
  v.op[3].detune = 0;
  v.op[4].detune = 14;
  v.op[5].keyVelSens = 7;
  const auto p = Map(v);
  EXPECT_EQ(Osc(*p, 1, kOscCoarse), 0.0);
  EXPECT_EQ(Osc(*p, 1, kOscDenom), 1.0);
  EXPECT_EQ(Osc(*p, 2, kOscCoarse), 14.0);
  EXPECT_EQ(Osc(*p, 2, kOscDenom), 5.0);
  EXPECT_EQ(Osc(*p, 2, kOscFixed), 0.0);
  EXPECT_EQ(Osc(*p, 3, kOscFixed), 1.0);
  EXPECT_EQ(Osc(*p, 3, kOscCoarse), 2.0);
  EXPECT_EQ(Osc(*p, 3, kOscFine), 33.0);
  EXPECT_EQ(Osc(*p, 4, kOscDetune), -7.0);
  EXPECT_EQ(Osc(*p, 5, kOscDetune), 7.0);
  EXPECT_EQ(Osc(*p, 6, kOscSine), 25.0);
  EXPECT_EQ(Osc(*p, 6, kOscSineDyn), 75.0);
  EXPECT_EQ(Osc(*p, 6, kOscCosine), 5.0);
  EXPECT_EQ(Osc(*p, 6, kOscCosineDyn), 7.5);
}

TEST(DX7Mapping, EnvelopeTimesFollowTheRateLaw)
{
  dx7::DX7Voice v = FullVoice(32);
  // Operator 1: full swings at rate 99 take 6 ms each; sustain at level 91 is 6 dB down.
  dx7::DX7Operator& a = v.op[0];
  const uint8_t rates[4] = {99, 99, 99, 99}, levels[4] = {99, 0, 91, 0};
  std::memcpy(a.egRate, rates, 4);
  std::memcpy(a.egLevel, levels, 4);
  // Operator 2: rate 0 over a full swing is 20 s, beyond every time parameter's range.
  dx7::DX7Operator& b = v.op[1];
  const uint8_t slow[4] = {0, 0, 0, 0}, swing[4] = {99, 0, 99, 0};
  std::memcpy(b.egRate, slow, 4);
  std::memcpy(b.egLevel, swing, 4);
  const auto p = Map(v);

  EXPECT_NEAR(Osc(*p, 1, kOscAttack), 6.0, 1e-9);
  EXPECT_NEAR(Osc(*p, 1, kOscDecay), 6.0 + 6.0 * 91.0 / 99.0, 1e-9);
  EXPECT_NEAR(Osc(*p, 1, kOscSustain), 100.0 * std::pow(10.0, -6.0 / 20.0), 1e-9);
  EXPECT_NEAR(Osc(*p, 1, kOscRelease), 6.0 * 91.0 / 99.0, 1e-9);
  EXPECT_EQ(Osc(*p, 2, kOscAttack), 3000.0);
  EXPECT_EQ(Osc(*p, 2, kOscDecay), 9000.0);
  EXPECT_EQ(Osc(*p, 2, kOscRelease), 3000.0);

  // Decay curve of operator 1: starts at full level, falls to silence at the knee, rises to the sustain.
  const DecayHandles& d = p->sound.oscDecayHandles[0];
  EXPECT_EQ(d.startLevel, 1.0f);
  EXPECT_EQ(d.kneeLevel, 0.0f);
  EXPECT_NEAR(d.kneeX, 99.0 / (99.0 + 91.0), 1e-6);
  EXPECT_NEAR(d.endInY, -std::pow(10.0, -6.0 / 20.0) / 4.0, 1e-6);
}

TEST(DX7Mapping, KeyboardScalingBecomesBreakDepthsAndCurve)
{
  dx7::DX7Voice v = FullVoice(32);
  dx7::DX7Operator& o = v.op[2];
  o.breakPoint = 39; // key 60
  o.leftDepth = 99;
  o.leftCurve = 0; // -lin
  o.rightDepth = 99;
  o.rightCurve = 2; // +exp
  o.rateScaling = 5;
  const auto p = Map(v);
  EXPECT_EQ(Osc(*p, 3, kOscKbdBreak), 60.0);
  EXPECT_EQ(Osc(*p, 3, kOscKbdLDepth), -100.0);
  EXPECT_EQ(Osc(*p, 3, kOscKbdLCurve), 0.0);
  EXPECT_EQ(Osc(*p, 3, kOscKbdRDepth), 100.0);
  EXPECT_EQ(Osc(*p, 3, kOscKbdRCurve), 100.0);
  EXPECT_EQ(Osc(*p, 3, kOscKbdRate), 5.0);
  // Five octaves below the break at 12 dB per octave is past the -48 dB floor; above, the exponential curve
  // reaches the +12 dB ceiling.
  const KlsHandles& h = p->sound.oscKlsHandles[2];
  EXPECT_NEAR(h.breakX, 60.0 / 127.0, 1e-6);
  EXPECT_EQ(h.leftLevel, 0.0f);
  EXPECT_EQ(h.rightLevel, 1.0f);
  EXPECT_EQ(p->sound.oscKlsHandles[0].leftLevel, 0.5f); // no depth: flat
}

// The pitch an oscillator of the preset plays at a key, relative to the key, in cents: its ratio (a fixed
// oscillator plays no ratio) moved by the sound's octave.
double RatioCents(const Ardelon4Preset& p, int op)
{
  const double coarse = Osc(p, op, kOscCoarse);
  const double ratio = (coarse == 0.0 ? 0.5 : coarse) / Osc(p, op, kOscDenom);
  return 1200.0 * (std::log2(ratio) + p.params[kParamOctave]);
}

TEST(DX7Mapping, TransposeSplitsIntoOctaveAndSemitones)
{
  const struct
  {
    int transpose, octave, semitones;
  } cases[] = {{24, 0, 0}, {31, 0, 7}, {0, -2, 0}, {12, -1, 0}, {23, -1, 11}, {48, 2, 0}, {60, 2, 11}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.transpose);
    dx7::DX7Voice v = FullVoice(32);
    v.transpose = uint8_t(c.transpose);
    v.op[1].freqCoarse = 3;
    v.op[2].oscMode = 1; // fixed: no key, no transposition
    v.op[2].freqCoarse = 2;
    const auto p = Map(v);
    EXPECT_EQ(p->params[kParamOctave], c.octave);
    // The semitones sound in the ratio operators; "Transpose", the player's setting, stays as it was.
    EXPECT_EQ(p->params[kParamTranspose], Limits()[kParamTranspose].def);
    const double cents = 100.0 * (12 * c.octave + c.semitones);
    EXPECT_NEAR(RatioCents(*p, 1), cents, 3.0);
    EXPECT_NEAR(RatioCents(*p, 2) - 1200.0 * std::log2(3.0), cents, 3.0);
    EXPECT_EQ(Osc(*p, 3, kOscCoarse), 2.0);
    EXPECT_EQ(Osc(*p, 3, kOscFine), 0.0);
  }
}

// Every ratio the DX7 can set, at every transposition, lands on the coarse / denominator pair nearest to it, and
// a ratio above the usual search reach uses "Osc%d Coarse"'s whole range instead of stopping at 31.
TEST(DX7Mapping, EveryOperatorRatioPlaysNearItsPitch)
{
  double worst = 0.0, worstHigh = 0.0;
  for (int transpose : {24, 25, 30, 31, 35, 17, 0, 47})
    for (int coarse = 0; coarse <= 31; ++coarse)
      for (int fine : {0, 1, 25, 50, 73, 99})
      {
        dx7::DX7Voice v = FullVoice(32);
        v.transpose = uint8_t(transpose);
        v.op[0].freqCoarse = uint8_t(coarse);
        v.op[0].freqFine = uint8_t(fine);
        const auto p = Map(v);
        const double ratio = (coarse == 0 ? 0.5 : coarse) * (1.0 + fine / 100.0);
        const double want = 1200.0 * std::log2(ratio) + 100.0 * (transpose - 24);
        const double coarseSet = Osc(*p, 1, kOscCoarse);
        double& bucket = coarseSet > 31.0 ? worstHigh : worst;
        bucket = std::max(bucket, std::fabs(RatioCents(*p, 1) - want));
      }
  // Up to 31 the nearest fraction over a denominator up to 24, which above 16 leaves whole and half steps only
  // (16.5 becomes 16, 53 cents low); beyond 31 whole numbers up to 64, half a step apart at worst.
  EXPECT_LT(worst, 60.0);
  EXPECT_LT(worstHigh, 28.0);
}

TEST(DX7Mapping, PitchEnvelopeFollowsTheMostSimilarOperatorEnvelope)
{
  dx7::DX7Voice flat = FullVoice(32);
  auto p = Map(flat);
  EXPECT_EQ(p->params[kParamEgToPitch], 0.0);
  EXPECT_EQ(p->params[kParamPitchSrc], 0.0);

  // A fast pitch drop: only operator 4 has a fast envelope that ends silent, every other one is slow.
  dx7::DX7Voice v = FullVoice(32);
  for (dx7::DX7Operator& o : v.op)
  {
    std::memset(o.egRate, 0, 4);
    const uint8_t levels[4] = {99, 99, 99, 0};
    std::memcpy(o.egLevel, levels, 4);
  }
  std::memset(v.op[3].egRate, 99, 4);
  v.op[3].egLevel[2] = 0;
  std::memset(v.pitchEgRate, 99, 4);
  const uint8_t drop[4] = {0, 50, 50, 50};
  std::memcpy(v.pitchEgLevel, drop, 4);
  p = Map(v);
  EXPECT_NEAR(p->params[kParamEgToPitch], -0.6, 1e-12);
  EXPECT_EQ(p->params[kParamPitchSrc], 4.0);

  // A slow pitch envelope that no operator resembles falls back to the operator with the lowest sustain.
  std::memset(v.pitchEgRate, 0, 4);
  for (dx7::DX7Operator& o : v.op) std::memset(o.egRate, 99, 4);
  v.op[3].egLevel[2] = 99;
  v.op[4].egLevel[2] = 40;
  p = Map(v);
  EXPECT_EQ(p->params[kParamPitchSrc], 5.0);
}

// An oscillator envelope drives the pitch for as long as the key is down, so one that sustains where the pitch
// envelope has come back to its sustain level would play the whole note off key: the pitch envelope is then left
// out and noted, and otherwise kept.
TEST(DX7Mapping, APitchEnvelopeNeverHoldsTheNoteOffItsSustainPitch)
{
  const struct
  {
    const char* what;
    uint8_t pitchLevels[4];
    uint8_t sustain; // EG level 3 of every operator
    double egToPitch;
  } cases[] = {
      {"a drop back to the key, every envelope held", {0, 50, 50, 50}, 99, 0.0},
      {"a drop back to the key, every envelope fallen", {0, 50, 50, 50}, 0, -0.6},
      {"a rise that stays, every envelope held", {99, 99, 99, 50}, 99, 0.588},
      {"a blip too small to hear held", {52, 50, 50, 50}, 99, 0.024},
      {"a rise to half, held at half", {99, 75, 75, 50}, 91, 0.588},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    dx7::DX7Voice v = FullVoice(32);
    std::memset(v.pitchEgRate, 99, 4);
    std::memcpy(v.pitchEgLevel, c.pitchLevels, 4);
    for (dx7::DX7Operator& o : v.op) o.egLevel[2] = c.sustain;
    std::string notes;
    const auto p = Map(v, &notes);
    EXPECT_NEAR(p->params[kParamEgToPitch], c.egToPitch, 1e-9);
    EXPECT_EQ(p->params[kParamPitchSrc] != 0.0, c.egToPitch != 0.0);
    EXPECT_EQ(notes, c.egToPitch != 0.0 ? ""
                                        : "Pitch EG skipped -- no operator envelope returns the pitch to its sustain "
                                          "level.\n");
  }
}

TEST(DX7Mapping, VibratoTakesTheFirstSilentOperatorFromSixDown)
{
  dx7::DX7Voice v = FullVoice(32);
  v.lfoPitchModDepth = 99;
  v.pitchModSens = 7;
  v.lfoSpeed = 50;
  v.op[5].outputLevel = 0; // a carrier of algorithm 32, still the LFO
  v.op[2].outputLevel = 0;
  std::string notes;
  const auto p = Map(v, &notes);
  EXPECT_EQ(notes, "");
  EXPECT_EQ(Osc(*p, 6, kOscIsLFO), 1.0);
  EXPECT_EQ(Osc(*p, 3, kOscIsLFO), 0.0);
  EXPECT_EQ(Osc(*p, 6, kOscWaveMode), 0.0);
  EXPECT_EQ(p->params[OscLevelParam(5)], 100.0);
  EXPECT_EQ(p->sound.oscStripMute[5], 0);
  EXPECT_EQ(Osc(*p, 6, kOscCoarse), 4.0); // speed 50 runs at 4 times the key frequency
  EXPECT_EQ(Osc(*p, 6, kOscDenom), 1.0);
  for (int d = 1; d <= 5; ++d) EXPECT_NEAR(Cell(*p, 6, d), 10.0, 1e-9) << d;
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(Cell(*p, s, 6), 0.0) << s;

  v.op[5].outputLevel = 99;
  v.op[2].outputLevel = 99;
  notes.clear();
  const auto none = Map(v, &notes);
  EXPECT_EQ(notes, "PMD (LFO vibrato) skipped -- no free operator for an LFO.\n");
  for (int op = 1; op <= 6; ++op) EXPECT_EQ(Osc(*none, op, kOscIsLFO), 0.0);
}

TEST(DX7Mapping, TremoloIsNotedNotImported)
{
  dx7::DX7Voice v = FullVoice(32);
  v.lfoAmpModDepth = 40;
  std::string notes;
  Map(v, &notes);
  EXPECT_EQ(notes, ""); // no operator listens to the LFO
  v.op[1].ampModSens = 3;
  Map(v, &notes);
  EXPECT_EQ(notes, "AM (LFO tremolo) not imported -- amp matrix rectifies the LFO.\n");
}

TEST(DX7Mapping, OutOfRangeBytesStayWithinTheParameterRanges)
{
  dx7::DX7Voice v = FullVoice(32);
  for (dx7::DX7Operator& o : v.op)
  {
    std::memset(&o, 0xFF, sizeof(o));
    o.leftCurve = o.rightCurve = 3;
  }
  std::memset(v.pitchEgLevel, 0xFF, 4);
  v.transpose = 0xFF;
  const auto p = Map(v);
  const dx7::ParamLimitTable& l = Limits();
  for (int i = 0; i < kNumArdelon4Params; ++i)
  {
    EXPECT_TRUE(std::isfinite(p->params[i])) << i;
    EXPECT_GE(p->params[i], l[size_t(i)].min) << i;
    EXPECT_LE(p->params[i], l[size_t(i)].max) << i;
  }
}

} // namespace
