// Fonts for the editor: the font-file reader, the font records, the loaders and the two process-wide font caches.
//
// A font reaches the editor in two forms at once. The drawing back end registers the font file's bytes and face
// index with its vector drawing context under the font id; the native text field needs a description of the same
// face (family and style, known to fontconfig) and the EM ratio that turns the toolkit's size, measured from
// ascender to descender, into an em size.
//
// Data flow for one font id (driven by the graphics object's LoadFont):
//   1. a loader makes a PlatformFont (a FileFont: from a resource file, from memory, or an installed face found by
//      family and style through fontconfig); null ends the load;
//   2. the back end takes GetFontData (an IFontData: its own copy of the bytes, the face index, names and metrics)
//      and keeps it in sFontCache;
//   3. only then CachePlatformFont stores the font's FontDescriptor with its EM ratio in sFontDescriptorCache and
//      adds a font file to this process's fontconfig fonts, so the native field can name its family.
//
// The reader (IFontInfo) reads TrueType and OpenType files and collections. Every read is bounded by the data: a
// table, record or string that lies outside it makes the face not valid, and so does a face with no em size or no
// ascender-to-descender height. All numbers in a font file are big-endian; table offsets count from the file's
// first byte, in a collection too.
//
// Threads: the main thread. Each cache has its own (recursive) mutex; hold it while using what Find returned.
#pragma once

