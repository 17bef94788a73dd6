// The instrument's knobs on the image-surface graphics object: arc and pointer, hover text, the double knob's
// drags, "Dyn" range and meter, and a knob without its image.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ControlRig.h"
#include "IGraphics/IResourceSearch.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPalette.h"
#include "platform/Prompts.h"

using namespace editortest;

namespace
{
const IColor kRed(255, 255, 0, 0);

IVStyle TestStyle()
{
  IVStyle s;
  s.drawShadows = false;
  s.colorSpec.SetColor(kFG, IColor(255, 220, 220, 220));
  s.colorSpec.SetColor(kX1, kRed);
  return s;
}

// Where a knob's pieces lie, read back from its laid-out widget.
struct KnobGeom
{
  float cx, cy, rt, hr;
  explicit KnobGeom(const RuvKnob& k)
      : cx(k.GetWidgetBounds().MW()), cy(k.GetWidgetBounds().MH()), rt(k.TrackRadius()), hr(k.HandleRadius())
  {
  }
};
} // namespace

TEST(EditorKnobs, ArcAndPointerFollowTheValueAndTheImageIsOptional)
{
  iplugin::igraphics::SetResourceFolder("/nonexistent"); // the knob image cannot load
  ControlRig rig;
  auto* knob =
      rig.Attach(new RuvKnob(IRECT(40, 40, 160, 160), kMain, "Main", TestStyle(), false, false, -135.f, 135.f, -135.f));
  EXPECT_FALSE(knob->KnobBitmap().IsValid());
  const KnobGeom k(*knob);
  struct Case
  {
    double value;
    float angle;
  } cases[] = {{0.25, -67.5f}, {0.5, 0.f}, {0.9, 108.f}};
  for (const Case& c : cases)
  {
    knob->SetValue(c.value);
    rig.Draw();
    const std::string what = "value " + std::to_string(c.value);
    auto [px, py] = ControlRig::Polar(k.cx, k.cy, 0.75f * k.hr, c.angle);
    EXPECT_TRUE(rig.NearAround(px, py, kRed)) << what << ": pointer";
    auto [ox, oy] = ControlRig::Polar(k.cx, k.cy, 0.75f * k.hr, c.angle + 60.f);
    EXPECT_FALSE(rig.NearAround(ox, oy, kRed)) << what << ": no pointer off its angle";
    // The arc runs from the anchor (-135) to the value's angle on the track radius.
    auto [ax, ay] = ControlRig::Polar(k.cx, k.cy, k.rt, (c.angle - 135.f) / 2.f);
    EXPECT_TRUE(rig.NearAround(ax, ay, kRed)) << what << ": arc inside the sweep";
    auto [bx, by] = ControlRig::Polar(k.cx, k.cy, k.rt, c.angle + 15.f);
    EXPECT_FALSE(rig.NearAround(bx, by, kRed)) << what << ": arc stops at the value";
  }
  iplugin::igraphics::SetResourceFolder("");
}

TEST(EditorKnobs, LoadsTheFullCircleImageOnlyForWideSweeps)
{
  iplugin::igraphics::SetResourceFolder(ARDELON4_BUILD_RESOURCE_DIR);
  ControlRig rig;
  auto* narrow = rig.Attach(new RuvKnob(IRECT(0, 0, 80, 80), kMain, "", TestStyle(), false, false, -135.f, 135.f));
  auto* wide = rig.Attach(new RuvKnob(IRECT(80, 0, 160, 80), kMain, "", TestStyle(), false, false, -180.f, 180.f));
  ASSERT_TRUE(narrow->KnobBitmap().IsValid());
  EXPECT_EQ(narrow->KnobBitmap().GetResourceName().find("MyKnob360"), std::string::npos);
  ASSERT_TRUE(wide->KnobBitmap().IsValid());
  EXPECT_NE(wide->KnobBitmap().GetResourceName().find("MyKnob360.png"), std::string::npos);
  iplugin::igraphics::SetResourceFolder("");
}

