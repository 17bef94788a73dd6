// LevelGain: the gain 10^(dB / 20) of a level offset, for one value or a vector of lanes, with the bits of
// the library's power.
#pragma once

// A filter's opening follows its envelopes through 10^(levelDb / 20) at every sample where they move. The voice's
// own render takes the library's power, one value at a time; the lanes take this one, a vector at a time, and
// must give the same bits.
//
// The power 10^t (t = levelDb / 20, as the library's power is handed it) is 2^k x 2^(j / 64) x exp(u): k and j
// from t log2(10) rounded to 64ths, |u| <= ln(2) / 128. Every step carries its rounding error along (products
// split in halves, sums with their error), so the sum before the last rounding is within 2^-64 of 10^t relative:
// at most 2^-11 of a unit in the last place, for the sum lies in [2^(-1/128), 2) before the scaling by 2^k, its
// unit 2^-52 above 1 and 2^-53 below. The rest d of the last rounding is worked out exactly, but for its own
// rounding of 2^-53 of it.
//
// The library's power is within 0.52 units of 10^t (the system library states so), so it can return other than
// the correctly rounded 10^t only where 10^t lies within 0.02 units of a midpoint between two doubles. Where
// |d| < (0.5 - 1/48) units, 10^t is more than 1/48 - 2^-11 - 2^-54 > 0.02 units from the midpoint, so the
// rounded sum is the correctly rounded 10^t and the library's power. The values near a midpoint (one in 24),
// offsets beyond +-1280 dB and a NaN take the library's power itself. The band is the library's 0.02 with what
// the sum's error adds to it: a still closer sum would narrow it by 2^-11 of a unit at most. Without fused
// multiply-adds (the build contracts none) a vector of any width gives the bits of one value at a time.
// Pure, any thread, no allocation.

#include <bit>
#include <cmath>
#include <cstdint>

namespace levelgain
{
// 2^(j / 64) for j = 0..63 as an unevaluated sum hi + lo, to twice the precision of a double.
struct Power
{
  double hi, lo;
};
inline constexpr Power kPowers[64] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
};

// The same parts apart, so that a vector of lanes gathers each from its own row.
inline constexpr auto kPowerParts = []
{
  struct Parts
  {
    double hi[64], lo[64];
  } parts{};
  for (int j = 0; j < 64; ++j)
  {
    parts.hi[j] = kPowers[j].hi;
    parts.lo[j] = kPowers[j].lo;
  }
  return parts;
}();

// 2^k for k = -kMaxBinade..kMaxBinade, at kScales[k + kMaxBinade]: past the binades 10^t reaches for |t| below
// kMaxPowerOfTen (t log2(10) < 213).
constexpr int kMaxBinade = 214;
inline constexpr auto kScales = []
{
  struct Scales
  {
    double at[2 * kMaxBinade + 1];
  } scales{};
  for (int k = -kMaxBinade; k <= kMaxBinade; ++k)
    scales.at[k + kMaxBinade] = std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
  return scales;
}();

constexpr double kLog2Of10Hi = 0x1.a934f0979a371p+1; // log2(10) = hi + lo
constexpr double kLog2Of10Lo = 0x1.7f2495fb7fa6dp-53;
constexpr double kLn2Hi = 0x1.62e42fefa39efp-1; // ln(2) = hi + lo
constexpr double kLn2Lo = 0x1.abc9e3b39803fp-56;
constexpr double kSplitter = 134217729.0;          // 2^27 + 1: splits a double into two halves of 26 bits
constexpr double kRoundToWhole = 0x1.8p52;         // added and taken away, rounds to the nearest whole number
constexpr double kMaxPowerOfTen = 64.0;            // |t| beyond this (1280 dB) takes the library's power
constexpr double kMidpointMargin = 0.5 - 1.0 / 48; // |d| below this many last places: clear of the midpoint

// One value as a vector of one lane (LevelGain).
struct ScalarOps
{
  using V = double;
  static constexpr int kWidth = 1;
  static constexpr int kAll = 1;
  static V Set1(double x) { return x; }
  static V Load(const double* p) { return *p; }
  static void Store(double* p, V v) { *p = v; }
  static V Abs(V v) { return std::fabs(v); }
  static bool Lt(V a, V b) { return a < b; }
  static bool Gt(V a, V b) { return a > b; }
  static bool And(bool a, bool b) { return a && b; }
  static V Select(bool mask, V a, V b) { return mask ? a : b; }
  static int Mask(bool m) { return m ? 1 : 0; }
  static V Gather(const double* array, V index) { return array[static_cast<int>(index)]; }
};

// a x b = p + the returned error, exactly (Dekker's product: both factors split in halves). A set with a fused
// multiply-subtract (Ops::MulSubFused(a, b, p), a x b - p rounded once) takes it in one step instead: the error
// of a rounded product is itself a double unless the product lies among the subnormals, so its one rounding
// leaves it as it is, the value the split gives. Here a product that small comes only from |t| below 2^-1020,
// where either error is far below a last place of the gain 1 and leaves it 1.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V ProductError(typename Ops::V a, typename Ops::V b, typename Ops::V p)
{
  using V = typename Ops::V;
  if constexpr (requires { Ops::MulSubFused(a, b, p); }) return Ops::MulSubFused(a, b, p);
  const V splitter = Ops::Set1(kSplitter);
  const V ca = splitter * a, cb = splitter * b;
  const V aHi = ca - (ca - a), bHi = cb - (cb - b);
  const V aLo = a - aHi, bLo = b - bHi;
  return ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo;
}

// a + b = s + the returned error, exactly, whatever their sizes.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V SumError(typename Ops::V a, typename Ops::V b, typename Ops::V s)
{
  using V = typename Ops::V;
  const V bPart = s - a;
  const V aPart = s - bPart;
  return (a - aPart) + (b - bPart);
}

