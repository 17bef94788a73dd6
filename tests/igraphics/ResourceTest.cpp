// Tests of the resource search by name, type and scale in a temporary resource folder, bitmap loading with the
// shared cache and its use counts, the cache template, raw resources, fonts and the bitmap control.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "IGraphics/IBitmapControl.h"
#include "IGraphics/IStaticStorage.h"
#include "tests/support/TempFolder.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace igraphics_test
{
namespace
{

using testsupport::TempFolder;
using testsupport::WriteFile;

// A w x h PNG file of opaque grey.
void WritePng(const std::string& path, int w, int h)
{
  // A caller may name a folder that does not exist yet, such as img/bg.png, and the PNG writer
  // creates only the file.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<uint8_t> pixels(size_t(w * h * 4), 128);
  // Rows are packed, so the stride is w * 4 bytes. A failed ASSERT returns from this helper only;
  // the calling test carries on.
  ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4));
}

// Members are built in order of declaration: the resources path needs the folder, and the graphics
// object needs the delegate, so neither pair may be swapped.
struct ResourceTest : ::testing::Test
{
  TempFolder folder;
  std::string resources = folder / "Resources";
  RigDelegate delegate;
  std::unique_ptr<IGraphicsHeadless> g = std::make_unique<IGraphicsHeadless>(delegate, 200, 100);

  void SetUp() override
  {
    std::filesystem::create_directories(resources);
    SetResourceFolder(resources);
  }
  void TearDown() override
  {
    // The graphics object goes first, while its folder and delegate still exist. As the last user
    // of the shared cache it also frees the cached bitmaps, so the next test starts from an empty
    // cache. A test that has already reset it loses nothing here.
    g.reset();
    SetResourceFolder("");
  }
};

TEST(ResourceSearch, ScaleOrderAndScaledNames)
{
  struct Order
  {
    int target;
    std::vector<int> scales;
  };
  // The target scale comes first, then the rest from 3 down to 1 without repeating it: 1 gives 1,
  // 3, 2 and 5 gives 5, 3, 2, 1. Zero and negative targets give no scales at all.
  for (const Order& o : {Order{1, {1, 3, 2}}, Order{2, {2, 3, 1}}, Order{3, {3, 2, 1}}, Order{4, {4, 3, 2, 1}},
                         Order{5, {5, 3, 2, 1}}, Order{0, {}}, Order{-2, {}}})
  {
    int scales[8];
    const int n = ScaleSearchOrder(o.target, scales);
    EXPECT_EQ(std::vector<int>(scales, scales + n), o.scales) << o.target;
  }
  struct Name
  {
    const char* name;
    int scale;
    const char* scaled;
  };
  for (const Name& c :
       {Name{"knob.png", 2, "knob@2x.png"}, Name{"knob.png", 1, "knob.png"}, Name{"img/knob", 2, "img/knob@2x"},
        Name{"a.b/knob", 3, "a.b/knob@3x"}, Name{"x.y.png", 2, "x.y@2x.png"}})
    EXPECT_EQ(ScaledResourceName(c.name, c.scale), c.scaled) << c.name;
}

TEST_F(ResourceTest, TypeMatchedNameInTheFolderFirstThenTheLiteralPath)
{
  WritePng(resources + "/knob.png", 2, 2);
  WritePng(resources + "/img/bg.png", 2, 2);
  // It has the same file name as the one in the resource folder, so the returned path shows which
  // of the two was found.
  WritePng(folder / "elsewhere/knob.png", 2, 2);
  struct Case
  {
    std::string name;
    const char* type;
    EResourceLocation location;
    std::string path;
  };
  const Case cases[] = {
      {"knob.png", "png", EResourceLocation::AbsolutePath, resources + "/knob.png"},
      {"knob.PNG", "png", EResourceLocation::AbsolutePath, resources + "/knob.png"}, // the type ignores case
      {"img/bg.png", "png", EResourceLocation::AbsolutePath, resources + "/img/bg.png"},
      {folder / "elsewhere/knob.png", "png", EResourceLocation::AbsolutePath, folder / "elsewhere/knob.png"},
      {"knob.png", "jpg", EResourceLocation::NotFound, ""}, // another type is no match
      {"missing.png", "png", EResourceLocation::NotFound, ""},
      {"", "png", EResourceLocation::NotFound, ""},
  };
  for (const Case& c : cases)
  {
    // A fresh string for each case, so a path left by an earlier match cannot show up in a case
    // that finds nothing.
    KIT_String result;
    EXPECT_EQ(LocateResource(c.name.c_str(), c.type, result), c.location) << c.name;
    EXPECT_EQ(std::string(result.Get()), c.path) << c.name;
  }
}

