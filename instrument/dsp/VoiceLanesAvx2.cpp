// The lane kernel for AVX2: four voices per register. Built with AVX2 enabled (and no fused multiply-add);
// called only on processors that have it.
#include "instrument/dsp/VoiceLaneEnvelopes.h"
#include "instrument/dsp/VoiceLaneKernel.h"

#include <immintrin.h>

namespace voicelanes
{
namespace
{
struct Avx2Ops
{
  using V = __m256d;
  static constexpr int kWidth = 4;
  static constexpr int kAll = 15;
  static V Zero() { return _mm256_setzero_pd(); }
  static V Set1(double x) { return _mm256_set1_pd(x); }
  static V Load(const double* p) { return _mm256_load_pd(p); }
  static void Store(double* p, V v) { _mm256_store_pd(p, v); }
  static V LoadFloats(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
  static void StoreFloats(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
  static V And(V a, V b) { return _mm256_and_pd(a, b); }
  static V Or(V a, V b) { return _mm256_or_pd(a, b); }
  static V Eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static V Neq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
  static V Ge(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
  static V Gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static V Lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static int Mask(V v) { return _mm256_movemask_pd(v); }
  // Whether every lane of a holds the same bits as b's (a signed zero is not the other zero; a NaN is its bits).
  static bool SameBits(V a, V b)
  {
    return Mask(_mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(b)))) == kAll;
  }
  static V Abs(V v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
  static V Select(V mask, V a, V b) { return _mm256_blendv_pd(b, a, mask); }

  static V Nle(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NLE_UQ); }
  static V Min(V a, V b) { return _mm256_min_pd(a, b); }
  static V Sqrt(V v) { return _mm256_sqrt_pd(v); }
  static V Neg(V v) { return _mm256_xor_pd(v, _mm256_set1_pd(-0.0)); }

  // The four points from each lane's index, as one vector per point, through the cubic at fraction t.
  static V CubicAt(const double* array, __m128i index, V t)
  {
    alignas(16) int32_t at[kWidth];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    return CubicAt(array, at, t);
  }
  // The four doubles from each lane's row (row(i) for lane i), as one vector per column.
  template <class Row> [[gnu::always_inline]] static void Columns(Row row, V& c0, V& c1, V& c2, V& c3)
  {
    const V r0 = _mm256_loadu_pd(row(0));
    const V r1 = _mm256_loadu_pd(row(1));
    const V r2 = _mm256_loadu_pd(row(2));
    const V r3 = _mm256_loadu_pd(row(3));
    const V lo01 = _mm256_unpacklo_pd(r0, r1), hi01 = _mm256_unpackhi_pd(r0, r1);
    const V lo23 = _mm256_unpacklo_pd(r2, r3), hi23 = _mm256_unpackhi_pd(r2, r3);
    c0 = _mm256_permute2f128_pd(lo01, lo23, 0x20);
    c1 = _mm256_permute2f128_pd(hi01, hi23, 0x20);
    c2 = _mm256_permute2f128_pd(lo01, lo23, 0x31);
    c3 = _mm256_permute2f128_pd(hi01, hi23, 0x31);
  }
  // The same, for reads that are many per sample: one way serves both here.
  template <class Row> [[gnu::always_inline]] static void ColumnsByQuarters(Row row, V& c0, V& c1, V& c2, V& c3)
  {
    Columns(row, c0, c1, c2, c3);
  }
  // The same from indexes already stored, as reads of several arrays at one position share them.
  [[gnu::always_inline]] static V CubicAt(const double* array, const int32_t* at, V t)
  {
    V y0, y1, y2, y3;
    Columns([&](int i) { return array + at[i]; }, y0, y1, y2, y3);
    return tonwell_sinlut::CatmullRomPoints(y0, y1, y2, y3, t);
  }
  // The same at whole-number indices held as doubles.
  static V CubicAt(const double* array, V index, V t) { return CubicAt(array, _mm256_cvttpd_epi32(index), t); }
  static V Trunc(V x) { return _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(x)); }
  // The same for x from +0 up (where rounding toward 0 gives no -0), in one step and without conversions.
  static V TruncPositive(V x) { return _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
  // Each lane's x (0 <= x < 2^31) rounded toward 0, stored as the indexes CubicAt reads; times 2^Shift where a read
  // steps over records of 2^Shift doubles (the product within an int32).
  template <int Shift = 0> static void TruncTo(int32_t* at, V x)
  {
    __m128i index = _mm256_cvttpd_epi32(x);
    if constexpr (Shift > 0) index = _mm_slli_epi32(index, Shift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), index);
  }
  // The same plus each lane's offset, added as integers.
  static void TruncAddTo(int32_t* at, V x, const int32_t* offset)
  {
    const __m128i sum =
        _mm_add_epi32(_mm256_cvttpd_epi32(x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(offset)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), sum);
  }
  // The entries of array at whole-number indices held as doubles. The masked form, every lane kept, starts from
  // zeros rather than the unmasked one's undefined vector, which GCC 12 reports as read uninitialised.
  static V Gather(const double* array, V index)
  {
    return _mm256_mask_i32gather_pd(Zero(), array, _mm256_cvttpd_epi32(index),
                                    _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
  }
  static V Fraction(V x) { return x - _mm256_floor_pd(x); }
  // The cosine-table read of four lanes: the same index, fraction and cubic as the scalar reader. Phases whose
  // scaled value does not fit an int32 (or is not finite) take the scalar reader lane by lane.
  static V CosTab(const LaneBlock& b, V phase)
  {
    using tonwell_sinlut::kSize;
    const V x = phase * static_cast<double>(kSize);
    if (Mask(Lt(Abs(x), Set1(2147483647.0))) != kAll) [[unlikely]]
    {
      alignas(32) double p[kWidth];
      Store(p, phase);
      for (double& v : p) v = b.cosScalar(b.lut, v);
      return Load(p);
    }
    // The cubic starting at the point comes whole from the table of cubics, four doubles per point.
    const V k = _mm256_floor_pd(x);
    const __m128i index = _mm_and_si128(_mm256_cvttpd_epi32(k), _mm_set1_epi32(kSize - 1));
    alignas(16) int32_t at[kWidth];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_slli_epi32(index, 2));
    V a, bb, c, y1;
    Columns([&](int i) { return b.cosCubics + at[i]; }, a, bb, c, y1);
    return tonwell_sinlut::CatmullRomAt(a, bb, c, y1, x - k);
  }
  // CosTab's steps for N vectors of lanes side by side, from their phases scaled to table points (x, every lane
  // within the fast path) into out: reads of chains that do not wait on one another go out together.
  template <int N> [[gnu::always_inline]] static void CosTabsScaled(const LaneBlock& b, const V (&x)[N], V (&out)[N])
  {
    using tonwell_sinlut::kSize;
    V k[N];
    alignas(16) int32_t at[N][kWidth];
    for (int i = 0; i < N; ++i)
    {
      k[i] = _mm256_floor_pd(x[i]);
      const __m128i index = _mm_and_si128(_mm256_cvttpd_epi32(k[i]), _mm_set1_epi32(kSize - 1));
      _mm_store_si128(reinterpret_cast<__m128i*>(at[i]), _mm_slli_epi32(index, 2));
    }
    V a[N], bb[N], c[N], y1[N];
    for (int i = 0; i < N; ++i) Columns([&](int l) { return b.cosCubics + at[i][l]; }, a[i], bb[i], c[i], y1[i]);
    for (int i = 0; i < N; ++i) out[i] = tonwell_sinlut::CatmullRomAt(a[i], bb[i], c[i], y1[i], x[i] - k[i]);
  }
};
} // namespace

void RenderLanesAvx2(LaneBlock& block)
{
  RenderChunk<Avx2Ops>(block);
}

int AdvanceEnvelopesAvx2(LaneBlock& block, int q, int lane, int from)
{
  return AdvanceEnvelopeLanes<Avx2Ops>(block, q, lane, from);
}

void LevelGainsAvx2(const double* levelDb, double* gains, int count)
{
  levelgain::Gains<Avx2Ops>(levelDb, gains, count);
}
} // namespace voicelanes
