// The lane kernel for SSE2: two voices per register.
#include "instrument/dsp/PairLanes.h"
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
  static V CosTab(const LaneBlock& b, V phase) { return pairlanes::CosTab(b.lut, phase); }
};
} // namespace

void RenderLanesSse2(LaneBlock& block)
{
  RenderChunk<Sse2Ops>(block);
}
} // namespace voicelanes