TEST_F(ResourceTest, BitmapsComeAtTheBestScaleAndAreDecodedOnce)
{
  WritePng(resources + "/knob.png", 8, 4);
  // Twice the pixels of the plain file: at scale 2 its 16 x 8 pixels report the same 8 x 4 size.
  WritePng(resources + "/knob@2x.png", 16, 8);
  WritePng(resources + "/bg.png", 10, 6);
  WritePng(resources + "/hi@3x.png", 30, 30);

  const IBitmap plain = g->LoadBitmap("knob.png");
  EXPECT_EQ(std::tuple(plain.W(), plain.H(), plain.GetScale()), std::tuple(8, 4, 1.0f));
  // Two frames side by side at target scale 2: the width of 8 is shared between them, so a frame
  // is 4 wide.
  const IBitmap twin = g->LoadBitmap("knob.png", 2, true, 2);
  EXPECT_EQ(std::tuple(twin.W(), twin.H(), twin.GetScale(), twin.FW()), std::tuple(8, 4, 2.0f, 4));
  EXPECT_EQ(g->DecodeCount(), 2);

  // Only the scale-3 file exists: found after the plain name, and rescaled to the target.
  const IBitmap high = g->LoadBitmap("hi.png", 1, false, 1);
  // 30 pixels at scale 3 are 10 units, and the width stays 10 after rescaling to 1.
  EXPECT_EQ(std::tuple(high.W(), high.GetScale()), std::tuple(10, 1.0f));

  // Only the plain file and a target of 2: a rescaled copy, cached under the plain name at 2.
  g->ClearLog();
  const IBitmap scaled = g->LoadBitmap("bg.png", 1, false, 2);
  EXPECT_EQ(std::tuple(scaled.W(), scaled.H(), scaled.GetScale()), std::tuple(10, 6, 2.0f));
  // The 10 x 6 file needs 20 x 12 pixels at scale 2, while W and H still report 10 and 6.
  EXPECT_EQ(g->Log().front(), "CreateAPIBitmap 20 12 2 1");
  // Taken after the first load, so that the second one must add neither a decode nor a log line.
  const int decoded = g->DecodeCount();
  g->ClearLog();
  const IBitmap again = g->LoadBitmap("bg.png", 1, false, 2);
  EXPECT_EQ(again.GetAPIBitmap(), scaled.GetAPIBitmap());
  EXPECT_EQ(g->DecodeCount(), decoded);
  EXPECT_TRUE(g->Log().empty());
  // The copy made at 2 is cached; the plain decode was dropped once the copy existed.
  EXPECT_EQ(IGraphics::GetBitmapCache().Find("bg.png", 2.0), scaled.GetAPIBitmap());
  EXPECT_EQ(IGraphics::GetBitmapCache().Find("bg.png", 1.0), nullptr);
}

