// The lookup-table builders against independent evaluations of their curves, and their handling of bad handles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "instrument/Ardelon4MorphWave.h"
#include "instrument/Ardelon4TableBuilders.h"

namespace
{

// Cubic Bezier value with end values p0, p3 and controls p1, p2, in double precision.
double Cubic(double t, double p0, double p1, double p2, double p3)
{
  const double u = 1.0 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// t in 0..1 with Cubic(t) = x by bisection; the curves used here are increasing in x.
double Bisect(double x, double p0, double p1, double p2, double p3)
{
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 60; ++i)
  {
    const double mid = 0.5 * (lo + hi);
    (Cubic(mid, p0, p1, p2, p3) < x ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

double StageReference(const EnvCurveHandles& h, double x)
{
  const double u = Cubic(Bisect(x, 0, h.ax1, h.ax2, 1), 0, h.ay1, h.ay2, 1);
  return std::clamp(Cubic(Bisect(u, 0, h.bx1, h.bx2, 1), 0, h.by1, h.by2, 1), 0.0, 1.0);
}

TEST(EnvStageLUT, MatchesTheComposedCurves)
{
  EnvCurveHandles bent;
  bent.ax1 = 0.1f, bent.ay1 = 0.6f, bent.ax2 = 0.4f, bent.ay2 = 0.95f; // fast rise
  bent.bx1 = 0.5f, bent.by1 = 0.0f, bent.bx2 = 0.9f, bent.by2 = 0.3f;  // slow start
  EnvCurveHandles overshoot;
  overshoot.ay1 = 1.6f, overshoot.ay2 = 1.4f; // levels beyond 1 are clamped
  const EnvCurveHandles cases[] = {EnvCurveHandles{}, bent, overshoot};
  for (const EnvCurveHandles& h : cases)
  {
    std::vector<double> lut(kEnvLUTSize);
    BuildEnvStageLUT(h, lut.data());
    for (int i = 0; i < kEnvLUTSize; i += 7)
    {
      const double x = i / 1023.0;
      ASSERT_NEAR(lut[i], StageReference(h, x), 2e-3) << "point " << i;
      ASSERT_GE(lut[i], 0.0);
      ASSERT_LE(lut[i], 1.0);
    }
  }
  std::vector<double> lut(kEnvLUTSize);
  BuildEnvStageLUT(EnvCurveHandles{}, lut.data());
  for (int i = 0; i < kEnvLUTSize; ++i) ASSERT_NEAR(lut[i], i / 1023.0, 1e-6);
}

struct DecayCase
{
  const char* name;
  DecayHandles handles;
};

TEST(DecayAB, LevelAndBlendFollowBothSections)
{
  DecayHandles plucky;
  plucky.kneeX = 0.2f, plucky.kneeLevel = 0.3f, plucky.startOutX = 0.05f, plucky.startOutDY = -0.6f;
  plucky.kneeInDX = -0.05f, plucky.kneeInDY = 0.05f, plucky.kneeOutDX = 0.2f, plucky.kneeOutDY = -0.05f;
  plucky.endInDX = -0.3f, plucky.endInY = 0.05f;
  const DecayCase cases[] = {{"default", DecayHandles{}}, {"plucky", plucky}};
  for (const DecayCase& c : cases)
  {
    const DecayHandles& h = c.handles;
    std::vector<double> level(kEnvLUTSize), blend(kEnvLUTSize);
    BuildDecayAB<double>(h, level.data(), blend.data(), kEnvLUTSize);
    for (int i = 0; i < kEnvLUTSize; i += 5)
    {
      const double x = i / 1023.0;
      double want, wantBlend = 0.0;
      if (x <= h.kneeX)
      {
        const double t = Bisect(x, 0, h.startOutX, h.kneeX + h.kneeInDX, h.kneeX);
        want = Cubic(t, h.startLevel, h.startLevel + h.startOutDY, h.kneeLevel + h.kneeInDY, h.kneeLevel);
      }
      else
      {
        const double t = Bisect(x, h.kneeX, h.kneeX + h.kneeOutDX, 1 + h.endInDX, 1);
        want = Cubic(t, h.kneeLevel, h.kneeLevel + h.kneeOutDY, h.endInY, 0);
        wantBlend = (3 - 2 * t) * t * t;
      }
      ASSERT_NEAR(level[i], want, 2e-3) << c.name << " point " << i;
      ASSERT_NEAR(blend[i], wantBlend, 2e-3) << c.name << " point " << i;
    }
    EXPECT_NEAR(level[0], h.startLevel, 1e-6) << c.name;
    EXPECT_NEAR(level[kEnvLUTSize - 1], 0.0, 1e-6) << c.name;
    EXPECT_NEAR(blend[kEnvLUTSize - 1], 1.0, 1e-6) << c.name;
  }

  // The default falls on the straight line from 1 to 0.
  std::vector<double> level(kEnvLUTSize), blend(kEnvLUTSize);
  BuildDecayAB<double>(DecayHandles{}, level.data(), blend.data(), kEnvLUTSize);
  for (int i = 0; i < kEnvLUTSize; i += 31) EXPECT_NEAR(level[i], 1.0 - i / 1023.0, 0.03);
}

TEST(DecayAB, KneeOutsideItsRangeIsClampedToTheNearestEnd)
{
  const float knees[][2] = {{0.0f, 0.02f}, {-3.0f, 0.02f}, {1.0f, 0.98f}, {7.0f, 0.98f}};
  for (const auto& k : knees)
  {
    DecayHandles given, clamped;
    given.kneeX = k[0];
    clamped.kneeX = k[1];
    std::vector<double> l1(kEnvLUTSize), b1(kEnvLUTSize), l2(kEnvLUTSize), b2(kEnvLUTSize);
    BuildDecayAB<double>(given, l1.data(), b1.data(), kEnvLUTSize);
    BuildDecayAB<double>(clamped, l2.data(), b2.data(), kEnvLUTSize);
    EXPECT_EQ(l1, l2) << "knee " << k[0];
    EXPECT_EQ(b1, b2) << "knee " << k[0];
  }
}

// y of a drawn table at x, from its four sections, in double precision.
double TableReference(const TableHandles& h, double x)
{
  const double px[5] = {0, h.anchor1X, h.anchor2X, h.anchor3X, 1};
  const double py[5] = {0, h.anchor1Y, 0, h.anchor3Y, 0};
  int s = 0;
  while (s < 3 && x > px[s + 1]) ++s;
  const float* c = h.section[s];
  const double t = Bisect(x, px[s], c[0], c[2], px[s + 1]);
  return std::clamp(Cubic(t, py[s], c[1], c[3], py[s + 1]), -1.0, 1.0);
}

TEST(RasterizeTable, SamplesTheFourSectionsWithGuards)
{
  TableHandles skewed;
  skewed.anchor1X = 0.1f, skewed.anchor1Y = 1.5f; // a peak beyond 1 is clipped
  skewed.section[0][0] = 0.03f, skewed.section[0][2] = 0.07f;
  skewed.section[1][0] = 0.2f, skewed.section[1][2] = 0.4f;
  const TableHandles cases[] = {TableHandles{}, skewed};
  for (const TableHandles& h : cases)
  {
    std::vector<double> out(kWaveFrameLength);
    RasterizeTableHandlesToLUT(h, out.data());
    for (int j = 0; j < kWaveFrameSamples; j += 13)
      ASSERT_NEAR(out[j + 1], TableReference(h, j / 4096.0), 2e-3) << "sample " << j;
    EXPECT_EQ(out[0], out[kWaveFrameSamples]);
    EXPECT_EQ(out[kWaveFrameSamples + 1], out[1]);
    EXPECT_EQ(out[kWaveFrameSamples + 2], out[2]);
  }
  std::vector<double> out(kWaveFrameLength);
  RasterizeTableHandlesToLUT(TableHandles{}, out.data());
  EXPECT_NEAR(out[1], 0.0, 1e-6);
  EXPECT_NEAR(out[1025], 1.0, 1e-3);
  EXPECT_NEAR(out[3073], -1.0, 1e-3);
}

struct KlsCase
{
  double args[5]; // break, left depth, right depth, left curve, right curve
  float leftLevel, rightLevel, rightC1Y;
};

TEST(KeyScaling, HandlesFromKeyboardParameters)
{
  const KlsCase cases[] = {
      {{60, 0, 0, 0, 0}, 0.5f, 0.5f, 0.5f},
      {{60, -100, 0, 0, 0}, 0.0f, 0.5f, 0.5f}, // 60 dB cut limited to 48 dB
      {{60, 0, 100, 0, 0}, 0.5f, 1.0f, 1.0f},  // 67 dB boost limited to 12 dB, also at a third of the way
      {{60, 0, 10, 0, 0}, 0.5f, 0.5f + 6.7f / 24, 0.5f + 6.7f / 3 / 24},
  };
  for (const KlsCase& c : cases)
  {
    KlsHandles h;
    Ardelon4BuildKlsHandles(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], h);
    EXPECT_NEAR(h.breakX, 60.0 / 127, 1e-6);
    EXPECT_NEAR(h.leftLevel, c.leftLevel, 1e-4);
    EXPECT_NEAR(h.rightLevel, c.rightLevel, 1e-4);
    EXPECT_NEAR(h.rightC1Y, c.rightC1Y, 1e-4);
  }
  // Curves bend the level within the first octave past the break (rightC1 lies 9 keys above a break at 100):
  // the logarithmic curve rises sooner, the exponential one later.
  KlsHandles lin, lg, ex;
  Ardelon4BuildKlsHandles(100, 0, 10, 0, 0, lin);
  Ardelon4BuildKlsHandles(100, 0, 10, 0, -100, lg);
  Ardelon4BuildKlsHandles(100, 0, 10, 0, 100, ex);
  EXPECT_GT(lg.rightC1Y, lin.rightC1Y);
  EXPECT_LT(ex.rightC1Y, lin.rightC1Y);
}

TEST(KeyScaling, GainsPerKey)
{
  double gains[kKlsKeys];
  BuildKlsLut(KlsHandles{}, gains);
  for (double g : gains) EXPECT_DOUBLE_EQ(g, 1.0);

  // 6 dB cut at key 0 and 6.7 dB boost at key 127 on linear sides, 0 dB at the break; in between the keys
  // follow the straight dB line within the sections' approximation.
  KlsHandles h;
  Ardelon4BuildKlsHandles(60, -10, 10, 0, 0, h);
  BuildKlsLut(h, gains);
  for (int key = 0; key < kKlsKeys; ++key)
  {
    const double dB = key < 60 ? -(60 - key) / 12.0 * 1.2 : (key - 60) / 12.0 * 1.2;
    EXPECT_NEAR(20 * std::log10(gains[key]), dB, 0.15) << "key " << key;
  }
}

// Every builder on one record, as the flat list of values it writes.
template <typename Record> using Builder = std::function<std::vector<double>(const Record&)>;

template <typename Record> void ExpectNonFiniteFieldsReadAsDefaults(const Builder<Record>& build, const char* what)
{
  const std::vector<double> reference = build(Record{});
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (std::size_t field = 0; field < sizeof(Record) / sizeof(float); ++field)
    for (float b : bad)
    {
      Record r;
      std::memcpy(reinterpret_cast<char*>(&r) + field * sizeof(float), &b, sizeof(float));
      const std::vector<double> out = build(r);
      ASSERT_EQ(out, reference) << what << " field " << field << " = " << b;
    }
}

TEST(Builders, NonFiniteHandleValuesNeverReachATable)
{
  ExpectNonFiniteFieldsReadAsDefaults<EnvCurveHandles>(
      [](const EnvCurveHandles& h)
      {
        std::vector<double> v(kEnvLUTSize);
        BuildEnvStageLUT(h, v.data());
        return v;
      },
      "stage");
  ExpectNonFiniteFieldsReadAsDefaults<DecayHandles>(
      [](const DecayHandles& h)
      {
        std::vector<double> v(2 * kEnvLUTSize);
        BuildDecayAB<double>(h, v.data(), v.data() + kEnvLUTSize, kEnvLUTSize);
        return v;
      },
      "decay");
  ExpectNonFiniteFieldsReadAsDefaults<TableHandles>(
      [](const TableHandles& h)
      {
        std::vector<double> v(kWaveFrameLength);
        RasterizeTableHandlesToLUT(h, v.data());
        return v;
      },
      "table");
  ExpectNonFiniteFieldsReadAsDefaults<KlsHandles>(
      [](const KlsHandles& h)
      {
        std::vector<double> v(kKlsKeys);
        BuildKlsLut(h, v.data());
        return v;
      },
      "key scaling");
  ExpectNonFiniteFieldsReadAsDefaults<MorphPoints>(
      [](const MorphPoints& h)
      {
        std::vector<double> v(kWaveFrameSamples), scratch(kWaveFrameSamples);
        RenderMorphWave(h.x, h.rounding, v.data(), scratch.data(), kWaveFrameSamples);
        return v;
      },
      "morph");

  KlsHandles fromDefaults, fromNaN;
  Ardelon4BuildKlsHandles(60, 0, 0, 0, 0, fromDefaults);
  for (int arg = 0; arg < 5; ++arg)
  {
    double args[5] = {60, 0, 0, 0, 0};
    args[arg] = std::nan("");
    Ardelon4BuildKlsHandles(args[0], args[1], args[2], args[3], args[4], fromNaN);
    EXPECT_EQ(std::memcmp(&fromNaN, &fromDefaults, sizeof(KlsHandles)), 0) << "argument " << arg;
  }

  // Huge but finite controls can overflow single precision inside a curve; the tables stay finite.
  DecayHandles wild;
  wild.kneeOutDY = 3e38f, wild.endInY = -3e38f;
  std::vector<double> level(kEnvLUTSize), blend(kEnvLUTSize);
  BuildDecayAB<double>(wild, level.data(), blend.data(), kEnvLUTSize);
  for (double v : level) ASSERT_TRUE(std::isfinite(v));
}

TEST(MorphWave, OutlinesAndSmoothing)
{
  // "Square": +1 over the first half, -1 over the second.
  const float square[10] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1};
  std::vector<double> out(kWaveFrameSamples), scratch(kWaveFrameSamples);
  RenderMorphWave(square, 0.0f, out.data(), scratch.data(), kWaveFrameSamples);
  for (int i = 1; i < 2048; i += 97) EXPECT_EQ(out[i], 1.0) << i;
  for (int i = 2049; i < 4096; i += 97) EXPECT_EQ(out[i], -1.0) << i;

  // Default spacing: a trapezoid whose plateau spans 2/9..3/9 and whose edges are straight.
  const MorphPoints def;
  RenderMorphWave(def.x, 0.0f, out.data(), scratch.data(), kWaveFrameSamples);
  EXPECT_NEAR(out[static_cast<int>(4096 * 2.5 / 9)], 1.0, 1e-6);
  EXPECT_NEAR(out[682], 9.0 * (682 / 4096.0 - 1.0 / 9), 1e-5); // on the rising edge from 1/9 to 2/9
  EXPECT_NEAR(out[static_cast<int>(4096 * 6.5 / 9)], -1.0, 1e-6);

  // Rounding fills every inner corner with a 17-point fillet.
  float px[kMorphOutlineMaxPoints], py[kMorphOutlineMaxPoints];
  EXPECT_EQ(BuildMorphOutline(def.x, 0.0f, px, py), 10);
  EXPECT_EQ(BuildMorphOutline(def.x, 1.0f, px, py), 1 + 8 * 17 + 1);
  for (int i = 1; i < 138; ++i) ASSERT_GE(px[i], px[i - 1]);

  // Rounding 2 is the outline of rounding 1 passed twice through a circular 1025-sample box average.
  std::vector<double> rounded(kWaveFrameSamples), smoothed(kWaveFrameSamples);
  RenderMorphWave(def.x, 1.0f, rounded.data(), scratch.data(), kWaveFrameSamples);
  RenderMorphWave(def.x, 2.0f, smoothed.data(), scratch.data(), kWaveFrameSamples);
  std::vector<double> want = rounded;
  for (int pass = 0; pass < 2; ++pass)
  {
    std::vector<double> next(kWaveFrameSamples);
    for (int i = 0; i < kWaveFrameSamples; ++i)
    {
      double sum = 0;
      for (int k = -512; k <= 512; ++k) sum += want[(i + k + kWaveFrameSamples) % kWaveFrameSamples];
      next[i] = sum / 1025;
    }
    want = next;
  }
  for (int i = 0; i < kWaveFrameSamples; i += 11) ASSERT_NEAR(smoothed[i], want[i], 1e-9) << i;
}

} // namespace
