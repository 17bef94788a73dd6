// What the instrument's editor costs to show: building it and drawing its first frame, redrawing all of it, and
// the frame of one knob being dragged (only its region is dirty). The editor draws into an 800 x 600 image surface
// with the vector back end, as the window does, without a display. The first frame is what a player waits for
// once per start, with every cache cold: each iteration opens the editor in a new process and is timed by that
// process's CPU time.
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IResourceSearch.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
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

  explicit OpenEditor(float screenScale = 1.0f)
  {
    if (screenScale != 1.0f) g->Open(screenScale);
    InstallArdelon4Editor(*plug);
    plug->SetupUILayout(g.get());
    g->RunFrame();
  }
  ~OpenEditor()
  {
    plug->OnUIClose();
    g.reset();
  }
};

// CPU seconds (user and system) this process has used.
double ProcessCpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// In a new process: the instrument is built, then the editor opened at screenScale and its first frame drawn;
// the CPU seconds of the opening, or a negative number when the process failed.
double FirstOpenInNewProcess(float screenScale)
{
  int fds[2];
  if (pipe(fds) != 0) return -1.0;
  const pid_t pid = fork();
  if (pid < 0) return -1.0;
  if (pid == 0)
  {
    close(fds[0]);
    auto plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});
    InstallArdelon4Editor(*plug);
    const double before = ProcessCpuSeconds();
    {
      IGraphicsSurface g(*plug, 800, 600);
      if (screenScale != 1.0f) g.Open(screenScale);
      plug->SetupUILayout(&g);
      g.RunFrame();
      const double spent = ProcessCpuSeconds() - before;
      if (write(fds[1], &spent, sizeof(spent)) != sizeof(spent)) _exit(1);
      plug->OnUIClose();
    }
    _exit(0);
  }
  close(fds[1]);
  double spent = -1.0;
  if (read(fds[0], &spent, sizeof(spent)) != sizeof(spent)) spent = -1.0;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return spent;
}

// Argument: the screen scale (1 or 2). Reported as the CPU time of each first open.
void BM_EditorFirstFrame(benchmark::State& state)
{
  BenchHome home;
  const float scale = float(state.range(0));
  for (auto _ : state)
  {
    const double spent = FirstOpenInNewProcess(scale);
    if (spent < 0.0)
    {
      state.SkipWithError("the editor did not open in a new process");
      return;
    }
    state.SetIterationTime(spent);
  }
}
BENCHMARK(BM_EditorFirstFrame)->Arg(1)->Arg(2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