TEST_F(ResourceTest, NothingToDecodeGivesTheEmptyBitmap)
{
  WriteFile(resources + "/broken.png", "not an image");
  // Real PNG bytes under an extension the bitmap loader does not take, whereas broken.png has a
  // fitting extension and unusable bytes.
  WritePng(resources + "/shape.svgz", 2, 2);
  for (const char* name : {"nowhere.png", "broken.png", "shape.svgz", "", "noextension"})
  {
    const IBitmap b = g->LoadBitmap(name);
    EXPECT_FALSE(b.IsValid()) << name;
    EXPECT_EQ(std::tuple(b.W(), b.H(), b.N(), b.GetResourceName()), std::tuple(0, 0, 0, std::string())) << name;
  }
  // Failed loads leave no entry behind, not even an empty one.
  EXPECT_EQ(IGraphics::GetBitmapCache().Size(), 0);
  const char garbage[] = "garbage";
  EXPECT_FALSE(g->LoadBitmap("mem.png", garbage, sizeof garbage).IsValid());
}

TEST_F(ResourceTest, TheCacheIsSharedAndFreedWithItsLastUser)
{
  WritePng(resources + "/knob.png", 4, 4);
  auto second = std::make_unique<IGraphicsHeadless>(delegate, 100, 100);
  EXPECT_EQ(IGraphics::GetBitmapCache().UseCount(), 2);
  const IBitmap a = g->LoadBitmap("knob.png");
  const IBitmap b = second->LoadBitmap("knob.png");
  EXPECT_EQ(a.GetAPIBitmap(), b.GetAPIBitmap());
  // Whichever object loads first decodes; the other gets the same bitmap from the cache, so the
  // two counts add up to 1.
  EXPECT_EQ(g->DecodeCount() + second->DecodeCount(), 1);
  g.reset();
  // The bitmap was decoded through the object just destroyed, yet it stays while the second one
  // still uses the cache.
  EXPECT_EQ(IGraphics::GetBitmapCache().Size(), 1);
  second.reset();
  EXPECT_EQ(IGraphics::GetBitmapCache().Size(), 0);
  EXPECT_EQ(IGraphics::GetBitmapCache().UseCount(), 0);
}

TEST_F(ResourceTest, ImagesFromMemoryAreCachedUnderTheirName)
{
  // Written outside the resource folder, so the image has to come from the bytes passed in.
  WritePng(folder / "mem.png", 6, 2);
  const std::string bytes = testsupport::ReadFile(folder / "mem.png");
  const IBitmap first = g->LoadBitmap("mem.png", bytes.data(), int(bytes.size()), 2, true, 1);
  const IBitmap second = g->LoadBitmap("mem.png", bytes.data(), int(bytes.size()), 2, true, 1);
  EXPECT_EQ(std::tuple(first.W(), first.FW(), first.N()), std::tuple(6, 3, 2));
  EXPECT_EQ(first.GetAPIBitmap(), second.GetAPIBitmap());
  EXPECT_EQ(g->DecodeCount(), 1);
  // Loads are not counted per bitmap: one release removes the entry although two loads returned
  // it, so neither handle may be used afterwards.
  g->ReleaseBitmap(first);
  EXPECT_EQ(IGraphics::GetBitmapCache().Size(), 0);
}

// Counts deletions through a pointer, since the object itself is gone when the test looks. The
// counter must outlive every instance.
struct Counted
{
  explicit Counted(int* deletions) : mDeletions(deletions) {}
  ~Counted() { ++*mDeletions; }
  int* mDeletions;
};

TEST(StaticStorage, FindsByExactScaleAndDeletesWhatItOwns)
{
  int deletions = 0;
  {
    StaticStorage<Counted> cache;
    cache.AddUser();
    auto* older = new Counted(&deletions);
    auto* newer = new Counted(&deletions);
    auto* near = new Counted(&deletions);
    cache.Add(older, "a.png", 2.0);
    // Adding the same name and scale again replaces nothing. Both entries are kept, and Find
    // returns the earlier one until it is removed.
    cache.Add(newer, "a.png", 2.0);
    cache.Add(near, "b.png", 2.05);
    EXPECT_EQ(StaticStorage<Counted>::KeyText("knob.png", 2.0), "knob.png-2.0x");
    EXPECT_EQ(cache.Find("a.png", 2.0), older);
    EXPECT_EQ(cache.Find("b.png", 2.0), nullptr); // same key text, other scale
    EXPECT_EQ(cache.Find("b.png", 2.05), near);
    // This object lives on the stack and was never added. RemoveData has to ignore it, because
    // deleting it would be an error.
    Counted stranger(&deletions);
    cache.RemoveData(&stranger);
    EXPECT_EQ(cache.Size(), 3);
    cache.RemoveData(older);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(cache.Find("a.png", 2.0), newer);
    cache.DropUser();
    // The last user leaving deletes the two entries still held, newer and near, on top of the one
    // removed before: 1 + 2 = 3.
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(cache.Size(), 0);
  }
  EXPECT_EQ(deletions, 4); // and the stranger, by its own scope
}

