// Frame-set and space-table reads and blends of an oscillator.
#include "instrument/dsp/VoiceTables.h"

#include "instrument/dsp/OscillatorFormulas.h"

#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

#include <algorithm>

using tonwell_sinlut::CatmullRom;

double FrameRead(const double* frames, int k, double p)
{
  // p is a fraction of a cycle, scaled here to a position in samples.
  double x = p * kFrameSamples;
  // Nothing wraps here: a p of 1.25 reads sample 0, not the quarter point. The negated test sends
  // a NaN there too, before the cast to int.
  if (!(x >= 0.0 && x < kFrameSamples)) x = 0.0;
  const int i = static_cast<int>(x);
  return CatmullRom(frames + static_cast<size_t>(k) * kFrameStride + i, x - i);
}

double FrameSetRead(const double* frames, double y, double p)
{
  // The set is read backwards: y = 1 is frame 0 and y = 0 the last frame. With five frames, y =
  // 0.375 gives position 2.5, an even mix of frames 2 and 3.
  const double pos = std::clamp((1.0 - y) * (kFrameSetFrames - 1), 0.0, double(kFrameSetFrames - 1));
  const int f = static_cast<int>(pos);
  // On the last frame f2 is that same frame, so the read stays inside the set; its weight w is 0
  // there.
  const int f2 = std::min(f, kFrameSetFrames - 2) + 1;
  const double w = pos - f;
  return (1.0 - w) * FrameRead(frames, f, p) + w * FrameRead(frames, f2, p);
}

void BlendFrameSet(int mode, const double* frames, double ab, double abc, double pL, double pR, double pc,
                   OscReadings& r)
{
  if (frames == nullptr || !WaveModeReadsFrames(mode)) return;
  ab = std::clamp(ab, 0.0, 2.0);
  // Only the table mode lets y pass 1 and so reach the extrapolation below.
  const double y = (mode == kWaveModeTable) ? ab : std::min(ab, 1.0);
  const double z = std::min(y, 1.0);
  // Equal positions read once; an unheard cosine side is not read.
  const double tl = FrameSetRead(frames, z, pL);
  const double tr = pR == pL ? tl : FrameSetRead(frames, z, pR);
  const double tc = r.cosineHeard ? FrameSetRead(frames, z, pc) : 0.0;
  const double cosine = r.cosine;
  if (mode == kWaveModeMorph)
  {
    // Morph: A/B picks the frame, AB/C the blend.
    const double k = std::clamp(abc, 0.0, 2.0);
    // k = 0 keeps the oscillator's reading, 1 gives the table's, and 2 goes as far again beyond
    // it: from 0.2 with a table reading of 0.6, k = 2 gives 1.0.
    r.sineL += k * (tl - r.sineL);
    r.sineR += k * (tr - r.sineR);
    r.cosine += k * (tc - r.cosine);
  }
  else if (y <= 1.0)
  {
    // Here one control both picks the frame and sets the table's share; abc plays no part outside
    // the morph mode.
    r.sineL = (1.0 - z) * r.sineL + z * tl;
    r.sineR = (1.0 - z) * r.sineR + z * tr;
    r.cosine = (1.0 - z) * r.cosine + z * tc;
  }
  else
  {
    // Past 100 % the table is extrapolated away from the cosine readings.
    const double e = y - 1.0;
    // z is 1 here, so the table readings come from frame 0. At y = 1 both branches give tl, so the
    // passage between them has no step.
    r.sineL = tl + e * (tl - r.sineL);
    r.sineR = tr + e * (tr - r.sineR);
    r.cosine = tc + e * (tc - r.cosine);
  }
  // The sums above ran with a cosine table reading of 0, so the reading saved before them is put
  // back.
  if (!r.cosineHeard) r.cosine = cosine;
}

int32_t SpaceStartFrame(int syncMode, uint32_t random, int32_t frames)
{
  if (syncMode == kOscSyncOn || frames < 1) return 0;
  // Starts fall in the first three quarters: 8 frames give a span of 6, so frames 0 to 5. A single
  // frame would give a span of 0 and a division by zero, hence its own case.
  const uint32_t span = (frames == 1) ? 1u : static_cast<uint32_t>((3 * frames) >> 2);
  return static_cast<int32_t>(random % span);
}

int32_t SpaceLoopFrame(int32_t xfade, int32_t frames)
{
  // One frame for each 256 of xfade, at most half the table: with 10 frames, 1024 gives 4 and 2560
  // gives 5.
  return std::clamp(xfade / 256, int32_t{0}, frames / 2);
}

int32_t SpaceNextFrame(int32_t frame, int32_t xfade, int32_t frames)
{
  ++frame;
  // Goes back to the loop frame, not to 0, because the crossfade in SpaceRead has reached exactly
  // that frame when the last one ends.
  return frame >= frames ? SpaceLoopFrame(xfade, frames) : frame;
}

SpaceCursor SpaceCursorAt(int32_t frame, int32_t xfade, int32_t frames, double phase)
{
  SpaceCursor c;
  c.frame = frame;
  c.loop = SpaceLoopFrame(xfade, frames);
  const double at = phase + frame;
  // The fade rises from 0 to 1 over the last loop frames: with 10 frames and a loop of 4 it starts
  // at 6 and is 0.5 at 8. The test of loop also keeps the division from a zero divisor.
  if (c.loop >= 1 && at > frames - c.loop) c.fade = std::min((at - (frames - c.loop)) / c.loop, 1.0);
  return c;
}

