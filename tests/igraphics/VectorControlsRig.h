// The fixture of the stock vector control tests: a delegate whose parameters take the values sent to them (as the
// plug-in does), an image-surface graphics object on a manual clock with a white background and DejaVu Sans
// standing in for the style's font, the prompt service's test responder, and helpers to move the mouse and read
// pixels.
#pragma once

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "IGraphics/Controls/IContainerControls.h"
#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/IClock.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IPlugin/Core/IParam.h"
#include "platform/Prompts.h"

namespace vector_controls_test
{

using namespace iplugin::igraphics;
using iplugin::IParam;

inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum VParam
{
  kWave = 0, // enum Saw, Square, Sine, Noise; default 2
  kSteps,    // 0..10, step 1, stepped, default 3
  kLevel,    // 0..100 %, step 0.1, default 25
  kNumParams
};

class VDelegate : public IGEditorDelegate
{
public:
  VDelegate() : IGEditorDelegate(kNumParams)
  {
    GetParam(kWave)->InitEnum("Wave", 2, {"Saw", "Square", "Sine", "Noise"});
    GetParam(kSteps)->InitDouble("Steps", 3.0, 0.0, 10.0, 1.0, "", IParam::kFlagStepped);
    GetParam(kLevel)->InitDouble("Level", 25.0, 0.0, 100.0, 0.1, "%");
  }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendParameterValueFromUI(int idx, double normalized) override
  {
    mSent.emplace_back(idx, normalized);
    GetParam(idx)->SetNormalized(normalized);
  }
  void SendMidiMsgFromUI(const iplugin::IMidiMsg&) override {}
  bool EditorResizeFromUI(int, int, bool) override { return true; }

  int SentCount(int idx) const
  {
    int n = 0;
    for (const auto& s : mSent) n += s.first == idx;
    return n;
  }

  std::vector<std::pair<int, double>> mSent;
};

inline IColor Grey(int v)
{
  return IColor(255, v, v, v);
}

inline bool Near(const IColor& a, const IColor& b, int tol = 3)
{
  return std::abs(a.A - b.A) <= tol && std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol &&
         std::abs(a.B - b.B) <= tol;
}

inline std::string Str(const IColor& c)
{
  return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

struct VRig
{
  static constexpr int kWidth = 260;
  static constexpr int kHeight = 200;

  VDelegate delegate;
  IManualClock clock;
  IGraphicsSurface g{delegate, kWidth, kHeight};
  platform::TestPromptResponder responder;

  VRig()
  {
    g.SetClock(&clock);
    g.EnableMouseOver(true);
    AttachPanelBackground(g, COLOR_WHITE);
    EXPECT_TRUE(g.LoadFont("Roboto-Regular", kFontFile));
  }

  template <typename C> C* Attach(C* control) { return static_cast<C*>(g.AttachControl(control)); }

  void Press(float x, float y, IMouseMod mod = IMouseMod(true)) { g.OnMouseDown({IMouseInfo{x, y, 0, 0, mod}}); }
  void Drag(float x, float y, float dX, float dY, IMouseMod mod = IMouseMod(true))
  {
    g.OnMouseDrag({IMouseInfo{x, y, dX, dY, mod}});
  }
  void Release(float x, float y, IMouseMod mod = IMouseMod(true)) { g.OnMouseUp({IMouseInfo{x, y, 0, 0, mod}}); }
  void Click(float x, float y)
  {
    Press(x, y);
    Release(x, y);
  }
  // Lets the clock run past a click's animation and draws the frames on the way.
  void FinishAnimations()
  {
    g.RunFrame();
    clock.Advance(0.11);
    g.RunFrame();
  }
  // The whole editor redrawn.
  void Draw()
  {
    g.SetAllControlsDirty();
    g.RunFrame();
  }
  IColor Pixel(float x, float y) const { return g.Pixel(static_cast<int>(x), static_cast<int>(y)); }
  // Pixels of r (whole pixels whose top left lies inside) at least as dark as level in all three components.
  int Ink(const IRECT& r, int level = 128) const
  {
    int n = 0;
    for (int y = static_cast<int>(std::ceil(r.T)); y < r.B; ++y)
      for (int x = static_cast<int>(std::ceil(r.L)); x < r.R; ++x)
      {
        const IColor c = g.Pixel(x, y);
        n += c.R <= level && c.G <= level && c.B <= level;
      }
    return n;
  }
  // Whether some pixel of the 3 x 3 block around (x, y) is near colour.
  bool NearAround(float x, float y, const IColor& colour, int tol = 40) const
  {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Near(g.Pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy), colour, tol)) return true;
    return false;
  }
};

// Pixels of r near colour (counted from r's truncated top left).
inline int CountNear(const VRig& rig, const IRECT& r, const IColor& colour, int tol = 40)
{
  int n = 0;
  for (int y = static_cast<int>(r.T); y < r.B; ++y)
    for (int x = static_cast<int>(r.L); x < r.R; ++x) n += Near(rig.Pixel(x, y), colour, tol);
  return n;
}

} // namespace vector_controls_test