#include "KIT/KIT_HeapBuf.h"
#include "KIT/KIT_Mutex.h"
#include "KIT/KIT_String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iplugin::igraphics
{

// Names, metrics and table locations of one face of a font file.
class IFontInfo
{
public:
  enum EStringID
  {
    kMacID = 0,     // platform 1, encoding 0, language 0
    kWindowsID = 1, // platform 3, encoding 1, language 1033
  };

  IFontInfo(const void* data, uint32_t size, uint32_t faceIdx);

  // The face was found and has its "head", "name" and "hhea" tables inside the data, an em size and a height.
  bool IsValid() const;

  const KIT_String& GetFamily() const { return mFamily; }
  const KIT_String& GetStyle() const { return mStyle; }
  int16_t GetMacStyle() const { return mMacStyle; }
  uint16_t GetUnitsPerEM() const { return mUnitsPerEM; }
  int16_t GetAscender() const { return mAscender; }
  int16_t GetDescender() const { return mDescender; }
  int16_t GetLineGap() const { return mLineGap; }
  uint32_t GetHeadLocation() const { return mHeadLocation; }
  uint32_t GetNameLocation() const { return mNameLocation; }
  uint32_t GetHheaLocation() const { return mHheaLocation; }
  uint32_t GetFDSCLocation() const { return mFDSCLocation; }

  // unitsPerEm / (ascender - descender): the em size of a font whose ascender-to-descender height is 1. 0 for a
  // face that is not valid.
  double GetHeightEMRatio() const;

  // The name record's string for nameID on that platform, UTF-8; empty when there is none.
  KIT_String GetFontString(int nameID, EStringID which);
  // The Windows string when it is not empty, else the Macintosh one.
  KIT_String SearchFontString(int nameID);

protected:
  // Points the reader at another copy of the same bytes (the data it was made from may go away).
  void Rebase(const void* data);

private:
  bool FindFace(uint32_t faceIdx);
  uint32_t LocateTable(const char* tag, uint32_t minLength);
  bool Inside(uint64_t offset, uint64_t length) const { return offset + length <= mSize; }
  uint16_t U16(uint32_t offset) const;
  uint32_t U32(uint32_t offset) const;

  const uint8_t* mFile = nullptr; // the whole data
  uint32_t mSize = 0;
  const uint8_t* mData = nullptr; // the face's table directory; null when there is no such face
  uint32_t mHeadLocation = 0;
  uint32_t mNameLocation = 0;
  uint32_t mHheaLocation = 0;
  uint32_t mFDSCLocation = 0;
  uint32_t mNameLength = 0;
  bool mInBounds = true; // false once something the face needs lay outside the data
  KIT_String mFamily;
  KIT_String mStyle;
  int16_t mMacStyle = 0;
  uint16_t mUnitsPerEM = 0;
  int16_t mAscender = 0;
  int16_t mDescender = 0;
  int16_t mLineGap = 0;
};

// A face's info together with its own copy of the whole file and its face index: what the drawing back end
// registers and keeps.
class IFontData : public IFontInfo
{
public:
  IFontData(const void* data, int size, int faceIdx);
  IFontData(const IFontData&) = delete;
  IFontData& operator=(const IFontData&) = delete;

  // Bytes present, a face index of 0 or more, and a valid face.
  bool IsValid() const { return GetSize() > 0 && mFaceIdx >= 0 && IFontInfo::IsValid(); }
  const uint8_t* Get() const { return static_cast<const uint8_t*>(mBytes.Get()); }
  int GetSize() const { return mBytes.GetSize(); }
  int GetFaceIdx() const { return mFaceIdx; }

private:
  KIT_HeapBuf mBytes{4096};
  int mFaceIdx;
};

// A font found on the platform, alive only during one load.
class PlatformFont
{
public:
  explicit PlatformFont(bool system) : mSystem(system) {}
  virtual ~PlatformFont() = default;
  PlatformFont(const PlatformFont&) = delete;
  PlatformFont& operator=(const PlatformFont&) = delete;

  // The font file that identifies it to fontconfig; "" for a font from memory.
  virtual const char* GetDescriptor() const = 0;
  virtual std::unique_ptr<IFontData> GetFontData() const = 0;
  bool IsSystem() const { return mSystem; }

  // The first face (0, 1, ...) whose style is styleName, or with an empty styleName the first face that has a
  // style; -1 when the faces run out first.
  static int GetFaceIdx(const void* data, int size, const char* styleName);

private:
  bool mSystem; // found by family and style
};

// A font held as a font file's bytes: a resource file, bytes from memory, or an installed face.
class FileFont : public PlatformFont
{
public:
  // faceIdx: the face of a collection the file's finder named (fontconfig does for installed faces); -1 when
  // none, and the face is then the one whose style is styleName, or the first.
  FileFont(bool system, std::vector<uint8_t> bytes, std::string path, const char* styleName, int faceIdx = -1);
  const char* GetDescriptor() const override { return mPath.c_str(); }
  std::unique_ptr<IFontData> GetFontData() const override;

private:
  std::vector<uint8_t> mBytes;
  std::string mPath;
  KIT_String mStyleName; // "Bold", "Italic" or "Regular" for installed faces, "" otherwise
  int mFaceIdx;
};

// What the native text field is given for a font id: the face's family and style as its names say, the file added
// to this process's fonts ("" for a font from memory) and the EM ratio.
struct FontDescriptor
{
  KIT_String family;
  KIT_String style;
  std::string path;
  int faceIndex = 0;
  double emRatio = 0.0;
};

// A process-wide cache keyed by name and scale, owning its entries. The graphics objects hold its use count; it is
// emptied when the count falls to 0. Lock the mutex around every use.
template <class T> class FontStorage
{
public:
  KIT_Mutex mMutex;

  void Retain() { mUseCount++; }
  void Release()
  {
    if (mUseCount > 0 && --mUseCount == 0) Clear();
  }
  int UseCount() const { return mUseCount; }

  // The key is the name with "-%.1fx" of the scale appended ("Roboto-Regular-1.0x"); scale and name must match too.
  T* Find(const char* name, double scale = 1.0) const
  {
    const size_t hash = Hash(name, scale);
    for (const Entry& e : mEntries)
      if (e.hash == hash && e.scale == scale && e.name == name) return e.data.get();
    return nullptr;
  }
  void Add(std::unique_ptr<T> data, const char* name, double scale = 1.0)
  {
    mEntries.push_back(Entry{Hash(name, scale), name, scale, std::move(data)});
  }
  void Clear() { mEntries.clear(); }
  int Count() const { return (int)mEntries.size(); }

private:
  struct Entry
  {
    size_t hash;
    std::string name;
    double scale;
    std::unique_ptr<T> data;
  };
  static size_t Hash(const char* name, double scale)
  {
    KIT_String key(name);
    key.AppendFormatted(64, "-%.1fx", scale);
    return std::hash<std::string>{}(key.Get());
  }
  std::vector<Entry> mEntries;
  int mUseCount = 0;
};

// The fonts' bytes as registered with the drawing back end, and the descriptors for the native text field.
extern FontStorage<IFontData> sFontCache;
extern FontStorage<FontDescriptor> sFontDescriptorCache;

namespace FontHelpers
{

// Finds a resource file by name and type ("ttf"); answers false when not found. By default the toolkit's resource
// search (a name without an extension gets ".type"); tests put their own in its place.
using ResourceLocator = std::function<bool(const char* name, const char* type, std::string& path)>;
void SetResourceLocator(ResourceLocator locator);

// The three loaders; null when the font is not found or its bytes are not a font this reader knows. A file's
// type is its extension, "ttf" for a name without one.
std::unique_ptr<PlatformFont> LoadPlatformFont(const char* fontID, const char* fileNameOrResID);
std::unique_ptr<PlatformFont> LoadPlatformFont(const char* fontID, const void* data, int size);
// style: 1 bold, 2 italic, anything else regular (the toolkit's text style values).
std::unique_ptr<PlatformFont> LoadPlatformFont(const char* fontID, const char* fontName, int style);

// Stores the font's descriptor for fontID unless one is there (the first stays), and adds its file to this
// process's fontconfig fonts.
void CachePlatformFont(const char* fontID, const PlatformFont& font);

// The descriptor stored for fontID, or null. Entries live until the cache is emptied at use count 0.
FontDescriptor* GetFontDescriptor(const char* fontID);

} // namespace FontHelpers

} // namespace iplugin::igraphics
