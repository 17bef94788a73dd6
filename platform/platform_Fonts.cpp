// Installed-font look-up and application fonts with fontconfig.
#include "platform/platform_Fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <set>

namespace platform
{

std::vector<InstalledFace> FindInstalledFaces(const std::string& family, const std::string& style)
{
  std::vector<InstalledFace> faces;
  if (family.empty() || style.empty() || !FcInit()) return faces;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  // Listing (not matching): only faces that have both names, no substitutes.
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set)
  {
    for (int i = 0; i < set->nfont; i++)
    {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      faces.push_back(InstalledFace{reinterpret_cast<const char*>(file), index});
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return faces;
}

bool AddApplicationFontFile(const std::string& path)
{
  static std::set<std::string> added;
  if (path.empty() || !FcInit()) return false;
  if (added.count(path)) return true;
  if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) != FcTrue) return false;
  added.insert(path);
  // The widgets' text keeps the font list it read at its first use: it is told to read it again.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  return true;
}

} // namespace platform
