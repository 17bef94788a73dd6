// A GoogleTest fixture whose suite runs on an X server of its own, started once for all its cases.
#pragma once

#include "tests/e2e/AppDriver.h"

#include <gtest/gtest.h>

namespace e2e
{

class DisplayTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    sDisplay = new VirtualDisplay();
    if (!sDisplay->Start()) FAIL() << "Xvfb did not start";
  }
  static void TearDownTestSuite()
  {
    delete sDisplay;
    sDisplay = nullptr;
  }
  static inline VirtualDisplay* sDisplay = nullptr;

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
