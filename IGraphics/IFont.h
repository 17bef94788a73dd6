// PlatformFont: a font the platform found (file bytes, or an installed family), handed to the drawing back end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace iplugin::igraphics
{

// A font as the bytes of its file. The back end reads the glyphs from them; the platform keeps what it needs for
// its own measuring and text entry. Owned by the loading sequence, released when the back end has taken it.
class PlatformFont
{
public:
  explicit PlatformFont(std::vector<uint8_t> bytes, bool isSystem = false) : mBytes(std::move(bytes)), mSystem(isSystem)
  {
  }
  virtual ~PlatformFont() = default;

  const std::vector<uint8_t>& Bytes() const { return mBytes; }
  bool IsSystem() const { return mSystem; }

private:
  std::vector<uint8_t> mBytes;
  bool mSystem;
};

using PlatformFontPtr = std::unique_ptr<PlatformFont>;

} // namespace iplugin::igraphics