// The knob's image carries no pointer of its own: a knob dragged to 4 o'clock shows its pointer there and nothing
// at 12 o'clock, where its face looks as it does at 9 o'clock (the face is lit along the diagonal between them).
TEST(EditorKnobs, TheImageShowsNoPointerOfItsOwn)
{
  iplugin::igraphics::SetResourceFolder(ARDELON4_BUILD_RESOURCE_DIR);
  ControlRig rig;
  IVStyle style = TestStyle();
  style.colorSpec.SetColor(kFG, IColor(63, 99, 191, 63)); // a see-through body, as the editor's knobs have
  auto* knob = rig.Attach(new RuvSmall(IRECT(40, 40, 160, 160), kMain, "Main", style, true, false, -135.f, 135.f,
                                       -135.f, EDirection::Vertical, 4.0));
  ASSERT_TRUE(knob->KnobBitmap().IsValid());
  const KnobGeom k(*knob);
  constexpr double kFourOClock = 255.0 / 270.0; // 120 degrees of the sweep from -135
  rig.Press(k.cx, k.cy);
  float y = k.cy;
  for (int step = 0; step < 2000 && knob->GetValue() < kFourOClock; ++step)
  {
    y -= 1.f;
    rig.Drag(k.cx, y, -1.f);
  }
  rig.Release(k.cx, y);
  rig.g.OnMouseOut();
  rig.Draw();
  const float angle = -135.f + 270.f * static_cast<float>(knob->GetValue());
  ASSERT_NEAR(angle, 120.f, 3.f);
  auto [px, py] = ControlRig::Polar(k.cx, k.cy, 0.75f * k.hr, angle);
  EXPECT_TRUE(rig.NearAround(px, py, kRed)) << "the pointer at 4 o'clock";
  for (float f = 0.2f; f <= 0.85f; f += 0.05f)
  {
    auto [tx, ty] = ControlRig::Polar(k.cx, k.cy, f * k.hr, 0.f);
    auto [lx, ly] = ControlRig::Polar(k.cx, k.cy, f * k.hr, -90.f);
    const IColor top = rig.Pixel(tx, ty), left = rig.Pixel(lx, ly);
    EXPECT_TRUE(Near(top, left, 12)) << "12 o'clock at " << f << " of the handle: " << top.R << "," << top.G << ","
                                     << top.B << " against " << left.R << "," << left.G << "," << left.B;
  }
  iplugin::igraphics::SetResourceFolder("");
}

TEST(EditorKnobs, SmallKnobShowsTheDisplayTextWhileHoveredAndDragged)
{
  ControlRig rig;
  auto* knob = rig.Attach(new RuvSmall(IRECT(40, 40, 160, 160), kMain, "Octave", TestStyle(), true, false, -135.f,
                                       135.f, 0.f, EDirection::Vertical, 4.0));
  knob->SetValueFromDelegate(0.5);
  const IRECT text = knob->TextRect();
  EXPECT_FLOAT_EQ(text.W(), 80.f);
  EXPECT_FLOAT_EQ(text.MH(), knob->GetWidgetBounds().T);
  rig.Draw();
  EXPECT_TRUE(knob->ShowsLabel());
  EXPECT_FALSE(knob->ShowsValue());

  const float cx = knob->GetWidgetBounds().MW(), cy = knob->GetWidgetBounds().MH();
  rig.g.OnMouseOver(cx, cy, IMouseMod());
  EXPECT_FALSE(knob->ShowsLabel());
  EXPECT_TRUE(knob->ShowsValue());
  rig.Press(cx, cy);
  rig.Drag(cx, cy - 10, -10);
  rig.Release(cx, cy - 10);
  KIT_String shown;
  rig.delegate.GetParam(kMain)->GetDisplayWithLabel(shown, true);
  EXPECT_STREQ(knob->GetValueString(), shown.Get());
  EXPECT_GT(rig.delegate.GetParam(kMain)->Value(), 50.0);

  rig.g.OnMouseOut();
  EXPECT_TRUE(knob->ShowsLabel());
  EXPECT_FALSE(knob->ShowsValue());
}

