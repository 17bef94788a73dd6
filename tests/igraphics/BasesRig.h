// A delegate with the parameters the control bases, text controls and containers are tested on, a headless
// graphics object on a manual clock that records prompts, and helpers to press, drag and release.
#pragma once

#include "TestPrinters.h"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "IGraphics/IClock.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IGraphicsHeadless.h"
#include "IPlugin/Core/IParam.h"

namespace bases_test
{

using namespace iplugin::igraphics;
using iplugin::IParam;

enum BasesParam
{
  kLevel = 0, // 0..1, step 0.001, default 0.5, unstepped
  kSteps,     // 0..10, step 1, stepped, default 3
  kMode,      // enum Saw, Square, Sine, Noise; default 2
  kFreq,      // 20..20000 Hz, step 0.1, exponential, default 440
  kMix,       // 0..100, step 0.1, no label, default 25
  kNumParams
};

class BasesDelegate : public IGEditorDelegate
{
public:
  BasesDelegate() : IGEditorDelegate(kNumParams)
  {
    GetParam(kLevel)->InitDouble("Level", 0.5, 0.0, 1.0, 0.001);
    GetParam(kSteps)->InitDouble("Steps", 3.0, 0.0, 10.0, 1.0, "", IParam::kFlagStepped);
    GetParam(kMode)->InitEnum("Mode", 2, {"Saw", "Square", "Sine", "Noise"});
    GetParam(kFreq)->InitFrequency("Freq", 440.0, 20.0, 20000.0, 0.1);
    GetParam(kMix)->InitDouble("Mix", 25.0, 0.0, 100.0, 0.1);
  }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendParameterValueFromUI(int idx, double normalized) override { mSent.emplace_back(idx, normalized); }
  void SendMidiMsgFromUI(const iplugin::IMidiMsg&) override {}
  bool EditorResizeFromUI(int w, int h, bool) override
  {
    mResizes.emplace_back(w, h);
    return true;
  }
  bool GetEditorRoom(int& width, int& height) override
  {
    if (mRoom.first < 0) return false;
    std::tie(width, height) = mRoom;
    return true;
  }

  // The last value sent for paramIdx in the parameter's units; NaN when none was sent.
  double LastSentUnits(int paramIdx)
  {
    for (auto it = mSent.rbegin(); it != mSent.rend(); ++it)
      if (it->first == paramIdx) return GetParam(paramIdx)->FromNormalized(it->second);
    return std::nan("");
  }

  std::vector<std::pair<int, double>> mSent;
  std::vector<std::pair<int, int>> mResizes;
  std::pair<int, int> mRoom{-1, -1}; // the room its window has to grow, in window units; none while negative
};

// Records the prompts it is asked for instead of opening them.
class BasesGraphics : public IGraphicsHeadless
{
public:
  using IGraphicsHeadless::IGraphicsHeadless;
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx) override
  {
    mPrompts.push_back({&control, bounds, valIdx});
  }
  struct Prompt
  {
    IControl* control;
    IRECT bounds;
    int valIdx;
  };
  std::vector<Prompt> mPrompts;
};

struct BasesRig
{
  BasesDelegate delegate;
  IManualClock clock;
  BasesGraphics graphics{delegate, 800, 600};

  BasesRig() { graphics.SetClock(&clock); }

  template <typename C> C* Attach(C* control) { return static_cast<C*>(graphics.AttachControl(control)); }

  void Press(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    graphics.OnMouseDown({IMouseInfo{x, y, 0.0f, 0.0f, mod}});
  }
  void Drag(float x, float y, float dX, float dY, IMouseMod mod = IMouseMod(true))
  {
    graphics.OnMouseDrag({IMouseInfo{x, y, dX, dY, mod}});
  }
  void Release(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    graphics.OnMouseUp({IMouseInfo{x, y, 0.0f, 0.0f, mod}});
  }
  // The number of log lines that begin with prefix.
  int Logged(const std::string& prefix) const
  {
    int n = 0;
    for (const std::string& line : graphics.Log())
      if (line.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

} // namespace bases_test
