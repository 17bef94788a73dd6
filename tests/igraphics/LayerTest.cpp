// Tests of the transform stack, layers as drawing targets with their clip and transform, layer validity, and the
// drop shadow's blur checked pixel by pixel.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include "IGraphics/IShadowBlur.h"

namespace igraphics_test
{
namespace
{

using Lines = std::vector<std::string>;

struct LayerTest : ::testing::Test
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;

  void SetUp() override
  {
    g.PrepareRegion(IRECT(0, 0, 100, 100));
    g.ClearLog();
  }
};

TEST_F(LayerTest, TransformsComposeAndRestore)
{
  g.PathTransformSave();
  g.PathTransformTranslate(10, 0);
  g.PathTransformRotate(90);
  double x = 1, y = 0;
  g.GetTransform().TransformPoint(x, y);
  EXPECT_NEAR(x, 10, 1e-6);
  EXPECT_NEAR(y, 1, 1e-6);
  g.PathTransformRestore();
  EXPECT_EQ(g.GetTransform(), IMatrix());
  g.ClearLog();
  g.PathTransformRestore(); // nothing saved: not even the current transform is sent again
  EXPECT_TRUE(g.Log().empty());

  g.PathTransformSave();
  g.PathTransformScale(2);
  g.PathTransformReset(true);
  g.ClearLog();
  g.PathTransformRestore(); // the reset emptied the stack
  EXPECT_TRUE(g.Log().empty());
}

TEST_F(LayerTest, NestedLayersResetTheTransformAndClipToTheirBounds)
{
  IControl* control = rig.Attach("c", IRECT(10, 10, 30, 30));
  g.PathTransformTranslate(5, 5);
  g.PathTransformSave();
  g.ClearLog();
  g.StartLayer(control, IRECT(10.5f, 10, 30, 30));
  g.PathTransformTranslate(1, 2);
  g.StartLayer(nullptr, IRECT(0, 0, 4, 4));
  ILayerPtr inner = g.EndLayer();
  ILayerPtr outer = g.EndLayer();
  g.PathTransformRestore();
  const Lines expected = {
      "CreateAPIBitmap 20 20 1 1", "UpdateLayer 1", "PathTransformSetMatrix 1 0 0 1 0 0",
      "PathTransformSetMatrix 1 0 0 1 0 0", "SetClipRegion 10 10 30 30", "PathTransformSetMatrix 1 0 0 1 0 0",
      "PathClear", "PathTransformSetMatrix 1 0 0 1 1 2",
      // Each layer clips to its own bounds, whatever the layer beneath covers.
      "CreateAPIBitmap 4 4 1 1", "UpdateLayer 2", "PathTransformSetMatrix 1 0 0 1 0 0",
      "PathTransformSetMatrix 1 0 0 1 0 0", "SetClipRegion 0 0 4 4", "PathTransformSetMatrix 1 0 0 1 0 0", "PathClear",
      // Back to the outer layer, then to the region; the transform saved before the layers comes back.
      "UpdateLayer 1", "PathTransformSetMatrix 1 0 0 1 0 0", "PathTransformSetMatrix 1 0 0 1 0 0",
      "SetClipRegion 10 10 30 30", "PathTransformSetMatrix 1 0 0 1 0 0", "PathClear", "UpdateLayer 0",
      "PathTransformSetMatrix 1 0 0 1 0 0", "PathTransformSetMatrix 1 0 0 1 0 0", "SetClipRegion 0 0 100 100",
      "PathTransformSetMatrix 1 0 0 1 0 0", "PathClear", "PathTransformSetMatrix 1 0 0 1 5 5"};
  EXPECT_EQ(g.Log(), expected);
  ASSERT_TRUE(inner && outer);
  EXPECT_EQ(outer->Bounds(), IRECT(10, 10, 30, 30));
  EXPECT_EQ(outer->ControlRect(), IRECT(10, 10, 30, 30));
  EXPECT_EQ(g.LayerDepth(), 0);
  EXPECT_FALSE(g.EndLayer()); // nothing open: nothing handed back
}

TEST_F(LayerTest, LayersAreDrawnFromTheirImages)
{
  g.StartLayer(nullptr, IRECT(10, 20, 30, 60));
  ILayerPtr layer = g.EndLayer();
  g.PathTransformTranslate(3, 3);
  g.ClearLog();
  g.DrawLayer(layer);
  EXPECT_EQ(g.Log(), (Lines{"PathTransformSetMatrix 1 0 0 1 0 0", "DrawBitmap - 10 20 30 60 0 0",
                            "PathTransformSetMatrix 1 0 0 1 3 3"}));
  g.ClearLog();
  g.DrawFittedLayer(layer, IRECT(0, 0, 40, 20));
  EXPECT_EQ(g.Log(), (Lines{"PathTransformSetMatrix 1 0 0 1 3 3", "PathTransformSetMatrix 2 0 0 0.5 3 3",
                            "DrawBitmap - 0 0 20 40 0 0", "PathTransformSetMatrix 1 0 0 1 3 3"}));
  // Resumed, drawing continues into the same image; the pointer is empty meanwhile.
  APIBitmap* image = layer->GetAPIBitmap();
  g.ResumeLayer(layer);
  EXPECT_FALSE(layer);
  layer = g.EndLayer();
  EXPECT_EQ(layer->GetAPIBitmap(), image);
}

TEST_F(LayerTest, ClipOutsideTheLayerClipsEverything)
{
  g.StartLayer(nullptr, IRECT(0, 0, 20, 20));
  g.ClearLog();
  g.PathClipRegion(IRECT(50, 50, 60, 60));
  g.PathClipRegion(IRECT(5, 5, 50, 50));
  EXPECT_EQ(g.Log(), (Lines{"PathTransformSetMatrix 1 0 0 1 0 0", "SetClipRegion 0 0 0 0",
                            "PathTransformSetMatrix 1 0 0 1 0 0", "PathTransformSetMatrix 1 0 0 1 0 0",
                            "SetClipRegion 5 5 20 20", "PathTransformSetMatrix 1 0 0 1 0 0"}));
  g.EndLayer();
}

TEST_F(LayerTest, LayerIsValidUntilItsControlMovesOrTheScaleChanges)
{
  IControl* control = rig.Attach("c", IRECT(10, 10, 30, 30));
  EXPECT_FALSE(g.CheckLayer(nullptr));
  g.StartLayer(control, control->GetRECT());
  ILayerPtr layer = g.EndLayer();
  EXPECT_TRUE(g.CheckLayer(layer));
  g.SetControlPosition(control, 11, 10);
  EXPECT_FALSE(g.CheckLayer(layer));
  EXPECT_TRUE(layer->IsInvalid());
  EXPECT_EQ(layer->ControlRect(), IRECT(11, 10, 31, 30));
  EXPECT_FALSE(g.CheckLayer(layer));

  g.StartLayer(control, control->GetRECT());
  layer = g.EndLayer();
  g.SetScreenScale(2.0f);
  EXPECT_FALSE(g.CheckLayer(layer));
  g.StartLayer(control, control->GetRECT());
  layer = g.EndLayer();
  EXPECT_TRUE(g.CheckLayer(layer));
  EXPECT_EQ(layer->GetAPIBitmap()->GetWidth(), 40);
}

TEST(ShadowKernel, FollowsTheGaussianCurveToTheBlurSize)
{
  struct Case
  {
    float blurSize;
    std::vector<uint32_t> kernel;
  };
  for (const Case& c :
       {Case{1.0f, {255}}, Case{0.5f, {255}}, Case{3.0f, {255, 155, 35}}, Case{6.0f, {255, 225, 155, 83, 35, 11}}})
    EXPECT_EQ(ShadowKernel(c.blurSize), c.kernel) << c.blurSize;
}

// An image of w x h pixels, alpha 255 at the listed pixels.
std::vector<uint8_t> Alpha(int w, int h, std::initializer_list<std::pair<int, int>> lit)
{
  std::vector<uint8_t> pixels(size_t(w * h * 4), 0);
  for (auto [x, y] : lit) pixels[size_t((y * w + x) * 4 + 3)] = 255;
  return pixels;
}

uint8_t AlphaAt(const std::vector<uint8_t>& p, int w, int x, int y)
{
  return p[size_t((y * w + x) * 4 + 3)];
}

TEST(ShadowBlur, OnePassSpreadsASinglePixelByTheKernel)
{
  std::vector<uint8_t> row = Alpha(7, 1, {{3, 0}});
  BlurShadowAlpha(row, 7, 1, 3.0f, 3, false);
  // Along the row 102, 62, 14; the column pass over a single row scales by 255 / 635 again.
  const int oneRow[] = {14, 62, 102, 62, 14};
  for (int d = -2; d <= 2; ++d) EXPECT_EQ(AlphaAt(row, 7, 3 + d, 0), oneRow[d + 2] * 255 / 635) << d;
  EXPECT_EQ(AlphaAt(row, 7, 0, 0), 0);

  std::vector<uint8_t> same = Alpha(5, 1, {{2, 0}});
  BlurShadowAlpha(same, 5, 1, 1.0f, 3, false);
  EXPECT_EQ(same, Alpha(5, 1, {{2, 0}})); // blur size 1: alpha unchanged
}

TEST_F(LayerTest, DropShadowBlursTheLayersAlphaSeparably)
{
  g.StartLayer(nullptr, IRECT(0, 0, 9, 9));
  ILayerPtr layer = g.EndLayer();
  auto* image = static_cast<HeadlessBitmap*>(layer->GetAPIBitmap());
  image->Pixels() = Alpha(9, 9, {{4, 4}});
  IShadow shadow;
  shadow.blurSize = 2.0f;
  g.ClearLog();
  g.ApplyLayerDropShadow(layer, shadow);
  EXPECT_EQ(g.Log(), Lines{"ApplyShadowMask"});
  const std::vector<uint8_t>& mask = g.LastShadowMask();
  const int k[] = {255, 155, 35};
  int sum = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
    {
      const int dx = std::abs(x - 4), dy = std::abs(y - 4);
      const int expected = dx <= 2 && dy <= 2 ? k[dy] * (k[dx] * 255 / 635) / 635 : 0;
      EXPECT_EQ(AlphaAt(mask, 9, x, y), expected) << x << "," << y;
      sum += AlphaAt(mask, 9, x, y);
    }
  // 255 spread over 5 x 5 pixels, less what the truncating divisions drop.
  EXPECT_EQ(sum, 240);
}

TEST_F(LayerTest, DropShadowReadsAFlippedBufferBottomRowFirstAndStaysInsideSmallLayers)
{
  g.SetFlippedBitmap(true);
  g.StartLayer(nullptr, IRECT(0, 0, 3, 5));
  ILayerPtr layer = g.EndLayer();
  static_cast<HeadlessBitmap*>(layer->GetAPIBitmap())->Pixels() = Alpha(3, 5, {{1, 0}});
  IShadow sharp; // blur 0: the alpha itself
  g.ApplyLayerDropShadow(layer, sharp);
  EXPECT_EQ(g.LastShadowMask(), Alpha(3, 5, {{1, 4}}));

  // A 2 x 1 layer under a kernel of 11 taps: nothing beyond the row is read (the address checker would see it).
  g.SetFlippedBitmap(false);
  g.StartLayer(nullptr, IRECT(0, 0, 2, 1));
  layer = g.EndLayer();
  static_cast<HeadlessBitmap*>(layer->GetAPIBitmap())->Pixels() = Alpha(2, 1, {{0, 0}, {1, 0}});
  IShadow wide;
  wide.blurSize = 10.0f;
  g.ApplyLayerDropShadow(layer, wide);
  EXPECT_GT(AlphaAt(g.LastShadowMask(), 2, 0, 0), 0);
  EXPECT_LT(AlphaAt(g.LastShadowMask(), 2, 0, 0), 255);
}

} // namespace
} // namespace igraphics_test
