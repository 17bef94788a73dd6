// Frame cost of the drawing back end on an 800 x 600 editor: 200 knobs drawn with circles, arcs, a pointer and a
// label, all redrawn (a full frame) or only one of them (a dirty frame, as when one knob turns).
#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace iplugin::igraphics;

class BenchDelegate : public IGEditorDelegate
{
public:
  BenchDelegate() : IGEditorDelegate(0) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

class VectorKnob : public IControl
{
public:
  VectorKnob(const IRECT& r, int n) : IControl(r), mLabel("Knob " + std::to_string(n)) {}
  void Draw(IGraphics& g) override
  {
    const IRECT& r = GetRECT();
    const float cx = r.MW(), cy = r.T + 22, radius = 16;
    const float angle = -135.0f + 270.0f * float(GetValue());
    g.FillCircle(IColor(255, 60, 60, 70), cx, cy, radius);
    g.DrawCircle(IColor(255, 20, 20, 24), cx, cy, radius, nullptr, 1);
    g.DrawArc(IColor(255, 110, 110, 120), cx, cy, radius + 4, -135, 135, nullptr, 3);
    g.DrawArc(IColor(255, 240, 140, 30), cx, cy, radius + 4, -135, angle, nullptr, 3);
    g.DrawRadialLine(COLOR_WHITE, cx, cy, angle, 4, radius - 3, nullptr, 2);
    g.DrawText(mText, mLabel.c_str(), r);
  }

private:
  IText mText{11, COLOR_WHITE, "BenchSans", ETextAlignH::Centre, ETextAlignV::Bottom};
  std::string mLabel;
};

// 20 x 10 knobs of 40 x 60 points on a background.
struct Editor
{
  Editor()
  {
    g.LoadFont("BenchSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (int i = 0; i < 200; i++)
    {
      const float x = float(i % 20) * 40.f, y = float(i / 20) * 60.f;
      knobs.push_back(g.AttachControl(new VectorKnob(IRECT(x, y, x + 40, y + 60), i)));
      knobs.back()->SetValue((i % 11) / 10.0);
    }
    g.RunFrame();
  }
  BenchDelegate delegate;
  IGraphicsSurface g{delegate, 800, 600};
  std::vector<IControl*> knobs;
};

void FullFrame(benchmark::State& st)
{
  Editor e;
  for (auto _ : st)
  {
    e.g.SetAllControlsDirty();
    e.g.RunFrame();
  }
}
BENCHMARK(FullFrame)->Unit(benchmark::kMillisecond);

void DirtyKnobFrame(benchmark::State& st)
{
  Editor e;
  int n = 0;
  for (auto _ : st)
  {
    IControl* knob = e.knobs[size_t(n++ % 200)];
    knob->SetValue(knob->GetValue() > 0.5 ? 0.2 : 0.8);
    knob->SetDirty(false);
    e.g.RunFrame();
  }
}
BENCHMARK(DirtyKnobFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
