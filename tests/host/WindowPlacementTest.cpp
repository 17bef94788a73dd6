// Where the main window opens on screens of several sizes: centred where it fits, and never with its menu bar or
// its left edge off the screen where it does not.
#include "IPlugin/APP/AppWindowPlacement.h"

#include <gtest/gtest.h>

namespace
{

constexpr int kEditorW = 800, kEditorH = 600;
constexpr int kMenuBarH = 25; // the menu bar above the window's frame

TEST(MainWindowPlacement, CentredWhereItFitsWithItsTopLeftCornerOnSmallerScreens)
{
  const struct
  {
    const char* screen;
    int screenW, screenH;
    int x, y; // the expected lower-left corner, y upwards from the screen's lower edge
  } cases[] = {
      {"1280 x 1024", 1280, 1024, 240, 212},
      {"1024 x 768", 1024, 768, 112, 84},
      {"1024 x 640: the centred client area would put the menu bar 5 points off the top", 1024, 640, 112, 15},
      {"1920 x 1080 at scale 2: too low, still wide enough to be centred across", 960, 540, 80, -85},
      {"800 x 600", 800, 600, 0, -25},
      {"1280 x 1024 at scale 2: too narrow and too low", 640, 512, 0, -113},
  };
  for (const auto& c : cases)
  {
    const iplugin::MainWindowPlace place =
        iplugin::PlaceMainWindow(c.screenW, c.screenH, kEditorW, kEditorH, 0, 0, kMenuBarH);
    EXPECT_EQ(place.width, kEditorW) << c.screen;
    EXPECT_EQ(place.height, kEditorH) << c.screen;
    EXPECT_EQ(place.x, c.x) << c.screen;
    EXPECT_EQ(place.y, c.y) << c.screen;
  }
}

} // namespace
