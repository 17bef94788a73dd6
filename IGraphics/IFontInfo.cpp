// The font-file reader: a face's table directory, its names and metrics, every read bounded by the data.
#include "IGraphics/IGraphicsFonts.h"

#include <cstring>
#include <string>

namespace
{

// The smallest tables that hold every field read from them.
constexpr uint32_t kHeadMinLength = 54;
constexpr uint32_t kHheaMinLength = 36;
constexpr uint32_t kNameMinLength = 6;

// Compares exactly four bytes, so the caller has to make sure that p has four readable bytes
// first.
bool Tag(const uint8_t* p, const char* tag)
{
  return std::memcmp(p, tag, 4) == 0;
}

// Writes cp as one to four bytes, the lead byte carrying the top bits: 0xE9 becomes 0xC3 0xA9.
// Surrogates are not recognised here, so a pair must be joined into one code point before the
// call.
void AppendUtf8(std::string& out, uint32_t cp)
{
  if (cp < 0x80)
    out += (char)cp;
  else if (cp < 0x800)
    out += (char)(0xC0 | (cp >> 6)), out += (char)(0x80 | (cp & 0x3F));
  else if (cp < 0x10000)
    out += (char)(0xE0 | (cp >> 12)), out += (char)(0x80 | ((cp >> 6) & 0x3F)), out += (char)(0x80 | (cp & 0x3F));
  else
    out += (char)(0xF0 | (cp >> 18)), out += (char)(0x80 | ((cp >> 12) & 0x3F)),
        out += (char)(0x80 | ((cp >> 6) & 0x3F)), out += (char)(0x80 | (cp & 0x3F));
}

} // namespace

