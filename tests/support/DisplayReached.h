// Test helper: whether the window system has reached an X display, for tests that drive windows.
//
// A test that cannot reach its display must fail, saying so, and must not skip: ctest counts a skipped test as no
// failure, and GoogleTest skips every test of a suite whose SetUpTestSuite failed. So fixtures check with
// ASSERT_TRUE(testsupport::DisplayReached()) in SetUp (each test), not in SetUpTestSuite.
#pragma once

#include "platform/platform_App.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport
{

// Starts the window system from a suite's set-up, so that members built with each fixture find it started; each
// test then checks the outcome with DisplayReached().
inline void StartWindowSystem()
{
  platform::StartApplication(nullptr, nullptr);
}

// Starts the window system on first use (later calls give the first answer): success when it reached a display,
// a failure naming the display it could not open otherwise.
inline ::testing::AssertionResult DisplayReached()
{
  if (platform::StartApplication(nullptr, nullptr)) return ::testing::AssertionSuccess();
  const char* display = std::getenv("DISPLAY");
  return ::testing::AssertionFailure() << "the X display is missing: none could be opened (DISPLAY="
                                       << (display && *display ? display : "unset")
                                       << "); run the display tests under an X server started with -noreset, as"
                                          " scripts/test.sh does (one that resets when its last client leaves turns"
                                          " away those arriving meanwhile)";
}

} // namespace testsupport