// A click anywhere on the shown value opens the typing field over the text rectangle, where the knob shows its label
// and value, wide enough for any value; the value rectangle measured from the text the knob showed when it was laid
// out ("0.0" here) is far narrower. The typed value reaches the parameter, and the double knob's ring still drags.
TEST(EditorKnobs, TheValueFieldCoversTheShownValueAndAppliesTheTypedValue)
{
  platform::TestPromptResponder prompts;
  ControlRig rig;
  rig.delegate.GetParam(kMain)->Set(0.0);
  const IVStyle style = MakeEditorStyles().Knob(kRed); // the editor's: label and value across the top
  auto* small = rig.Attach(new RuvSmall(IRECT(10, 30, 90, 110), kMain, "Octave", style, true, false, -135.f, 135.f, 0.f,
                                        EDirection::Vertical, 4.0));
  auto* dbl = rig.Attach(
      new DoubleKnob(IRECT(100, 30, 190, 120), kMain, kDyn, 38, true, "Speed", style, -135.f, 135.f, -135.f));
  for (RuvSmall* knob : {static_cast<RuvSmall*>(small), static_cast<RuvSmall*>(dbl)})
  {
    SCOPED_TRACE(knob->GetLabelString());
    const IRECT shown = knob->TextRect();
    const IRECT value = knob->GetValueBounds();
    ASSERT_GT(value.H(), 0.f);
    ASSERT_GE(value.T, shown.T);
    ASSERT_LE(value.B, knob->GetWidgetBounds().T) << "the value lies above the disc and the ring";
    // Near the left end of the shown text, beyond the width of "0.0".
    const float x = shown.L + 4.f, y = value.MH();
    prompts.texts.clear();
    prompts.onText = [](const platform::TextPrompt&) { return std::optional<std::string>("75"); };
    rig.g.OnMouseOver(x, y, IMouseMod());
    rig.Press(x, y);
    rig.Release(x, y);
    prompts.onText = nullptr;
    ASSERT_EQ(prompts.texts.size(), 1u) << "a click on the value opens one field";
    const platform::TextPrompt& field = prompts.texts[0];
    EXPECT_FLOAT_EQ(float(field.x), shown.L);
    EXPECT_FLOAT_EQ(float(field.y), shown.T);
    EXPECT_FLOAT_EQ(float(field.w), shown.W());
    EXPECT_FLOAT_EQ(float(field.h), shown.H());
    EXPECT_NEAR(rig.delegate.GetParam(kMain)->Value(), 75.0, 1e-9);
    rig.delegate.GetParam(kMain)->Set(0.0);
    knob->SetValueFromDelegate(0.0);
  }
  prompts.texts.clear();
  const float ringX = dbl->GetWidgetBounds().MW(), ringY = dbl->GetWidgetBounds().MH() - dbl->HandleRadius() - 2;
  const double dyn = dbl->GetValue(1);
  rig.Press(ringX, ringY);
  rig.Drag(ringX, ringY - 10, -10);
  rig.Release(ringX, ringY - 10);
  EXPECT_GT(dbl->GetValue(1), dyn) << "the top of the ring drags the Dyn amount";
  EXPECT_TRUE(prompts.texts.empty());
}

namespace
{
struct DoubleRig
{
  ControlRig rig;
  DoubleKnob* knob;
  float cx, cy, hr;
  explicit DoubleRig(int dynIdx = kDyn, bool clamp = true, float anchor = -135.f)
  {
    knob = rig.Attach(
        new DoubleKnob(IRECT(40, 40, 160, 160), kMain, dynIdx, 38, clamp, "Speed", TestStyle(), -135.f, 135.f, anchor));
    cx = knob->GetWidgetBounds().MW();
    cy = knob->GetWidgetBounds().MH();
    hr = knob->HandleRadius();
  }
  // A drag of dy points (negative is up) pressed at (x, y).
  void DragFrom(float x, float y, float dy, IMouseMod mod = IMouseMod(true))
  {
    rig.Press(x, y, mod);
    rig.Drag(x, y + dy, dy, mod);
    rig.Release(x, y + dy);
  }
  double DragHeight() { return knob->GetKnobDragBounds().H(); }
};
} // namespace

TEST(EditorKnobs, DoubleKnobDragsTheMainValueOnTheDiscAndTheDynAmountOnTheRing)
{
  struct Case
  {
    const char* what;
    float dxFromEdge; // 0: exactly on the disc's edge
    bool fine;
    bool ring;
  } cases[] = {
      {"on the edge", 0.f, false, false},
      {"one point outside", 1.f, false, true},
      {"fine on the disc", -10.f, true, false},
      {"fine on the ring", 1.f, true, true},
  };
  for (const Case& c : cases)
  {
    DoubleRig d;
    const double before0 = d.knob->GetValue(0), before1 = d.knob->GetValue(1);
    const double expected = 10.0 / d.DragHeight() / (c.fine ? 40.0 : 4.0);
    d.DragFrom(d.cx + d.hr + c.dxFromEdge, d.cy, -10.f, IMouseMod(true, false, c.fine));
    const double moved0 = d.knob->GetValue(0) - before0, moved1 = d.knob->GetValue(1) - before1;
    EXPECT_NEAR(c.ring ? moved1 : moved0, expected, 0.0011) << c.what;
    EXPECT_DOUBLE_EQ(c.ring ? moved0 : moved1, 0.0) << c.what;
    if (c.ring)
    {
      EXPECT_NEAR(d.rig.delegate.GetParam(kDyn)->GetNormalized(), d.knob->GetValue(1), 1e-9) << c.what;
    }
    EXPECT_FALSE(d.knob->DragsRing()) << c.what << ": released";
  }
}

