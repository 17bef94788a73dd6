// Embedded foreign views and accelerated presentation: the host view, and the answers of services this platform
// lacks.
#include "wemu_test_host.h"

#include "wemu/wemu-embed.h"
#include "wemu/wemu-metal.h"

#include <algorithm>
#include <cstring>

namespace
{
class EmbedTest : public WemuTest
{
protected:
  HWND NewDialog() { return WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0); }
};
} // namespace

TEST_F(EmbedTest, PresentationModesAreRefusedButALayerRequestIsKept)
{
  HWND dlg = NewDialog();
  struct Step
  {
    int asked, answer;
  } steps[] = {
      {5, 0},                     // no GPU presentation here: the view keeps painting itself
      {1, 0},   {0, 0}, {-1, -1}, // layer-backed is only a request: kept
      {2, -1},                    // the first mode given stays
      {-3, -1},
  };
  for (const Step& step : steps)
  {
    EXPECT_EQ(WEMU_EnableMetal(dlg, step.asked), step.answer) << step.asked;
    EXPECT_FALSE(wemuWantsMetal(dlg));
  }
  EXPECT_EQ(WEMU_EnableMetal(nullptr, 1), 0);
  HWND other = NewDialog();
  WemuWindow* window = WemuWindowFromHandle(other);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WEMU_EnableMetal(window->Handle(), -1), 0); // only window views take a mode

  char name[16] = "unset";
  EXPECT_FALSE(wemu_get_default_metal_devicename(name, sizeof name));
  EXPECT_STREQ(name, "");
}

TEST_F(EmbedTest, PixelDoublingKeepsEachPixelInItsTwoByTwoBlock)
{
  const uint32_t in[] = {1, 2, 99, // a row span of 3 with one pixel outside the image
                         3, 4, 99};
  uint32_t out[4 * 5];
  std::fill(std::begin(out), std::end(out), 0xDEADu);
  WEMU_fastDoubleUpImage(out, in, 2, 2, 3, 5);
  const uint32_t expected[4 * 5] = {
      1, 1, 2, 2, 0xDEAD, //
      1, 1, 2, 2, 0xDEAD, //
      3, 3, 4, 4, 0xDEAD, //
      3, 3, 4, 4, 0xDEAD,
  };
  EXPECT_EQ(memcmp(out, expected, sizeof out), 0);
}

TEST_F(EmbedTest, HostViewIsALiveChildThatHearsNoTimers)
{
  HWND dlg = NewDialog();
  void* windowRef = reinterpret_cast<void*>(0x1);
  const RECT rect{10, 10, 110, 60};
  HWND host = WEMU_CreateCarbonWindowView(dlg, &windowRef, &rect, true);
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(IsWindow(host));
  EXPECT_EQ(GetParent(host), dlg);
  EXPECT_EQ(windowRef, nullptr);
  EXPECT_EQ(WEMU_GetWindowFromCarbonWindowView(host), nullptr);
  EXPECT_EQ(WEMU_GetWindowFromCarbonWindowView(nullptr), nullptr);

  // Its procedure hears messages sent to it, but its timers deliver nothing.
  SetWindowLong(host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&TestDlgProc));
  gRec.seen.clear();
  SendMessage(host, WM_TIMER, 3, 0);
  EXPECT_EQ(gRec.Only({WM_TIMER}, host).size(), 1u);
  ASSERT_EQ(SetTimer(host, 1, 1, nullptr), 1u);
  ASSERT_EQ(SetTimer(host, 4, 1, nullptr), 4u);
  gRec.seen.clear();
  WEMU_RunRunLoop(60);
  EXPECT_TRUE(gRec.Only({WM_TIMER}, host).empty());

  // A plain window view beside it does hear its timer.
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  ASSERT_EQ(SetTimer(child, 4, 1, nullptr), 4u);
  WEMU_RunRunLoop(60);
  EXPECT_FALSE(gRec.Only({WM_TIMER}, child).empty());

  EXPECT_TRUE(DestroyWindow(host));
  EXPECT_FALSE(IsWindow(host));
  EXPECT_EQ(WEMU_CreateCarbonWindowView(reinterpret_cast<HWND>(0x5000), &windowRef, &rect, false), nullptr);
}

TEST_F(EmbedTest, AudioUnitViewsAreUnavailableAndLeaveTheRectangleAlone)
{
  HWND dlg = NewDialog();
  const char* names[] = {"EditorFactory"};
  AudioUnitCocoaViewInfo withClass{"/nonexistent/Editor.bundle", names};
  AudioUnitCocoaViewInfo withoutClass{"/nonexistent/Editor.bundle", nullptr};
  for (AudioUnitCocoaViewInfo* info : {&withClass, &withoutClass, static_cast<AudioUnitCocoaViewInfo*>(nullptr)})
  {
    RECT rect{1, 2, 300, 200};
    EXPECT_EQ(WEMU_GetAudioUnitCocoaView(dlg, nullptr, info, &rect), nullptr);
    EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 503);
  }
}
