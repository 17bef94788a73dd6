// The amplitude and phase matrices: cell shaping and the per-destination rows.
#include "instrument/dsp/ModMatrices.h"

#include <algorithm>
#include <cmath>

PhaseModulation PhaseMatrixRow(const double* amounts, const uint8_t* modes, double fm, const MatrixSources& src)
{
  PhaseModulation pm;
  for (int c = 0; c < kMasterColumn; ++c)
  {
    const double r = amounts[c] * fm;
    if (r == 0.0) continue;
    const int mode = modes[c];
    if (src.isLFO[c])
    {
      // The LFO's sine part bends the frequency; its cosine part pushes the two channels apart.
      pm.freq += PhaseCellShape(mode, src.lfoSine[c]) * r;
      const double y = r * PhaseCellShape(mode, src.lfoCos[c]);
      pm.u0 += y;
      pm.u1 -= y;
    }
    else
    {
      pm.u0 += r * PhaseCellShape(mode, src.outL[c]);
      pm.u1 += r * PhaseCellShape(mode, src.outR[c]);
    }
  }
  const double r = amounts[kMasterColumn] * fm;
  if (r != 0.0)
  {
    pm.u0 += r * PhaseCellShape(modes[kMasterColumn], src.sumL);
    pm.u1 += r * PhaseCellShape(modes[kMasterColumn], src.sumR);
  }
  return pm;
}

void AmpMatrixRow(const double* amounts, const uint8_t* modes, double am, const MatrixSources& src, double& left,
                  double& right)
{
  for (int c = 0; c <= kMasterColumn; ++c)
  {
    const double w = std::clamp(amounts[c] * am, -1.0, 1.0);
    if (w == 0.0) continue;
    const double xl = (c < kMasterColumn) ? src.outL[c] : src.sumL;
    const double xr = (c < kMasterColumn) ? src.outR[c] : src.sumR;
    left *= AmpCellFactor(modes[c], w, xl, left);
    right *= AmpCellFactor(modes[c], w, xr, right);
  }
}