TEST_F(ResourceTest, RawResourcesAndFontsAreFileBytes)
{
  WriteFile(resources + "/Face-Regular.ttf", "fontbytes");
  EXPECT_EQ(g->LoadResource("Face-Regular.ttf", "ttf").size(), 9u);
  EXPECT_TRUE(g->LoadResource("Missing.ttf", "ttf").empty());

  EXPECT_TRUE(g->LoadFont("Face", "Face-Regular.ttf"));
  // The name has no extension here, and the same 9-byte file is still found.
  EXPECT_TRUE(g->LoadFont("Face2", "Face-Regular"));
  EXPECT_FALSE(g->LoadFont("None", "Missing.ttf"));
  EXPECT_FALSE(g->LoadFont("System", "Sans", ETextStyle::Bold));
  const char bytes[] = {1, 2, 3};
  EXPECT_TRUE(g->LoadFont("Mem", bytes, 3));
  EXPECT_FALSE(g->LoadFont("Empty", bytes, 0));
  // Only the successful loads reach the API call; the missing file, the system font and the
  // zero-length data leave no line.
  EXPECT_EQ(g->Log(), (std::vector<std::string>{"LoadAPIFont Face 9", "LoadAPIFont Face2 9", "LoadAPIFont Mem 3"}));
}

TEST_F(ResourceTest, BitmapControlDrawsTheFrameItsValuePicks)
{
  struct Case
  {
    double value;
    int frame;
  };
  // Frames count from 1. The expected values fit value * (frames - 1), rounded with halves going
  // up, plus 1: 0.25 * 2 = 0.5 rounds to 1 and gives frame 2, and 0.75 gives 3. A value below 0
  // stays on frame 1.
  for (const Case c : {Case{0, 1}, Case{0.25, 2}, Case{0.5, 2}, Case{0.75, 3}, Case{1, 3}, Case{-0.5, 1}})
    EXPECT_EQ(FrameForValue(c.value, 3), c.frame) << c.value;
  EXPECT_EQ(FrameForValue(0.9, 1), 1);

  WritePng(resources + "/bg.png", 20, 10);
  WritePng(resources + "/strip.png", 10, 30);
  g->AttachBackground("bg.png");
  // Three frames stacked in a 10 x 30 image make each 10 x 10, which sets the control's size at
  // (40, 40).
  auto* strip = new IBitmapControl(40, 40, g->LoadBitmap("strip.png", 3), 0);
  g->AttachControl(strip);
  EXPECT_EQ(strip->GetRECT(), IRECT(40, 40, 50, 50));
  strip->SetValue(0.75);
  g->ClearLog();
  g->Draw(IRECT(0, 0, 200, 100), 1.0f);
  std::vector<std::string> bitmaps;
  for (const std::string& line : g->Log())
    if (line.rfind("DrawBitmap", 0) == 0) bitmaps.push_back(line);
  // The background is drawn first, beneath the strip. At 0.75 the strip shows frame 3, whose top
  // lies two frames down, hence the source offset 0 20.
  EXPECT_EQ(bitmaps, (std::vector<std::string>{"DrawBitmap bg.png 0 0 20 10 0 0 blend 0 1",
                                               "DrawBitmap strip.png 40 40 50 50 0 20 blend 0 1"}));
}

} // namespace
} // namespace igraphics_test
