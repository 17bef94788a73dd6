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

// Where a window manager keeps panels, the window is placed in the work area they leave: centred in it where it fits,
// its menu bar below a panel along the top and its left edge right of a dock along the left where it does not.
TEST(MainWindowPlacement, PlacedInTheWorkAreaClearOfThePanels)
{
  const struct
  {
    const char* screen;
    int workX, workY, workW, workH; // y upwards from the screen's lower edge
    int x, y;
  } cases[] = {
      {"1280 x 1024 less a 40-point panel along the top", 0, 0, 1280, 984, 240, 192},
      {"1280 x 1024 less a 60-point dock along the left and a 30-point panel below", 60, 30, 1220, 994, 270, 227},
      {"1024 x 640 less a 30-point panel along the top: too low", 0, 0, 1024, 610, 112, -15},
      {"800 x 600 less a 50-point dock along the left: too narrow", 50, 0, 750, 600, 50, -25},
  };
  for (const auto& c : cases)
  {
    const iplugin::MainWindowPlace place =
        iplugin::PlaceMainWindowIn(c.workX, c.workY, c.workW, c.workH, kEditorW, kEditorH, 0, 0, kMenuBarH);
    EXPECT_EQ(place.x, c.x) << c.screen;
    EXPECT_EQ(place.y, c.y) << c.screen;
    EXPECT_LE(place.y + place.height + kMenuBarH, c.workY + c.workH) << c.screen << ": the menu bar in the work area";
    EXPECT_GE(place.x, c.workX) << c.screen;
  }
}

// A window manager's border: a 20-point title bar and 1-point edges.
constexpr iplugin::WindowBorder kBorder{1, 1, 20, 1};

// The room a window has to grow where it stands, keeping its left and upper edges: up to the work area's right and
// lower edges, its frame, menu bar and any window manager's border left out, and never more than the work area even
// where it stands partly off it.
TEST(MainWindowPlacement, GrowsNoFurtherThanTheWorkAreaFromWhereItStands)
{
  // A 1280 x 800 work area above a 24-point panel; frames 2 wider and 30 higher than their client areas.
  constexpr int kWorkX = 0, kWorkY = 24, kWorkW = 1280, kWorkH = 800;
  const struct
  {
    const char* where;
    int left, upper; // the frame's left and upper edges, y upwards
    int width, height;
    iplugin::WindowBorder border = {};
  } cases[] = {
      {"at the work area's upper-left corner", 0, 799, 1278, 745},
      {"centred", 240, 700, 1038, 646},
      {"partly off the left and the top", -300, 900, 1278, 745},
      {"past the right and the lower edges", 1300, 10, 0, 0},
      {"bordered, with its title bar at the work area's top", 1, 779, 1276, 724, kBorder},
      {"bordered, centred", 240, 700, 1037, 645, kBorder},
      {"bordered, partly off the left and the top", -300, 900, 1276, 724, kBorder},
  };
  for (const auto& c : cases)
  {
    const iplugin::ClientRoom room =
        iplugin::RoomToGrow(kWorkX, kWorkY, kWorkW, kWorkH, c.left, c.upper, 2, 30, kMenuBarH, c.border);
    EXPECT_EQ(room.width, c.width) << c.where;
    EXPECT_EQ(room.height, c.height) << c.where;
  }
}

// A window manager's border lies outside the frame and the menu bar: a window fitted to the work area without
// counting it reaches past the screen by its title bar (growing from where it stands: the test above).
TEST(MainWindowPlacement, TheWindowManagersBorderIsLeftOutOfTheRoom)
{
  const struct
  {
    const char* screen;
    int workW, workH;
    int width, height; // the largest client area, frames 2 wider and 30 higher than their client areas
  } fits[] = {
      {"800 x 600", 800, 600, 796, 524},
      {"1920 x 1080 at scale 2", 960, 540, 956, 464},
      {"a work area smaller than the border", 1, 10, 0, 0},
  };
  for (const auto& c : fits)
  {
    const iplugin::ClientRoom room = iplugin::RoomInWorkArea(c.workW, c.workH, 2, 30, kMenuBarH, kBorder);
    EXPECT_EQ(room.width, c.width) << c.screen;
    EXPECT_EQ(room.height, c.height) << c.screen;
    if (room.height > 0)
    {
      EXPECT_EQ(kBorder.top + kMenuBarH + room.height + 30 + kBorder.bottom, c.workH)
          << c.screen << ": the whole window, border included, fills the height and no more";
    }
  }
}

} // namespace
