// A GoogleTest fixture whose suite runs on an X server of its own, started once for all its cases.
#pragma once

#include "tests/e2e/AppDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace e2e
{

constexpr int kEditorW = 800, kEditorH = 600; // the editor's size on screen, below the window's menu bar

// The colours of every other pixel of every other row: an editor frame has hundreds, an empty window one or two.
inline size_t Colours(const WindowImage& image)
{
  std::unordered_set<unsigned> colours;
  for (int y = 0; y < image.height; y += 2)
    for (int x = 0; x < image.width; x += 2) colours.insert(image.Pixel(x, y));
  return colours.size();
}
// What Colours() finds at least in a window with an editor frame drawn in it; an empty window has one or two.
constexpr size_t kDrawnColours = 200;

// The pixels of rows [top, bottom) and columns [left, right) that differ between two pictures of one window;
// every pixel of the band when their sizes differ.
inline size_t DifferingPixels(const WindowImage& a, const WindowImage& b, int left, int top, int right, int bottom)
{
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, a.width);
  bottom = std::min(bottom, a.height);
  if (right <= left || bottom <= top) return 0;
  if (a.width != b.width || a.height != b.height) return size_t(right - left) * size_t(bottom - top);
  size_t n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

// The ways a player quits from the main window, for tests that try each.
struct QuitWay
{
  const char* name;
  bool (*quit)(DisplayClient& x, unsigned long window);
};
inline const QuitWay kQuitWays[] = {
    {"Ctrl+Q", [](DisplayClient& x, unsigned long window) { return x.PressKeys(window, "ctrl+q"); }},
    {"close box", [](DisplayClient& x, unsigned long window) { return x.Close(window); }},
};

class DisplayTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    sDisplay = new VirtualDisplay();
    sDisplayStarted = sDisplay->Start();
  }
  // Checked by every test rather than by the suite's set-up: GoogleTest turns a failed suite set-up into skipped
  // tests, which ctest does not count as failures.
  void SetUp() override { ASSERT_TRUE(sDisplayStarted) << "the test's X display is missing: Xvfb did not start"; }
  static void TearDownTestSuite()
  {
    delete sDisplay;
    sDisplay = nullptr;
  }
  static inline VirtualDisplay* sDisplay = nullptr;
  static inline bool sDisplayStarted = false;

public:
  // Starts app as it starts with no audio server: the soundcard message comes once the main window is drawn, and
  // Return answers it. The main window, or 0 when something failed (the failure is recorded).
  static unsigned long StartWithoutAudio(AppRun& app, DisplayClient& x, double seconds)
  {
    EXPECT_TRUE(app.Start());
    const unsigned long alert = x.WaitForWindow("Error", seconds);
    EXPECT_NE(alert, 0u) << "no soundcard message";
    if (!alert || !x.PressKeys(alert, "Return")) return 0;
    const unsigned long main = x.WaitForWindow("Ardelon4", seconds);
    EXPECT_NE(main, 0u) << "no main window";
    return main;
  }
};

} // namespace e2e
