// The bitmap-drawn button, switch, slider, knobs, text and meter on an image surface, with strips written by the
// test: placement from the frame size, the frame a value picks, the switch's frame-count stepping, the slider's
// track and handle, the rotating knob's turn, bitmap-font text, the meter's level records (checked ranges,
// short and hostile records), rescaling, and controls whose bitmap is missing.
#include "ImageControlsRig.h"

#include <cairo.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "IGraphics/Controls/IBitmapControls.h"
#include "IGraphics/IResourceSearch.h"
#include "tests/support/TempFolder.h"

namespace igraphics_test
{
namespace
{

// One filled rectangle of a test image. Patches are painted in list order, so where two overlap
// the later one lies on top.
struct Patch
{
  // In image pixels, y downwards from the top edge.
  IRECT r;
  IColor colour;
};

// A w x h PNG, transparent but for the patches.
void WritePng(const std::string& path, int w, int h, const std::vector<Patch>& patches)
{
  // A new cairo image surface starts out fully transparent, which is why only the patches need
  // painting.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  for (const Patch& p : patches)
  {
    // Cairo takes channels from 0 to 1, the colour holds them from 0 to 255. Painting is
    // source-over by default, so a patch with alpha 0 leaves its pixels transparent; the blank
    // glyph of the font strip relies on that.
    cairo_set_source_rgba(cr, p.colour.R / 255.0, p.colour.G / 255.0, p.colour.B / 255.0, p.colour.A / 255.0);
    cairo_rectangle(cr, p.r.L, p.r.T, p.r.W(), p.r.H());
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // ASSERT_EQ returns from this function alone, and only works in one that returns void. The
  // calling test is marked as failed but carries on.
  ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

// A strip of frames fw x fh of one colour each, side by side or stacked.
void WriteStrip(const std::string& path, int fw, int fh, const std::vector<IColor>& colours, bool horizontal)
{
  std::vector<Patch> patches;
  const int n = static_cast<int>(colours.size());
  for (int i = 0; i < n; ++i)
  {
    // Frame i starts i frame sizes along one axis and at 0 on the other: frame 2 of the stacked 20
    // x 20 strip covers (0, 40)-(20, 60).
    const float x = horizontal ? float(i * fw) : 0.0f, y = horizontal ? 0.0f : float(i * fh);
    patches.push_back({IRECT(x, y, x + fw, y + fh), colours[i]});
  }
  // Only the strip's axis grows with the number of colours: three 30 x 30 frames side by side make
  // 90 x 30, four stacked 20 x 20 frames make 20 x 80.
  WritePng(path, horizontal ? fw * n : fw, horizontal ? fh : fh * n, patches);
}

// Fixture that writes the strips the tests share and points the resource search at them.
// GoogleTest builds a new one for each test, so files a test adds, such as the @2x strips, go to
// its own fixture's folder.
struct BitmapControlsTest : ImageControlsTest
{
  testsupport::TempFolder folder;
  // Built from folder, so it has to stay declared after it: members are initialised in the order
  // of declaration.
  std::string resources = folder / "Resources";

  void SetUp() override
  {
    std::filesystem::create_directories(resources);
    SetResourceFolder(resources);
    // Four stacked 20 x 20 frames.
    WriteStrip(resources + "/four.png", 20, 20, {kRed, kGreen, kBlue, kGrey}, false);
    // Three 30 x 30 frames side by side, 90 wide.
    WriteStrip(resources + "/three.png", 30, 30, {kRed, kGreen, kBlue}, true);
    // With a single colour the direction makes no difference: the image is one frame either way.
    WriteStrip(resources + "/one.png", 20, 20, {kRed}, true);
    WriteStrip(resources + "/handle.png", 20, 10, {kRed}, true);
    WriteStrip(resources + "/track.png", 10, 100, {kGrey}, true);
  }
  // Runs after a failed test too, and before the folder member is destroyed, so the search path
  // set in SetUp is not left behind.
  void TearDown() override { SetResourceFolder(""); }

  // The frame count and direction must match how the strip was written, since WriteStrip stores
  // neither in the PNG. The check is an EXPECT because an ASSERT cannot be used in a function that
  // returns a value; after a failure the test goes on with the invalid bitmap.
  IBitmap Load(const char* name, int frames = 1, bool horizontal = false)
  {
    const IBitmap bitmap = g.LoadBitmap(name, frames, horizontal);
    EXPECT_TRUE(bitmap.IsValid()) << name;
    return bitmap;
  }
};

TEST_F(BitmapControlsTest, ControlsTakeTheFrameSize)
{
  const IBitmap three = Load("three.png", 3, true), handle = Load("handle.png");
  EXPECT_EQ(three.FW(), 30);
  const IRECT bounds(0, 0, 100, 100);
  struct Case
  {
    const char* what;
    // These controls are never attached to the graphics object, so the case owns them.
    std::unique_ptr<IControl> control;
    IRECT expected;
  };
  // Centred: a 30-wide frame in 100 leaves 70, half on each side, hence 35 to 65. A slider at a
  // point takes the given length along its direction and the 20 x 10 handle's size across it: 10 +
  // 150 = 160 by 20 + 10 = 30 when horizontal. Given bounds, a slider keeps them whole.
  Case cases[] = {
      {"button at a point", std::make_unique<IBButtonControl>(10, 20, three), IRECT(10, 20, 40, 50)},
      {"switch at a point", std::make_unique<IBSwitchControl>(10, 20, three), IRECT(10, 20, 40, 50)},
      {"knob at a point", std::make_unique<IBKnobControl>(10, 20, three), IRECT(10, 20, 40, 50)},
      {"meter at a point", std::make_unique<IBMeterControl>(10, 20, three), IRECT(10, 20, 40, 50)},
      {"button centred", std::make_unique<IBButtonControl>(bounds, three), IRECT(35, 35, 65, 65)},
      {"switch centred", std::make_unique<IBSwitchControl>(bounds, three), IRECT(35, 35, 65, 65)},
      {"rotater centred", std::make_unique<IBKnobRotaterControl>(bounds, three), IRECT(35, 35, 65, 65)},
      {"horizontal slider",
       std::make_unique<IBSliderControl>(10, 20, 150, handle, IBitmap(), 0, EDirection::Horizontal),
       IRECT(10, 20, 160, 30)},
      {"vertical slider", std::make_unique<IBSliderControl>(10, 20, 150, handle, IBitmap(), 0, EDirection::Vertical),
       IRECT(10, 20, 30, 170)},
      {"slider in bounds", std::make_unique<IBSliderControl>(bounds, handle, IBitmap()), bounds},
  };
  for (const Case& c : cases) EXPECT_EQ(c.control->GetRECT(), c.expected) << c.what;
}

TEST_F(BitmapControlsTest, TheValuePicksTheFrame)
{
  const IBitmap four = Load("four.png", 4);
  IControl* controls[] = {new IBButtonControl(0, 0, four), new IBSwitchControl(0, 0, four),
                          new IBKnobControl(0, 0, four), new IBMeterControl(0, 0, four)};
  for (IControl* control : controls)
  {
    g.AttachControl(control);
    // The frame is the value times 3, rounded to the nearest: 0.16 gives 0.48 and frame 0, 0.17
    // gives 0.51 and frame 1, 0.84 gives 2.52 and frame 3. The pairs on either side of a border
    // would catch truncation in place of rounding.
    for (const auto& [value, colour] : {std::pair{0.0, kRed},
                                        {0.16, kRed},
                                        {0.17, kGreen},
                                        {1.0 / 3.0, kGreen},
                                        {2.0 / 3.0, kBlue},
                                        {0.84, kGrey},
                                        {1.0, kGrey}})
    {
      control->SetValue(value, 0);
      DrawOnWhite(*control);
      ExpectPixels("value " + std::to_string(value), {{2, 2, colour}, {17, 17, colour}, {21, 10, COLOR_WHITE}});
    }
    // All four controls sit at the same place, so each is taken out before the next is attached.
    g.RemoveControl(control);
  }
}

// The switch steps by its strip's frames, not by the base's two states; a one-frame strip flips.
TEST_F(BitmapControlsTest, SwitchClicksStepThroughTheFrames)
{
  struct Case
  {
    const char* name;
    int frames;
    // The value expected after each click in turn; the clicks add up, starting from 0.
    std::vector<double> values;
  };
  // Four frames give steps of 1 / (4 - 1), and the click after 1.0 wraps to 0. With one frame that
  // formula would divide by zero, so the switch goes between 0 and 1 instead.
  const Case cases[] = {
      {"four.png", 4, {1.0 / 3.0, 2.0 / 3.0, 1.0, 0.0, 1.0 / 3.0}},
      {"one.png", 1, {1.0, 0.0, 1.0}},
  };
  for (const Case& c : cases)
  {
    int actions = 0;
    auto* s = static_cast<IBSwitchControl*>(g.AttachControl(new IBSwitchControl(0, 0, Load(c.name, c.frames))));
    // The function holds a reference to a counter local to this pass of the loop; the switch is
    // removed at the end of the pass, before the counter goes.
    s->SetActionFunction([&](IControl*) { ++actions; });
    // The number of states stays 2 whatever the strip holds, so it cannot be used to tell the step
    // size.
    EXPECT_EQ(s->GetNumStates(), 2);
    for (double expected : c.values)
    {
      Click(5, 5);
      EXPECT_NEAR(s->GetValue(0), expected, 1e-9) << c.name;
    }
    EXPECT_EQ(actions, static_cast<int>(c.values.size())) << c.name;
    g.RemoveControl(s);
  }
}

// Horizontal without a track bitmap: the handle runs the control's whole length. Vertical over a 10 x 100 track
// bitmap centred in (0, 0)-(40, 200): the handle's top left runs from the track's top (1) to 90 below (0).
TEST_F(BitmapControlsTest, SliderMovesTheHandleAlongTheTrack)
{
  const IBitmap handle = Load("handle.png"), track = Load("track.png");
  auto* flat = static_cast<IBSliderControl*>(g.AttachControl(
      new IBSliderControl(0, 50, 200, handle, IBitmap(), IControl::kNoParameter, EDirection::Horizontal)));
  // The track is the 200 length by the handle's height of 10.
  EXPECT_EQ(flat->GetTrack(), IRECT(0, 50, 200, 60));
  auto* upright = static_cast<IBSliderControl*>(g.AttachControl(
      new IBSliderControl(IRECT(0, 0, 40, 200), handle, track, IControl::kNoParameter, EDirection::Vertical)));
  // The 10 x 100 track bitmap in 40 x 200 leaves 15 on the left and 50 above.
  EXPECT_EQ(upright->GetTrack(), IRECT(15, 50, 25, 150));
  struct Case
  {
    const char* what;
    IBSliderControl* slider;
    double value;
    IRECT handle;
    std::vector<Probe> probes;
  };
  // The handle's travel is the track length less its own: 200 - 20 = 180, so 0.5 puts its left
  // edge at 90. Upright, it is 100 - 10 = 90 and runs downwards as the value falls: the top is 50
  // at 1 and 140 at 0. The 20-wide handle starts at the track's left edge, 15, and sticks out to
  // 35, so the probes at x = 30 meet the handle beside the track.
  const Case cases[] = {
      {"horizontal at 0", flat, 0.0, IRECT(0, 50, 20, 60), {{1, 55, kRed}, {19, 55, kRed}, {21, 55, COLOR_WHITE}}},
      {"horizontal at 1", flat, 1.0, IRECT(180, 50, 200, 60), {{199, 55, kRed}, {179, 55, COLOR_WHITE}}},
      {"horizontal at 0.5", flat, 0.5, IRECT(90, 50, 110, 60), {{100, 55, kRed}, {10, 55, COLOR_WHITE}}},
      {"vertical at 1", upright, 1.0, IRECT(15, 50, 35, 60), {{30, 55, kRed}, {20, 100, kGrey}, {20, 145, kGrey}}},
      {"vertical at 0",
       upright,
       0.0,
       IRECT(15, 140, 35, 150),
       {{30, 145, kRed}, {20, 55, kGrey}, {20, 160, COLOR_WHITE}}},
  };
  for (const Case& c : cases)
  {
    c.slider->SetValue(c.value, 0);
    EXPECT_EQ(c.slider->GetHandleBounds(), c.handle) << c.what;
    // Passing the value explicitly must give the same place as using the one the slider holds.
    EXPECT_EQ(c.slider->GetHandleBounds(c.value), c.handle) << c.what;
    DrawOnWhite(*c.slider);
    ExpectPixels(c.what, c.probes);
  }
  // A click on the track sets the value from the track's length.
  Click(150, 55);
  // 150 / 200, the whole track and not the 180 the handle travels. The two sliders overlap in (0,
  // 50)-(40, 60), so both clicks are placed outside that area.
  EXPECT_NEAR(flat->GetValue(0), 0.75, 1e-3);
  Click(20, 75);
  // Upright values grow upwards: 1 - (75 - 50) / 100.
  EXPECT_NEAR(upright->GetValue(0), 0.75, 1e-3);
}

// A 40 x 40 image with a red bar pointing up from its centre, the knob centred on (100, 100): the bar's middle, 12
// from the centre, lies along -130 + 260 x value degrees.
TEST_F(BitmapControlsTest, RotatingKnobTurnsItsImage)
{
  // The bar reaches from 2 to 20 pixels above the image's centre (20, 20), so a probe 12 from the
  // centre lies well inside it and one on the opposite side meets no bar.
  WritePng(resources + "/pointer.png", 40, 40, {{IRECT(16, 0, 24, 18), kRed}});
  auto* knob =
      static_cast<IBKnobRotaterControl*>(g.AttachControl(new IBKnobRotaterControl(80, 80, Load("pointer.png"))));
  const auto along = [](double degrees)
  {
    // Degrees run clockwise from straight up, and y grows downwards, hence sine for x and minus
    // cosine for y. At -130 the point is (91, 108), to the lower left.
    const double a = degrees * M_PI / 180.0;
    return std::pair{static_cast<int>(std::lround(100.0 + 12.0 * std::sin(a))),
                     static_cast<int>(std::lround(100.0 - 12.0 * std::cos(a)))};
  };
  for (const auto& [value, degrees] : {std::pair{0.0, -130.0}, {0.5, 0.0}, {1.0, 130.0}})
  {
    knob->SetValue(value, 0);
    DrawOnWhite(*knob);
    const auto [x, y] = along(degrees);
    const auto [ox, oy] = along(degrees + 180.0);
    ExpectPixels("value " + std::to_string(value), {{x, y, kRed}, {ox, oy, COLOR_WHITE}}, 8);
  }
  // The knob base's drag: 20 up over the 40-high control at gearing 4 is an eighth.
  knob->SetValue(0.5, 0);
  // A negative y movement is upwards and raises the value: 0.5 + 20 / (40 x 4) = 0.625.
  DragBy(100, 100, 0, -20);
  EXPECT_NEAR(knob->GetValue(0), 0.625, 1e-9);
}

// Glyph frames 6 x 12 for the codes 32 (blank), 33 "!" (red) and 34 '"' (blue), centred in a 100-wide box.
TEST_F(BitmapControlsTest, TextIsDrawnFromTheFontStrip)
{
  // A glyph's frame is its code less 32, so the blank comes first and has to be in the strip,
  // although nothing shows of it.
  WriteStrip(resources + "/font.png", 6, 12, {IColor(0, 0, 0, 0), kRed, kBlue}, true);
  auto* text = static_cast<IBTextControl*>(
      g.AttachControl(new IBTextControl(IRECT(0, 0, 100, 12), Load("font.png", 3, true), DEFAULT_TEXT, "!\"!", 6, 12, 2,
                                        false, true, EBlend::SourceOver)));
  // A temporary that is never attached, built only to see that the blend given to the constructor
  // is the one reported.
  EXPECT_EQ(
      IBTextControl(IRECT(), IBitmap(), DEFAULT_TEXT, "", 6, 12, 0, false, true, EBlend::Additive).GetBlend().method,
      EBlend::Additive);
  // Line width 18, so the first glyph starts at 41; each next one 6 + 2 further.
  DrawOnWhite(*text);
  // The glyphs cover 41-47, 49-55 and 57-63. The probe at 48 falls in the gap between two of them,
  // the one at 38 left of the text.
  ExpectPixels("three glyphs",
               {{43, 6, kRed}, {51, 6, kBlue}, {59, 6, kRed}, {48, 6, COLOR_WHITE}, {38, 6, COLOR_WHITE}});
  text->SetStr(" \"");
  DrawOnWhite(*text);
  // Two glyphs are 12 wide and start at 44. The blank still takes up its 6 + 2, so the quote
  // covers 52-58.
  ExpectPixels("a blank and a glyph", {{45, 6, COLOR_WHITE}, {53, 6, kBlue}});
  text->ClearStr();
  DrawOnWhite(*text);
  // The same point was blue in the drawing before, so white shows that the text is gone.
  ExpectPixels("no text", {{53, 6, COLOR_WHITE}});
}

// The level record: control tag, channel count, first channel, 4 unread bytes, level of channel 0.
std::vector<unsigned char> Record(int count, int first, float level)
{
  // The fields below reach up to byte 19, so kRecordSize must be at least 20. The zeros stand in
  // the 4 unread bytes from 12.
  std::vector<unsigned char> bytes(IBMeterControl::kRecordSize, 0);
  const int32_t tag = 7;
  std::memcpy(bytes.data(), &tag, 4);
  std::memcpy(bytes.data() + 4, &count, 4);
  std::memcpy(bytes.data() + 8, &first, 4);
  std::memcpy(bytes.data() + 16, &level, 4);
  return bytes;
}

TEST_F(BitmapControlsTest, MeterTurnsLevelRecordsIntoItsValue)
{
  auto* logMeter = static_cast<IBMeterControl*>(g.AttachControl(new IBMeterControl(0, 0, Load("four.png", 4))));
  auto* linear = static_cast<IBMeterControl*>(
      g.AttachControl(new IBMeterControl(0, 0, Load("four.png", 4), 0.0f, -60.0f, kMeterLinear)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    const char* what;
    IBMeterControl* meter;
    int msgTag;
    std::vector<unsigned char> data;
    int size; // -1: the record's size
    double before, after;
    bool disabled = false;
  };
  // A level becomes 20 x log10 of its size, then its place between -60 and 0 dB: 0.0316228 is -30
  // dB, and (-30 + 60) / 60 = 0.5. Short or absent data sets 0, whereas a wrong tag, a disabled
  // meter or a bad channel range leaves the value alone, hence 0.2 before and after. The range
  // runs from first to first + count - 1 and must hold channel 0: -2 with 4 channels covers -2 to
  // 1, but 1 with 3 covers 1 to 3.
  const Case cases[] = {
      {"-30 dB is half way", logMeter, 0, Record(1, 0, 0.0316228f), -1, 0.0, 0.5},
      {"-60 dB and below is 0", logMeter, 0, Record(1, 0, 0.001f), -1, 1.0, 0.0},
      {"0 dB is 1", logMeter, 0, Record(1, 0, 1.0f), -1, 0.0, 1.0},
      {"above 0 dB is 1", logMeter, 0, Record(1, 0, 4.0f), -1, 0.0, 1.0},
      {"a negative level counts by its size", logMeter, 0, Record(1, 0, -0.0316228f), -1, 0.0, 0.5},
      {"silence is 0", logMeter, 0, Record(1, 0, 0.0f), -1, 1.0, 0.0},
      {"a NaN level is 0", logMeter, 0, Record(1, 0, nan), -1, 1.0, 0.0},
      {"linear takes the level", linear, 0, Record(1, 0, 0.25f), -1, 0.0, 0.25},
      {"linear clamps", linear, 0, Record(1, 0, 2.0f), -1, 0.0, 1.0},
      {"a short record is a level of 0", logMeter, 0, Record(1, 0, 1.0f), 19, 1.0, 0.0},
      {"no data is a level of 0", logMeter, 0, {}, 20, 1.0, 0.0},
      {"another message tag is ignored", logMeter, 1, Record(1, 0, 1.0f), -1, 0.2, 0.2},
      {"disabled, ignored", logMeter, 0, Record(1, 0, 1.0f), -1, 0.2, 0.2, true},
      {"a range including channel 0", logMeter, 0, Record(4, -2, 1.0f), -1, 0.0, 1.0},
      {"a range beyond the slots", logMeter, 0, Record(3, 1, 1.0f), -1, 0.2, 0.2},
      {"no channels", logMeter, 0, Record(0, 0, 1.0f), -1, 0.2, 0.2},
      {"a negative count", logMeter, 0, Record(-5, 0, 1.0f), -1, 0.2, 0.2},
      {"a range that would overflow", logMeter, 0, Record(INT_MAX, INT_MAX, 1.0f), -1, 0.2, 0.2},
      {"a range from the lowest channel", logMeter, 0, Record(INT_MAX, INT_MIN, 1.0f), -1, 0.2, 0.2},
  };
  for (const Case& c : cases)
  {
    c.meter->SetValue(c.before, 0);
    // Set in every case, so the disabled one does not affect those after it.
    c.meter->SetDisabled(c.disabled);
    // A case can state a size that differs from its data: 19 for a full record, 20 for none at
    // all.
    const int size = c.size < 0 ? static_cast<int>(c.data.size()) : c.size;
    // From an odd offset in the sender's buffer.
    std::vector<unsigned char> buffer(c.data.size() + 1);
    // Skipped for an empty vector, whose data() may be null: memcpy must not be given a null
    // pointer, even for zero bytes.
    if (!c.data.empty()) std::memcpy(buffer.data() + 1, c.data.data(), c.data.size());
    // The empty case passes null together with a size of 20, so checking the size alone would not
    // keep the meter from reading through it.
    c.meter->OnMsgFromDelegate(c.msgTag, size, c.data.empty() ? nullptr : buffer.data() + 1);
    EXPECT_NEAR(c.meter->GetValue(0), c.after, 2e-3) << c.what;
  }
  logMeter->SetDisabled(false);
  logMeter->OnMsgFromDelegate(0, IBMeterControl::kRecordSize, Record(1, 0, 0.0316228f).data());
  EXPECT_TRUE(logMeter->IsDirty());
  DrawOnWhite(*logMeter);
  // 0.5 x 3 = 1.5 lies on the border between frames 1 and 2, counted from 0, and goes up to 2, the
  // blue one.
  ExpectPixels("half way shows frame 3 of 4", {{10, 10, kBlue}});
}

TEST_F(BitmapControlsTest, RescalingLoadsTheBitmapsForTheScreen)
{
  WriteStrip(resources + "/one@2x.png", 40, 40, {kRed}, true);
  WriteStrip(resources + "/handle@2x.png", 40, 20, {kRed}, true);
  WriteStrip(resources + "/track@2x.png", 20, 200, {kGrey}, true);
  // Gives the test access to the protected track bitmap.
  struct Slider : IBSliderControl
  {
    using IBSliderControl::IBSliderControl;
    const IBitmap& Track() const { return mTrackBitmap; }
  };
  const IBitmap one = Load("one.png");
  // AttachControl returns an IControl*, so each pointer is first cast to its own class, from which
  // it converts to the IBitmapBase part.
  IBitmapBase* bases[] = {
      static_cast<IBButtonControl*>(g.AttachControl(new IBButtonControl(0, 0, one))),
      static_cast<IBSwitchControl*>(g.AttachControl(new IBSwitchControl(0, 0, one))),
      static_cast<IBKnobControl*>(g.AttachControl(new IBKnobControl(0, 0, one))),
      static_cast<IBKnobRotaterControl*>(g.AttachControl(new IBKnobRotaterControl(0, 0, one))),
      static_cast<IBTextControl*>(g.AttachControl(new IBTextControl(IRECT(0, 0, 20, 20), one))),
      static_cast<IBMeterControl*>(g.AttachControl(new IBMeterControl(0, 0, one))),
  };
  auto* slider =
      static_cast<Slider*>(g.AttachControl(new Slider(IRECT(0, 0, 40, 200), Load("handle.png"), Load("track.png"))));
  // The 2x strips have to be on disk before this call, which makes the controls look for them.
  g.SetScreenScale(2.0f);
  for (IBitmapBase* base : bases)
  {
    EXPECT_EQ(base->GetBitmap().GetScale(), 2.0f) << base->GetBitmap().GetResourceName();
    // The size stays in unscaled units: 40 pixels at scale 2 are still 20 wide, so the layout does
    // not change.
    EXPECT_EQ(base->GetBitmap().W(), 20);
  }
  EXPECT_EQ(slider->GetBitmap().GetScale(), 2.0f);
  EXPECT_EQ(slider->Track().GetScale(), 1.0f);
}

TEST_F(BitmapControlsTest, MissingBitmapsDrawNothing)
{
  // Loaded directly because the fixture's Load would count an invalid bitmap as a failure.
  const IBitmap missing = g.LoadBitmap("absent.png");
  EXPECT_FALSE(missing.IsValid());
  IControl* controls[] = {
      new IBButtonControl(IRECT(0, 0, 100, 100), missing),
      new IBSwitchControl(IRECT(0, 0, 100, 100), missing),
      new IBKnobControl(IRECT(0, 0, 100, 100), missing),
      new IBKnobRotaterControl(IRECT(0, 0, 100, 100), missing),
      new IBSliderControl(IRECT(0, 0, 100, 100), missing, missing, IControl::kNoParameter, EDirection::Horizontal),
      new IBSliderControl(IRECT(0, 0, 100, 100), missing, missing, IControl::kNoParameter, EDirection::Vertical),
      new IBTextControl(IRECT(0, 0, 100, 100), missing, DEFAULT_TEXT, "text"),
      new IBMeterControl(50, 50, missing),
  };
  int n = 0;
  for (IControl* control : controls)
  {
    const std::string what = Numbered("control ", n++);
    g.AttachControl(control);
    g.SetScreenScale(2.0f); // a rescale finds nothing to load
    g.SetScreenScale(1.0f);
    for (double value : {0.0, 0.5, 1.0})
    {
      control->SetValue(value, 0);
      DrawOnWhite(*control);
    }
    Click(50, 50);
    DragBy(50, 50, 10, 10);
    // A missing bitmap has no frame size to divide by, so the clicks and drags may leave any value
    // as long as it is not NaN or infinite.
    EXPECT_TRUE(std::isfinite(control->GetValue(0))) << what;
    if (auto* slider = dynamic_cast<IBSliderControl*>(control))
    {
      const IRECT h = slider->GetHandleBounds();
      // One sum checks all four edges: a NaN or an infinity in any of them makes the sum
      // non-finite.
      EXPECT_TRUE(std::isfinite(h.L + h.T + h.R + h.B)) << what;
    }
    ExpectPixels(what, {{50, 50, COLOR_WHITE}, {1, 1, COLOR_WHITE}, {99, 99, COLOR_WHITE}});
    g.RemoveControl(control);
  }
}

} // namespace
} // namespace igraphics_test
