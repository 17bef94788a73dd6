// The lane kernel for SSE2: two voices per register.
#include "instrument/dsp/PairLanes.h"
#include "instrument/dsp/VoiceLaneEnvelopes.h"
#include "instrument/dsp/VoiceLaneKernel.h"

namespace voicelanes
{
namespace
{
struct Sse2Ops
{
  using V = __m128d;
  static constexpr int kWidth = 2;
  static constexpr int kAll = 3;
  static V Zero() { return _mm_setzero_pd(); }
  static V Set1(double x) { return _mm_set1_pd(x); }
  static V Load(const double* p) { return _mm_load_pd(p); }
  static void Store(double* p, V v) { _mm_store_pd(p, v); }
  static V And(V a, V b) { return _mm_and_pd(a, b); }
  static V Or(V a, V b) { return _mm_or_pd(a, b); }
  static V Eq(V a, V b) { return _mm_cmpeq_pd(a, b); }
  static V Neq(V a, V b) { return _mm_cmpneq_pd(a, b); }
  static V Ge(V a, V b) { return _mm_cmpge_pd(a, b); }
  static V Gt(V a, V b) { return _mm_cmpgt_pd(a, b); }
  static V Lt(V a, V b) { return _mm_cmplt_pd(a, b); }
  static int Mask(V v) { return _mm_movemask_pd(v); }
  static V Abs(V v) { return pairlanes::Abs(v); }
  static V Select(V mask, V a, V b) { return pairlanes::Select(mask, a, b); }
  static V Nle(V a, V b) { return _mm_cmpnle_pd(a, b); }
  static V Min(V a, V b) { return _mm_min_pd(a, b); }
  static V Sqrt(V v) { return _mm_sqrt_pd(v); }
  static V Neg(V v) { return _mm_xor_pd(v, _mm_set1_pd(-0.0)); }
  static V CosTab(const LaneBlock& b, V phase) { return pairlanes::CosTab(b.lut, phase); }
  static V Trunc(V x) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(x)); }
  static V TruncPositive(V x) { return Trunc(x); }
  // The entries of array at whole-number indices held as doubles.
  static V Gather(const double* array, V index)
  {
    const __m128i i = _mm_cvttpd_epi32(index);
    return _mm_setr_pd(array[_mm_cvtsi128_si32(i)], array[_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1))]);
  }
  // x - floor(x), with the scalar result's +0 for whole numbers; values beyond an int32 lane by lane.
  static V Fraction(V x)
  {
    if (Mask(Lt(Abs(x), Set1(2147483647.0))) != kAll)
    {
      alignas(16) double v[kWidth];
      Store(v, x);
      for (double& e : v) e = e - std::floor(e);
      return Load(v);
    }
    const V whole = Trunc(x);
    return (x - (whole - And(Lt(x, whole), Set1(1.0)))) + Zero();
  }
  // The four-point cubic of each lane at whole-number indices held as doubles, with fraction t.
  static V CubicAt(const double* array, V whole, V t)
  {
    alignas(8) int32_t at[kWidth];
    TruncTo(at, whole);
    return CubicAt(array, at, t);
  }
  // Each lane's x (0 <= x < 2^31) rounded toward 0, stored as the indexes CubicAt reads; times 2^Shift where a read
  // steps over records of 2^Shift doubles (the product within an int32).
  template <int Shift = 0> static void TruncTo(int32_t* at, V x)
  {
    const __m128i index = _mm_cvttpd_epi32(x);
    at[0] = _mm_cvtsi128_si32(index) << Shift;
    at[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)) << Shift;
  }
  // The same plus each lane's offset, added as integers.
  static void TruncAddTo(int32_t* at, V x, const int32_t* offset)
  {
    TruncTo(at, x);
    at[0] += offset[0];
    at[1] += offset[1];
  }
  // The four doubles from each lane's row (row(i) for lane i), as one vector per column.
  template <class Row> [[gnu::always_inline]] static void Columns(Row row, V& c0, V& c1, V& c2, V& c3)
  {
    const double* a = row(0);
    const double* b = row(1);
    const V a01 = _mm_loadu_pd(a), a23 = _mm_loadu_pd(a + 2);
    const V b01 = _mm_loadu_pd(b), b23 = _mm_loadu_pd(b + 2);
    c0 = _mm_unpacklo_pd(a01, b01);
    c1 = _mm_unpackhi_pd(a01, b01);
    c2 = _mm_unpacklo_pd(a23, b23);
    c3 = _mm_unpackhi_pd(a23, b23);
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
};
} // namespace

void RenderLanesSse2(LaneBlock& block)
{
  RenderChunk<Sse2Ops>(block);
}

int AdvanceEnvelopesSse2(LaneBlock& block, int q, int lane, int from)
{
  return AdvanceEnvelopeLanes<Sse2Ops>(block, q, lane, from);
}

void LevelGainsSse2(const double* levelDb, double* gains, int count)
{
  levelgain::Gains<Sse2Ops>(levelDb, gains, count);
}
} // namespace voicelanes
