// Frame cost of the vector drawing library on an 800 x 600 surface: 1,000 small paths filled and stroked, and
// 1,000 short text runs, the scale of a busy editor frame.
#include "platform/nanovg/NanoVG.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// Times whole frames drawn into an off-screen framebuffer, so no window is needed. Each benchmark
// builds its own Surface before its timed loop, leaving context creation and label formatting
// outside the measurement. An iteration then clears, begins a frame, issues kItems items and ends
// the frame; the end is inside the timing because the library queues its drawing until then.
constexpr int kWidth = 800, kHeight = 600, kItems = 1000;

struct Surface
{
  Surface()
  {
    ctx = nvgCreateMTL(nullptr, NVG_ANTIALIAS | NVG_TRIPLE_BUFFER);
    fb = mnvgCreateFramebuffer(ctx, kWidth, kHeight, 0);
    mnvgBindFramebuffer(ctx, fb);
  }
  ~Surface()
  {
    // The framebuffer goes first, as it was created from the context and needs it alive.
    mnvgDeleteFramebuffer(fb);
    nvgDeleteMTL(ctx);
  }
  NVGcontext* ctx;
  MNVGframebuffer* fb;
};

// A knob-like item: a rounded body (arc), a rectangle and a pointer line, in a grid of 40 x 25 cells of 20 x 24.
void DrawPaths(NVGcontext* ctx)
{
  for (int i = 0; i < kItems; i++)
  {
    const float x = (float)(i % 40) * 20.f, y = (float)(i / 40) * 24.f;
    nvgBeginPath(ctx);
    nvgArc(ctx, x + 10.f, y + 10.f, 7.f, 0.f, 6.2831853f, NVG_CW);
    nvgClosePath(ctx);
    // Joins the arc in the same path, so one fill paints both shapes.
    nvgRect(ctx, x + 2.f, y + 19.f, 16.f, 4.f);
    nvgFillColor(ctx, NVGcolor{0.3f, 0.4f, 0.8f, 1.f});
    nvgFill(ctx);
    nvgBeginPath(ctx);
    nvgMoveTo(ctx, x + 10.f, y + 10.f);
    // The tip shifts with i % 7, from 0 to about 5.1 units right of centre, so neighbouring
    // strokes differ.
    nvgLineTo(ctx, x + 10.f + 6.f * (float)(i % 7) / 7.f, y + 4.f);
    nvgStrokeColor(ctx, NVGcolor{1.f, 1.f, 1.f, 1.f});
    nvgStrokeWidth(ctx, 1.5f);
    nvgStroke(ctx);
  }
}

void PathsFrame(benchmark::State& st)
{
  Surface s;
  for (auto _ : st)
  {
    mnvgClearWithColor(s.ctx, NVGcolor{0.f, 0.f, 0.f, 1.f});
    nvgBeginFrame(s.ctx, kWidth, kHeight, 1.f);
    DrawPaths(s.ctx);
    nvgEndFrame(s.ctx);
  }
  // Counts items: one fill and one stroke together add one.
  st.counters["paths/s"] = benchmark::Counter((double)st.iterations() * kItems, benchmark::Counter::kIsRate);
}
BENCHMARK(PathsFrame)->Unit(benchmark::kMillisecond);

void TextFrame(benchmark::State& st)
{
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  // Declared before the Surface so that it is destroyed after it: the context is told not to free
  // these bytes and reads glyphs from them.
  std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)), {});
  Surface s;
  if (font.empty() || nvgCreateFontFaceMem(s.ctx, "sans", font.data(), (int)font.size(), 0, 0) < 0)
  {
    st.SkipWithError("DejaVu Sans is missing");
    return;
  }
  char label[kItems][16];
  for (int i = 0; i < kItems; i++) std::snprintf(label[i], sizeof(label[i]), "Osc %d %.1f", i % 6 + 1, i * 0.1);
  for (auto _ : st)
  {
    mnvgClearWithColor(s.ctx, NVGcolor{0.f, 0.f, 0.f, 1.f});
    nvgBeginFrame(s.ctx, kWidth, kHeight, 1.f);
    nvgFontFace(s.ctx, "sans");
    nvgFontSize(s.ctx, 12.f);
    nvgTextAlign(s.ctx, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    nvgFillColor(s.ctx, NVGcolor{1.f, 1.f, 1.f, 1.f});
    for (int i = 0; i < kItems; i++)
    {
      // Ten columns by 100 rows, 6 units apart: item 999 lands at x 760, y 600, and the 12-unit
      // text overlaps between rows.
      const float x = 40.f + (float)(i % 10) * 80.f, y = 6.f + (float)(i / 10) * 6.f;
      float bounds[4];
      nvgTextBounds(s.ctx, x, y, label[i], nullptr, bounds);
      nvgText(s.ctx, x, y, label[i], nullptr);
    }
    nvgEndFrame(s.ctx);
  }
  st.counters["runs/s"] = benchmark::Counter((double)st.iterations() * kItems, benchmark::Counter::kIsRate);
}
BENCHMARK(TextFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