TEST(EditorKnobs, RingDragSnapsASteppedDynAndDoubleClickRestoresDefaults)
{
  DoubleRig d(kStepDyn);
  EXPECT_NEAR(d.knob->GetValue(1), 0.3, 1e-9); // slot 1 starts from the parameter
  // A small drag stays on the step grid: 0.3 + a twentieth of a step rounds back to 0.3.
  d.DragFrom(d.cx + d.hr + 2, d.cy, static_cast<float>(-0.005 * d.DragHeight() * 4.0));
  EXPECT_NEAR(d.knob->GetValue(1), 0.3, 1e-9);
  d.DragFrom(d.cx + d.hr + 2, d.cy, static_cast<float>(-0.2 * d.DragHeight() * 4.0));
  EXPECT_NEAR(d.knob->GetValue(1), 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(d.rig.delegate.GetParam(kStepDyn)->Value(), 5.0);

  d.knob->SetValue(0.9, 0);
  d.knob->OnMouseDblClick(d.cx, d.cy, IMouseMod(true));
  EXPECT_NEAR(d.knob->GetValue(0), 0.5, 1e-9);
  EXPECT_NEAR(d.knob->GetValue(1), 0.3, 1e-9);
}

TEST(EditorKnobs, DynArcIsCutToTheSweepOnlyWhenClamped)
{
  struct Case
  {
    const char* what;
    bool clamp;
    double main, dyn;
    bool drawn;
    float from, to;
  } cases[] = {
      {"clamped at the start", true, 0.0, -50.0, true, -135.f, -135.f},
      {"clamped at the end", true, 90.0, 50.0, true, 108.f, 135.f},
      {"free", false, 0.0, -50.0, true, -270.f, -135.f},
      {"under half a degree", true, 50.0, 0.1, false, 0.f, 0.f},
  };
  for (const Case& c : cases)
  {
    DoubleRig d(kDyn, c.clamp);
    d.rig.delegate.GetParam(kMain)->Set(c.main);
    d.rig.delegate.GetParam(kDyn)->Set(c.dyn);
    d.knob->SetModMeter(0.f, 1.f);
    float from = 0, to = 0;
    EXPECT_EQ(d.knob->DynArc(from, to), c.drawn) << c.what;
    EXPECT_EQ(d.knob->MeterArc(from, to), c.drawn) << c.what << ": meter";
    if (!c.drawn) continue;
    d.knob->DynArc(from, to);
    EXPECT_NEAR(from, c.from, 1e-3) << c.what;
    EXPECT_NEAR(to, c.to, 1e-3) << c.what;
  }
}

TEST(EditorKnobs, MeterFollowsTheModulationAmountAndRedrawsOnlyOnMovement)
{
  DoubleRig d(kDyn, true, 0.f);
  d.rig.delegate.GetParam(kMain)->Set(50.0); // straight up
  d.rig.delegate.GetParam(kDyn)->Set(100.0); // 270 degrees of "Dyn", clamped to 135
  EXPECT_EQ(d.knob->ModMeterTarget(), 38);
  float from, to;
  EXPECT_FALSE(d.knob->MeterArc(from, to)); // no meter before the first update

  struct Case
  {
    float level;
    bool redraw;
    float to;
  } steps[] = {{0.5f, true, 135.f}, {0.5004f, false, 135.f}, {0.2f, true, 54.f}, {2.0f, true, 135.f}};
  for (const Case& s : steps)
  {
    d.rig.Draw();
    ASSERT_FALSE(d.knob->IsDirty());
    d.knob->SetModMeter(99.f, s.level);
    EXPECT_EQ(d.knob->IsDirty(), s.redraw) << s.level;
    ASSERT_TRUE(d.knob->MeterArc(from, to)) << s.level;
    EXPECT_NEAR(from, 0.f, 1e-3);
    EXPECT_NEAR(to, s.to, 1e-2) << s.level;
  }

  // On screen: the meter arc lies on the outer ring at the track radius.
  d.knob->SetModMeter(0.f, 0.2f);
  d.rig.Draw();
  const float rt = d.knob->TrackRadius();
  auto [mx, my] = ControlRig::Polar(d.cx, d.cy, rt, 27.f);
  const IColor at = d.rig.Pixel(mx, my);
  EXPECT_FALSE(Near(at, COLOR_WHITE, 3)) << "ring at the meter";
  EXPECT_TRUE(at.B < at.R) << "gold, not the white background";
}

// The meters are set on every idle tick for the knobs of every page; a knob redraws only when its meter arc changes
// on screen, and a hidden one shows its latest meter once it is shown again.
TEST(EditorKnobs, MeterRedrawsOnlyAChangeThatShows)
{
  struct Case
  {
    const char* what;
    double dyn;     // the "Dyn" range: none draws no meter
    bool hidden;    // on a page not shown
    float from, to; // meter levels
    bool redraw;
  } cases[] = {
      {"shown, arc moves", 100.0, false, 0.1f, 0.2f, true},
      {"shown, no Dyn range", 0.0, false, 0.1f, 0.9f, false},
      {"shown, arc held at the end of the sweep", 100.0, false, 1.5f, 2.0f, false},
      {"hidden, arc moves", 100.0, true, 0.1f, 0.2f, false},
  };
  for (const Case& c : cases)
  {
    DoubleRig d(kDyn, true, 0.f);
    d.rig.delegate.GetParam(kMain)->Set(50.0);
    d.rig.delegate.GetParam(kDyn)->Set(c.dyn);
    d.knob->Hide(c.hidden);
    d.knob->SetModMeter(0.f, c.from);
    d.rig.Draw();
    ASSERT_FALSE(d.knob->IsDirty()) << c.what;
    d.knob->SetModMeter(0.f, c.to);
    EXPECT_EQ(d.knob->IsDirty(), c.redraw) << c.what;
    EXPECT_FLOAT_EQ(d.knob->ModMeter(), c.to) << c.what << ": the level is kept";
  }

  // Shown again, the knob draws the level it was given while hidden.
  DoubleRig d(kDyn, true, 0.f);
  d.rig.delegate.GetParam(kMain)->Set(50.0);
  d.rig.delegate.GetParam(kDyn)->Set(100.0);
  d.knob->Hide(true);
  d.knob->SetModMeter(0.f, 0.2f);
  d.knob->Hide(false);
  EXPECT_TRUE(d.knob->IsDirty());
  d.rig.Draw();
  auto [mx, my] = ControlRig::Polar(d.cx, d.cy, d.knob->TrackRadius(), 27.f);
  EXPECT_TRUE(d.rig.Pixel(mx, my).B < d.rig.Pixel(mx, my).R) << "the meter ring is drawn";
}

TEST(EditorKnobs, ContextClickRunsTheOpener)
{
  DoubleRig d;
  int opened = 0;
  iplugin::igraphics::IPopupMenu menu;
  d.knob->CreateContextMenu(menu); // no opener: nothing happens
  d.knob->SetOpener([&] { ++opened; });
  d.knob->CreateContextMenu(menu);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(menu.NItems(), 0);
}

TEST(EditorKnobs, MatrixCellMenuMarksTheStoredModeAndStoresTheChoice)
{
  struct Case
  {
    bool isAmp;
    int stored;
    int count, marked;
  } cases[] = {{true, 2, 3, 2}, {true, 9, 3, 0}, {false, 3, 5, 3}, {false, 7, 5, 1}, {false, -1, 5, 1}};
  for (const Case& c : cases)
  {
    ControlRig rig;
    int stored = c.stored, storedAt = -1;
    MatrixCellAccess access;
    access.mode = [&](bool, int i, int j) { return i == 2 && j == 4 ? stored : -1; };
    access.setMode = [&](bool, int i, int j, int mode)
    {
      stored = mode;
      storedAt = 7 * i + j;
    };
    auto* cell = rig.Attach(new MatrixKnobControl(IRECT(20, 20, 80, 80), kMain, 2, 4, c.isAmp, TestStyle(), access));
    iplugin::igraphics::IPopupMenu menu;
    cell->CreateContextMenu(menu);
    ASSERT_EQ(menu.NItems(), c.count);
    for (int k = 0; k < c.count; ++k)
      EXPECT_EQ(menu.GetItem(k)->GetChecked(), k == c.marked) << c.isAmp << " stored " << c.stored << " item " << k;
    cell->OnContextSelection(-1);
    EXPECT_EQ(storedAt, -1) << "a dismissed menu stores nothing";
    cell->OnContextSelection(c.count); // past the list
    EXPECT_EQ(storedAt, -1);
    cell->OnContextSelection(c.count - 1);
    EXPECT_EQ(stored, c.count - 1);
    EXPECT_EQ(storedAt, 18);
  }
  // Without access to the instrument the menu still opens and a choice changes nothing.
  ControlRig rig;
  auto* bare = rig.Attach(new MatrixKnobControl(IRECT(20, 20, 80, 80), kMain, 0, 0, false, TestStyle()));
  iplugin::igraphics::IPopupMenu menu;
  bare->CreateContextMenu(menu);
  EXPECT_TRUE(menu.GetItem(1)->GetChecked());
  bare->OnContextSelection(2);
  rig.Draw();
}
