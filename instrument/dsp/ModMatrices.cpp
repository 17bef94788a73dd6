// The amplitude and phase matrices: cell shaping and the per-destination rows.
#include "instrument/dsp/ModMatrices.h"

#include <algorithm>
#include <cmath>

namespace
{
// A phase row, shape(c, v) giving cell c's shape of the source value v.
template <typename Shape>
inline PhaseModulation PhaseRow(const double* amounts, double fm, const MatrixSources& src, Shape shape)
{
  PhaseModulation pm;
  for (int c = 0; c < kMasterColumn; ++c)
  {
    const double r = amounts[c] * fm;
    // An unused cell reads no source at all, so a NaN or infinity there cannot leak in through a
    // product with 0.
    if (r == 0.0) continue;
    if (src.isLFO[c])
    {
      // The LFO's sine part bends the frequency; its cosine part pushes the two channels apart.
      pm.freq += shape(c, src.lfoSine[c]) * r;
      // Equal and opposite offsets leave the mean of u0 and u1 unchanged, so this part does not
      // move the cosine-phase reading.
      const double y = r * shape(c, src.lfoCos[c]);
      pm.u0 += y;
      pm.u1 -= y;
    }
    else
    {
      // An audio source keeps its channels apart and leaves freq alone.
      pm.u0 += r * shape(c, src.outL[c]);
      pm.u1 += r * shape(c, src.outR[c]);
    }
  }
  // The master column stands outside the loop because the source arrays, isLFO included, hold six
  // entries and have none for it.
  const double r = amounts[kMasterColumn] * fm;
  if (r != 0.0)
  {
    pm.u0 += r * shape(kMasterColumn, src.sumL);
    pm.u1 += r * shape(kMasterColumn, src.sumR);
  }
  return pm;
}
} // namespace

PhaseModulation PhaseMatrixRow(const double* amounts, const uint8_t* modes, double fm, const MatrixSources& src)
{
  return PhaseRow(amounts, fm, src, [modes](int c, double v) { return PhaseCellShape(modes[c], v); });
}

PhaseModulation PhaseMatrixRowSwitching(const double* amounts, const uint8_t* modes, const uint8_t* leftModes, double w,
                                        double fm, const MatrixSources& src)
{
  return PhaseRow(amounts, fm, src,
                  [=](int c, double v)
                  {
                    const double now = PhaseCellShape(modes[c], v);
                    if (modes[c] == leftModes[c]) return now;
                    const double was = PhaseCellShape(leftModes[c], v);
                    // Shaped values are blended, since mode numbers have nothing between them.
                    // Going from x1 to x10 with v 0.5 and w 0.25 gives 0.5 + 0.25 * 4.5 = 1.625.
                    return was + w * (now - was);
                  });
}

namespace
{
// A row of cells, factor(c, W, x, v) giving cell c's factor.
template <typename Factor>
inline void AmpRow(const double* amounts, double am, const MatrixSources& src, double& left, double& right,
                   Factor factor)
{
  for (int c = 0; c <= kMasterColumn; ++c)
  {
    // The AM master can reach 2, so 0.8 could become 1.6; the clamp keeps W in the range
    // AmpCellFactor needs, where 1 - |W| is not negative.
    const double w = std::clamp(amounts[c] * am, -1.0, 1.0);
    if (w == 0.0) continue;
    const double xl = (c < kMasterColumn) ? src.outL[c] : src.sumL;
    const double xr = (c < kMasterColumn) ? src.outR[c] : src.sumR;
    // The factor sees the product of the cells before it. Pong tests that value's sign, which an
    // earlier Ring cell may have flipped, so the column order is part of the result.
    left *= factor(c, w, xl, left);
    right *= factor(c, w, xr, right);
  }
}
} // namespace

void AmpMatrixRow(const double* amounts, const uint8_t* modes, double am, const MatrixSources& src, double& left,
                  double& right)
{
  AmpRow(amounts, am, src, left, right,
         [modes](int c, double W, double x, double v) { return AmpCellFactor(modes[c], W, x, v); });
}

void AmpMatrixRowSwitching(const double* amounts, const uint8_t* modes, const uint8_t* leftModes, double w, double am,
                           const MatrixSources& src, double& left, double& right)
{
  AmpRow(amounts, am, src, left, right,
         [=](int c, double W, double x, double v)
         {
           const double now = AmpCellFactor(modes[c], W, x, v);
           if (modes[c] == leftModes[c]) return now;
           const double was = AmpCellFactor(leftModes[c], W, x, v);
           // Both factors come from the same running value, and only their blend multiplies it.
           // From AM to Ring with W 1, x -0.5 and w 0.25, 0.5 moves toward -0.5 and gives 0.25.
           return was + w * (now - was);
         });
}
