// Installed faces for the characters a face lacks, found through fontconfig and loaded once per process.
//
// fontconfig sorts the installed faces once per family, weight and slant asked for; a character then takes the
// first face in that order whose character set has it. The sort is the slow part (milliseconds) and the walk the
// fast one, so a name in a new script costs one sort per style, not one per character.
#include "platform/nanovg/NvgFont.h"

#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>

#include <map>
#include <utility>
#include <vector>

namespace nvgimpl
{
namespace
{

struct Candidate
{
  std::string path; // the font file
  int index = 0;    // the face in the file
  FcCharSet* charset = nullptr;
};

struct Registry
{
  std::mutex mutex;
  std::map<std::string, std::vector<Candidate>> sorted; // by style key: the installed faces in preference order
  std::map<std::pair<std::string, int>, Font*> loaded;  // by file and face index; null: not usable for text
};

// Kept for the whole process (never destroyed, so no face is used after it has gone at exit).
Registry& TheRegistry()
{
  static auto* registry = new Registry;
  return *registry;
}

int FontconfigWeight(FT_Face face)
{
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
    if (os2->version != 0xFFFF && os2->usWeightClass > 0) return FcWeightFromOpenType(os2->usWeightClass);
  return (face->style_flags & FT_STYLE_FLAG_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
}

std::vector<Candidate> SortInstalledFaces(const char* family, int weight, int slant)
{
  std::vector<Candidate> out;
  if (!FcInit()) return out;
  FcPattern* pattern = FcPatternCreate();
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, slant);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result))
  {
    for (int i = 0; i < set->nfont; i++)
    {
      const FcPattern* font = set->fonts[i];
      FcChar8* file = nullptr;
      FcCharSet* charset = nullptr;
      FcBool scalable = FcFalse;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) continue;
      // Glyphs are drawn from outlines at any size: bitmap-only faces cannot stand in.
      if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
      Candidate c;
      c.path = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(font, FC_INDEX, 0, &c.index) != FcResultMatch) c.index = 0;
      c.charset = FcCharSetCopy(charset);
      out.push_back(std::move(c));
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pattern);
  return out;
}

Font* Load(Registry& registry, const Candidate& c)
{
  const auto key = std::make_pair(c.path, c.index);
  auto it = registry.loaded.find(key);
  if (it != registry.loaded.end()) return it->second;
  FT_Face face = nullptr;
  {
    std::lock_guard<std::mutex> lock(sFreeTypeMutex);
    if (!FreeType() || FT_New_Face(FreeType(), c.path.c_str(), c.index, &face) != 0) face = nullptr;
    if (face && !FT_IS_SCALABLE(face)) FT_Done_Face(face), face = nullptr;
  }
  Font* f = face ? MakeFont(c.path, face, nullptr) : nullptr;
  registry.loaded.emplace(key, f);
  return f;
}

} // namespace

Substitute FindSubstitute(const Font& like, unsigned cp)
{
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const char* family = like.face->family_name;
  const int weight = FontconfigWeight(like.face);
  const int slant = (like.face->style_flags & FT_STYLE_FLAG_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
  const std::string key =
      std::string(family ? family : "") + '\n' + std::to_string(weight) + '\n' + std::to_string(slant);
  auto sorted = registry.sorted.find(key);
  if (sorted == registry.sorted.end())
    sorted = registry.sorted.emplace(key, SortInstalledFaces(family, weight, slant)).first;
  for (const Candidate& c : sorted->second)
  {
    if (!FcCharSetHasChar(c.charset, cp)) continue;
    Font* f = Load(registry, c);
    const unsigned gid = f ? FT_Get_Char_Index(f->face, cp) : 0;
    // The face is shared by every context: its metrics cache is read and filled under the registry's mutex.
    if (gid != 0) return Substitute{f, gid, Metrics(*f, gid)};
  }
  return Substitute{};
}

} // namespace nvgimpl