namespace iplugin::igraphics
{

// The order matters: FindFace sets mData, from which LocateTable finds the directory, and the
// names can be read only once the name table's location and length are known.
IFontInfo::IFontInfo(const void* data, uint32_t size, uint32_t faceIdx)
{
  mFile = static_cast<const uint8_t*>(data);
  mSize = mFile ? size : 0;
  if (!mFile || !FindFace(faceIdx)) return;
  mHeadLocation = LocateTable("head", kHeadMinLength);
  mNameLocation = LocateTable("name", kNameMinLength);
  mHheaLocation = LocateTable("hhea", kHheaMinLength);
  // This table is optional: when it is absent the location is 0 and the face still loads. A record
  // for it that points outside the data clears mInBounds, though, and the face is refused.
  mFDSCLocation = LocateTable("fdsc", 0);
  if (!mHeadLocation || !mNameLocation || !mHheaLocation || !mInBounds) return;
  mUnitsPerEM = U16(mHeadLocation + 18);
  mMacStyle = (int16_t)U16(mHeadLocation + 44);
  // Reading a name can still clear mInBounds after the check above, which is why IsValid tests it
  // again.
  mFamily = SearchFontString(1);
  mStyle = SearchFontString(2);
  mAscender = (int16_t)U16(mHheaLocation + 4);
  mDescender = (int16_t)U16(mHheaLocation + 6);
  mLineGap = (int16_t)U16(mHheaLocation + 8);
}

bool IFontInfo::IsValid() const
{
  // A face without an em size or an ascender-to-descender height cannot be sized: refused like a broken file.
  return mData && mHeadLocation && mNameLocation && mHheaLocation && mInBounds && mUnitsPerEM > 0 &&
         (int32_t)mAscender - (int32_t)mDescender > 0;
}

// The factor that turns a wanted ascender-to-descender height into an em size. With 2048 units per
// em, ascender 1900 and descender -500 it is 2048 / 2400, about 0.853. IsValid has already ruled
// out a zero or negative divisor.
double IFontInfo::GetHeightEMRatio() const
{
  if (!IsValid()) return 0.0;
  return (double)mUnitsPerEM / (double)((int32_t)mAscender - (int32_t)mDescender);
}

// Moves the reader to another copy of the same bytes. The table locations are offsets from the
// file's start and stay right; only mData is a pointer, and it must be moved before mFile is
// overwritten, since its offset is measured from the old start.
void IFontInfo::Rebase(const void* data)
{
  const auto* file = static_cast<const uint8_t*>(data);
  if (mData) mData = file + (mData - mFile);
  mFile = file;
}

// Font files are big-endian, so the first byte is the high one. A read outside the data gives 0
// and does not touch mInBounds.
uint16_t IFontInfo::U16(uint32_t offset) const
{
  if (!Inside(offset, 2)) return 0;
  return (uint16_t)(mFile[offset] << 8 | mFile[offset + 1]);
}

uint32_t IFontInfo::U32(uint32_t offset) const
{
  if (!Inside(offset, 4)) return 0;
  return (uint32_t)mFile[offset] << 24 | (uint32_t)mFile[offset + 1] << 16 | (uint32_t)mFile[offset + 2] << 8 |
         mFile[offset + 3];
}

bool IFontInfo::FindFace(uint32_t faceIdx)
{
  mData = nullptr;
  if (!Inside(0, 4)) return false;
  const uint8_t* p = mFile;
  const bool single = (p[0] == 0 && p[1] == 1 && p[2] == 0 && p[3] == 0) || (p[0] == '1' && !p[1] && !p[2] && !p[3]) ||
                      Tag(p, "OTTO") || Tag(p, "typ1");
  uint32_t dir = 0;
  if (single)
  {
    // A file with one face has no other index to offer, which is also what ends the search in
    // GetFaceIdx.
    if (faceIdx != 0) return false;
  }
  else if (Tag(p, "ttcf"))
  {
    const uint32_t version = U32(4);
    if ((version != 0x00010000 && version != 0x00020000) || !Inside(0, 12)) return false;
    // The offsets of the faces follow a 12-byte header, four bytes each: face 2 has its offset at
    // 12 + 8 = 20. The check is done in 64 bits so that a large index cannot wrap round to a small
    // position.
    if (faceIdx >= U32(8) || !Inside(12 + 4ull * faceIdx, 4)) return false;
    dir = U32(12 + 4 * faceIdx);
  }
  else
    return false;
  if (!Inside(dir, 12)) return false; // the directory's header lies outside the data
  mData = mFile + dir;
  return true;
}

// Returns the table's offset from the start of the file, or 0 when there is none. A table that is
// merely missing leaves mInBounds alone; a broken directory, a table that is too short or one
// outside the data clears it.
uint32_t IFontInfo::LocateTable(const char* tag, uint32_t minLength)
{
  const uint32_t dir = (uint32_t)(mData - mFile);
  const uint32_t numTables = U16(dir + 4);
  for (uint32_t i = 0; i < numTables; i++)
  {
    // Records of 16 bytes follow the directory's 12-byte header, so record 3 starts 60 bytes after
    // dir.
    const uint64_t rec = dir + 12ull + 16ull * i;
    if (!Inside(rec, 16))
    {
      mInBounds = false; // the directory runs past the end of the data
      return 0;
    }
    if (!Tag(mFile + rec, tag)) continue;
    const uint32_t offset = U32((uint32_t)rec + 8), length = U32((uint32_t)rec + 12);
    if (length < minLength || !Inside(offset, length))
    {
      mInBounds = false;
      return 0;
    }
    // GetFontString needs this length to check that the name records fit in their table.
    if (std::strcmp(tag, "name") == 0) mNameLength = length;
    return offset;
  }
  return 0;
}

// Returns the first record that matches nameID in the wanted platform, encoding and language, as
// UTF-8 for the Windows form. The result is empty when nothing matches or the record is out of
// bounds.
KIT_String IFontInfo::GetFontString(int nameID, EStringID which)
{
  KIT_String result;
  const uint32_t n = mNameLocation;
  if (!n) return result;
  const uint32_t count = U16(n + 2), storage = U16(n + 4);
  // A header of 6 bytes and 12 bytes for each record: 20 names need at least 246 bytes.
  if (6ull + 12ull * count > mNameLength)
  {
    mInBounds = false; // the records run past the name table
    return result;
  }
  // Platform 3, encoding 1, language 1033 is Windows Unicode in US English; 1, 0, 0 is Macintosh
  // Roman in English.
  const uint16_t platform = which == kMacID ? 1 : 3, encoding = which == kMacID ? 0 : 1,
                 language = which == kMacID ? 0 : 1033;
  for (uint32_t i = 0; i < count; i++)
  {
    const uint32_t r = n + 6 + 12 * i;
    if (U16(r) != platform || U16(r + 2) != encoding || U16(r + 4) != language || U16(r + 6) != nameID) continue;
    const uint32_t length = U16(r + 8);
    // The string's offset counts from the storage area, which itself counts from the start of the
    // name table.
    const uint64_t start = (uint64_t)n + storage + U16(r + 10);
    if (!Inside(start, length))
    {
      mInBounds = false; // the string lies outside the data
      return result;
    }
    const uint8_t* s = mFile + start;
    if (which == kMacID)
    {
      // These bytes are copied as they stand up to the first zero, without conversion to UTF-8.
      uint32_t len = 0;
      while (len < length && s[len]) len++;
      if (len) result.Set(reinterpret_cast<const char*>(s), (int)len);
      return result;
    }
    std::string utf8;
    // Two bytes make one UTF-16 unit; an odd last byte is ignored.
    const uint32_t units = length / 2;
    for (uint32_t u = 0; u < units; u++)
    {
      uint32_t cp = (uint32_t)(s[2 * u] << 8 | s[2 * u + 1]);
      if (cp >= 0xDC00 && cp <= 0xDFFF) break; // a low surrogate without its high one
      if (cp >= 0xD800 && cp <= 0xDBFF)
      {
        if (u + 1 >= units) break;
        const uint32_t lo = (uint32_t)(s[2 * u + 2] << 8 | s[2 * u + 3]);
        if (lo < 0xDC00 || lo > 0xDFFF) break;
        // Each half of the pair gives ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The low half is then skipped.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        u++;
      }
      if (cp == 0) break; // the string ends at its first zero
      AppendUtf8(utf8, cp);
    }
    result.Set(utf8.c_str());
    return result;
  }
  return result;
}

// Prefers the Windows name and falls back on the Macintosh one when it is empty.
KIT_String IFontInfo::SearchFontString(int nameID)
{
  KIT_String s = GetFontString(nameID, kWindowsID);
  if (s.GetLength() > 0) return s;
  return GetFontString(nameID, kMacID);
}

// The base class parses the caller's bytes before they are copied. A negative face index becomes
// the largest unsigned value, which no face count can exceed, so FindFace refuses it.
IFontData::IFontData(const void* data, int size, int faceIdx)
    : IFontInfo(data, size > 0 ? (uint32_t)size : 0, faceIdx >= 0 ? (uint32_t)faceIdx : 0xFFFFFFFFu), mFaceIdx(faceIdx)
{
  if (!data || size <= 0) return;
  mBytes.Resize(size);
  if (mBytes.GetSize() != size)
  {
    mBytes.Resize(0);
    return;
  }
  std::memcpy(mBytes.Get(), data, size);
  // From here on the reader looks at the object's own copy instead of the caller's data.
  Rebase(mBytes.Get());
}

// Tries the faces in order until one fails to parse, which is how the end of a collection is
// noticed. Without a style name the first face that has one is taken; otherwise the match is
// exact, including case.
int PlatformFont::GetFaceIdx(const void* data, int size, const char* styleName)
{
  if (!data || size <= 0) return -1;
  for (int i = 0;; i++)
  {
    IFontInfo info(data, (uint32_t)size, (uint32_t)i);
    if (!info.IsValid()) return -1;
    if (info.GetStyle().GetLength() == 0) continue;
    if (!styleName || !*styleName) return i;
    if (std::strcmp(info.GetStyle().Get(), styleName) == 0) return i;
  }
}

} // namespace iplugin::igraphics
