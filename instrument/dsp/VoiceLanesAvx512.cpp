// The lane kernel for AVX-512: eight voices per register. Built with AVX-512 (F, DQ, VL) enabled and no fused
// multiply-add but where one is asked for by name; called only on processors that have it.
#include "instrument/dsp/VoiceLaneEnvelopes.h"
#include "instrument/dsp/VoiceLaneKernel.h"

#include <immintrin.h>

namespace voicelanes
{
namespace
{
// The kernel keeps its lane masks in vectors (all bits set or clear per lane), as the narrower sets do; the
// mask registers are used only inside an operation. Loads and stores are unaligned: the block's rows are
// aligned to 32 bytes, not 64.
//
// Where GCC 12's unmasked intrinsic starts from a deliberately undefined vector, the kernel uses the zero-masked
// form with every lane kept (kKeep): the same instruction, which below full optimisation the compiler does not
// report as reading an uninitialised value.
struct Avx512Ops
{
  static constexpr __mmask8 kKeep = 0xFF;
  using V = __m512d;
  static constexpr int kWidth = 8;
  static constexpr int kAll = 255;
  static V FromMask(__mmask8 m) { return _mm512_castsi512_pd(_mm512_movm_epi64(m)); }
  static __mmask8 ToMask(V v) { return _mm512_movepi64_mask(_mm512_castpd_si512(v)); }
  static V Zero() { return _mm512_setzero_pd(); }
  static V Set1(double x) { return _mm512_set1_pd(x); }
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static V And(V a, V b) { return _mm512_and_pd(a, b); }
  static V Or(V a, V b) { return _mm512_or_pd(a, b); }
  // A comparison's lanes as the mask register it gave: it turns into a vector where one is wanted, and the
  // operations below that take a mask take it as it is, which saves the round trip through a vector.
  struct M
  {
    __mmask8 k;
    operator V() const { return FromMask(k); }
  };
  static M Eq(V a, V b) { return {_mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ)}; }
  static M Neq(V a, V b) { return {_mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ)}; }
  static M Ge(V a, V b) { return {_mm512_cmp_pd_mask(a, b, _CMP_GE_OQ)}; }
  static M Gt(V a, V b) { return {_mm512_cmp_pd_mask(a, b, _CMP_GT_OQ)}; }
  static M Lt(V a, V b) { return {_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ)}; }
  static M Nle(V a, V b) { return {_mm512_cmp_pd_mask(a, b, _CMP_NLE_UQ)}; }
  static int Mask(V v) { return ToMask(v); }
  static int Mask(M m) { return m.k; }
  // Whether every lane of a holds the same bits as b's (a signed zero is not the other zero; a NaN is its bits).
  static bool SameBits(V a, V b)
  {
    return _mm512_cmpeq_epi64_mask(_mm512_castpd_si512(a), _mm512_castpd_si512(b)) == kAll;
  }
  static V Abs(V v) { return _mm512_abs_pd(v); }
  static V LoadFloats(const float* p) { return _mm512_maskz_cvtps_pd(kKeep, _mm256_loadu_ps(p)); }
  static void StoreFloats(float* p, V v) { _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(kKeep, v)); }
  static V Select(V mask, V a, V b) { return _mm512_mask_blend_pd(ToMask(mask), b, a); }
  static V Select(M mask, V a, V b) { return _mm512_mask_blend_pd(mask.k, b, a); }
  static V And(M mask, V v) { return _mm512_maskz_mov_pd(mask.k, v); }
  static V And(V v, M mask) { return _mm512_maskz_mov_pd(mask.k, v); }
  static M And(M a, M b) { return {_kand_mask8(a.k, b.k)}; }
  static M Or(M a, M b) { return {_kor_mask8(a.k, b.k)}; }
  static V Min(V a, V b) { return _mm512_maskz_min_pd(kKeep, a, b); }
  static V Sqrt(V v) { return _mm512_maskz_sqrt_pd(kKeep, v); }
  static V Neg(V v) { return _mm512_xor_pd(v, _mm512_set1_pd(-0.0)); }
  // a x b - c rounded once, asked for by name where only that is meant (the exact error of a product in
  // LevelGain.h); the compiler contracts nothing by itself.
  static V MulSubFused(V a, V b, V c) { return _mm512_maskz_fmsub_pd(kKeep, a, b, c); }
  static __m256i TruncInt(V x) { return _mm512_maskz_cvttpd_epi32(kKeep, x); }
  static V FromInt(__m256i i) { return _mm512_maskz_cvtepi32_pd(kKeep, i); }

  // The four points from each lane's index, as one vector per point, through the cubic at fraction t.
  static V CubicAt(const double* array, __m256i index, V t)
  {
    alignas(32) int32_t at[kWidth];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    V y0, y1, y2, y3;
    Columns([&](int i) { return array + at[i]; }, y0, y1, y2, y3);
    return tonwell_sinlut::CatmullRomPoints(y0, y1, y2, y3, t);
  }
  // The rows of lanes i and j (four doubles each) side by side in one register.
  template <class Row> [[gnu::always_inline]] static V RowPair(Row row, int i, int j)
  {
    return _mm512_maskz_insertf64x4(kKeep, _mm512_castpd256_pd512(_mm256_loadu_pd(row(i))), _mm256_loadu_pd(row(j)), 1);
  }
  // The four doubles from each lane's row (row(i) for lane i), as one vector per column.
  template <class Row> [[gnu::always_inline]] static void Columns(Row row, V& c0, V& c1, V& c2, V& c3)
  {
    // Lanes i and i + 4 side by side in one register, then the columns gathered across the pairs.
    auto pair = [&](int i) { return RowPair(row, i, i + 4); };
    const V p0 = pair(0), p1 = pair(1), p2 = pair(2), p3 = pair(3);
    const V lo01 = _mm512_maskz_unpacklo_pd(kKeep, p0, p1), hi01 = _mm512_maskz_unpackhi_pd(kKeep, p0, p1);
    const V lo23 = _mm512_maskz_unpacklo_pd(kKeep, p2, p3), hi23 = _mm512_maskz_unpackhi_pd(kKeep, p2, p3);
    const __m512i even = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i odd = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    c0 = _mm512_permutex2var_pd(lo01, even, lo23);
    c1 = _mm512_permutex2var_pd(hi01, even, hi23);
    c2 = _mm512_permutex2var_pd(lo01, odd, lo23);
    c3 = _mm512_permutex2var_pd(hi01, odd, hi23);
  }
  // The same columns by fixed patterns that keep no index table in a register and overwrite no operand: lanes i
  // and i + 2 side by side, the pairs unpacked so that each 128-bit quarter holds two neighbouring lanes' values,
  // then the quarters picked into the columns. Its steps take the shuffle units less but a little longer, which
  // pays where many rows are read per sample beside one another (the space tables) and not where each read waits
  // on the one before (the cosine of a plain chain).
  template <class Row> [[gnu::always_inline]] static void ColumnsByQuarters(Row row, V& c0, V& c1, V& c2, V& c3)
  {
    const V p0 = RowPair(row, 0, 2), p1 = RowPair(row, 1, 3), p4 = RowPair(row, 4, 6), p5 = RowPair(row, 5, 7);
    const V lo01 = _mm512_maskz_unpacklo_pd(kKeep, p0, p1), hi01 = _mm512_maskz_unpackhi_pd(kKeep, p0, p1);
    const V lo45 = _mm512_maskz_unpacklo_pd(kKeep, p4, p5), hi45 = _mm512_maskz_unpackhi_pd(kKeep, p4, p5);
    c0 = _mm512_maskz_shuffle_f64x2(kKeep, lo01, lo45, 0x88);
    c1 = _mm512_maskz_shuffle_f64x2(kKeep, hi01, hi45, 0x88);
    c2 = _mm512_maskz_shuffle_f64x2(kKeep, lo01, lo45, 0xDD);
    c3 = _mm512_maskz_shuffle_f64x2(kKeep, hi01, hi45, 0xDD);
  }
  // Eight doubles from each lane's row (row(i) for lane i, 64 bytes), as one vector per column: one load per lane,
  // then lanes paired, the pairs' quarters picked into halves of four lanes, and the halves into the columns.
  template <class Row>
  [[gnu::always_inline]] static void PairColumns(Row row, V& c0, V& c1, V& c2, V& c3, V& c4, V& c5, V& c6, V& c7)
  {
    V r[kWidth];
    for (int i = 0; i < kWidth; ++i) r[i] = _mm512_loadu_pd(row(i));
    // Lanes 2i and 2i + 1: per quarter, columns (0, 2, 4, 6) in lo, (1, 3, 5, 7) in hi.
    V lo[4], hi[4];
    for (int i = 0; i < 4; ++i)
    {
      lo[i] = _mm512_maskz_unpacklo_pd(kKeep, r[2 * i], r[2 * i + 1]);
      hi[i] = _mm512_maskz_unpackhi_pd(kKeep, r[2 * i], r[2 * i + 1]);
    }
    // Lanes 0-3 and 4-7: quarters (columns 0 | 4 | 0 | 4 of lane pairs 01 | 01 | 23 | 23) and so on.
    V q[2][4];
    for (int h = 0; h < 2; ++h)
    {
      q[h][0] = _mm512_maskz_shuffle_f64x2(kKeep, lo[2 * h], lo[2 * h + 1], 0x88);
      q[h][1] = _mm512_maskz_shuffle_f64x2(kKeep, hi[2 * h], hi[2 * h + 1], 0x88);
      q[h][2] = _mm512_maskz_shuffle_f64x2(kKeep, lo[2 * h], lo[2 * h + 1], 0xDD);
      q[h][3] = _mm512_maskz_shuffle_f64x2(kKeep, hi[2 * h], hi[2 * h + 1], 0xDD);
    }
    c0 = _mm512_maskz_shuffle_f64x2(kKeep, q[0][0], q[1][0], 0x88);
    c4 = _mm512_maskz_shuffle_f64x2(kKeep, q[0][0], q[1][0], 0xDD);
    c1 = _mm512_maskz_shuffle_f64x2(kKeep, q[0][1], q[1][1], 0x88);
    c5 = _mm512_maskz_shuffle_f64x2(kKeep, q[0][1], q[1][1], 0xDD);
    c2 = _mm512_maskz_shuffle_f64x2(kKeep, q[0][2], q[1][2], 0x88);
    c6 = _mm512_maskz_shuffle_f64x2(kKeep, q[0][2], q[1][2], 0xDD);
    c3 = _mm512_maskz_shuffle_f64x2(kKeep, q[0][3], q[1][3], 0x88);
    c7 = _mm512_maskz_shuffle_f64x2(kKeep, q[0][3], q[1][3], 0xDD);
  }
  // The same from indexes already stored, as the table reads make them (reads of several arrays at one position
  // share them). The indexes are read back from memory, one load each: left to itself the compiler takes them
  // out of the vector they were stored from, three steps a lane, which crowds the reads' window more than the
  // loads do.
  [[gnu::always_inline]] static V CubicAt(const double* array, const int32_t* at, V t)
  {
    V y0, y1, y2, y3;
    const volatile int32_t* const stored = at;
    Columns([&](int i) { return array + stored[i]; }, y0, y1, y2, y3);
    return tonwell_sinlut::CatmullRomPoints(y0, y1, y2, y3, t);
  }
  // The same at whole-number indices held as doubles.
  static V CubicAt(const double* array, V index, V t) { return CubicAt(array, TruncInt(index), t); }
  static V Trunc(V x) { return FromInt(TruncInt(x)); }
  // The same for x from +0 up (where rounding toward 0 gives no -0), in one step and without conversions.
  static V TruncPositive(V x) { return _mm512_maskz_roundscale_pd(kKeep, x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
  // Each lane's x (0 <= x < 2^31) rounded toward 0, stored as the indexes CubicAt reads; times 2^Shift where a read
  // steps over records of 2^Shift doubles (the product within an int32).
  template <int Shift = 0> static void TruncTo(int32_t* at, V x)
  {
    __m256i index = TruncInt(x);
    if constexpr (Shift > 0) index = _mm256_slli_epi32(index, Shift);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), index);
  }
  // The same plus each lane's offset, added as integers.
  static void TruncAddTo(int32_t* at, V x, const int32_t* offset)
  {
    const __m256i sum = _mm256_add_epi32(TruncInt(x), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), sum);
  }
  // The entries of array at whole-number indices held as doubles.
  static V Gather(const double* array, V index)
  {
    return _mm512_mask_i32gather_pd(Zero(), kKeep, TruncInt(index), array, 8);
  }
  // The entries of a table of 64 at whole-number indices 0 to 63 held as doubles, read from registers: two-table
  // permutes over each quarter, then the quarter the index's upper bits name.
  static V Lookup64(const double* table, V index)
  {
    const __m512i i = _mm512_maskz_cvttpd_epi64(kKeep, index);
    const auto quarter = [&](int at)
    { return _mm512_permutex2var_pd(_mm512_loadu_pd(table + at), i, _mm512_loadu_pd(table + at + 8)); };
    const __mmask8 second = _mm512_test_epi64_mask(i, _mm512_set1_epi64(16));
    const __mmask8 upper = _mm512_test_epi64_mask(i, _mm512_set1_epi64(32));
    return _mm512_mask_blend_pd(upper, _mm512_mask_blend_pd(second, quarter(0), quarter(16)),
                                _mm512_mask_blend_pd(second, quarter(32), quarter(48)));
  }
  // v x 2^k for whole k, exact where the product is a normal number.
  static V ScaleByPowerOfTwo(V v, V k) { return _mm512_maskz_scalef_pd(kKeep, v, k); }
  static V Floor(V x) { return _mm512_maskz_roundscale_pd(kKeep, x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
  static V Fraction(V x) { return x - Floor(x); }
  // The cosine-table read of eight lanes: the same index, fraction and cubic as the scalar reader. Phases
  // whose scaled value does not fit an int32 (or is not finite) take the scalar reader lane by lane.
  static V CosTab(const LaneBlock& b, V phase)
  {
    using tonwell_sinlut::kSize;
    const V x = phase * static_cast<double>(kSize);
    if (_mm512_cmp_pd_mask(Abs(x), Set1(2147483647.0), _CMP_LT_OQ) != kAll) [[unlikely]]
    {
      alignas(64) double p[kWidth];
      Store(p, phase);
      for (double& v : p) v = b.cosScalar(b.lut, v);
      return Load(p);
    }
    // The index is converted rounding down, beside the floor that gives the fraction: one step less before
    // the reads.
    const V k = Floor(x);
    const __m512i index = _mm512_maskz_and_epi64(
        kKeep, _mm512_maskz_cvt_roundpd_epi64(kKeep, x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC),
        _mm512_set1_epi64(kSize - 1));
    // The cubic starting at the point comes whole from the table of cubics, four doubles (32 bytes) per point:
    // each lane's byte offset, 64 bits wide, goes into the address as it is.
    alignas(64) int64_t at[kWidth];
    _mm512_store_si512(at, _mm512_maskz_slli_epi64(kKeep, index, 5));
    const char* const cubics = reinterpret_cast<const char*>(b.cosCubics);
    V a, bb, c, y1;
    Columns([&](int i) { return reinterpret_cast<const double*>(cubics + at[i]); }, a, bb, c, y1);
    return tonwell_sinlut::CatmullRomAt(a, bb, c, y1, x - k);
  }
  // The cosine reads of N vectors of lanes, written to out, from their phases scaled to table points, x, every
  // lane within CosTab's fast path: CosTab's steps, side by side, so that the reads of chains that do not wait on
  // one another are in flight together. Stored: the reads take their offsets back from memory, one load a lane, as
  // the space reads do, which spares the shuffle units three steps a lane where many reads crowd them; else from
  // the vector, which is sooner where each read waits on the one before.
  template <int N, bool Stored = false>
  [[gnu::always_inline]] static void CosTabsScaled(const LaneBlock& b, const V (&x)[N], V (&out)[N])
  {
    using tonwell_sinlut::kSize;
    V k[N];
    alignas(64) int64_t at[N][kWidth];
    for (int i = 0; i < N; ++i)
    {
      k[i] = Floor(x[i]);
      const __m512i index = _mm512_maskz_and_epi64(
          kKeep, _mm512_maskz_cvt_roundpd_epi64(kKeep, x[i], _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC),
          _mm512_set1_epi64(kSize - 1));
      _mm512_store_si512(at[i], _mm512_maskz_slli_epi64(kKeep, index, 5));
    }
    const char* const cubics = reinterpret_cast<const char*>(b.cosCubics);
    V a[N], bb[N], c[N], y1[N];
    for (int i = 0; i < N; ++i)
    {
      const volatile int64_t* const stored = at[i];
      Columns([&](int l) { return reinterpret_cast<const double*>(cubics + (Stored ? stored[l] : at[i][l])); }, a[i],
              bb[i], c[i], y1[i]);
    }
    for (int i = 0; i < N; ++i) out[i] = tonwell_sinlut::CatmullRomAt(a[i], bb[i], c[i], y1[i], x[i] - k[i]);
  }
  // A moving average's ring step (RingExchange) for eight lanes, the first `live` of them read and written:
  // each lane's ring pointer and position make one 64-bit address, so the reads are gathers and the writes
  // scatters. The lanes' rings are apart, so the order across lanes does not matter; within a lane the reads
  // come before the write, as the window of the whole ring reads the sample the write replaces. The next
  // sample is read only where a window shrinks.
  static void RingExchange(float* const* ringsL, float* const* ringsR, const int32_t* write, int live, V length,
                           bool second, V inL, V inR, V (&leaving)[2][2])
  {
    const __mmask8 lanes = static_cast<__mmask8>((1u << live) - 1);
    const __m256i wrap = _mm256_set1_epi32(kSpeedBoxcarLength - 1);
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(write));
    const __m256i first = _mm256_sub_epi32(at, TruncInt(length));
    const __m256i next = _mm256_add_epi32(first, _mm256_set1_epi32(1));
    // The byte offset of a position in a ring of floats, added to the ring's address.
    const auto address = [](const __m512i ring, __m256i position)
    {
      return _mm512_maskz_add_epi64(kKeep, ring,
                                    _mm512_maskz_slli_epi64(kKeep, _mm512_maskz_cvtepi32_epi64(kKeep, position), 2));
    };
    const __m256i readAt[2] = {_mm256_and_si256(first, wrap), _mm256_and_si256(next, wrap)};
    const __m512i rings[2] = {_mm512_maskz_loadu_epi64(lanes, ringsL), _mm512_maskz_loadu_epi64(lanes, ringsR)};
    leaving[1][0] = leaving[1][1] = Zero();
    for (int r = 0; r < (second ? 2 : 1); ++r)
      for (int ch = 0; ch < 2; ++ch)
        leaving[r][ch] = _mm512_maskz_cvtps_pd(
            kKeep, _mm512_mask_i64gather_ps(_mm256_setzero_ps(), lanes, address(rings[ch], readAt[r]), nullptr, 1));
    _mm512_mask_i64scatter_ps(nullptr, lanes, address(rings[0], at), _mm512_maskz_cvtpd_ps(kKeep, inL), 1);
    _mm512_mask_i64scatter_ps(nullptr, lanes, address(rings[1], at), _mm512_maskz_cvtpd_ps(kKeep, inR), 1);
  }
};
} // namespace

void RenderLanesAvx512(LaneBlock& block)
{
  RenderChunk<Avx512Ops>(block);
}

int AdvanceEnvelopesAvx512(LaneBlock& block, int q, int lane, int from)
{
  return AdvanceEnvelopeLanes<Avx512Ops>(block, q, lane, from);
}

void LevelGainsAvx512(const double* levelDb, double* gains, int count)
{
  levelgain::Gains<Avx512Ops>(levelDb, gains, count);
}
} // namespace voicelanes
