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
};

} // namespace e2e
