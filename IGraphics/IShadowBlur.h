// The drop shadow's blur: a separable Gaussian blur of the alpha bytes of a layer's pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace iplugin::igraphics
{

// The kernel for a blur size in pixels (already scaled, at least 1): k = ceil(blurSize) taps, the first 255.
std::vector<uint32_t> ShadowKernel(float blurSize);

// Blurs the alpha byte (index alphaChannel of each 4-byte pixel) of a w x h image in place, rows first, then
// columns. Neighbours beyond an edge count as absent and the sum is not renormalised, so alpha fades towards the
// layer's edges. flipped: the buffer's rows run bottom-up. Nothing for an empty image or a buffer too small.
void BlurShadowAlpha(std::vector<uint8_t>& pixels, int w, int h, float blurSize, int alphaChannel, bool flipped);

} // namespace iplugin::igraphics
