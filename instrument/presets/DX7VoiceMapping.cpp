// The DX7 voice mapping: level and rate laws, operator by operator settings, matrix, pitch envelope and vibrato.
#include "instrument/presets/DX7VoiceMapping.h"

#include <algorithm>
#include <cmath>

#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/presets/Ardelon4KlsBuild.h"

namespace dx7
{

namespace
{

constexpr int kFirstLevelRoute = 40; // modulation routings of the six oscillator levels and the master level
constexpr int kLastLevelRoute = 46;
constexpr uint8_t kPhaseScaleX1 = 1;
constexpr double kCarrierLevel = 50.0; // percent: a DX7 carrier at full output
constexpr double kFeedbackCellPerStep = 20.0 / 7.0;
constexpr double kEgPitchSemisPerLevel = 0.6 / 50.0; // "EG>Pitch" per DX7 pitch level away from 50
// Largest pitch offset, in cents, that an oscillator envelope standing in for the pitch envelope may hold while
// the key is down beyond the pitch envelope's own sustain level; past it the note would sound out of tune.
constexpr double kHeldPitchToleranceCents = 5.0;

// Level law: DX7 level 0..99 to a linear gain; 0.75 dB per step down from 99, 2 dB per step below 20.
double LevelGain(double level)
{
  if (level <= 0.0) return 0.0;
  if (level >= 99.0) return 1.0;
  const double dB = level >= 20.0 ? 0.75 * (level - 99.0) : -59.25 - 2.0 * (20.0 - level);
  return std::pow(10.0, dB / 20.0);
}

// Rate law: seconds per unit of stage time for a DX7 rate; rate 99 is 6 ms over a full swing, rate 0 20 s.
double RateTime(double rate)
{
  return std::pow(0.0003, std::min(rate, 99.0) / 99.0);
}

// Seconds a stage of rate r takes between levels a and b.
double StageSeconds(double r, double a, double b)
{
  return 20.0 * RateTime(r) * std::max(0.01, std::fabs(a - b) / 99.0);
}

// Writes parameter values through their ranges.
class ParamWriter
{
public:
  ParamWriter(const ParamLimitTable& limits, Ardelon4Preset& preset) : mLimits(limits), mPreset(preset) {}