// 10^(levelDb / 20) of every lane, as std::pow(10.0, levelDb / 20.0) gives it.
template <class Ops> typename Ops::V Gain(typename Ops::V levelDb)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V t = levelDb / Ops::Set1(20.0);
  const auto inRange = Ops::Lt(Ops::Abs(t), Ops::Set1(kMaxPowerOfTen)); // not for a NaN
  const V x = Ops::Select(inRange, t, Ops::Set1(0.0));

  // y = t log2(10) = p + pLo, then y = n / 64 + r with n whole and |r| <= 1/128: r = rHi + pLo exactly.
  const V p = x * Ops::Set1(kLog2Of10Hi);
  const V pLo = ProductError<Ops>(x, Ops::Set1(kLog2Of10Hi), p) + x * Ops::Set1(kLog2Of10Lo);
  const V n = (p * Ops::Set1(64.0) + Ops::Set1(kRoundToWhole)) - Ops::Set1(kRoundToWhole);
  const V rHi = p - n * Ops::Set1(1.0 / 64.0);

  // u = r ln(2), gathered into u + uLo with uLo within half a last place of u.
  const V uHi = rHi * Ops::Set1(kLn2Hi);
  const V uRest = ProductError<Ops>(rHi, Ops::Set1(kLn2Hi), uHi) + (rHi * Ops::Set1(kLn2Lo) + pLo * Ops::Set1(kLn2Hi));
  const V u = uHi + uRest;
  const V uLo = SumError<Ops>(uHi, uRest, u);

  // exp(u) - 1 = u + uLo + q: the series past its last term here is below 2^-75 at |u| <= ln(2) / 128. Its terms
  // are summed in pairs, which shortens the chain of dependent steps; q's own rounding stays near 2^-67.
  const V u2 = u * u;
  const V q = u2 * ((Ops::Set1(1.0 / 2) + u * Ops::Set1(1.0 / 6)) +
                    u2 * ((Ops::Set1(1.0 / 24) + u * Ops::Set1(1.0 / 120)) +
                          u2 * (Ops::Set1(1.0 / 720) + u * Ops::Set1(1.0 / 5040))));
  const V eLo = uLo + q;

  // 2^(j / 64) and 2^k of every lane, n = 64 k + j with 0 <= j < 64: (n - 31.5) / 64 lies within 31.5 / 64 of k,
  // and is rounded to it. Every step is exact for |n| < 2^20.
  const V k =
      ((n * Ops::Set1(1.0 / 64.0) - Ops::Set1(31.5 / 64.0)) + Ops::Set1(kRoundToWhole)) - Ops::Set1(kRoundToWhole);
  const V j = n - k * Ops::Set1(64.0);
  // A set that reads a table of 64 from registers (Ops::Lookup64) does so rather than gather, which sits on the
  // chain of dependent steps.
  V th, tl;
  if constexpr (requires { Ops::Lookup64(kPowerParts.hi, j); })
  {
    th = Ops::Lookup64(kPowerParts.hi, j);
    tl = Ops::Lookup64(kPowerParts.lo, j);
  }
  else
  {
    th = Ops::Gather(kPowerParts.hi, j);
    tl = Ops::Gather(kPowerParts.lo, j);
  }

  // 2^(j / 64) exp(u) = th + a + low, then rounded to the double g with the rest d.
  const V a = th * u;
  const V rest = ProductError<Ops>(th, u, a) + (th * eLo + (tl + tl * u));
  const V s = th + a;
  const V low = SumError<Ops>(th, a, s) + rest;
  const V g = s + low;
  const V d = (s - g) + low;

  // The last place of g (2^(-1/128) <= g < 2), that of the binade below at 1.
  const V ulp = Ops::Select(Ops::Gt(g, Ops::Set1(1.0)), Ops::Set1(0x1p-52), Ops::Set1(0x1p-53));
  const auto clear = Ops::And(inRange, Ops::Lt(Ops::Abs(d), Ops::Set1(kMidpointMargin) * ulp));
  // g x 2^k, exact: a set that scales by a power of two (Ops::ScaleByPowerOfTwo) takes k as it is.
  V gain;
  if constexpr (requires { Ops::ScaleByPowerOfTwo(g, k); })
    gain = Ops::ScaleByPowerOfTwo(g, k);
  else
    gain = g * Ops::Gather(kScales.at + kMaxBinade, k);
  if (Ops::Mask(clear) == Ops::kAll) return gain;

  alignas(64) double out[W], power[W];
  Ops::Store(out, gain);
  Ops::Store(power, t);
  const int mask = Ops::Mask(clear);
  for (int i = 0; i < W; ++i)
    if (!(mask >> i & 1)) out[i] = std::pow(10.0, power[i]);
  return Ops::Load(out);
}

// Gain of count offsets, a vector at a time (the last one filled out with 0 dB), into gains.
template <class Ops> void Gains(const double* levelDb, double* gains, int count)
{
  constexpr int W = Ops::kWidth;
  for (int i = 0; i < count; i += W)
  {
    alignas(64) double in[W] = {}, out[W];
    const int n = count - i < W ? count - i : W;
    for (int l = 0; l < n; ++l) in[l] = levelDb[i + l];
    Ops::Store(out, Gain<Ops>(Ops::Load(in)));
    for (int l = 0; l < n; ++l) gains[i + l] = out[l];
  }
}
} // namespace levelgain

// The gain of one level offset in dB, 10^(levelDb / 20), as the lanes take it.
inline double LevelGain(double levelDb)
{
  return levelgain::Gain<levelgain::ScalarOps>(levelDb);
}
