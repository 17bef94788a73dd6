// The font reader on built and real font files (bounded reads included), the loaders, and the font caches.
#include "IGraphics/IGraphicsFonts.h"
#include "platform/platform_Fonts.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// Fontconfig keeps its configuration and the character sets of scanned fonts for the life of the process; the leak
// checker would report them at exit. They are the system library's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
  // LeakSanitizer calls this hook by its plain C name, hence the extern "C". The pattern drops
  // leak reports whose stack passes through the fontconfig library and leaves the others in force.
  return "leak:libfontconfig.so\n";
}

namespace
{

using namespace iplugin::igraphics;

// Used as the real font by the tests that need one, with expectations taken from it: family
// "DejaVu Sans", style "Book" and its metrics. Another file here would need those changed as well.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector and no error, so a caller that indexes the
// result has to check it first.
Bytes ReadFile(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Font files are big-endian, so the high byte goes first and bits above the low 16 are dropped:
// -500 passed as uint16_t is 0xFE0C and is stored as FE 0C. The buffer must already reach past at
// + 1, as nothing here grows it.
void Put16(Bytes& b, size_t at, uint32_t v)
{
  b[at] = (uint8_t)(v >> 8), b[at + 1] = (uint8_t)v;
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
  Put16(b, at, v >> 16), Put16(b, at + 2, v & 0xFFFF);
}

// One face of a built font file: only the tables the reader looks at.
struct Face
{
  // The defaults describe a valid face, so a test changes just the field it is about.
  std::u16string family = u"Test";
  std::u16string style = u"Regular";
  std::string macFamily; // a Macintosh family record when not empty
  uint16_t unitsPerEm = 2048;
  int16_t ascender = 1900, descender = -500, lineGap = 0;
  // When false the table is left out of the file altogether, not written with zeros.
  bool hhea = true;
};

// Builds a "name" table: a 6-byte header, one 12-byte record per string, then the strings
// themselves. The format field at offset 0 stays zero.
Bytes NameTable(const Face& f)
{
  struct Rec
  {
    uint16_t platform, encoding, language, id;
    Bytes text;
  };
  // Writes each UTF-16 unit high byte first. Surrogates are copied as they stand, so a test can
  // put a broken pair into the file.
  auto utf16 = [](const std::u16string& s)
  {
    Bytes b;
    for (char16_t c : s) b.push_back((uint8_t)(c >> 8)), b.push_back((uint8_t)c);
    return b;
  };
  std::vector<Rec> recs;
  if (!f.macFamily.empty()) recs.push_back({1, 0, 0, 1, Bytes(f.macFamily.begin(), f.macFamily.end())});
  // Platform 3, encoding 1 and language 1033 mark Windows Unicode strings in US English. Name id 1
  // is the family and 2 the style.
  recs.push_back({3, 1, 1033, 1, utf16(f.family)});
  recs.push_back({3, 1, 1033, 2, utf16(f.style)});
  // Where the strings begin, right after the records: two records give 6 + 24 = 30. The table
  // starts at exactly this size, and the strings are appended behind it.
  const size_t storage = 6 + 12 * recs.size();
  Bytes t(storage);
  Put16(t, 2, (uint32_t)recs.size());
  Put16(t, 4, (uint32_t)storage);
  for (size_t i = 0; i < recs.size(); i++)
  {
    const size_t r = 6 + 12 * i;
    Put16(t, r, recs[i].platform), Put16(t, r + 2, recs[i].encoding), Put16(t, r + 4, recs[i].language);
    Put16(t, r + 6, recs[i].id), Put16(t, r + 8, (uint32_t)recs[i].text.size());
    // Offsets count from the start of the string storage and must be taken before the append
    // below. With the family "Test", 8 bytes long, the style gets offset 8.
    Put16(t, r + 10, (uint32_t)(t.size() - storage));
    t.insert(t.end(), recs[i].text.begin(), recs[i].text.end());
  }
  return t;
}

// A TrueType file of one face, or a collection ("ttcf" 1.0) of several; tables are laid out after all headers.
Bytes BuildFont(const std::vector<Face>& faces, bool collection)
{
  struct Table
  {
    const char* tag;
    Bytes data;
  };
  std::vector<std::vector<Table>> tables;
  for (const Face& f : faces)
  {
    std::vector<Table> t;
    // Everything but the units per em at offset 18 stays zero, including the checksums and version
    // fields that a complete font would fill in.
    Bytes head(54);
    Put16(head, 18, f.unitsPerEm);
    t.push_back({"head", head});
    if (f.hhea)
    {
      Bytes hhea(36);
      Put16(hhea, 4, (uint16_t)f.ascender), Put16(hhea, 6, (uint16_t)f.descender), Put16(hhea, 8, (uint16_t)f.lineGap);
      t.push_back({"hhea", hhea});
    }
    // "name" comes third, after "head" and "hhea". The test of damaged files finds its directory
    // entry by that position.
    t.push_back({"name", NameTable(f)});
    tables.push_back(t);
  }
  // A plain file has no collection header and its directory starts at 0, so it can hold just one
  // face that a reader will find.
  const size_t header = collection ? 12 + 4 * faces.size() : 0;
  size_t at = header;
  std::vector<size_t> dirs;
  // Reserves a directory of 12 + 16 bytes per table for each face. Three faces of three tables
  // have a 24-byte header, directories at 24, 84 and 144, and table data from 204.
  for (auto& t : tables) dirs.push_back(at), at += 12 + 16 * t.size();
  Bytes out(at);
  if (collection)
  {
    std::memcpy(out.data(), "ttcf", 4);
    Put32(out, 4, 0x00010000);
    Put32(out, 8, (uint32_t)faces.size());
    for (size_t i = 0; i < faces.size(); i++) Put32(out, 12 + 4 * i, (uint32_t)dirs[i]);
  }
  for (size_t i = 0; i < tables.size(); i++)
  {
    Put32(out, dirs[i], 0x00010000);
    Put16(out, dirs[i] + 4, (uint32_t)tables[i].size());
    for (size_t k = 0; k < tables[i].size(); k++)
    {
      const size_t rec = dirs[i] + 12 + 16 * k;
      std::memcpy(&out[rec], tables[i][k].tag, 4);
      // The table is about to be appended, so the current size is its offset, counted from the
      // start of the file even inside a collection. Writing this after the insert would point past
      // the table.
      Put32(out, rec + 8, (uint32_t)out.size());
      Put32(out, rec + 12, (uint32_t)tables[i][k].data.size());
      out.insert(out.end(), tables[i][k].data.begin(), tables[i][k].data.end());
    }
  }
  return out;
}

// Some tests pass a temporary buffer and query the result after it is gone, so they rely on the
// constructor having read all that the getters return.
IFontInfo Info(const Bytes& b, uint32_t face)
{
  return IFontInfo(b.data(), (uint32_t)b.size(), face);
}

// The ascender serves as a marker: giving each face its own shows whose tables the reader used.
Face Styled(const char16_t* style, int16_t ascender)
{
  Face f;
  f.style = style;
  f.ascender = ascender;
  return f;
}

TEST(FontReader, FindsEachFaceOfAFileOrCollection)
{
  const Bytes single = BuildFont({Face{}}, false);
  const Bytes ttc = BuildFont({Styled(u"Regular", 1000), Styled(u"Bold", 1100), Styled(u"Italic", 1200)}, true);
  // Copies of the valid file with only the four signature bytes replaced, so the signature alone
  // decides the result.
  Bytes otto = single, trueSig = single;
  std::memcpy(otto.data(), "OTTO", 4);
  std::memcpy(trueSig.data(), "true", 4);
  struct Case
  {
    const char* name;
    const Bytes* bytes;
    uint32_t face;
    bool valid;
  };
  const Case cases[] = {
      {"TrueType face 0", &single, 0, true},   {"TrueType face 1", &single, 1, false},
      {"OpenType CFF face 0", &otto, 0, true}, {"'true' signature", &trueSig, 0, false},
      {"collection face 0", &ttc, 0, true},    {"collection face 2", &ttc, 2, true},
      {"collection face 3", &ttc, 3, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Info(*c.bytes, c.face).IsValid(), c.valid) << c.name;

  // Each face of the collection reads its own tables, located from the start of the file.
  const char* styles[] = {"Regular", "Bold", "Italic"};
  for (uint32_t i = 0; i < 3; i++)
  {
    IFontInfo info = Info(ttc, i);
    EXPECT_STREQ(info.GetFamily().Get(), "Test");
    EXPECT_STREQ(info.GetStyle().Get(), styles[i]);
    // 1000, 1100 and 1200: a reader that took the first face's "hhea" for all of them would fail
    // from the second on.
    EXPECT_EQ(info.GetAscender(), 1000 + 100 * (int)i);
    EXPECT_EQ(info.GetDescender(), -500);
    EXPECT_EQ(info.GetUnitsPerEM(), 2048);
  }
}

TEST(FontReader, FaceIndexByStyle)
{
  const Bytes ttc = BuildFont({Styled(u"Regular", 1000), Styled(u"Bold", 1000), Styled(u"Italic", 1000)}, true);
  EXPECT_EQ(PlatformFont::GetFaceIdx(ttc.data(), (int)ttc.size(), "Bold"), 1);
  // No face has this style, and the answer is -1 rather than a nearest match.
  EXPECT_EQ(PlatformFont::GetFaceIdx(ttc.data(), (int)ttc.size(), "Oblique"), -1);
  EXPECT_EQ(PlatformFont::GetFaceIdx(ttc.data(), (int)ttc.size(), ""), 0);
  const Bytes unstyledFirst = BuildFont({Styled(u"", 1000), Styled(u"Bold", 1000)}, true);
  EXPECT_EQ(PlatformFont::GetFaceIdx(unstyledFirst.data(), (int)unstyledFirst.size(), ""), 1);
}

TEST(FontReader, NamesAndMetrics)
{
  Face macOnly;
  macOnly.family = u"";
  macOnly.macFamily = "Mac Family";
  EXPECT_STREQ(Info(BuildFont({macOnly}, false), 0).GetFamily().Get(), "Mac Family");

  Face wide;
  wide.family = u"A\u00e9\U0001F600"; // a two-byte and a four-byte (surrogate pair) character
  wide.style = u"Bo\xDC00ld";         // a low surrogate alone ends the conversion
  IFontInfo w = Info(BuildFont({wide}, false), 0);
  // One, two and four UTF-8 bytes, seven in all. The last four come from two UTF-16 units, which
  // have to be joined before they are encoded.
  EXPECT_STREQ(w.GetFamily().Get(), "A\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_STREQ(w.GetStyle().Get(), "Bo");

  Face ratio;
  // The ratio is units per em over ascender minus descender. The descender is negative, so the
  // height is 480 + 160 = 640, and 512 / 640 = 0.8.
  ratio.unitsPerEm = 512, ratio.ascender = 480, ratio.descender = -160;
  EXPECT_DOUBLE_EQ(Info(BuildFont({ratio}, false), 0).GetHeightEMRatio(), 0.8);
}

TEST(FontReader, RefusesFacesThatCannotBeSized)
{
  struct Case
  {
    const char* name;
    Face face;
  };
  // Each face breaks one input of the size ratio. The flat one would make the height, and so the
  // divisor, zero.
  Face noHhea, noEm, flat;
  noHhea.hhea = false;
  noEm.unitsPerEm = 0;
  flat.ascender = 0, flat.descender = 0;
  const Case cases[] = {{"no hhea table", noHhea}, {"zero units per em", noEm}, {"zero height", flat}};
  for (const Case& c : cases)
  {
    IFontInfo info = Info(BuildFont({c.face}, false), 0);
    EXPECT_FALSE(info.IsValid()) << c.name;
    // A refused face reports 0 for the ratio, never an infinity or a leftover value.
    EXPECT_EQ(info.GetHeightEMRatio(), 0.0) << c.name;
  }
}

// Truncated and hostile files: the reader stops at the end of the data (AddressSanitizer would see a read past it)
// and calls the face not valid.
TEST(FontReader, TruncatedOrHostileFilesAreRefused)
{
  const Bytes sans = ReadFile(kSans);
  // The directory bytes are indexed directly below, so an empty file has to stop the test here.
  ASSERT_FALSE(sans.empty()) << kSans;
  ASSERT_TRUE(Info(sans, 0).IsValid());
  // The end of everything the reader needs: the directory and the head, hhea and name tables.
  const uint32_t numTables = sans[4] << 8 | sans[5];
  // Grows to the furthest end among the directory and the three tables. One byte less than this
  // must already make the face unreadable.
  size_t needed = 12 + 16 * numTables;
  for (uint32_t i = 0; i < numTables; i++)
  {
    const uint8_t* rec = &sans[12 + 16 * i];
    // memcmp gives zero on a match, so the entry is skipped only if it differs from all three
    // tags.
    if (std::memcmp(rec, "head", 4) && std::memcmp(rec, "hhea", 4) && std::memcmp(rec, "name", 4)) continue;
    // The top byte is widened before the shift, as shifting it by 24 within an int could run into
    // the sign bit.
    const size_t off = (size_t)rec[8] << 24 | rec[9] << 16 | rec[10] << 8 | rec[11];
    const size_t len = (size_t)rec[12] << 24 | rec[13] << 16 | rec[14] << 8 | rec[15];
    needed = std::max(needed, off + len);
  }
  // Cuts at the places where a bounds check could be missing: nothing at all, inside the
  // signature, one byte short of the 12-byte header, the header alone, one byte short of the full
  // directory, then inside the tables and one byte before their end.
  for (size_t cut :
       {(size_t)0, (size_t)3, (size_t)11, (size_t)12, (size_t)(12 + 16 * numTables - 1), needed / 2, needed - 1})
  {
    // A separate vector of exactly this length puts the end of the data at the end of its heap
    // block. A view into the whole file would hide a read past the cut.
    Bytes part(sans.begin(), sans.begin() + (long)cut);
    EXPECT_FALSE(IFontInfo(part.data(), (uint32_t)part.size(), 0).IsValid()) << "cut at " << cut;
  }

  Bytes base = BuildFont({Face{}}, false);
  const size_t nameRec = 12 + 16 * 2; // head, hhea, name
  // Reads back the offset BuildFont stored: 60 bytes of directory, 54 of "head" and 36 of "hhea"
  // put the name table at 150.
  const size_t nameOff =
      (size_t)base[nameRec + 8] << 24 | base[nameRec + 9] << 16 | base[nameRec + 10] << 8 | base[nameRec + 11];
  struct Case
  {
    const char* name;
    size_t at;
    int bytes; // 2 or 4
    uint32_t value;
  };
  // The positions are absolute in the file. Name records start 6 bytes into the table, with the
  // string length at 8 and its offset at 10 inside each, so the last two cases damage the family
  // record. The table length 0x7FFFFFFF is the largest 32-bit int, and adding the offset 150 to it
  // in an int would overflow.
  const Case cases[] = {
      {"table count past the data", 4, 2, 0xFFFF},
      {"table offset past the data", nameRec + 8, 4, 0xFFFFFF00u},
      {"table length past the data", nameRec + 12, 4, 0x7FFFFFFF},
      {"name record count past the table", nameOff + 2, 2, 500},
      {"string offset past the data", nameOff + 6 + 10, 2, 0xFFF0},
      {"string length past the data", nameOff + 6 + 8, 2, 0xFFF0},
  };
  for (const Case& c : cases)
  {
    // Starts from the intact file each time, so every case has a single wrong field.
    Bytes bad = base;
    c.bytes == 2 ? Put16(bad, c.at, c.value) : Put32(bad, c.at, c.value);
    EXPECT_FALSE(Info(bad, 0).IsValid()) << c.name;
  }
  Bytes ttc = BuildFont({Face{}}, true);
  // At 4 bytes per offset this count needs exactly 2^32 bytes, which is 0 in 32-bit arithmetic, so
  // a size check done that way would pass.
  Put32(ttc, 8, 0x40000000); // a font count far beyond the offsets present
  EXPECT_TRUE(Info(ttc, 0).IsValid());
  // Offset slot 5 would be at byte 32, but the one real slot ends at 16 and the table directory
  // follows. What is read there is not a face offset.
  EXPECT_FALSE(Info(ttc, 5).IsValid());
  // The search runs out of readable faces and gives up, whatever number the header claims.
  EXPECT_EQ(PlatformFont::GetFaceIdx(ttc.data(), (int)ttc.size(), "Bold"), -1);
}

class FontLoading : public ::testing::Test
{
protected:
  // The descriptor cache is shared by the whole process. Holding it for the length of one test
  // means the next one starts without its descriptors, provided nothing else retains the cache.
  void SetUp() override { sFontDescriptorCache.Retain(); }
  void TearDown() override { sFontDescriptorCache.Release(); } // the last user empties the cache
  std::string Copy(const Bytes& bytes, const char* name)
  {
    testsupport::WriteFile(dir / name, std::string(bytes.begin(), bytes.end()));
    return dir / name;
  }
  testsupport::TempFolder dir;
};

TEST_F(FontLoading, FromAResourceFileMemoryAndInstalledFaces)
{
  const Bytes sans = ReadFile(kSans);
  const std::string copy = Copy(sans, "Face.ttf");
  const std::string junk = Copy(Bytes(200, 0x41), "junk.ttf");
  // The resource search is given names; here "Face" is found in the temporary folder.
  FontHelpers::SetResourceLocator(
      [&](const char* name, const char*, std::string& path)
      {
        // "Face" is mapped to the copy, and other names are tried as paths. "Missing" therefore
        // fails in the search, while the junk file is found and has to be refused for its
        // contents.
        path = std::string(name) == "Face" ? copy : std::string(name);
        return access(path.c_str(), R_OK) == 0;
      });

  auto file = FontHelpers::LoadPlatformFont("f", "Face");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsSystem());
  EXPECT_EQ(std::string(file->GetDescriptor()), copy);
  auto data = file->GetFontData();
  ASSERT_TRUE(data->IsValid());
  EXPECT_STREQ(data->GetFamily().Get(), "DejaVu Sans");
  EXPECT_EQ(data->GetFaceIdx(), 0);
  EXPECT_EQ(data->GetSize(), (int)sans.size());
  EXPECT_EQ(FontHelpers::LoadPlatformFont("f", "Missing"), nullptr);
  EXPECT_EQ(FontHelpers::LoadPlatformFont("f", junk.c_str()), nullptr);

  Bytes mem = sans;
  auto fromMemory = FontHelpers::LoadPlatformFont("m", mem.data(), (int)mem.size());
  ASSERT_NE(fromMemory, nullptr);
  std::fill(mem.begin(), mem.end(), 0); // the font keeps its own copy
  auto memData = fromMemory->GetFontData();
  EXPECT_TRUE(memData->IsValid());
  EXPECT_STREQ(memData->GetStyle().Get(), "Book");
  EXPECT_STREQ(fromMemory->GetDescriptor(), "");
  // The buffer now holds only zeros, so the same call that worked above is refused for want of a
  // font signature.
  EXPECT_EQ(FontHelpers::LoadPlatformFont("m", mem.data(), (int)mem.size()), nullptr);

  auto bold = FontHelpers::LoadPlatformFont("b", "DejaVu Sans", 1);
  ASSERT_NE(bold, nullptr) << "fonts-dejavu-core's DejaVu Sans Bold through fontconfig";
  EXPECT_TRUE(bold->IsSystem());
  auto boldData = bold->GetFontData();
  ASSERT_TRUE(boldData->IsValid());
  EXPECT_STREQ(boldData->GetStyle().Get(), "Bold");
  // Fontconfig normally answers an unknown family with a substitute. The loader has to notice that
  // and return null instead of some other font.
  EXPECT_EQ(FontHelpers::LoadPlatformFont("n", "No Such Family Anywhere", 0), nullptr);
}

TEST_F(FontLoading, TheFirstDescriptorStaysAndFilesBecomeKnownToTheNativeWidgets)
{
  const Bytes sans = ReadFile(kSans);
  const std::string copy = Copy(sans, "Registered.ttf");
  FontHelpers::SetResourceLocator(
      [](const char* name, const char*, std::string& path)
      {
        path = name;
        return access(name, R_OK) == 0;
      });
  auto first = FontHelpers::LoadPlatformFont("ui", copy.c_str());
  auto second = FontHelpers::LoadPlatformFont("ui", "DejaVu Sans", 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  FontHelpers::CachePlatformFont("ui", *first);
  // The second descriptor under an id already in use is ignored: the checks below find "Book" and
  // the file's path, not the installed bold face.
  FontHelpers::CachePlatformFont("ui", *second);
  FontDescriptor* d = FontHelpers::GetFontDescriptor("ui");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->style.Get(), "Book");
  EXPECT_EQ(d->path, copy);
  EXPECT_DOUBLE_EQ(d->emRatio, 2048.0 / (1901 + 483)); // DejaVu Sans: units per em 2048, hhea 1901 / -483
  EXPECT_EQ(FontHelpers::GetFontDescriptor("other"), nullptr);

  bool listed = false;
  // The installed DejaVu Sans matches the same family and style, so only the path can show that
  // the temporary copy is listed.
  for (const platform::InstalledFace& f : platform::FindInstalledFaces("DejaVu Sans", "Book"))
    listed = listed || f.path == copy;
  EXPECT_TRUE(listed) << "the loaded file is one of this process's fonts";
}

TEST(FontStorage, EmptiedWhenTheLastUserGoes)
{
  FontStorage<int> cache;
  // Two users, so the first Release leaves both entries in place and the second empties the cache.
  cache.Retain();
  cache.Retain();
  cache.Add(std::make_unique<int>(7), "Roboto-Regular");
  // The same name with another number is a separate entry and does not replace the first. Lookups
  // need both to match: 1.5 finds nothing, and neither does the prefix "Roboto".
  cache.Add(std::make_unique<int>(9), "Roboto-Regular", 2.0);
  EXPECT_EQ(*cache.Find("Roboto-Regular"), 7);
  EXPECT_EQ(*cache.Find("Roboto-Regular", 2.0), 9);
  EXPECT_EQ(cache.Find("Roboto-Regular", 1.5), nullptr);
  EXPECT_EQ(cache.Find("Roboto"), nullptr);
  cache.Release();
  EXPECT_EQ(cache.Count(), 2);
  cache.Release();
  EXPECT_EQ(cache.Count(), 0);
}

} // namespace
