// Decoding of image files and encoded bytes into RGBA pixels, for the drawing back ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iplugin::igraphics
{

struct DecodedImage
{
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba; // 4 bytes a pixel, rows top-down, not premultiplied; empty when decoding failed
};

// The extensions (without the dot, any case) that DecodeImage reads.
bool ImageExtSupported(const char* ext);
DecodedImage DecodeImageFile(const std::string& path);
DecodedImage DecodeImageBytes(const void* data, int size);

} // namespace iplugin::igraphics
