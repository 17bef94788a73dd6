// The palette's colours and the layout's geometry and styles, against their tabulated values.
#include <gtest/gtest.h>

#include <string>

#include "instrument/editor/EditorPalette.h"

using iplugin::igraphics::ETextAlignV;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::IVStyle;
using iplugin::igraphics::kFG;
using iplugin::igraphics::kFR;

namespace
{
// The colour is a reference to the palette's own object, not a copy, so a row must not outlive
// what it names. The expected numbers follow with alpha first.
struct ColorCase
{
  const char* name;
  const IColor& color;
  int a, r, g, b;
};

// Each channel has its own non-fatal check, so one wrong channel still lets the other three
// report. Failures are located inside this helper, and the text in what is the only sign of which
// colour was being compared.
void ExpectColor(const IColor& c, int a, int r, int g, int b, const std::string& what)
{
  EXPECT_EQ(c.A, a) << what;
  EXPECT_EQ(c.R, r) << what;
  EXPECT_EQ(c.G, g) << what;
  EXPECT_EQ(c.B, b) << what;
}
} // namespace

// The expected numbers can be checked by hand. For kGold the largest channel is 191 and the
// smallest 63, so lightness is 254 / 510, about 0.5, saturation is 128 / 254, also about 0.5, and
// hue is 60 * (155 - 63) / 128, about 43 degrees. The same sum puts kGreen at 103, and the next
// four hues follow 60 degrees apart.
TEST(EditorPalette, ColoursAreTheTabulatedHslConversions)
{
  using namespace Ardelon4Colors;
  // Rows kClrDyn to kClrAlert repeat the numbers of the six hues in order, kClrDyn matching kGold.
  // Both sets are written out, so a role that drifts from its hue fails under its own name.
  const ColorCase cases[] = {
      {"kGold", kGold, 63, 191, 155, 63},
      {"kGreen", kGreen, 63, 99, 191, 63},
      {"kCyan", kCyan, 63, 63, 191, 155},
      {"kBlue", kBlue, 63, 63, 99, 191},
      {"kMagenta", kMagenta, 63, 155, 63, 191},
      {"kRed", kRed, 63, 191, 63, 99},
      {"kGray", kGray, 123, 140, 140, 140},
      {"kClrDyn", kClrDyn, 63, 191, 155, 63},
      {"kClrSpeed", kClrSpeed, 63, 99, 191, 63},
      {"kClrAM", kClrAM, 63, 63, 191, 155},
      {"kClrTime", kClrTime, 63, 63, 99, 191},
      {"kClrFM", kClrFM, 63, 155, 63, 191},
      {"kClrAlert", kClrAlert, 63, 191, 63, 99},
      {"kAccentBorder", kAccentBorder, 125, 211, 187, 124}, // alpha 125, not 124
      {"kAccentBorderSolid", kAccentBorderSolid, 255, 211, 187, 124},
      {"kClrSelf", kClrSelf, 63, 191, 63, 99},
      {"kClrAmpNoLat", kClrAmpNoLat, 63, 63, 191, 155},
      {"kClrAmpLat", kClrAmpLat, 102, 83, 120, 110},
      {"kClrPhaseNoLat", kClrPhaseNoLat, 63, 155, 63, 191},
      {"kClrPhaseLat", kClrPhaseLat, 102, 110, 83, 120},
  };
  for (const ColorCase& c : cases) ExpectColor(c.color, c.a, c.r, c.g, c.b, c.name);
}

// Controls placed on the named rows land where the page tables put them.
TEST(EditorPalette, PlacedRectanglesFollowTheRows)
{
  using namespace Ardelon4Layout;
  struct Case
  {
    float dx, dy, w, h;
    IRECT expected;
  };
  // The dx value is measured from the centre line at 400 to the middle of the control: the top bar
  // row gives 400 - 300 - 60 / 2 = 70 on the left and 70 + 60 = 130 on the right. Vertically, the
  // middles of the expected rectangles for yr2 to yr6 are 69, 111, 153, 195 and 237, which is 42
  // apart.
  const Case cases[] = {
      {0, yr0, 200, 30, IRECT(300, 6, 500, 36)},    // title
      {-300, yr2, 60, 20, IRECT(70, 59, 130, 79)},  // top bar
      {120, yr3, 40, 40, IRECT(500, 91, 540, 131)}, // first knob row
      {0, yr4, 80, 20, IRECT(360, 143, 440, 163)},    {0, yr5, 100, 18, IRECT(350, 186, 450, 204)},
      {-200, yr6, 50, 50, IRECT(175, 212, 225, 262)}, {0, yr7, 70, 70, IRECT(365, 259, 435, 329)},
      {0, yr8, 400, 180, IRECT(200, 246, 600, 426)},  {180, yr9, 50, 50, IRECT(555, 353, 605, 403)},
  };
  for (const Case& c : cases)
  {
    const IRECT r = PlaceRect(c.dx, c.dy, c.w, c.h);
    // Rows carry no name and several share dx 0, so the message needs dy as well to identify one.
    EXPECT_EQ(r, c.expected) << c.dx << "," << c.dy;
  }
  // The rectangles above hold only for an 800 by 600 area whose middle is cx, 400.
  EXPECT_EQ(b, IRECT(0, 0, 800, 600));
  EXPECT_FLOAT_EQ(b.MW(), cx);
}

