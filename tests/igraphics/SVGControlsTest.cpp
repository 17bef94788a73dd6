// The SVG-drawn button, toggle, knob, switch and slider probed by pixels at their values: which image shows, the
// recolouring of fills and strokes, the knob's turn, the switch's state images, the slider's geometry and handle;
// then clicks and drags through the graphics object, and missing or zero-size images.
#include "ImageControlsRig.h"

#include <cmath>
#include <functional>
#include <memory>

#include "IGraphics/Controls/ISVGControls.h"

namespace igraphics_test
{
namespace
{

std::string Svg(float w, float h, const std::string& body)
{
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\">" + body + "</svg>";
}

// A w x h image filled with one colour.
std::string Solid(float w, float h, const char* colour)
{
  return Svg(w, h,
             "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" +
                 colour + "\"/>");
}

struct SVGControlsTest : ImageControlsTest
{
  // Parsed into the process-wide cache under a name no other test uses.
  ISVG Load(const std::string& text)
  {
    static int sCount = 0;
    const std::string name = Numbered("svg control image ", sCount++);
    const ISVG svg = g.LoadSVG(name.c_str(), text.c_str(), 0);
    EXPECT_TRUE(svg) << text;
    return svg;
  }

  template <typename C> C* Attach(C* control) { return static_cast<C*>(g.AttachControl(control)); }
};

TEST_F(SVGControlsTest, ButtonAndToggleShowTheOnImageAboveHalf)
{
  const ISVG off = Load(Solid(100, 100, "red")), on = Load(Solid(100, 100, "blue"));
  auto* button = Attach(new ISVGButtonControl(IRECT(0, 0, 100, 100), nullptr, off, on));
  auto* toggle = Attach(new ISVGToggleControl(IRECT(0, 0, 100, 100), IControl::kNoParameter, off, on));
  for (IControl* control : {static_cast<IControl*>(button), static_cast<IControl*>(toggle)})
    for (const auto& [value, colour] : {std::pair{0.0, kRed}, {0.5, kRed}, {0.5001, kBlue}, {1.0, kBlue}})
    {
      control->SetValue(value, 0);
      DrawOnWhite(*control);
      ExpectPixels("value " + std::to_string(value), {{50, 50, colour}, {150, 50, COLOR_WHITE}});
    }
}

// One image, a red square with a wide green border: the border alone at (15, 50), the fill at the centre.
TEST_F(SVGControlsTest, ReplacementRecoloursTheFillOrTheStrokeByStateAndMouseOver)
{
  const ISVG image = Load(
      Svg(100, 100,
          "<rect x=\"20\" y=\"20\" width=\"60\" height=\"60\" fill=\"red\" stroke=\"lime\" stroke-width=\"20\"/>"));
  const IColor off(255, 0, 255, 255), on(255, 255, 0, 255), offOver(255, 255, 255, 0), onOver(255, 0, 0, 0);
  const SVGButtonColors colours{off, on, offOver, onOver};
  struct Case
  {
    const char* what;
    EColorReplacement replacement;
    double value;
    bool over;
    IColor centre, border;
  };
  const Case cases[] = {
      {"no replacement keeps the image's paints", EColorReplacement::None, 1.0, true, kRed, kGreen},
      {"fill, off", EColorReplacement::Fill, 0.0, false, off, kGreen},
      {"fill, on", EColorReplacement::Fill, 1.0, false, on, kGreen},
      {"fill, off under the mouse", EColorReplacement::Fill, 0.0, true, offOver, kGreen},
      {"fill, on under the mouse", EColorReplacement::Fill, 1.0, true, onOver, kGreen},
      {"stroke, on", EColorReplacement::Stroke, 1.0, false, kRed, on},
      {"stroke, off under the mouse", EColorReplacement::Stroke, 0.0, true, kRed, offOver},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<IControl> toggle(
        new ISVGToggleControl(IRECT(0, 0, 100, 100), IControl::kNoParameter, image, colours, c.replacement));
    std::unique_ptr<IControl> button(
        new ISVGButtonControl(IRECT(0, 0, 100, 100), nullptr, image, colours, c.replacement));
    for (IControl* control : {toggle.get(), button.get()})
    {
      control->SetValue(c.value, 0);
      if (c.over) control->OnMouseOver(50, 50, IMouseMod());
      DrawOnWhite(*control);
      ExpectPixels(c.what, {{50, 50, c.centre}, {15, 50, c.border}, {5, 50, COLOR_WHITE}});
    }
  }
}

// A 100 x 100 image with a red bar pointing up from its centre, drawn in (50, 50)-(150, 150): the bar's middle,
// 30 from the centre, lies along the knob's angle.
TEST_F(SVGControlsTest, KnobTurnsItsImageFromStartToEndAngle)
{
  const ISVG pointer = Load(Svg(100, 100, "<rect x=\"45\" y=\"0\" width=\"10\" height=\"45\" fill=\"red\"/>"));
  auto* knob = Attach(new ISVGKnobControl(IRECT(50, 50, 150, 150), ISVG(), IControl::kNoParameter));
  knob->SetSVG(pointer);
  EXPECT_TRUE(knob->IsDirty());
  const auto along = [](double degrees, float r)
  {
    const double a = degrees * M_PI / 180.0;
    return std::pair{static_cast<int>(std::lround(100.0 + r * std::sin(a))),
                     static_cast<int>(std::lround(100.0 - r * std::cos(a)))};
  };
  for (const auto& [value, degrees] : {std::pair{0.0, -135.0}, {0.5, 0.0}, {0.75, 67.5}, {1.0, 135.0}})
  {
    knob->SetValue(value, 0);
    DrawOnWhite(*knob);
    const auto [x, y] = along(degrees, 30.0f);
    const auto [ox, oy] = along(degrees + 180.0, 30.0f);
    ExpectPixels("value " + std::to_string(value), {{x, y, kRed}, {ox, oy, COLOR_WHITE}}, 8);
  }
}

TEST_F(SVGControlsTest, SwitchShowsTheImageOfItsState)
{
  const std::vector<ISVG> images{Load(Solid(10, 10, "red")), Load(Solid(10, 10, "lime")), Load(Solid(10, 10, "blue"))};
  auto* three = Attach(new ISVGSwitchControl(IRECT(0, 0, 100, 100), images));
  EXPECT_EQ(three->GetNumStates(), 3);
  for (const auto& [value, colour] : {std::pair{0.0, kRed},
                                      {0.249, kRed},
                                      {0.25, kGreen},
                                      {0.5, kGreen},
                                      {0.749, kGreen},
                                      {0.75, kBlue},
                                      {1.0, kBlue}})
  {
    three->SetValue(value, 0);
    DrawOnWhite(*three);
    ExpectPixels("value " + std::to_string(value), {{50, 50, colour}});
  }

  // Linked to the four-state Mode, the fourth state has no image and shows nothing.
  auto* linked = Attach(new ISVGSwitchControl(IRECT(0, 0, 100, 100), {images[0], images[1], images[2]}, 1));
  EXPECT_EQ(linked->GetNumStates(), 4);
  for (const auto& [value, colour] : {std::pair{2.0 / 3.0, kBlue}, {1.0, COLOR_WHITE}})
  {
    linked->SetValue(value, 0);
    DrawOnWhite(*linked);
    ExpectPixels("linked value " + std::to_string(value), {{50, 50, colour}});
  }
}

struct SliderCase
{
  const char* what;
  EDirection direction;
  IRECT bounds;
  float trackW, trackH, handleW, handleH; // image sizes
  IRECT trackBounds, handleAt0, handleAt1, track;
};

// Horizontal: a 200 x 100 track image in a 200-wide control is 200 x 100 centred; the handle keeps its scale
// (1) and runs from the left end to the right end. Vertical: the track image is scaled to the control's height
// (2), the handle with it.
const SliderCase kSliders[] = {
    {"horizontal", EDirection::Horizontal, IRECT(0, 0, 200, 200), 200, 100, 20, 40, IRECT(0, 50, 200, 150),
     IRECT(0, 80, 20, 120), IRECT(180, 80, 200, 120), IRECT(20, 50, 200, 150)},
    {"vertical", EDirection::Vertical, IRECT(0, 0, 100, 200), 20, 100, 20, 10, IRECT(30, 0, 70, 200),
     IRECT(30, 180, 70, 200), IRECT(30, 0, 70, 20), IRECT(30, 20, 70, 200)},
};

TEST_F(SVGControlsTest, SliderScalesItsImagesAndMovesTheHandleEndToEnd)
{
  // Just outside the track image, above it or else to its left.
  const auto outside = [](const IRECT& r) {
    return r.T >= 2.0f ? Probe{int(r.MW()), int(r.T) - 2, COLOR_WHITE} : Probe{int(r.L) - 2, int(r.MH()), COLOR_WHITE};
  };
  for (const SliderCase& c : kSliders)
  {
    const ISVG track = Load(Solid(c.trackW, c.trackH, "#808080")), handle = Load(Solid(c.handleW, c.handleH, "red"));
    auto* slider = Attach(new ISVGSliderControl(c.bounds, handle, track, IControl::kNoParameter, c.direction));
    EXPECT_EQ(slider->GetTrackSVGBounds(), c.trackBounds) << c.what;
    EXPECT_EQ(slider->GetTrack(), c.track) << c.what;
    EXPECT_EQ(slider->GetHandleBounds(0.0), c.handleAt0) << c.what;
    EXPECT_EQ(slider->GetHandleBounds(1.0), c.handleAt1) << c.what;
    slider->SetValue(0.3, 0);
    EXPECT_EQ(slider->GetHandleBounds(-1.0), slider->GetHandleBounds(0.3)) << c.what;

    for (double value : {0.0, 0.5, 1.0})
    {
      slider->SetValue(value, 0);
      DrawOnWhite(*slider);
      const IRECT h = slider->GetHandleBounds(value);
      // The handle's centre is red, the track beside it grey, and outside the track image white.
      const IRECT beside = value < 0.5 ? c.handleAt1 : c.handleAt0;
      ExpectPixels(
          std::string(c.what) + " at " + std::to_string(value),
          {{int(h.MW()), int(h.MH()), kRed}, {int(beside.MW()), int(beside.MH()), kGrey}, outside(c.trackBounds)});
    }
    g.RemoveControl(slider);
  }
}

// Clicks and drags reach the value through the bases; the slider's click puts the handle's leading edge under the
// mouse.
TEST_F(SVGControlsTest, ClicksAndDragsSetTheValues)
{
  const ISVG red = Load(Solid(10, 10, "red"));
  const ISVG track = Load(Solid(200, 100, "#808080")), handle = Load(Solid(20, 40, "red"));
  int actions = 0;
  const auto count = [&](IControl*) { ++actions; };
  struct Case
  {
    const char* what;
    IControl* control;
    std::function<void()> gesture;
    double value;
  };
  // Side by side, each keeping its value from one case to the next.
  IControl* button = g.AttachControl(new ISVGButtonControl(IRECT(0, 0, 50, 50), count, red, red));
  IControl* toggle = g.AttachControl(new ISVGToggleControl(IRECT(50, 0, 100, 50), count, red, red));
  IControl* linkedToggle = g.AttachControl(new ISVGToggleControl(IRECT(100, 0, 150, 50), 2, red, red));
  IControl* three = g.AttachControl(new ISVGSwitchControl(IRECT(150, 0, 200, 50), {red, red, red}));
  IControl* knob = g.AttachControl(new ISVGKnobControl(IRECT(0, 50, 100, 150), red));
  auto* slider = static_cast<ISVGSliderControl*>(g.AttachControl(
      new ISVGSliderControl(IRECT(0, 150, 200, 200), handle, track, IControl::kNoParameter, EDirection::Horizontal)));
  knob->SetValue(0.5, 0);
  const Case cases[] = {
      {"button clicked: on until its animation ends", button, [&] { Click(10, 10); }, 1.0},
      {"toggle on", toggle, [&] { Click(60, 10); }, 1.0},
      {"toggle off", toggle, [&] { Click(60, 10); }, 0.0},
      {"linked toggle", linkedToggle, [&] { Click(110, 10); }, 1.0},
      {"switch to state 1", three, [&] { Click(160, 10); }, 0.5},
      {"switch to state 2", three, [&] { Click(160, 10); }, 1.0},
      {"switch wraps", three, [&] { Click(160, 10); }, 0.0},
      // 50 up over the 100-high drag bounds at gearing 4: an eighth.
      {"knob dragged up", knob, [&] { DragBy(50, 100, 0, -50); }, 0.5 + 0.125},
      // The track runs from 20 to 200: a click at 110 is halfway.
      {"slider clicked", slider, [&] { Click(110, 175); }, 0.5},
  };
  for (const Case& c : cases)
  {
    c.gesture();
    EXPECT_NEAR(c.control->GetValue(0), c.value, 1e-3) << c.what;
  }
  EXPECT_EQ(actions, 3); // the button's press and the toggle's two clicks
  ASSERT_FALSE(delegate.mSent.empty());
  EXPECT_EQ(delegate.mSent.back(), (std::pair{2, 1.0})); // the linked toggle told the plug-in
  EXPECT_NEAR(slider->GetHandleBounds().R, 110.0f, 0.5f);
}

TEST_F(SVGControlsTest, MissingAndZeroSizeImagesDrawNothingAndKeepGeometryFinite)
{
  const ISVG zero = Load(Svg(0, 0, "<rect width=\"10\" height=\"10\" fill=\"red\"/>"));
  const ISVG red = Load(Solid(10, 10, "red"));
  for (const ISVG& missing : {ISVG(), zero})
  {
    const SVGButtonColors colours{kRed, kRed, kRed, kRed};
    IControl* controls[] = {
        new ISVGButtonControl(IRECT(0, 0, 100, 100), nullptr, missing, missing),
        new ISVGToggleControl(IRECT(0, 0, 100, 100), IControl::kNoParameter, missing, colours, EColorReplacement::Fill),
        new ISVGKnobControl(IRECT(0, 0, 100, 100), missing),
        new ISVGSwitchControl(IRECT(0, 0, 100, 100), {missing, missing}),
        new ISVGSwitchControl(IRECT(0, 0, 100, 100), std::vector<ISVG>{}),
        new ISVGSliderControl(IRECT(0, 0, 100, 100), missing, missing, IControl::kNoParameter, EDirection::Horizontal),
        new ISVGSliderControl(IRECT(0, 0, 100, 100), missing, missing, IControl::kNoParameter, EDirection::Vertical),
        new ISVGSliderControl(IRECT(0, 0, 100, 100), red, missing, IControl::kNoParameter, EDirection::Vertical),
        new ISVGSliderControl(IRECT(0, 0, 100, 100), missing, red, IControl::kNoParameter, EDirection::Horizontal),
    };
    int n = 0;
    for (IControl* control : controls)
    {
      const std::string what = Numbered(missing ? "zero-size image, control " : "missing image, control ", n++);
      g.AttachControl(control);
      for (double value : {0.0, 0.5, 1.0})
      {
        control->SetValue(value, 0);
        DrawOnWhite(*control);
      }
      Click(50, 50);
      DragBy(50, 50, 10, 10);
      EXPECT_TRUE(std::isfinite(control->GetValue(0))) << what;
      const auto* slider = dynamic_cast<ISVGSliderControl*>(control);
      if (slider)
      {
        const IRECT h = slider->GetHandleBounds(), t = slider->GetTrack();
        EXPECT_TRUE(std::isfinite(h.L + h.T + h.R + h.B + t.L + t.T + t.R + t.B)) << what;
      }
      // A slider with a track image still draws its track.
      if (!slider || slider->GetTrackSVGBounds().W() <= 1.0f)
        ExpectPixels(what, {{50, 50, COLOR_WHITE}, {1, 1, COLOR_WHITE}, {99, 99, COLOR_WHITE}});
      g.RemoveControl(control);
    }
  }
}

} // namespace
} // namespace igraphics_test
