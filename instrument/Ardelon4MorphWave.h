// The morph outline and its rendering into one cycle of samples.
//
// A morph frame is a trapezoid outline through ten corners whose levels are fixed by position (0, 0, +1, +1, 0,
// 0, -1, -1, 0, 0) and whose x positions (0..1, in order) are free; a rounding of 0..1 replaces the inner corners
// by fillets, and rounding above 1 (up to 2) also smooths the rendered cycle. The editor renders a picture in
// single precision, the morph baker renders frame sets in double precision; both use these pure functions on any
// thread. Non-finite positions or rounding read as the default record's values.
#pragma once

#include <algorithm>
#include <cmath>

#include "instrument/sound/Ardelon4CurveHandles.h"
#include "instrument/Ardelon4TableBuilders.h"

constexpr int kMorphOutlineMaxPoints = 140; // room for 1 + 8 x 17 + 1 = 138 outline vertices

// Writes the outline's vertices (x ascending 0..1, y -1..1) into outX/outY and returns their count.
int BuildMorphOutline(const float* x, float rounding, float* outX, float* outY);

// Renders the outline of the ten positions x and the rounding into count samples at phases i / count; scratch
// holds count samples for the smoothing passes.
template <typename T> void RenderMorphWave(const float* x, float rounding, T* out, T* scratch, int count)
{
  if (!x || !out || count < 1) return;
  MorphPoints rec;
  std::copy(x, x + MorphPoints::kCorners, rec.x);
  rec.rounding = rounding;
  rec = FiniteHandles(rec);

  float px[kMorphOutlineMaxPoints];
  float py[kMorphOutlineMaxPoints];
  const int n = BuildMorphOutline(rec.x, rec.rounding, px, py);
  int seg = 0;
  for (int i = 0; i < count; ++i)
  {
    const float g = static_cast<float>(i) / static_cast<float>(count);
    while (seg < n - 2 && g > px[seg + 1]) ++seg;
    const float span = px[seg + 1] - px[seg];
    // A vertical step takes the level of its end vertex.
    const float s = span > 1e-6f ? std::clamp((g - px[seg]) / span, 0.0f, 1.0f) : 1.0f;
    const float v = py[seg] + (py[seg + 1] - py[seg]) * s;
    out[i] = std::isfinite(v) ? static_cast<T>(v) : T(0);
  }

  if (!(rec.rounding > 1.0f) || !scratch) return;
  const int h = static_cast<int>(std::min(rec.rounding - 1.0f, 1.0f) * static_cast<float>(count) * 0.125f);
  if (h < 1) return;
  auto wrap = [count](int i) { return ((i % count) + count) % count; };
  for (int pass = 0; pass < 2; ++pass)
  {
    double sum = 0.0;
    for (int k = -h; k <= h; ++k) sum += out[wrap(k)];
    for (int i = 0; i < count; ++i)
    {
      scratch[i] = static_cast<T>(sum / (2 * h + 1));
      sum += static_cast<double>(out[wrap(i + h + 1)]) - static_cast<double>(out[wrap(i - h)]);
    }
    std::copy(scratch, scratch + count, out);
  }
}
