// The run-time choice between the lane kernels.
#include "instrument/dsp/VoiceLanes.h"

namespace voicelanes
{
LaneSet BestLaneSet()
{
  return __builtin_cpu_supports("avx2") ? LaneSet::kAvx2 : LaneSet::kSse2;
}

void RenderLanes(LaneSet set, LaneBlock& block)
{
  if (set == LaneSet::kAvx2)
    RenderLanesAvx2(block);
  else if (set == LaneSet::kSse2)
    RenderLanesSse2(block);
}
} // namespace voicelanes
