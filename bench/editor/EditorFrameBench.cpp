// What the instrument's editor costs to show: building it and drawing its first frame, redrawing all of it, and
// the frame of one knob being dragged (only its region is dirty). The editor draws into an 800 x 600 image surface
// with the vector back end, as the window does, without a display.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IResourceSearch.h"
#include "instrument/Ardelon4.h"
#include "instrument/sound/Ardelon4ParamIds.h"

namespace
{

using iplugin::igraphics::IControl;
using iplugin::igraphics::IGraphicsSurface;
using iplugin::igraphics::IMouseMod;

// A home of its own, so that the editor's first preset and settings never touch the user's.
struct BenchHome
{
  BenchHome()
  {
    char pattern[] = "/tmp/ardelon4-editor-bench-XXXXXX";
    if (const char* made = mkdtemp(pattern)) path = made;
    setenv("HOME", path.c_str(), 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) unsetenv(var);
    iplugin::igraphics::SetResourceFolder(ARDELON4_BUILD_RESOURCE_DIR);
  }
  ~BenchHome()
  {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

struct OpenEditor
{
  std::unique_ptr<Ardelon4> plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});
  std::unique_ptr<IGraphicsSurface> g = std::make_unique<IGraphicsSurface>(*plug, 800, 600);

  OpenEditor()
  {
    plug->SetupUILayout(g.get());
    g->RunFrame();
  }
  ~OpenEditor()
  {
    plug->OnUIClose();
    g.reset();
  }
};

void BM_EditorFirstFrame(benchmark::State& state)
{
  BenchHome home;
  for (auto _ : state)
  {
    OpenEditor editor;
    benchmark::DoNotOptimize(editor.g.get());
  }
}
BENCHMARK(BM_EditorFirstFrame)->Unit(benchmark::kMillisecond);

void BM_EditorFullFrame(benchmark::State& state)
{
  BenchHome home;
  OpenEditor editor;
  for (auto _ : state)
  {
    editor.g->SetAllControlsDirty();
    editor.g->RunFrame();
  }
}
BENCHMARK(BM_EditorFullFrame)->Unit(benchmark::kMillisecond);

// The "Time" knob of the main page dragged up and down by a few points per frame.
void BM_EditorKnobDragFrame(benchmark::State& state)
{
  BenchHome home;
  OpenEditor editor;
  IControl* knob = editor.g->GetControlWithParamIdx(kParamTime);
  if (!knob)
  {
    state.SkipWithError("the editor shows no knob for \"Time\"");
    return;
  }
  const float x = knob->GetRECT().MW(), y = knob->GetRECT().MH();
  const IMouseMod mod;
  knob->OnMouseDown(x, y, mod);
  float dy = 3.f;
  for (auto _ : state)
  {
    knob->OnMouseDrag(x, y, 0.f, dy, mod);
    editor.g->RunFrame();
    dy = -dy;
  }
  knob->OnMouseUp(x, y, mod);
}
BENCHMARK(BM_EditorKnobDragFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
