// The resources the build puts beside the application: they exist, load through the resource search, have the
// sizes the editor draws them at and cover the editor's characters; and the editor still opens without them.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <string>

#include "EditorRig.h"
#include "IGraphics/IBitmapControl.h"
#include "tests/support/TempFolder.h"

using namespace editortest;
using iplugin::igraphics::IBitmapControl;

namespace
{
bool LogHas(const IGraphicsHeadless& g, const std::string& prefix)
{
  for (const std::string& line : g.Log())
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}
} // namespace

TEST(EditorResources, GeneratedImagesLoadAtTheirSizes)
{
  EditorRig rig;
  rig.Open();
  auto& g = *rig.graphics;
  const auto& background = static_cast<IBitmapControl*>(g.GetControl(0))->GetBitmap();
  ASSERT_TRUE(background.IsValid());
  EXPECT_EQ(background.W(), 800);
  EXPECT_EQ(background.H(), 600);

  const auto hiDensity = g.LoadBitmap("Ardelon4.png", 1, false, 2);
  ASSERT_TRUE(hiDensity.IsValid());
  EXPECT_FLOAT_EQ(hiDensity.GetScale(), 2.f);
  EXPECT_EQ(hiDensity.GetAPIBitmap()->GetWidth(), 1600);

  for (const char* knob : {"MyKnob.png", "MyKnob360.png"})
  {
    const auto bitmap = g.LoadBitmap(knob);
    ASSERT_TRUE(bitmap.IsValid()) << knob;
    EXPECT_EQ(bitmap.W(), bitmap.H()) << knob;
    EXPECT_GE(bitmap.W(), 32) << knob;
  }
  for (const char* id : {"Roboto-Regular", "Roboto-Bold", "Roboto-Mono"})
    EXPECT_TRUE(LogHas(g, std::string("LoadAPIFont ").append(id))) << id;
}

TEST(EditorResources, FacesCoverTheEditorsCharacters)
{
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  const char32_t chars[] = {U'\u25BE', U'\u25B4', U'\u2212', U'\u00D7', U'\u2014', U'\u00B0', U'\u00B7', U'A'};
  for (const char* file : {"OrbitronLight.ttf", "OrbitronMedium.ttf", "RobotoMono-Light.ttf"})
  {
    const std::string path = std::string(ARDELON4_BUILD_RESOURCE_DIR).append("/").append(file);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0) << path;
    for (char32_t c : chars) EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << file << " U+" << std::hex << int(c);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}

// Without its resources the editor still opens whole: an empty background and the text styles' faces
// unregistered, every control and tag in place.
TEST(EditorResources, MissingResourcesDegradeQuietly)
{
  testsupport::TempFolder empty;
  EditorRig rig(empty.Path());
  rig.Open();
  auto& g = *rig.graphics;
  auto* background = dynamic_cast<IBitmapControl*>(g.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_FALSE(background->GetBitmap().IsValid());
  EXPECT_FALSE(LogHas(g, "LoadAPIFont"));
  EXPECT_NE(g.GetControlWithTag(68), nullptr);
  EXPECT_NE(g.GetControlWithTag(71), nullptr);
  EXPECT_STREQ(rig.Editor().CurrentPage(), "M");
  // It draws a frame without the missing files.
  EXPECT_TRUE(g.RunFrame());
}
