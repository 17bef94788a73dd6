// The drop shadow's separable blur, each pass writing transposed so that both read their input row by row.
#include "IGraphics/IShadowBlur.h"

#include <algorithm>
#include <cmath>

namespace iplugin::igraphics
{

std::vector<uint32_t> ShadowKernel(float blurSize)
{
  blurSize = std::max(1.0f, blurSize);
  const int k = static_cast<int>(std::ceil(blurSize));
  const float c = 4.5f / (blurSize * blurSize);
  std::vector<uint32_t> kernel(static_cast<size_t>(k));
  for (int i = 0; i < k; ++i)
    kernel[size_t(i)] = static_cast<uint32_t>(std::floor(255.0f * std::exp(-static_cast<float>(i * i) * c) + 0.5f));
  return kernel;
}

namespace
{
// One pass: row r of src (n values apart by 4 bytes) blurred into column r of dst (rows of `rows` pixels).
void BlurPass(const uint8_t* src, uint8_t* dst, int n, int rows, const std::vector<uint32_t>& kernel, uint32_t norm,
              int alpha, bool flipped)
{
  const int k = static_cast<int>(kernel.size());
  for (int r = 0; r < rows; ++r)
  {
    const int srcRow = flipped ? rows - 1 - r : r;
    const uint8_t* in = src + size_t(srcRow) * size_t(n) * 4 + size_t(alpha);
    for (int j = 0; j < n; ++j)
    {
      uint32_t sum = kernel[0] * in[size_t(j) * 4];
      for (int m = 1; m < k; ++m)
      {
        if (j - m >= 0) sum += kernel[size_t(m)] * in[size_t(j - m) * 4];
        if (j + m < n) sum += kernel[size_t(m)] * in[size_t(j + m) * 4];
      }
      dst[(size_t(j) * size_t(rows) + size_t(r)) * 4 + size_t(alpha)] =
          static_cast<uint8_t>(std::min(255u, sum / norm));
    }
  }
}
} // namespace

void BlurShadowAlpha(std::vector<uint8_t>& pixels, int w, int h, float blurSize, int alphaChannel, bool flipped)
{
  if (w <= 0 || h <= 0 || alphaChannel < 0 || alphaChannel > 3 || pixels.size() < size_t(w) * size_t(h) * 4) return;
  const std::vector<uint32_t> kernel = ShadowKernel(blurSize);
  uint32_t norm = kernel[0];
  for (size_t i = 1; i < kernel.size(); ++i) norm += 2 * kernel[i];
  std::vector<uint8_t> transposed(pixels.size());
  // Rows of the layer into columns of the transposed image, then back; a flipped buffer is read bottom row first
  // so that the result lies top-down.
  BlurPass(pixels.data(), transposed.data(), w, h, kernel, norm, alphaChannel, flipped);
  BlurPass(transposed.data(), pixels.data(), h, w, kernel, norm, alphaChannel, false);
}

} // namespace iplugin::igraphics
