// The test host's resources and recording procedure.
#include "wemu_test_host.h"

#include "platform/platform_App.h"
#include "tests/support/DisplayReached.h"

#include <algorithm>

Recorder gRec;

// The font library keeps its configuration caches for the life of the process once widget text is measured.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

std::vector<UINT> Recorder::Messages(HWND only) const
{
  std::vector<UINT> out;
  for (const Seen& s : seen)
    if (!only || s.hwnd == only) out.push_back(s.msg);
  return out;
}

std::vector<UINT> Recorder::Only(std::initializer_list<UINT> kinds, HWND only) const
{
  std::vector<UINT> out;
  for (const Seen& s : seen)
    if ((!only || s.hwnd == only) && std::find(kinds.begin(), kinds.end(), s.msg) != kinds.end()) out.push_back(s.msg);
  return out;
}

bool Recorder::Saw(UINT msg) const
{
  return std::any_of(seen.begin(), seen.end(), [&](const Seen& s) { return s.msg == msg; });
}

LRESULT TestDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  gRec.seen.push_back(Seen{hwnd, msg, wParam, lParam});
  return gRec.handler ? gRec.handler(hwnd, msg, wParam, lParam) : 0;
}

namespace
{
WEMU_DialogResourceIndex sChild{
    MAKEINTRESOURCE(kResChild), nullptr, WEMU_DLGFLAG_CHILD | WEMU_DLGFLAG_FLIPPED, nullptr, 80, 40, nullptr};
WEMU_DialogResourceIndex sPrefs{MAKEINTRESOURCE(kResPrefs), "Prefs", WEMU_DLGFLAG_FLIPPED, nullptr, 200, 100, &sChild};
WEMU_DialogResourceIndex sMain{
    MAKEINTRESOURCE(kResMain), "Main", WEMU_DLGFLAG_FLIPPED | WEMU_DLGFLAG_OPAQUE, nullptr, 300, 200, &sPrefs};
} // namespace

WEMU_DialogResourceIndex* gResources = &sMain;

void WemuTest::SetUpTestSuite()
{
  // The accessibility bridge keeps allocations for the life of the process; the tests need no screen reader.
  setenv("NO_AT_BRIDGE", "1", 0);
  testsupport::StartWindowSystem();
}

void WemuTest::SetUp()
{
  ASSERT_TRUE(testsupport::DisplayReached());
  gRec = Recorder();
}

void WemuTest::TearDown()
{
  if (!platform::ApplicationStarted()) return; // nothing was made
  gRec.handler = nullptr;
  std::vector<WemuWindow*> windows = WemuApplicationWindows();
  for (WemuWindow* window : windows)
    if (WemuIsLiveWindow(window)) DestroyWindow(window->Handle());
  ReleaseCapture();
  platform::ProcessPendingEvents();
  EXPECT_TRUE(WemuApplicationWindows().empty());
}
