// A plug-in delegate with a few parameters and a headless graphics object on a hand-driven clock, with controls
// that record when they draw: the fixture of the toolkit's unit tests.
#pragma once

#include "TestPrinters.h"

#include <string>
#include <utility>
#include <vector>

#include "IGraphics/IClock.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IGraphicsHeadless.h"
#include "IPlugin/Core/IParam.h"

namespace igraphics_test
{

using namespace iplugin::igraphics;

// Parameters: 0 "Cutoff" 0..10 step 0.01 default 2.5; 1 "Mode" a list of 4 names, default 2; 2 "Gain" 0..1
// default 1.
class RigDelegate : public IGEditorDelegate
{
public:
  static constexpr int kParams = 3;

  RigDelegate() : IGEditorDelegate(kParams)
  {
    GetParam(0)->InitDouble("Cutoff", 2.5, 0.0, 10.0, 0.01);
    GetParam(1)->InitEnum("Mode", 2, {"Saw", "Square", "Sine", "Noise"});
    GetParam(2)->InitDouble("Gain", 1.0, 0.0, 1.0, 0.001);
  }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendParameterValueFromUI(int idx, double normalized) override { mSent.emplace_back(idx, normalized); }
  void SendMidiMsgFromUI(const iplugin::IMidiMsg& msg) override { mMidi.push_back(msg); }
  bool EditorResizeFromUI(int w, int h, bool needsPlatformResize) override
  {
    mResizes.push_back({w, h, needsPlatformResize});
    return true;
  }

  struct Resize
  {
    int w, h;
    bool needsPlatformResize;
    bool operator==(const Resize&) const = default;
  };
  std::vector<std::pair<int, double>> mSent;
  std::vector<iplugin::IMidiMsg> mMidi;
  std::vector<Resize> mResizes;
};

// prefix followed by the number, as control names.
inline std::string Numbered(const char* prefix, int n)
{
  return std::string(prefix).append(std::to_string(n));
}

// Records "draw <name>" in the graphics object's log when it draws.
class RecordingControl : public IControl
{
public:
  RecordingControl(std::string name, const IRECT& bounds, int paramIdx = kNoParameter)
      : IControl(bounds, paramIdx), mName(std::move(name))
  {
  }
  RecordingControl(std::string name, const IRECT& bounds, std::initializer_list<int> params)
      : IControl(bounds, params), mName(std::move(name))
  {
  }
  void Draw(IGraphics& g) override { static_cast<IGraphicsHeadless&>(g).Record("draw " + mName); }
  const std::string& Name() const { return mName; }

private:
  std::string mName;
};

// A delegate and an 800 x 600 headless graphics object on a manual clock.
struct HeadlessRig
{
  RigDelegate delegate;
  IManualClock clock;
  IGraphicsHeadless graphics{delegate, 800, 600};

  HeadlessRig() { graphics.SetClock(&clock); }

  RecordingControl* Attach(const std::string& name, const IRECT& bounds, int paramIdx = -1, int tag = -1,
                           const char* group = "")
  {
    return static_cast<RecordingControl*>(
        graphics.AttachControl(new RecordingControl(name, bounds, paramIdx), tag, group));
  }

  // The names drawn in the log, in order, each once per region.
  std::vector<std::string> Drawn() const
  {
    std::vector<std::string> names;
    for (const std::string& line : graphics.Log())
      if (line.rfind("draw ", 0) == 0) names.push_back(line.substr(5));
    return names;
  }
};

} // namespace igraphics_test
