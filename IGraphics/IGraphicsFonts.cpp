// Font loaders (resource file, memory, installed face), the font records they make, and the two font caches.
#include "IGraphics/IGraphicsFonts.h"

#include "IGraphics/IResourceSearch.h"
#include "platform/platform_Fonts.h"

#include <cstring>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace iplugin::igraphics
{

FontStorage<IFontData> sFontCache;
FontStorage<FontDescriptor> sFontDescriptorCache;

namespace
{

// Larger files are not fonts an editor ships; refusing them bounds what one load can allocate.
constexpr std::streamoff kMaxFontFileSize = 64 << 20;

FontHelpers::ResourceLocator& Locator()
{
  static FontHelpers::ResourceLocator locator = [](const char* name, const char* type, std::string& path)
  {
    if (!name || !*name) return false;
    KIT_String found;
    const std::string file = std::strrchr(name, '.') ? std::string(name) : std::string(name) + "." + type;
    if (LocateResource(file.c_str(), type, found) != EResourceLocation::AbsolutePath) return false;
    struct stat st;
    if (stat(found.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    path = found.Get();
    return true;
  };
  return locator;
}

bool ReadFontFile(const std::string& path, std::vector<uint8_t>& bytes)
{
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kMaxFontFileSize) return false;
  in.seekg(0);
  bytes.resize((size_t)size);
  return (bool)in.read(reinterpret_cast<char*>(bytes.data()), size);
}

// The bytes are a font this reader knows when their first face is valid.
bool UsableFont(const std::vector<uint8_t>& bytes)
{
  return IFontInfo(bytes.data(), (uint32_t)bytes.size(), 0).IsValid();
}

} // namespace

FileFont::FileFont(bool system, std::vector<uint8_t> bytes, std::string path, const char* styleName, int faceIdx)
    : PlatformFont(system), mBytes(std::move(bytes)), mPath(std::move(path)), mStyleName(styleName), mFaceIdx(faceIdx)
{
}

std::unique_ptr<IFontData> FileFont::GetFontData() const
{
  const int size = (int)mBytes.size();
  int faceIdx = 0;
  // The face the finder named wins: in a collection of several families the first face of a style may be another
  // family's.
  if (mFaceIdx >= 0)
    faceIdx = mFaceIdx;
  else if (mStyleName.GetLength() > 0)
    faceIdx = GetFaceIdx(mBytes.data(), size, mStyleName.Get());
  return std::make_unique<IFontData>(mBytes.data(), size, faceIdx);
}

namespace FontHelpers
{

void SetResourceLocator(ResourceLocator locator)
{
  if (locator) Locator() = std::move(locator);
}

std::unique_ptr<PlatformFont> LoadPlatformFont(const char* fontID, const char* fileNameOrResID)
{
  (void)fontID;
  std::string path;
  std::vector<uint8_t> bytes;
  if (!fileNameOrResID) return nullptr;
  const char* dot = std::strrchr(fileNameOrResID, '.');
  const std::string type = dot && dot[1] && !std::strchr(dot, '/') ? dot + 1 : "ttf";
  if (!Locator()(fileNameOrResID, type.c_str(), path)) return nullptr;
  if (!ReadFontFile(path, bytes) || !UsableFont(bytes)) return nullptr;
  return std::make_unique<FileFont>(false, std::move(bytes), std::move(path), "");
}

std::unique_ptr<PlatformFont> LoadPlatformFont(const char* fontID, const void* data, int size)
{
  (void)fontID;
  if (!data || size <= 0) return nullptr;
  const auto* p = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> bytes(p, p + size);
  if (!UsableFont(bytes)) return nullptr;
  return std::make_unique<FileFont>(false, std::move(bytes), std::string(), "");
}

std::unique_ptr<PlatformFont> LoadPlatformFont(const char* fontID, const char* fontName, int style)
{
  (void)fontID;
  if (!fontName) return nullptr;
  const char* styleName = style == 1 ? "Bold" : style == 2 ? "Italic" : "Regular";
  // The first installed face, in fontconfig's order, whose file can be read.
  for (const platform::InstalledFace& face : platform::FindInstalledFaces(fontName, styleName))
  {
    std::vector<uint8_t> bytes;
    if (ReadFontFile(face.path, bytes))
      return std::make_unique<FileFont>(true, std::move(bytes), face.path, styleName, face.index);
  }
  return nullptr;
}

void CachePlatformFont(const char* fontID, const PlatformFont& font)
{
  KIT_MutexLock lock(&sFontDescriptorCache.mMutex);
  std::unique_ptr<IFontData> data = font.GetFontData();
  if (!fontID || sFontDescriptorCache.Find(fontID)) return; // the first descriptor stays
  auto desc = std::make_unique<FontDescriptor>();
  desc->family = data->GetFamily();
  desc->style = data->GetStyle();
  desc->path = font.GetDescriptor();
  desc->faceIndex = data->GetFaceIdx();
  desc->emRatio = data->GetHeightEMRatio();
  // An installed face is known to fontconfig already; a file the editor brings is made known for the native field.
  if (!font.IsSystem() && !desc->path.empty()) platform::AddApplicationFontFile(desc->path);
  sFontDescriptorCache.Add(std::move(desc), fontID);
}

FontDescriptor* GetFontDescriptor(const char* fontID)
{
  KIT_MutexLock lock(&sFontDescriptorCache.mMutex);
  return fontID ? sFontDescriptorCache.Find(fontID) : nullptr;
}

} // namespace FontHelpers

} // namespace iplugin::igraphics
