// Reading an image file (any format the desktop's image loaders know) into 32-bit pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{
// The file's pixels as 0xAARRGGBB words (not premultiplied), rows top-down; false when it is no readable image.
bool ReadImageFile(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels);
} // namespace platform