  void Set(int idx, double value)
  {
    const ParamLimits& l = mLimits[size_t(idx)];
    if (std::isnan(value)) value = l.def;
    mPreset.params[idx] = std::clamp(value, l.min, std::max(l.min, l.max));
  }
  double Get(int idx) const { return mPreset.params[idx]; }
  double Max(int idx) const { return mLimits[size_t(idx)].max; }

private:
  const ParamLimitTable& mLimits;
  Ardelon4Preset& mPreset;
};

// The envelope of one operator in milliseconds and percent, before range limits.
struct OpEnvelope
{
  double attack, decay, sustain, release;
};

// The coarse / denom pair nearest to ratio; ratios above the usual search reach "Osc%d Coarse"'s whole range
// instead of stopping at its end, which would put a high operator octaves low.
void SetRatio(double ratio, int osc, ParamWriter& w)
{
  const int maxCoarse = ratio > kRatioSearchCoarse ? int(w.Max(OscParam(osc, kOscCoarse))) : kRatioSearchCoarse;
  int coarse = 1, denom = 1;
  RatioToCoarseDenom(ratio, coarse, denom, std::max(maxCoarse, kRatioSearchCoarse));
  w.Set(OscParam(osc, kOscCoarse), coarse);
  w.Set(OscParam(osc, kOscDenom), denom);
}

// The ratio of an operator in ratio mode: coarse (0 is a half) times 1 + fine / 100.
double OperatorRatio(const DX7Operator& op)
{
  return (op.freqCoarse == 0 ? 0.5 : double(op.freqCoarse)) * (1.0 + op.freqFine / 100.0);
}

double HighestRatio(const DX7Voice& voice)
{
  double highest = 0.0;
  for (const DX7Operator& op : voice.op)
    if (!op.oscMode) highest = std::max(highest, OperatorRatio(op));
  return highest;
}

// semitones: the voice's transposition left over after whole octaves, which moves every ratio operator (a fixed
// frequency stays, as it does on the DX7).
OpEnvelope MapOperator(const DX7Operator& op, int osc, int semitones, ParamWriter& w, Ardelon4Preset& preset)
{
  if (op.oscMode)
  {
    w.Set(OscParam(osc, kOscFixed), 1.0);
    w.Set(OscParam(osc, kOscCoarse), op.freqCoarse);
    w.Set(OscParam(osc, kOscFine), op.freqFine);
  }
  else
  {
    SetRatio(OperatorRatio(op) * std::exp2(semitones / 12.0), osc, w);
  }
  w.Set(OscParam(osc, kOscDetune), double(op.detune) - 7.0);

  // Velocity sensitivity moves level from the static amounts into the velocity-driven ones.
  const double y = op.keyVelSens / 7.0 * 75.0;
  w.Set(OscParam(osc, kOscSine), 100.0 - y);
  w.Set(OscParam(osc, kOscSineDyn), y);
  w.Set(OscParam(osc, kOscCosine), (100.0 - y) * 0.2);
  w.Set(OscParam(osc, kOscCosineDyn), y * 0.1);

  const double r1 = op.egRate[0], r2 = op.egRate[1], r3 = op.egRate[2], r4 = op.egRate[3];
  const double l1 = op.egLevel[0], l2 = op.egLevel[1], l3 = op.egLevel[2], l4 = op.egLevel[3];
  OpEnvelope env;
  env.attack = 1000.0 * StageSeconds(r1, l1, l4);
  env.decay = 1000.0 * (StageSeconds(r2, l1, l2) + StageSeconds(r3, l2, l3));
  env.sustain = 100.0 * LevelGain(l3);
  env.release = 1000.0 * StageSeconds(r4, l3, l4);
  w.Set(OscParam(osc, kOscAttack), env.attack);
  w.Set(OscParam(osc, kOscDecay), env.decay);
  w.Set(OscParam(osc, kOscSustain), env.sustain);
  w.Set(OscParam(osc, kOscRelease), env.release);

  // Decay curve: start level, the knee where the two DX7 decay stages meet, quarter-chord tangents.
  const float a1 = float(LevelGain(l1)), a2 = float(LevelGain(l2)), a3 = float(LevelGain(l3));
  const double t2 = StageSeconds(r2, l2, l1), t3 = StageSeconds(r3, l2, l3);
  const float x = float(std::clamp(t2 + t3 > 1e-9 ? t2 / (t2 + t3) : 0.5, 0.05, 0.95));
  DecayHandles& d = preset.sound.oscDecayHandles[osc];
  d.startLevel = a1;
  d.kneeX = x;
  d.kneeLevel = a2;
  d.kneeInDX = -x / 4.0f;
  d.kneeInDY = -(a2 - a1) / 4.0f;
  d.kneeOutDX = (1.0f - x) / 4.0f;
  d.kneeOutDY = (a3 - a2) / 4.0f;
  d.startOutX = x / 4.0f;
  d.startOutDY = (a2 - a1) / 4.0f;
  d.endInDX = -(1.0f - x) / 4.0f;
  d.endInY = (a2 - a3) / 4.0f;

  // Keyboard level scaling; curves 0 and 1 are the DX7's negative ones, 1 and 2 its exponential ones.
  auto signedDepth = [](int depth, int curve) { return (curve <= 1 ? -1.0 : 1.0) * depth / 99.0 * 100.0; };
  auto curveShape = [](int curve) { return (curve == 1 || curve == 2) ? 100.0 : 0.0; };
  w.Set(OscParam(osc, kOscKbdBreak), op.breakPoint + 21.0);
  w.Set(OscParam(osc, kOscKbdLDepth), signedDepth(op.leftDepth, op.leftCurve));
  w.Set(OscParam(osc, kOscKbdRDepth), signedDepth(op.rightDepth, op.rightCurve));
  w.Set(OscParam(osc, kOscKbdLCurve), curveShape(op.leftCurve));
  w.Set(OscParam(osc, kOscKbdRCurve), curveShape(op.rightCurve));
  w.Set(OscParam(osc, kOscKbdRate), op.rateScaling);
  Ardelon4BuildKlsHandles(w.Get(OscParam(osc, kOscKbdBreak)), w.Get(OscParam(osc, kOscKbdLDepth)),
                          w.Get(OscParam(osc, kOscKbdRDepth)), w.Get(OscParam(osc, kOscKbdLCurve)),
                          w.Get(OscParam(osc, kOscKbdRCurve)), preset.sound.oscKlsHandles[osc]);
  return env;
}

constexpr int kFlatPitchEnvelope = -1;
constexpr int kNoPitchSource = -2;

// The oscillator envelope nearest to the pitch envelope drives "EG>Pitch"; returns operator index 0..5,
// kFlatPitchEnvelope when the pitch envelope is flat or kNoPitchSource when every candidate envelope would hold the
// note out of tune. dev receives the largest pitch-level deviation from 50.
int PitchSource(const DX7Voice& voice, const OpEnvelope (&env)[kNumOperators], int& dev)
{
  dev = 0;
  for (uint8_t level : voice.pitchEgLevel)
    if (std::abs(level - 50) > std::abs(dev)) dev = level - 50;
  if (dev == 0) return kFlatPitchEnvelope;

  const double depth = std::max(0.01, std::abs(dev) / 99.0);
  const double t1 = 20000.0 * RateTime(voice.pitchEgRate[0]) * depth;
  const double t2 = 20000.0 * RateTime(voice.pitchEgRate[1]) * depth;
  const double t4 = 20000.0 * RateTime(voice.pitchEgRate[3]) * depth;
  const double sp = std::abs(voice.pitchEgLevel[2] - 50) / 50.0 * 100.0;
  auto logGap = [](double a, double b) { return std::fabs(std::log10(1.0 + a) - std::log10(1.0 + b)); };

  // Pitch the candidate's sustain holds against the pitch envelope's own sustain level, in cents.
  const double heldLevel = double(voice.pitchEgLevel[2]) - 50.0;
  auto heldGapCents = [&](int k)
  { return std::fabs(dev * env[k].sustain / 100.0 - heldLevel) * kEgPitchSemisPerLevel * 100.0; };

  int nearest = 0;
  double best = 0.0;
  for (int k = 0; k < kNumOperators; ++k)
  {
    const double dist = logGap(env[k].attack, t1) + logGap(env[k].decay, t2) + logGap(env[k].release, t4) +
                        std::fabs(env[k].sustain - sp) / 100.0;
    if (k == 0 || dist < best)
    {
      best = dist;
      nearest = k;
    }
  }
  if (best <= 1.5 && heldGapCents(nearest) <= kHeldPitchToleranceCents) return nearest;

  // Nothing close, or the nearest holds the note out of tune: the operator that falls furthest (lowest sustain,
  // then the quicker one) shapes pitch best. When even that one holds the note off its sustain pitch, the pitch
  // envelope is left out: an attack without its pitch sweep beats a whole note played off key.
  int pick = 0;
  for (int k = 1; k < kNumOperators; ++k)
  {
    const double ds = env[k].sustain - env[pick].sustain;
    if (ds < -1e-6 || (std::fabs(ds) <= 1e-6 && env[k].attack + env[k].decay < env[pick].attack + env[pick].decay))
      pick = k;
  }
  return heldGapCents(pick) <= kHeldPitchToleranceCents ? pick : kNoPitchSource;
}

// Vibrato: the first silent operator from 6 down becomes a sine LFO feeding every other oscillator's phase.
bool MapVibrato(const DX7Voice& voice, ParamWriter& w, Ardelon4Preset& preset)
{
  int lfo = -1;
  for (int k = kNumOperators - 1; k >= 0 && lfo < 0; --k)
    if (voice.op[k].outputLevel == 0) lfo = k;
  if (lfo < 0) return false;

  preset.sound.oscStripMute[lfo] = 0;
  w.Set(OscParam(lfo, kOscOn), 1.0);
  w.Set(OscParam(lfo, kOscIsLFO), 1.0);
  w.Set(OscParam(lfo, kOscKeyMode), 1.0);
  w.Set(OscParam(lfo, kOscFixed), 0.0);
  w.Set(OscParam(lfo, kOscWaveMode), 0.0); // "Sine"
  w.Set(OscParam(lfo, kOscSine), 100.0);
  w.Set(OscParam(lfo, kOscCosine), 20.0);
  w.Set(OscParam(lfo, kOscSineDyn), 0.0);
  w.Set(OscParam(lfo, kOscCosineDyn), 0.0);
  w.Set(OscParam(lfo, kOscAttack), 1.0);
  w.Set(OscParam(lfo, kOscSustain), 100.0);
  w.Set(OscParam(lfo, kOscRelease), 2.0);
  int coarse = 1, denom = 1;
  RatioToCoarseDenom(voice.lfoSpeed * 0.16 * 0.5, coarse, denom);
  w.Set(OscParam(lfo, kOscCoarse), coarse);
  w.Set(OscParam(lfo, kOscDenom), denom);
  w.Set(OscLevelParam(lfo), 100.0);

  const double amount = voice.pitchModSens / 7.0 * voice.lfoPitchModDepth / 99.0 * 10.0;
  for (int k = 0; k < kNumOperators; ++k)
  {
    w.Set(FmMatrixParam(lfo, k), 0.0);
    if (k != lfo) w.Set(FmMatrixParam(k, lfo), amount);
  }
  return true;
}

} // namespace

ParamLimitTable ParamLimitsFromSpecs(const std::vector<ParamSpec>& specs)
{
  ParamLimitTable limits{};
  for (const ParamSpec& spec : specs)
    if (spec.index >= 0 && spec.index < kNumArdelon4Params && spec.row)
      limits[size_t(spec.index)] = ParamLimits{spec.row->min, spec.row->max, spec.row->def};
  return limits;
}

void RatioToCoarseDenom(double ratio, int& coarse, int& denom, int maxCoarse)
{
  double bestErr = 1e9;
  coarse = 1;
  denom = 1;
  for (int i = 0; i <= maxCoarse; ++i)
  {
    const double c = i == 0 ? 0.5 : double(i);
    for (int d = 1; d <= 24; ++d)
    {
      const double err = std::fabs(c / d - ratio);
      if (err < bestErr)
      {
        bestErr = err;
        coarse = i;
        denom = d;
      }
    }
  }
}

void MapDX7VoiceToPreset(const DX7Voice& voice, const ParamLimitTable& limits, Ardelon4Preset& preset,
                         std::string* message)
{
  for (int i = 0; i < kNumArdelon4Params; ++i) preset.params[i] = limits[size_t(i)].def;
  for (int r = kFirstLevelRoute; r <= kLastLevelRoute; ++r) preset.sound.modRouting[r] = Ardelon4Preset::ModRoute{0, 0};
  for (uint8_t& scale : preset.sound.phaseScale) scale = kPhaseScaleX1;

  ParamWriter w(limits, preset);
  const DecodedAlgorithm alg = DecodeAlgorithm(voice.algorithm);

  // Transposition: whole octaves go to "Octave"; the semitones left over move the ratio operators themselves,
  // since "Transpose" is the player's setting, which neither a preset file nor a slot recall carries. A shift that
  // would carry the highest ratio past "Osc%d Coarse"'s range goes an octave further up and comes back down.
  const int shift = int(voice.transpose) - 24;
  int octave = std::clamp(int(std::floor(shift / 12.0)), -2, 2);
  int semitones = std::clamp(shift - 12 * octave, 0, 11);
  if (semitones > 0 && octave < 2 && HighestRatio(voice) * std::exp2(semitones / 12.0) > w.Max(OscParam(0, kOscCoarse)))
  {
    ++octave;
    semitones -= 12;
  }
  w.Set(kParamOctave, octave);

  OpEnvelope env[kNumOperators];
  for (int k = 0; k < kNumOperators; ++k) env[k] = MapOperator(voice.op[k], k, semitones, w, preset);

  // Phase modulation along the algorithm's routes, scaled by the modulator's output level.
  for (int r = 0; r < kNumOperators; ++r)
  {
    for (int s = 0; s < kNumOperators; ++s)
      if (alg.modulators[r] & (1u << s)) w.Set(FmMatrixParam(r, s), 100.0 * LevelGain(voice.op[s].outputLevel));
    if (alg.feedback[r]) w.Set(FmMatrixParam(r, r), voice.feedback * kFeedbackCellPerStep);
  }

  // Carriers sound at their output level; modulators are left out of the sum and drive twice as hard.
  for (int k = 0; k < kNumOperators; ++k)
  {
    if (alg.carrier[k])
    {
      preset.sound.oscStripMute[k] = 0;
      w.Set(OscLevelParam(k), kCarrierLevel * LevelGain(voice.op[k].outputLevel));
      continue;
    }
    preset.sound.oscStripMute[k] = 1;
    w.Set(OscLevelParam(k), kCarrierLevel);
    for (int d = 0; d < kNumOperators; ++d)
      if (w.Get(FmMatrixParam(d, k)) != 0.0) w.Set(FmMatrixParam(d, k), 2.0 * w.Get(FmMatrixParam(d, k)));
  }
  w.Set(kParamMaster, 50.0);

  int dev = 0;
  const int pitchOp = PitchSource(voice, env, dev);
  if (pitchOp >= 0)
  {
    w.Set(kParamEgToPitch, dev / 50.0 * 0.6);
    w.Set(kParamPitchSrc, pitchOp + 1); // "Env1".."Env6"
  }

  const bool vibrato = voice.lfoPitchModDepth != 0 && voice.pitchModSens != 0;
  const bool lfoMade = vibrato && MapVibrato(voice, w, preset);

  if (!message) return;
  bool tremolo = false;
  for (const DX7Operator& op : voice.op) tremolo = tremolo || op.ampModSens != 0;
  if (voice.lfoAmpModDepth != 0 && tremolo)
    *message += "AM (LFO tremolo) not imported -- amp matrix rectifies the LFO.\n";
  if (vibrato && !lfoMade) *message += "PMD (LFO vibrato) skipped -- no free operator for an LFO.\n";
  if (pitchOp == kNoPitchSource)
    *message += "Pitch EG skipped -- no operator envelope returns the pitch to its sustain level.\n";
}

} // namespace dx7