TEST(EditorStyles, BaseStyleAndGolds)
{
  const EditorStyles st = MakeEditorStyles();
  // The three golds share one RGB and differ only in alpha.
  ExpectColor(st.paneGold, 224, 211, 187, 124, "pane gold");
  ExpectColor(st.frameGold, 127, 211, 187, 124, "frame gold");
  ExpectColor(st.extraGold, 191, 211, 187, 124, "extra gold");

  const IVStyle& s = st.base;
  // The flags are joined, so a failure says that one of them is off but not which.
  EXPECT_TRUE(s.hideCursor && s.showLabel && s.showValue && s.drawFrame);
  EXPECT_FALSE(s.drawShadows || s.emboss);
  EXPECT_FLOAT_EQ(s.roundness, 0.2f);
  EXPECT_FLOAT_EQ(s.shadowOffset, 0.5f);
  // The foreground is fully transparent although its blue channel is 3.
  ExpectColor(s.colorSpec.mColors[kFG], 0, 0, 0, 3, "FG");
  ExpectColor(s.colorSpec.mColors[kFR], 127, 211, 187, 124, "FR");
  // This compares the characters of the font name; a plain equality check on C strings would
  // compare addresses.
  EXPECT_STREQ(s.labelText.fontID, "Roboto-Regular");
  EXPECT_FLOAT_EQ(s.labelText.size, 10.f);
  EXPECT_EQ(s.labelText.fgColor, st.paneGold);
  EXPECT_EQ(s.labelText.valign, ETextAlignV::Middle);
  EXPECT_EQ(s.valueText.valign, ETextAlignV::Top);
  EXPECT_EQ(s.valueText.fgColor, iplugin::igraphics::COLOR_WHITE);
}

// Each variant differs from the base style only where its row says.
TEST(EditorStyles, VariantsDifferOnlyAsListed)
{
  const EditorStyles st = MakeEditorStyles();
  struct Case
  {
    const char* name;
    // Refers into st, which therefore has to stay alive while the table is used.
    const IVStyle& style;
    bool showLabel, showValue;
    float labelSize;
    ETextAlignV labelAlign;
    float valueSize;
    ETextAlignV valueAlign;
  };
  const auto T = ETextAlignV::Top;
  const auto M = ETextAlignV::Middle;
  // Label and value settings vary independently: brake hides its label but keeps its value, while
  // bare hides both. The plain knob already departs from the base, whose label is aligned to the
  // middle.
  const Case cases[] = {
      {"plain knob", st.plainKnob, true, true, 10, T, 10, T},
      {"menu", st.menu, true, true, 10, T, 12, M},
      {"view button", st.viewButton, true, true, 11, M, 10, T},
      {"bare", st.bare, false, false, 10, T, 10, T},
      {"small label", st.smallLabel, true, true, 9, M, 10, T},
      {"matrix master", st.matrixMaster, true, true, 18, M, 18, M},
      {"amp Dyn", st.ampDyn, true, true, 12, M, 18, M},
      {"phase Dyn", st.phaseDyn, true, true, 12, M, 12, M},
      {"brake", st.brake, false, true, 10, T, 9, M},
      {"tab", st.tab, true, true, 10, T, 11, M},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.style.showLabel, c.showLabel) << c.name;
    EXPECT_EQ(c.style.showValue, c.showValue) << c.name;
    EXPECT_FLOAT_EQ(c.style.labelText.size, c.labelSize) << c.name;
    EXPECT_EQ(c.style.labelText.valign, c.labelAlign) << c.name;
    EXPECT_FLOAT_EQ(c.style.valueText.size, c.valueSize) << c.name;
    EXPECT_EQ(c.style.valueText.valign, c.valueAlign) << c.name;
    // No listed variant may recolour the frame; only the style made by Knob below does that.
    EXPECT_EQ(c.style.colorSpec.mColors[kFR], st.frameGold) << c.name;
  }
  EXPECT_EQ(st.brake.valueText.fgColor, st.paneGold);

  // Knob takes one colour for both foreground and frame, so the gold frame must be gone, while
  // text alignment and size match the plain knob row.
  const IVStyle knob = st.Knob(Ardelon4Colors::kMagenta);
  EXPECT_EQ(knob.colorSpec.mColors[kFG], Ardelon4Colors::kMagenta);
  EXPECT_EQ(knob.colorSpec.mColors[kFR], Ardelon4Colors::kMagenta);
  EXPECT_EQ(knob.labelText.valign, ETextAlignV::Top);
  EXPECT_FLOAT_EQ(knob.valueText.size, 10.f);
}

TEST(EditorStyles, TextStyles)
{
  const EditorStyles st = MakeEditorStyles();
  struct Case
  {
    const char* name;
    const iplugin::igraphics::IText& text;
    const char* font;
    float size;
    // Held by value, since rows mix a member of st with library constants.
    IColor color;
  };
  // The two key styles differ only in colour, each the opposite of the key it is named for.
  const Case cases[] = {
      {"title", st.title, "Roboto-Bold", 20, st.paneGold},
      {"large", st.large, "Roboto-Regular", 18, st.paneGold},
      {"medium", st.medium, "Roboto-Regular", 14, st.paneGold},
      {"small", st.small, "Roboto-Regular", 12, st.paneGold},
      {"tiny", st.tiny, "Roboto-Regular", 10, st.paneGold},
      {"white key", st.whiteKey, "Roboto-Regular", 10, iplugin::igraphics::COLOR_BLACK},
      {"black key", st.blackKey, "Roboto-Regular", 10, iplugin::igraphics::COLOR_WHITE},
  };
  for (const Case& c : cases)
  {
    EXPECT_STREQ(c.text.fontID, c.font) << c.name;
    EXPECT_FLOAT_EQ(c.text.size, c.size) << c.name;
    EXPECT_EQ(c.text.fgColor, c.color) << c.name;
    EXPECT_EQ(c.text.valign, ETextAlignV::Middle) << c.name;
    // Text entry keeps the library's default background in every style, whatever the text colour.
    EXPECT_EQ(c.text.textEntryBGColor, iplugin::igraphics::DEFAULT_TEXTENTRY_BGCOLOR) << c.name;
  }
}