namespace
{
// Catmull-Rom reading at sample position y0 of an array of n samples, wrapped once; a position further away
// than one table length (strong phase modulation) reads sample 0.
double ReadWrapped(const double* array, double n, double y0)
{
  double y = y0;
  if (y >= n) y -= n;
  if (y < 0.0) y += n;
  // Also catches a NaN, and a tiny negative position whose sum with n rounds up to n itself.
  if (!(y >= 0.0 && y < n)) y = 0.0;
  const int i = static_cast<int>(y);
  return CatmullRom(array + i, y - i);
}
} // namespace

double SpaceRead(const double* array, int32_t frames, const SpaceCursor& cur, double q)
{
  const double n = static_cast<double>(frames) * kSpaceFrameLength;
  const double y0 = (q + cur.frame) * kSpaceFrameLength;
  const double v = ReadWrapped(array, n, y0);
  if (!(cur.fade > 0.0)) return v;
  // The second reading runs frames - loop behind: with 10 frames and a loop of 4, position 8 is
  // mixed with position 2, and position 10 meets position 4, where the loop goes on.
  const double ahead = ReadWrapped(array, n, y0 - static_cast<double>(frames - cur.loop) * kSpaceFrameLength);
  return v + cur.fade * (ahead - v);
}

void BlendSpaceTable(const SpaceTableView& t, const SpaceCursor& cur, const SpacePositions& q, double ab, double abc,
                     OscReadings& r)
{
  if (!t.Valid()) return;
  using V = SpaceTableView;
  const int32_t f = t.frames;
  const double* aux1 = t.aux[V::kAux1];
  const double* aux2 = t.aux[V::kAux2];
  const double* aux3 = t.aux[V::kAux3];
  const double* aux4 = t.aux[V::kAux4];
  const double* aux5 = t.aux[V::kAux5];

  // Equal positions read once; an unheard cosine side is not read.
  const bool same = q.right == q.left;
  const bool cosine = r.cosineHeard;
  const double mL = SpaceRead(t.main, f, cur, q.left);
  const double mR = same ? mL : SpaceRead(t.main, f, cur, q.right);
  // With aux5 the cosine side has its own array, read at the mid position; without it the main
  // array serves at the cosine position.
  const double e3 = !cosine ? 0.0 : aux5 ? SpaceRead(aux5, f, cur, q.mid) : SpaceRead(t.main, f, cur, q.cosine);
  double aL = 0.0, aR = 0.0, a3 = 0.0;
  if (aux1)
  {
    aL = SpaceRead(aux1, f, cur, q.left);
    aR = same ? aL : SpaceRead(aux1, f, cur, q.right);
    a3 = !cosine ? 0.0 : aux2 ? SpaceRead(aux2, f, cur, q.mid) : SpaceRead(aux1, f, cur, q.cosine);
  }
  const double heldCosine = r.cosine;
  const double s1 = t.scale[V::kScaleMain];
  const double s2 = aux1 ? t.scale[V::kScaleAux1] : 0.0;
  const double s3 = aux5 ? t.scale[V::kScaleAux5] : s1;
  const double s4 = (aux5 && aux2) ? t.scale[V::kScaleAux2] : s2;

  ab = std::clamp(ab, 0.0, 2.0);
  double l1, r1, k1;
  using namespace oscformula;
  if (ab <= 1.0)
  {
    l1 = SpaceBlendUpTo(r.sineL, mL, aL, ab, s1, s2);
    r1 = SpaceBlendUpTo(r.sineR, mR, aR, ab, s1, s2);
    k1 = SpaceBlendUpTo(r.cosine, e3, a3, ab, s3, s4);
  }
  else
  {
    // The two weights add up to 1: an ab of 1.25 gives 0.75 and 0.25.
    const double a = 2.0 - ab, b = ab - 1.0;
    l1 = SpaceBlendPast(r.sineL, mL, aL, a, b, s1, s2);
    r1 = SpaceBlendPast(r.sineR, mR, aR, a, b, s1, s2);
    k1 = SpaceBlendPast(r.cosine, e3, a3, a, b, s3, s4);
  }

  const double k = std::clamp(abc, 0.0, 2.0);
  if (k <= 1.0)
  {
    r.sineL = SpaceMixUpTo(r.sineL, l1, k);
    r.sineR = SpaceMixUpTo(r.sineR, r1, k);
    r.cosine = SpaceMixUpTo(r.cosine, k1, k);
  }
  else
  {
    // Past 1 the oscillator's own reading is no longer passed in; the main table's reading takes
    // its place.
    r.sineL = SpaceMixPast(l1, mL, k);
    r.sineR = SpaceMixPast(r1, mR, k);
    r.cosine = SpaceMixPast(k1, e3, k);
  }

  if (!cosine)
    r.cosine = heldCosine;
  else if (aux3)
  {
    const double c = SpaceRead(aux3, f, cur, q.cosine) * t.scale[V::kScaleAux3];
    const double d = SpaceRead(aux4, f, cur, q.cosine) * t.scale[V::kScaleAux4];
    // d comes in up to ab = 1, then c goes out: 0.5 gives c + 0.5 d, 1.5 gives 0.5 c + d, and 2
    // leaves d alone.
    r.cosine = (ab <= 1.0) ? c + ab * d : (2.0 - ab) * (c + d) + (ab - 1.0) * d;
  }
}
