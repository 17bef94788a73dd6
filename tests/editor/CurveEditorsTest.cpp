// The curve and table editors: their mouse grammar, that the curve they draw is the table the instrument builds
// from the same handles, and that their edits reach the instrument's records, parameters and engine tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "IGraphics/Controls/IContainerControls.h"
#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "instrument/Ardelon4MorphWave.h"
#include "instrument/Ardelon4TableBuilders.h"
#include "instrument/dsp/LUTEnvelope.h"
#include "instrument/editor/DecayCurveEditor.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EnvelopeStageEditor.h"
#include "instrument/editor/KeyboardScalingControl.h"
#include "instrument/editor/MorphTableControl.h"
#include "instrument/editor/TableBuilderControl.h"
#include "platform/Prompts.h"
#include "tests/editor/ControlRig.h"
#include "tests/editor/EditorRig.h"
#include "tests/editor/EditorTestAccess.h"
#include "tests/instrument/InstrumentProbe.h"

namespace
{
using namespace editortest;

// Builds the curve-editor parts of the oscillator and Speed pages where the page builders have not done so.
void EnsureCurveEditors(Ardelon4Editor& editor)
{
  Ardelon4EditorTestAccess access(editor);
  for (int osc = 0; osc < 6; ++osc)
    if (!editor.Registries().mDecayEditors[osc]) access.AttachOscCurveEditors(osc);
  if (!editor.Registries().mMonoEnvEditors[0]) access.AttachMonoEnvelopeEditors();
}

// Controls on an image surface with a black background, so the light curves show.
struct Surface
{
  CDelegate delegate;
  IGraphicsSurface g{delegate, 420, 260};
  int actions = 0;

