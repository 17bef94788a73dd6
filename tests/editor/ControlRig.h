// A small fixture for the instrument's own controls: a delegate whose parameters take the values sent to them, on
// an image-surface graphics object with a white background, and helpers for mouse input and pixels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "IGraphics/Controls/IContainerControls.h"
#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IPlugin/Core/IParam.h"

namespace editortest
{

using namespace iplugin::igraphics;
using iplugin::IParam;

inline constexpr const char* kControlFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum CParam
{
  kMain = 0, // 0..100, step 0.1, default 50
  kDyn,      // -100..100, step 0.1, default 0
  kStepDyn,  // 0..10, step 1, stepped, default 3
  kOn,       // 0..1 switch
  kLfo,      // 0..1 switch
  kNumCParams
};

class CDelegate : public IGEditorDelegate
{
public:
  CDelegate() : IGEditorDelegate(kNumCParams)
  {
    GetParam(kMain)->InitDouble("Main", 50.0, 0.0, 100.0, 0.1);
    GetParam(kDyn)->InitDouble("Dyn", 0.0, -100.0, 100.0, 0.1);
    GetParam(kStepDyn)->InitDouble("StepDyn", 3.0, 0.0, 10.0, 1.0, "", IParam::kFlagStepped);
    GetParam(kOn)->InitDouble("On", 1.0, 0.0, 1.0, 1.0);
    GetParam(kLfo)->InitDouble("Lfo", 0.0, 0.0, 1.0, 1.0);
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

  std::vector<std::pair<int, double>> mSent;
};

inline bool Near(const IColor& a, const IColor& b, int tol = 40)
{
  return std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol && std::abs(a.B - b.B) <= tol;
}

struct ControlRig
{
  CDelegate delegate;
  IGraphicsSurface g{delegate, 200, 240};

  ControlRig()
  {
    g.EnableMouseOver(true);
    AttachPanelBackground(g, COLOR_WHITE);
    g.LoadFont("Roboto-Regular", kControlFont);
    g.LoadFont("Roboto-Bold", kControlFont);
  }
  template <typename C> C* Attach(C* c) { return static_cast<C*>(g.AttachControl(c)); }
  void Press(float x, float y, IMouseMod mod = IMouseMod(true)) { g.OnMouseDown({IMouseInfo{x, y, 0, 0, mod}}); }
  void Drag(float x, float y, float dY, IMouseMod mod = IMouseMod(true))
  {
    g.OnMouseDrag({IMouseInfo{x, y, 0, dY, mod}});
  }
  void Release(float x, float y) { g.OnMouseUp({IMouseInfo{x, y, 0, 0, IMouseMod(true)}}); }
  void Draw()
  {
    g.SetAllControlsDirty();
    g.RunFrame();
  }
  IColor Pixel(float x, float y) const
  {
    return g.Pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  }
  // Whether a pixel of the 3 x 3 block around (x, y) is near colour.
  bool NearAround(float x, float y, const IColor& colour, int tol = 40) const
  {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Near(g.Pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy), colour, tol)) return true;
    return false;
  }
  // The point at radius r and angle a (degrees, 0 up, clockwise) around (cx, cy).
  static std::pair<float, float> Polar(float cx, float cy, float r, float a)
  {
    const float rad = a * 3.14159265f / 180.0f;
    return {cx + r * std::sin(rad), cy - r * std::cos(rad)};
  }
};

} // namespace editortest