  Surface() { AttachPanelBackground(g, COLOR_BLACK); }
  template <typename C> C* Attach(C* c)
  {
    c->SetActionFunction([this](IControl*) { ++actions; });
    return static_cast<C*>(g.AttachControl(c));
  }
  void Press(float x, float y, bool right = false)
  {
    g.OnMouseDown({IMouseInfo{x, y, 0, 0, IMouseMod(!right, right)}});
  }
  // A drag step; the graphics object passes on only steps that move.
  void Drag(float x, float y) { g.OnMouseDrag({IMouseInfo{x, y, 1, 1, IMouseMod(true)}}); }
  void Release(float x, float y) { g.OnMouseUp({IMouseInfo{x, y, 0, 0, IMouseMod(true)}}); }
  void DblClick(float x, float y) { g.OnMouseDblClick(x, y, IMouseMod(true)); }
  void Draw()
  {
    g.SetAllControlsDirty();
    g.RunFrame();
  }
  // Whether a pixel within 1 point across and 2 points up or down of (x, y) passes test.
  template <typename Test> bool Around(float x, float y, Test test) const
  {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (test(g.Pixel(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy))) return true;
    return false;
  }
};

bool Bright(const IColor& c)
{
  return c.R > 200 && c.G > 200 && c.B > 200;
}
// The gold and blue curves, also where a line one point wide straddles two pixel rows.
bool Gold(const IColor& c)
{
  return c.R > 90 && c.R > 1.8 * c.B;
}
bool Blue(const IColor& c)
{
  return c.B > 100 && c.B > 1.3 * c.R;
}

const IRECT kSquare(20.f, 20.f, 220.f, 220.f); // the envelope and decay editors' square

void ExpectHandles(const EnvCurveHandles& h, std::vector<float> expected, const char* what)
{
  const float got[8] = {h.ax1, h.ay1, h.ax2, h.ay2, h.bx1, h.by1, h.bx2, h.by2};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << what << " value " << i;
}

// --- Envelope stage editor ---

TEST(EnvelopeStageEditor, TableCountIsHeldToTheTableAndDefaultsAreLinear)
{
  // A count beyond the 1024 points the table holds renders 1024 points instead of writing past it.
  CubicBezierLUTControl big(kSquare, 4096, true, 5.f, false, false);
  ASSERT_EQ(big.Count(), CubicBezierLUTControl::kMaxCount);
  for (int i = 0; i < big.Count(); i += 73) EXPECT_NEAR(big.Table()[i], i / 1023.0f, 1e-5f) << i;
  EXPECT_NEAR(big.Table()[1023], 1.0f, 1e-6f);

  CubicBezierLUTControl empty(kSquare, 0, true, 5.f, false, false);
  empty.mHandles.ay1 = 1.f;
  empty.MakeTable();
  EXPECT_EQ(empty.Table()[0], 0.f);
  EXPECT_EQ(empty.Table()[512], 0.f);
}

TEST(EnvelopeStageEditor, MouseGrammar)
{
  struct Case
  {
    const char* name;
    bool flip;
    float pressX, pressY;                       // value coordinates of the press (0..1, y up unless flipped)
    std::vector<std::pair<float, float>> drags; // value coordinates, may leave the square
    std::vector<float> handles;                 // after the gesture
    int actions;
  };
  const std::vector<Case> cases = {
      // A click beside handle 2 moves it under the pointer and fires once before any motion.
      {"click on a handle", false, 0.76f, 0.74f, {}, {0.25f, 0.25f, 0.76f, 0.74f, 0.1f, 0.1f, 0.9f, 0.9f}, 1},
      {"handle dragged out", false, 0.1f, 0.1f, {{-0.5f, 1.7f}}, {0.25f, 0.25f, 0.75f, 0.75f, 0.f, 1.f, 0.9f, 0.9f}, 2},
      // Half a height upward is the largest bend; further changes nothing.
      {"bend up", false, 0.5f, 0.2f, {{0.5f, 0.7f}, {0.5f, 1.2f}}, {0.65f, 0.f, 0.35f, 1.f, 0.3f, 0.f, 0.7f, 1.f}, 2},
      {"bend up flipped", true, 0.5f, 0.8f, {{0.5f, 0.3f}}, {0.f, 0.65f, 1.f, 0.35f, 0.f, 0.3f, 1.f, 0.7f}, 1},
  };
  for (const Case& c : cases)
  {
    Surface s;
    auto* e = s.Attach(new CubicBezierLUTControl(kSquare, 1024, true, 5.f, c.flip, false));
    auto point = [&](float vx, float vy)
    {
      const float y = c.flip ? kSquare.T + vy * kSquare.H() : kSquare.B - vy * kSquare.H();
      return std::pair{kSquare.L + vx * kSquare.W(), y};
    };
    const auto [px, py] = point(c.pressX, c.pressY);
    s.Press(px, py);
    for (const auto& [vx, vy] : c.drags)
    {
      const auto [x, y] = point(vx, vy);
      s.Drag(x, y);
    }
    s.Release(px, py);
    ExpectHandles(e->mHandles, c.handles, c.name);
    EXPECT_EQ(s.actions, c.actions) << c.name;
    // The table always follows the handles.
    double expected[1024];
    BuildEnvStageLUT(e->mHandles, expected, 1024);
    for (int i = 0; i < 1024; i += 101) EXPECT_NEAR(e->Table()[i], expected[i], 1e-6) << c.name;
  }
}

TEST(EnvelopeStageEditor, DoubleClickRestoresOneHandleOrAllAndFiresOnce)
{
  Surface s;
  auto* e = s.Attach(new CubicBezierLUTControl(kSquare, 1024, true, 5.f, false, false));
  e->mHandles = {0.3f, 0.1f, 0.6f, 0.9f, 0.2f, 0.4f, 0.8f, 0.6f};
  e->MakeTable();
  const auto h2 = e->ValueToPoint(e->GetHandle(2));
  s.DblClick(h2.x, h2.y);
  ExpectHandles(e->mHandles, {0.3f, 0.1f, 0.75f, 0.75f, 0.2f, 0.4f, 0.8f, 0.6f}, "handle 2");
  EXPECT_EQ(s.actions, 1);
  s.DblClick(kSquare.L + 10.f, kSquare.T + 10.f);
  ExpectHandles(e->mHandles, {0.25f, 0.25f, 0.75f, 0.75f, 0.1f, 0.1f, 0.9f, 0.9f}, "empty space");
  EXPECT_EQ(s.actions, 2);
  EXPECT_NEAR(e->Table()[700], 700 / 1023.0f, 1e-5f);
}

TEST(EnvelopeStageEditor, MarkerDragReportsThePositionWithoutTheAction)
{
  Surface s;
  auto* e = s.Attach(new CubicBezierLUTControl(kSquare, 1024, true, 5.f, true, true));
  e->mMarkerPos = 0.5f;
  std::vector<float> reported;
  e->mMarkerAction = [&](float p) { reported.push_back(p); };
  const EnvCurveHandles before = e->mHandles;
  s.Press(kSquare.L + 0.5f * kSquare.W() + 4.f, kSquare.T + 30.f);
  s.Drag(kSquare.L - 40.f, kSquare.T + 30.f);
  s.Release(kSquare.L - 40.f, kSquare.T + 30.f);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_NEAR(reported[0], (0.5f * kSquare.W() + 4.f) / kSquare.W(), 1e-5f);
  EXPECT_EQ(reported[1], 0.f);
  EXPECT_EQ(e->mMarkerPos, 0.f);
  EXPECT_EQ(s.actions, 0);
  EXPECT_EQ(std::memcmp(&before, &e->mHandles, sizeof before), 0);
}

TEST(EnvelopeStageEditor, DrawnCurveIsTheStageTable)
{
  for (bool flip : {false, true})
  {
    Surface s;
    auto* e = s.Attach(new CubicBezierLUTControl(kSquare, 1024, true, 5.f, flip, false));
    e->mHandles = {0.6f, 0.05f, 0.9f, 0.3f, 0.3f, 0.1f, 0.7f, 0.95f}; // a slow start, far from the diagonal
    e->MakeTable();
    s.Draw();
    double table[1024];
    BuildEnvStageLUT(e->mHandles, table, 1024);
    for (int i : {205, 409, 614, 818})
    {
      const float x = kSquare.L + i / 1023.f * kSquare.W();
      const float v = static_cast<float>(table[i]);
      const float y = flip ? kSquare.T + v * kSquare.H() : kSquare.B - v * kSquare.H();
      EXPECT_TRUE(s.Around(x, y, Bright)) << "flip " << flip << " point " << i;
      // Where a straight stage would be, nothing is drawn that bright.
      const float lin = i / 1023.f;
      const float yLin = flip ? kSquare.T + lin * kSquare.H() : kSquare.B - lin * kSquare.H();
      ASSERT_GT(std::fabs(yLin - y), 8.f);
      EXPECT_FALSE(s.Around(x, yLin, Bright)) << "flip " << flip << " point " << i;
    }
  }
}

// --- Decay editor ---

TEST(DecayCurveEditor, MouseGrammar)
{
  struct Case
  {
    const char* name;
    int start;      // the target pressed (at its drawn position), or DecayCurveControl::kMarker
    float toX, toY; // drag end in points relative to the square's top left
    int expectTarget;
    std::function<void(const DecayCurveControl&)> check;
    int actions;
  };
  using D = DecayCurveControl;
  const float w = kSquare.W();
  const std::vector<Case> cases = {
      {"knee far left", D::kKnee, -30.f, 60.f, D::kKnee, [](const D& d) { EXPECT_FLOAT_EQ(d.mHandles.kneeX, 0.05f); },
       2},
      {"knee far right", D::kKnee, w + 30.f, 60.f, D::kKnee,
       [](const D& d) { EXPECT_FLOAT_EQ(d.mHandles.kneeX, 0.95f); }, 2},
      {"incoming tangent right of the knee", D::kKneeIn, 0.8f * w, 100.f, D::kKneeIn,
       [](const D& d) { EXPECT_FLOAT_EQ(d.mHandles.kneeInDX, -0.005f); }, 2},
      {"end above the sustain line", D::kEnd, w - 8.5f, -20.f, D::kEnd,
       [](const D& d)
       {
         EXPECT_FLOAT_EQ(d.EndLevel(), 0.6f);
         EXPECT_FLOAT_EQ(d.mHandles.endInY, DecayHandles{}.endInY);
       },
       0},
      {"marker", D::kMarker, 0.25f * w, 50.f, D::kMarker, [](const D& d) { EXPECT_FLOAT_EQ(d.mMarkerPos, 0.25f); }, 0},
  };
  for (const Case& c : cases)
  {
    Surface s;
    auto* d = s.Attach(new DecayCurveControl(kSquare, 5.f, true));
    d->mSustainSource = [] { return 0.6f; };
    d->mMarkerPos = 0.7f;
    int reported = 0;
    d->mMarkerAction = [&](float) { ++reported; };
    s.Draw(); // the end point comes down to the sustain line
    const float px = c.start == D::kMarker ? kSquare.L + 0.7f * w + 3.f : d->PointX(c.start);
    const float py = c.start == D::kMarker ? kSquare.T + 40.f : d->PointY(c.start);
    s.Press(px, py);
    EXPECT_EQ(d->DragTarget(), c.expectTarget) << c.name;
    s.Drag(kSquare.L + c.toX, kSquare.T + c.toY);
    s.Release(kSquare.L + c.toX, kSquare.T + c.toY);
    c.check(*d);
    EXPECT_EQ(s.actions, c.actions) << c.name;
    EXPECT_EQ(reported, c.start == D::kMarker ? 2 : 0) << c.name;
  }
}

TEST(DecayCurveEditor, TangentOverKneeWinsAndDoubleClickRestores)
{
  Surface s;
  auto* d = s.Attach(new DecayCurveControl(kSquare, 5.f, true));
  d->mHandles.kneeOutDX = 0.006f; // the outgoing tangent sits on the knee
  d->mHandles.kneeOutDY = 0.f;
  s.Press(d->PointX(DecayCurveControl::kKnee), d->PointY(DecayCurveControl::kKnee));
  EXPECT_EQ(d->DragTarget(), DecayCurveControl::kKneeOut);
  s.Release(0, 0);

  s.actions = 0;
  d->mHandles = {0.3f, 0.2f, 0.9f, -0.05f, 0.5f, 0.3f, 0.2f, 0.1f, 0.4f, -0.3f, 0.8f};
  s.DblClick(kSquare.L + 100.f, kSquare.T + 100.f);
  const DecayHandles defaults;
  EXPECT_EQ(std::memcmp(&defaults, &d->mHandles, sizeof defaults), 0);
  const float expected[11] = {1, 0.5f, 0.5f, -0.1f, 0.1f, 0.1f, -0.1f, 0.2f, -0.2f, -0.2f, 0.2f};
  EXPECT_EQ(std::memcmp(expected, &d->mHandles, sizeof expected), 0);
  EXPECT_EQ(s.actions, 1);
}

TEST(DecayCurveEditor, EndFollowsSustainDownAndCurveIsTheDecayTable)
{
  Surface s;
  auto* d = s.Attach(new DecayCurveControl(kSquare, 5.f, false));
  float sustain = 1.f;
  d->mSustainSource = [&] { return sustain; };
  s.Draw();
  EXPECT_EQ(d->EndLevel(), 1.f);
  sustain = 0.f; // the end point now lies where the engine's table ends, at level 0
  s.Draw();
  EXPECT_EQ(d->EndLevel(), 0.f);
  sustain = 0.5f; // and never rises again with the sustain level
  s.Draw();
  EXPECT_EQ(d->EndLevel(), 0.f);

  d->mHandles = {0.9f, 0.3f, 0.25f, -0.1f, 0.2f, 0.1f, -0.2f, 0.15f, 0.05f, -0.2f, 0.15f};
  s.Draw();
  double level[1024], blend[1024];
  BuildDecayAB<double>(d->mHandles, level, blend, 1024);
  for (int i : {100, 200, 500, 800})
  {
    const float x = kSquare.L + i / 1023.f * kSquare.W();
    EXPECT_TRUE(s.Around(x, d->LevelToY(static_cast<float>(level[i])), Bright)) << i;
  }
}

TEST(DecayCurveEditor, DrawnCurveIsTheLevelHeardWhenTangentsReachPastTheEnds)
{
  // Tangents set first and their points moved afterwards keep their offsets, so a control can lie below level 0
  // or above 1. The voices bend the decay that far and clamp only the level they play.
  struct Case
  {
    const char* name;
    DecayHandles handles;
    std::vector<int> points; // table indices where the heard level is checked against the drawing
  };
  auto with = [](auto change)
  {
    DecayHandles h;
    change(h);
    return h;
  };
  const std::vector<Case> cases = {
      {"start lowered under its tangent: the decay falls silent",
       with(
           [](DecayHandles& h)
           {
             h.startLevel = 0.3f;
             h.startOutX = 0.4f;
             h.startOutDY = -1.f;
           }),
       {120, 200, 270, 330}},
      {"knee raised under its outgoing tangent: the decay swells to full",
       with(
           [](DecayHandles& h)
           {
             h.kneeLevel = 0.9f;
             h.kneeOutDX = 0.3f;
             h.kneeOutDY = 1.f;
           }),
       {600, 680, 760}},
      {"end tangent high above the sustain line",
       with(
           [](DecayHandles& h)
           {
             h.endInDX = -0.3f;
             h.endInY = 1.f;
           }),
       {700, 800, 900}},
  };
  constexpr float kSustain = 0.5f;
  for (const Case& c : cases)
  {
    Surface s;
    auto* d = s.Attach(new DecayCurveControl(kSquare, 5.f, false));
    d->mSustainSource = [] { return kSustain; };
    d->mHandles = c.handles;
    s.Draw();
    ASSERT_EQ(d->EndLevel(), kSustain);
    double level[1024], blend[1024];
    BuildDecayAB<double>(d->mHandles, level, blend, 1024);
    LUTEnvelope<double> env;
    env.mDecayLUT = level;
    env.mDecayBlendLUT = blend;
    for (int i : c.points)
    {
      const double heard = env.DecayLevel(i / 1023.0, kSustain);
      const float x = kSquare.L + i / 1023.f * kSquare.W();
      EXPECT_TRUE(s.Around(x, d->LevelToY(static_cast<float>(heard)), Bright)) << c.name << ", point " << i;
    }
  }
}

// --- Wave table builder ---

struct TableCase
{
  const char* name;
  float pressX, pressY; // value coordinates (x 0..1, level -1..1)
  float toX, toY;
  std::function<void(const TableHandles&)> check;
  int actions;
};

TEST(TableBuilderControl, MouseGrammar)
{
  const TableHandles d;
  const std::vector<TableCase> cases = {
      {"peak past the zero crossing and below zero", 0.25f, 1.f, 0.8f, -0.5f,
       [&](const TableHandles& h)
       {
         EXPECT_FLOAT_EQ(h.anchor1X, 0.499f);
         EXPECT_EQ(h.anchor1Y, 0.f);
         // c2 and c3 travel with the peak.
         EXPECT_NEAR(h.section[0][2], d.section[0][2] + 0.249f, 1e-5f);
         EXPECT_NEAR(h.section[1][1], d.section[1][1] - 1.f, 1e-5f);
       },
       2},
      {"zero crossing carries c4 and c5 sideways", 0.5f, 0.f, 0.6f, 0.7f,
       [&](const TableHandles& h)
       {
         EXPECT_NEAR(h.anchor2X, 0.6f, 1e-5f);
         EXPECT_NEAR(h.section[1][2], d.section[1][2] + 0.1f, 1e-5f);
         EXPECT_NEAR(h.section[2][0], d.section[2][0] + 0.1f, 1e-5f);
         EXPECT_EQ(h.section[1][3], d.section[1][3]);
         EXPECT_EQ(h.section[2][1], d.section[2][1]);
       },
       2},
      {"control dragged out", 0.5833f, -0.524f, -0.5f, 2.f,
       [](const TableHandles& h)
       {
         EXPECT_EQ(h.section[2][0], 0.f);
         EXPECT_EQ(h.section[2][1], 1.f);
       },
       2},
      {"empty space", 0.5f, 0.8f, 0.1f, 0.1f,
       [&](const TableHandles& h) { EXPECT_EQ(std::memcmp(&h, &d, sizeof d), 0); }, 0},
  };
  for (const TableCase& c : cases)
  {
    Surface s;
    TableHandles record;
    auto* t = s.Attach(new TableBuilderControl(IRECT(20.f, 20.f, 404.f, 244.f), &record, 5.f));
    s.Press(t->ValueX(c.pressX), t->ValueY(c.pressY));
    s.Drag(20.f + c.toX * 384.f, 244.f - (c.toY + 1.f) / 2.f * 224.f);
    s.Release(0, 0);
    c.check(record);
    EXPECT_EQ(s.actions, c.actions) << c.name;
  }
}

TEST(TableBuilderControl, ControlOverPeakWinsAndDoubleClickRestores)
{
  Surface s;
  TableHandles record;
  record.section[1][0] = record.anchor1X; // c3 on the peak
  record.section[1][1] = record.anchor1Y;
  auto* t = s.Attach(new TableBuilderControl(IRECT(20.f, 20.f, 404.f, 244.f), &record, 5.f));
  s.Press(t->ValueX(record.anchor1X), t->ValueY(record.anchor1Y));
  EXPECT_EQ(t->DragTarget(), TableBuilderControl::kControlFirst + 2);
  s.Release(0, 0);
  s.actions = 0;
  s.DblClick(100.f, 100.f);
  const TableHandles d;
  EXPECT_EQ(std::memcmp(&record, &d, sizeof d), 0);
  EXPECT_EQ(s.actions, 1);
}

TEST(TableBuilderControl, DrawnWaveIsTheRasterizedTable)
{
  Surface s;
  TableHandles record;
  record.anchor1X = 0.15f; // a lopsided wave, far from the default sine
  record.section[1][0] = 0.3f;
  record.section[1][1] = 0.9f;
  record.anchor3Y = -0.6f;
  auto* t = s.Attach(new TableBuilderControl(IRECT(20.f, 20.f, 404.f, 244.f), &record, 5.f));
  s.Draw();
  std::vector<double> lut(kWaveFrameLength);
  RasterizeTableHandlesToLUT(record, lut.data());
  for (float x : {0.3f, 0.4f, 0.6f, 0.9f})
  {
    const float v = static_cast<float>(lut[1 + static_cast<int>(x * kWaveFrameSamples)]);
    const bool firstHalf = x < record.anchor2X;
    EXPECT_TRUE(s.Around(t->ValueX(x), t->ValueY(v), firstHalf ? Gold : Blue)) << x;
  }
}

// --- Morph table editor ---

TEST(MorphTableControl, MouseGrammar)
{
  Surface s;
  MorphPoints record;
  auto* m = s.Attach(new MorphTableControl(IRECT(20.f, 20.f, 378.f, 244.f), &record, "1", 5.f));
  // Point 3 dragged far right stops at point 4.
  s.Press(m->ValueX(record.x[3]), m->ValueY(kMorphPointY[3]));
  EXPECT_EQ(m->DragTarget(), 3);
  s.Drag(370.f, 40.f);
  s.Release(370.f, 40.f);
  EXPECT_EQ(record.x[3], record.x[4]);
  EXPECT_EQ(s.actions, 2);
  // 125 points up on empty space is one unit of rounding; the drag fires like any other.
  s.Press(m->ValueX(0.05f), m->ValueY(-0.6f));
  EXPECT_EQ(m->DragTarget(), MorphTableControl::kRounding);
  s.Drag(m->ValueX(0.05f), m->ValueY(-0.6f) - 125.f);
  s.Release(0, 0);
  EXPECT_NEAR(record.rounding, 1.f, 1e-5f);
  EXPECT_EQ(s.actions, 3);
  // Double-click restores the even trapezoid.
  s.DblClick(100.f, 100.f);
  const MorphPoints d;
  EXPECT_EQ(std::memcmp(&record, &d, sizeof d), 0);
  EXPECT_EQ(s.actions, 4);
}

TEST(MorphTableControl, RightClickChoosesAShapeWithoutDragging)
{
  platform::TestPromptResponder responder;
  responder.onMenu = [](const platform::MenuPrompt& prompt)
  {
    EXPECT_EQ(prompt.items.size(), 5u);
    return std::vector<int>{0}; // "Square"
  };
  Surface s;
  MorphPoints record;
  record.rounding = 0.3f;
  auto* m = s.Attach(new MorphTableControl(IRECT(20.f, 20.f, 378.f, 244.f), &record, "0", 5.f));
  s.Press(m->ValueX(record.x[2]), m->ValueY(1.f), true);
  EXPECT_EQ(m->DragTarget(), MorphTableControl::kNone);
  ASSERT_EQ(responder.menus.size(), 1u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(record.x[i], kMorphShapeX[0][i]) << i;
  EXPECT_EQ(record.rounding, 0.3f);
  EXPECT_EQ(s.actions, 1);
  // Square renders the upper level through the first half and the lower one after it.
  float wave[256], scratch[256];
  record.rounding = 0.f;
  RenderMorphWave<float>(record.x, record.rounding, wave, scratch, 256);
  EXPECT_EQ(wave[0], 1.f);
  EXPECT_EQ(wave[128], 1.f);
  EXPECT_EQ(wave[129], -1.f);
}

TEST(MorphTableControl, DrawnWaveIsTheRenderedOutline)
{
  Surface s;
  MorphPoints record;
  const float x[10] = {0.f, 0.05f, 0.3f, 0.35f, 0.5f, 0.55f, 0.6f, 0.9f, 0.95f, 1.f};
  std::copy(x, x + 10, record.x);
  record.rounding = 0.8f;
  auto* m = s.Attach(new MorphTableControl(IRECT(20.f, 20.f, 378.f, 244.f), &record, "1", 5.f));
  s.Draw();
  std::vector<double> wave(256), scratch(256);
  RenderMorphWave<double>(record.x, record.rounding, wave.data(), scratch.data(), 256);
  for (int i : {20, 45, 100, 150, 190})
    EXPECT_TRUE(s.Around(m->ValueX(i / 256.f), m->ValueY(static_cast<float>(wave[i])), Gold)) << i;
}

// --- Editor level: construction, the instrument's side, the key strip ---

struct CurveRig : EditorRig
{
  CurveRig()
  {
    instrumenttest::StartAudio(*plug);
    Process(); // the first block takes the start-up requests (and drops MIDI while they wait)
    Open();
    EnsureCurveEditors(Editor());
  }
  EditorRegistries& Reg() { return Editor().Registries(); }
  Ardelon4TestAccess probe() { return Probe(*plug); }
  // One audio block: the editor's MIDI reaches the instrument's key tracking.
  void Process()
  {
    std::vector<double> l(plug->GetBlockSize()), r(plug->GetBlockSize());
    double* outs[2] = {l.data(), r.data()};
    plug->AppProcess(nullptr, outs, plug->GetBlockSize());
  }
  int HeldKeys() { return probe().MonoHeldKeys().load(); }
  // A value set from outside the editor (host, preset), shown in the editor.
  void SetParam(int idx, double value)
  {
    const double n = plug->GetParam(idx)->ToNormalized(value);
    plug->SetParameterValue(idx, n);
    plug->SendParameterValueFromDelegate(idx, n, true);
  }
};

template <typename C> C* As(IControl* c)
{
  return dynamic_cast<C*>(c);
}

TEST(CurveEditorConstruction, RegistriesAndRecordsAsTheLayoutLoadsThem)
{
  CurveRig rig;
  // A knee outside the editor's range shows clamped; the record changes only with the first edit.
  rig.probe().Sound().oscDecayHandles[2].kneeX = 0.01f;
  rig.Close();
  rig.Open();
  EnsureCurveEditors(rig.Editor());
  EditorRegistries& reg = rig.Reg();
  for (int osc = 0; osc < 6; ++osc)
  {
    ASSERT_EQ(reg.mOscEnvEditors[osc].size(), 3u) << osc;
    EXPECT_EQ(reg.mOscEnvEditors[osc][0], reg.mOscStageEditors[osc][0]);
    EXPECT_EQ(reg.mOscEnvEditors[osc][1], reg.mDecayEditors[osc]);
    EXPECT_EQ(reg.mOscEnvEditors[osc][2], reg.mOscStageEditors[osc][2]);
    EXPECT_EQ(reg.mOscStageEditors[osc][1], nullptr);
    EXPECT_FALSE(As<CubicBezierLUTControl>(reg.mOscStageEditors[osc][0])->FlipVertical());
    EXPECT_TRUE(As<CubicBezierLUTControl>(reg.mOscStageEditors[osc][2])->FlipVertical());
    EXPECT_EQ(reg.mOscKeySCtrls[osc].back(), reg.mKlsEditors[osc]);
    EXPECT_EQ(reg.mOscTableCtrls[osc].back(), reg.mTableEditors[osc]);
    ASSERT_GE(reg.mOscMorphCtrls[osc].size(), 2u);
    EXPECT_EQ(reg.mOscMorphCtrls[osc][reg.mOscMorphCtrls[osc].size() - 2], reg.mMorphFirstEditors[osc]);
    EXPECT_EQ(reg.mOscMorphCtrls[osc].back(), reg.mMorphLastEditors[osc]);
    EXPECT_EQ(std::string(reg.mKlsEditors[osc]->GetGroup()), kTabGroup[osc]);
    EXPECT_EQ(reg.mDecayEditors[osc]->GetRECT(), IRECT(288.f, 224.f, 512.f, 448.f));
    EXPECT_EQ(reg.mMorphLastEditors[osc]->GetRECT(), IRECT(406.f, 224.f, 764.f, 448.f));
  }
  ASSERT_GE(reg.mSpeedAdsrCtrls.size(), 3u);
  for (int stage = 0; stage < 3; ++stage)
  {
    EXPECT_EQ(reg.mSpeedAdsrCtrls[reg.mSpeedAdsrCtrls.size() - 3 + stage], reg.mMonoEnvEditors[stage]);
    auto* mono = As<CubicBezierLUTControl>(reg.mMonoEnvEditors[stage]);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->FlipVertical(), stage != 0);
    EXPECT_EQ(mono->ShowsMarker(), stage == 1);
  }

  auto* decay = As<DecayCurveControl>(reg.mDecayEditors[2]);
  EXPECT_FLOAT_EQ(decay->mHandles.kneeX, 0.05f);
  EXPECT_FLOAT_EQ(rig.plug->Sound().oscDecayHandles[2].kneeX, 0.01f);
  decay->OnMouseDown(decay->PointX(DecayCurveControl::kStart), decay->PointY(DecayCurveControl::kStart), {});
  EXPECT_FLOAT_EQ(rig.plug->Sound().oscDecayHandles[2].kneeX, 0.05f);
}

TEST(CurveEditorConstruction, EditsReachTheRecordsTheSlotAndTheEngineTables)
{
  CurveRig rig;
  EditorRegistries& reg = rig.Reg();
  // A press at (x, y), dragged by (dx, dy).
  auto press = [](IControl* c, float x, float y, float dx = 0.f, float dy = 0.f)
  {
    c->OnMouseDown(x, y, {});
    if (dx != 0.f || dy != 0.f) c->OnMouseDrag(x + dx, y + dy, dx, dy, {});
    c->OnMouseUp(x + dx, y + dy, {});
  };
  ASSERT_TRUE(rig.probe().Slots().Tracking());

  // Oscillator 4's release stage.
  auto* release = As<CubicBezierLUTControl>(reg.mOscStageEditors[3][2]);
  const auto h1 = release->ValueToPoint(release->GetHandle(1));
  press(release, h1.x + 2.f, h1.y, 40.f, 30.f);
  EXPECT_EQ(std::memcmp(&rig.plug->Sound().oscEnvHandles[3][2], &release->mHandles, sizeof(EnvCurveHandles)), 0);
  EXPECT_EQ(std::memcmp(&rig.probe().Slots().ActiveSlot().sound.oscEnvHandles[3][2], &release->mHandles,
                        sizeof(EnvCurveHandles)),
            0);
  for (int i = 0; i < 1024; i += 97) EXPECT_NEAR(rig.probe().EnvLUTs()[3][2][i], release->Table()[i], 1e-6) << i;
  EXPECT_GT(std::fabs(release->Table()[300] - 300 / 1023.f), 0.01f);

  // Oscillator 1's decay.
  auto* decay = As<DecayCurveControl>(reg.mDecayEditors[0]);
  press(decay, decay->PointX(DecayCurveControl::kKnee), decay->PointY(DecayCurveControl::kKnee), -50.f, 60.f);
  double level[1024], blend[1024];
  BuildDecayAB<double>(decay->mHandles, level, blend, 1024);
  EXPECT_NE(decay->mHandles.kneeX, 0.5f);
  for (int i = 0; i < 1024; i += 97) EXPECT_DOUBLE_EQ(rig.probe().EnvLUTs()[0][1][i], level[i]) << i;

  // The Speed envelope's attack.
  auto* attack = As<CubicBezierLUTControl>(reg.mMonoEnvEditors[0]);
  const IRECT& a = attack->GetRECT();
  attack->OnMouseDown(a.MW(), a.B - 20.f, {});
  attack->OnMouseDrag(a.MW(), a.B - 20.f - a.H() / 4.f, 0, 0, {});
  for (int i = 0; i < 1024; i += 97) EXPECT_NEAR(rig.probe().MonoEnvLUTs()[0][i], attack->Table()[i], 1e-6) << i;
  EXPECT_EQ(std::memcmp(&rig.plug->Sound().monoEnvHandles[0], &attack->mHandles, sizeof(EnvCurveHandles)), 0);

  // Oscillator 2's drawn table and oscillator 3's morph: the baker's first frame is the edited shape.
  rig.SetParam(OscParam(1, kOscWaveMode), kWaveModeTable);
  rig.SetParam(OscParam(2, kOscWaveMode), kWaveModeMorph);
  auto* table = As<TableBuilderControl>(reg.mTableEditors[1]);
  press(table, table->ValueX(0.25f), table->ValueY(1.f), 0.f, 40.f);
  auto* morph = As<MorphTableControl>(reg.mMorphFirstEditors[2]);
  morph->OnMouseDblClick(0, 0, {});
  morph->ApplyShape(3); // "Saw"
  EXPECT_EQ(rig.plug->Sound().morphFirst[2].x[4], 0.5f);
  EXPECT_EQ(rig.probe().Slots().ActiveSlot().sound.oscTableHandles[1].anchor1Y, table->Handles()->anchor1Y);

  std::vector<double> expected(kWaveFrameLength);
  RasterizeTableHandlesToLUT(rig.plug->Sound().oscTableHandles[1], expected.data());
  std::vector<double> saw(kWaveFrameSamples), scratch(kWaveFrameSamples);
  RenderMorphWave<double>(kMorphShapeX[3], 0.f, saw.data(), scratch.data(), kWaveFrameSamples);
  const Ardelon4MatrixState& state = rig.probe().Engine().mState;
  auto baked = [&]
  {
    const double* t = state.mWaveFrames[1].load();
    const double* m = state.mWaveFrames[2].load();
    return t && m && t[1000] == expected[1000] && m[1 + 1000] == saw[1000];
  };
  for (int tick = 0; tick < 2000 && !baked(); ++tick)
  {
    rig.plug->PumpMorphBaker();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double* frames = state.mWaveFrames[1].load();
  const double* morphFrames = state.mWaveFrames[2].load();
  ASSERT_TRUE(frames && morphFrames);
  for (int j = 1; j < kWaveFrameSamples; j += 511) EXPECT_DOUBLE_EQ(frames[j], expected[j]) << j;
  for (int j = 0; j < kWaveFrameSamples; j += 511) EXPECT_DOUBLE_EQ(morphFrames[1 + j], saw[j]) << j;
}

TEST(CurveEditorConstruction, MarkersSetTheLowLevelParametersAndFollowThem)
{
  CurveRig rig;
  EditorRegistries& reg = rig.Reg();
  // The second oscillator's decay marker dragged to the middle.
  auto* decay = As<DecayCurveControl>(reg.mDecayEditors[1]);
  const IRECT& r = decay->GetRECT();
  decay->OnMouseDown(r.L + 2.f, r.T + 30.f, {});
  ASSERT_EQ(decay->DragTarget(), DecayCurveControl::kMarker);
  decay->OnMouseDrag(r.MW(), r.T + 30.f, 0, 0, {});
  const int decayLo2 = OscParam(1, kOscDecayLo);
  EXPECT_EQ(decayLo2, 94);
  EXPECT_NEAR(rig.plug->GetParam(decayLo2)->Value(), 50.0, 1e-9);
  EXPECT_FLOAT_EQ(decay->mMarkerPos, 0.5f);

  // The Speed decay marker to the right edge: "Spd DecayLo" 100, and the marker stays where the pointer left it.
  auto* speedDecay = As<CubicBezierLUTControl>(reg.mMonoEnvEditors[1]);
  const IRECT& m = speedDecay->GetRECT();
  speedDecay->OnMouseDown(m.L + 3.f, m.T + 100.f, {});
  ASSERT_EQ(speedDecay->DragTarget(), CubicBezierLUTControl::kDragMarker);
  speedDecay->OnMouseDrag(m.R + 50.f, m.T + 100.f, 0, 0, {});
  EXPECT_NEAR(rig.plug->GetParam(kParamSpdDecayLo)->Value(), 100.0, 1e-9);
  EXPECT_EQ(speedDecay->mMarkerPos, 1.f);

  // A parameter change from elsewhere moves the markers.
  rig.SetParam(decayLo2, 25.0);
  EXPECT_FLOAT_EQ(decay->mMarkerPos, 0.25f);
  rig.SetParam(kParamSpdDecayLo, 10.0);
  EXPECT_FLOAT_EQ(speedDecay->mMarkerPos, 0.1f);
}

TEST(CurveEditorConstruction, RecalledHandlesReachTheEditors)
{
  CurveRig rig;
  EditorRegistries& reg = rig.Reg();
  Ardelon4Sound& slot = rig.probe().Slots().Slot(1).sound;
  slot.oscEnvHandles[5][0] = {0.9f, 0.1f, 1.5f, 0.8f, 0.2f, 0.3f, 0.6f, 0.7f}; // 1.5 arrives clamped
  slot.oscDecayHandles[4].kneeX = 0.99f;
  slot.monoEnvHandles[2].by2 = 0.2f;
  slot.oscKlsHandles[0].leftLevel = 0.9f;
  rig.plug->SetActiveSlot(1);

  auto* attack = As<CubicBezierLUTControl>(reg.mOscStageEditors[5][0]);
  ExpectHandles(attack->mHandles, {0.9f, 0.1f, 1.f, 0.8f, 0.2f, 0.3f, 0.6f, 0.7f}, "oscillator 6 attack");
  EnvCurveHandles clamped = slot.oscEnvHandles[5][0];
  clamped.ax2 = 1.f;
  double table[1024];
  BuildEnvStageLUT(clamped, table, 1024);
  EXPECT_NEAR(attack->Table()[400], table[400], 1e-6);
  EXPECT_FLOAT_EQ(As<DecayCurveControl>(reg.mDecayEditors[4])->mHandles.kneeX, 0.95f);
  EXPECT_FLOAT_EQ(As<CubicBezierLUTControl>(reg.mMonoEnvEditors[2])->mHandles.by2, 0.2f);
  EXPECT_TRUE(reg.mKlsEditors[0]->IsDirty());
}

// --- Keyboard scaling editor ---

TEST(KeyboardScalingControl, StripPlaysOneKeyAtATimeAndTheBreakLineIsAGrip)
{
  CurveRig rig;
  auto* kls = As<KeyboardScalingControl>(rig.Reg().mKlsEditors[0]);
  const IRECT& r = kls->GetRECT();
  const float strip = r.B - 4.f;
  struct Case
  {
    float x;
    int note;
  };
  for (const Case& c : {Case{r.R, 127}, Case{r.L, 0}, Case{r.L + 50.5f / 128.f * r.W(), 50}})
  {
    kls->OnMouseDown(c.x, strip, {});
    EXPECT_EQ(kls->HeldNote(), c.note);
    rig.Process();
    // The lowest octave selects the root by default: its keys never sound, so key 0 is not held.
    EXPECT_EQ(rig.plug->IsNoteHeld(c.note), c.note >= 12) << c.note;
    kls->OnMouseUp(c.x, strip, {});
    rig.Process();
    EXPECT_EQ(rig.HeldKeys(), 0) << c.note;
  }

  // A glide over three keys: one note-off and one note-on per change, so only the last key is held.
  const float keyW = r.W() / 128.f;
  kls->OnMouseDown(r.L + 10.5f * keyW, strip, {});
  kls->OnMouseDrag(r.L + 11.5f * keyW, strip, 0, 0, {});
  kls->OnMouseDrag(r.L + 11.7f * keyW, strip, 0, 0, {});
  kls->OnMouseDrag(r.L + 12.5f * keyW, strip, 0, 0, {});
  kls->OnMouseDrag(r.R + 40.f, strip, 0, 0, {}); // outside: nothing
  rig.Process();
  EXPECT_EQ(rig.HeldKeys(), 1);
  EXPECT_TRUE(rig.plug->IsNoteHeld(12));
  kls->OnMouseUp(r.R + 40.f, strip, {});
  rig.Process();
  EXPECT_EQ(rig.HeldKeys(), 0);

  // On the strip near the break line the break point is grabbed and nothing plays.
  const float breakX = r.L + rig.plug->Sound().oscKlsHandles[0].breakX * r.W();
  kls->OnMouseDown(breakX + 7.f, strip, {});
  EXPECT_EQ(kls->DragTarget(), KeyboardScalingControl::kBreak);
  EXPECT_EQ(kls->HeldNote(), KeyboardScalingControl::kNoNote);
  kls->OnMouseUp(breakX + 7.f, strip, {});
}

TEST(KeyboardScalingControl, NoteHeldWhenTheEditorClosesIsReleased)
{
  CurveRig rig;
  auto* kls = As<KeyboardScalingControl>(rig.Reg().mKlsEditors[2]);
  const IRECT& r = kls->GetRECT();
  kls->OnMouseDown(r.L + 40.5f / 128.f * r.W(), r.B - 3.f, {});
  rig.Process();
  ASSERT_TRUE(rig.plug->IsNoteHeld(40));
  rig.Close(); // the window goes while the mouse still holds the key
  rig.Process();
  EXPECT_FALSE(rig.plug->IsNoteHeld(40));
  EXPECT_EQ(rig.HeldKeys(), 0);
}

TEST(KeyboardScalingControl, HandleDragsRebuildTheGains)
{
  CurveRig rig;
  auto* kls = As<KeyboardScalingControl>(rig.Reg().mKlsEditors[1]);
  const IRECT& r = kls->GetRECT();
  KlsHandles& h = rig.probe().Sound().oscKlsHandles[1];
  h = KlsHandles{};
  h.leftC1X = 0.3f; // away from the left second control... and the break
  auto at = [&](float x, float y) { return std::pair{r.L + x * r.W(), r.B - y * r.H()}; };

  // The break point dragged right by 0.1 carries the two controls beside it.
  auto [bx, by] = at(h.breakX, 0.5f);
  kls->OnMouseDown(bx, by, {});
  kls->OnMouseDrag(bx + 0.1f * r.W(), by, 0, 0, {});
  kls->OnMouseUp(0, 0, {});
  EXPECT_NEAR(h.breakX, 0.6f, 1e-5f);
  EXPECT_NEAR(h.leftC2X, 0.45f, 1e-5f);
  EXPECT_NEAR(h.rightC1X, 0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(h.leftC1X, 0.3f);
  EXPECT_FLOAT_EQ(h.rightC2X, 0.8f);
  // To the very left it stops at 0.02 and pushes the outer left control along.
  std::tie(bx, by) = at(h.breakX, 0.5f);
  kls->OnMouseDown(bx, by, {});
  kls->OnMouseDrag(r.L - 30.f, by, 0, 0, {});
  kls->OnMouseUp(0, 0, {});
  EXPECT_FLOAT_EQ(h.breakX, 0.02f);
  EXPECT_FLOAT_EQ(h.leftC1X, 0.02f);

  // The right second control over the right end: the later candidate wins.
  h = KlsHandles{};
  h.rightC2X = 1.f;
  h.rightC2Y = h.rightLevel;
  auto [ex, ey] = at(1.f, h.rightLevel);
  kls->OnMouseDown(ex - 1.f, ey, {});
  EXPECT_EQ(kls->DragTarget(), KeyboardScalingControl::kRightC2);
  kls->OnMouseDrag(ex - 1.f, r.T + 10.f, 0, 0, {});
  kls->OnMouseUp(0, 0, {});
  double gains[128];
  BuildKlsLut(h, gains);
  rig.probe().TakeTables();
  const auto& engine = rig.probe().Engine().mState.mKlsGain[1];
  for (int n = 0; n < 128; n += 9) EXPECT_DOUBLE_EQ(engine[n], gains[n]) << n;
  EXPECT_GT(engine[120], 1.2);
  EXPECT_EQ(std::memcmp(&rig.probe().Slots().ActiveSlot().sound.oscKlsHandles[1], &h, sizeof h), 0);

  // A double-click anywhere restores the flat curve: every gain 1.
  kls->OnMouseDblClick(r.MW(), r.MH(), {});
  rig.probe().TakeTables();
  for (int n = 0; n < 128; ++n) EXPECT_DOUBLE_EQ(engine[n], 1.0) << n;
}

TEST(KeyboardScalingControl, DrawnCurveIsTheGainTable)
{
  instrumenttest::InstrumentRig plugRig;
  Ardelon4& plug = *plugRig.plug;
  KlsHandles& h = Probe(plug).Sound().oscKlsHandles[0];
  h = {0.4f, 0.95f, 0.2f, 0.1f, 0.9f, 0.3f, 0.5f, 0.6f, 0.4f, 0.8f, 0.1f};
  Surface s;
  auto* kls = s.Attach(new KeyboardScalingControl(IRECT(10.f, 10.f, 394.f, 250.f), 0, &plug));
  s.Draw();
  double gains[128];
  BuildKlsLut(h, gains);
  for (int n : {8, 20, 35, 70, 95, 115})
  {
    // A gain back to its level: +12 dB at the top, -48 dB at the bottom.
    const double dB = 20.0 * std::log10(gains[n]);
    const float level = static_cast<float>(0.5 + (dB >= 0.0 ? dB / 24.0 : dB / 96.0));
    const bool left = n / 127.f < h.breakX;
    EXPECT_TRUE(s.Around(kls->ValueX(n / 127.f), kls->ValueY(level), left ? Gold : Blue)) << n;
  }
}
// --- All curve editors ---

TEST(CurveEditors, HandlesOnTheEdgeAreGrabbedAcrossIt)
{
  // Each press lands on the outer half of a handle disc or marker grip that its editor draws centred on its edge,
  // outside the editor's rectangle; it must grab what it lands on like a press on the inner half.
  instrumenttest::InstrumentRig plugRig;
  Ardelon4& plug = *plugRig.plug;
  using E = CubicBezierLUTControl;
  using D = DecayCurveControl;
  using K = KeyboardScalingControl;
  const IRECT klsRect(30.f, 10.f, 390.f, 250.f);
  struct Case
  {
    const char* name;
    std::function<int(Surface&)> press; // builds the editor, presses, returns its drag target
    int expected;
  };
  const std::vector<Case> cases = {
      {"stage handle at the top right corner",
       [](Surface& s)
       {
         auto* e = s.Attach(new E(kSquare, 1024, true, 5.f, false, false));
         e->SetHandle(4, {1.f, 1.f});
         s.Press(kSquare.R + 4.f, kSquare.T - 2.f);
         return e->DragTarget();
       },
       4},
      {"flipped stage handle at the bottom left corner",
       [](Surface& s)
       {
         auto* e = s.Attach(new E(kSquare, 1024, true, 5.f, true, false));
         e->SetHandle(3, {0.f, 1.f});
         s.Press(kSquare.L - 4.f, kSquare.B + 3.f);
         return e->DragTarget();
       },
       3},
      {"stage marker at the left edge",
       [](Surface& s)
       {
         auto* e = s.Attach(new E(kSquare, 1024, true, 5.f, true, true));
         s.Press(kSquare.L - 4.f, kSquare.MH());
         return e->DragTarget();
       },
       E::kDragMarker},
      {"decay start tangent at the left edge",
       [](Surface& s)
       {
         auto* d = s.Attach(new D(kSquare, 5.f, true));
         d->mMarkerPos = 0.5f;
         d->mHandles.startOutX = 0.005f;
         d->mHandles.startOutDY = -0.5f;
         s.Press(kSquare.L - 4.f, d->PointY(D::kStartTan));
         return d->DragTarget();
       },
       D::kStartTan},
      {"decay marker at the right edge",
       [](Surface& s)
       {
         auto* d = s.Attach(new D(kSquare, 5.f, true));
         d->mMarkerPos = 1.f;
         s.Press(kSquare.R + 4.f, kSquare.MH());
         return d->DragTarget();
       },
       D::kMarker},
      {"key scaling right end",
       [&](Surface& s)
       {
         auto* k = s.Attach(new K(klsRect, 0, &plug));
         s.Press(klsRect.R + 6.f, k->ValueY(0.5f));
         return k->DragTarget();
       },
       K::kRightEnd},
      {"key scaling left end at the bottom",
       [&](Surface& s)
       {
         Probe(plug).Sound().oscKlsHandles[0].leftLevel = 0.f;
         auto* k = s.Attach(new K(klsRect, 0, &plug));
         s.Press(klsRect.L - 5.f, klsRect.B + 3.f);
         return k->DragTarget();
       },
       K::kLeftEnd},
  };
  for (const Case& c : cases)
  {
    Probe(plug).Sound().oscKlsHandles[0] = KlsHandles{};
    Surface s;
    EXPECT_EQ(c.press(s), c.expected) << c.name;
    s.Release(0.f, 0.f);
  }
}
} // namespace
