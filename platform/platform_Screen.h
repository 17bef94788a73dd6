// The screens in the layer's coordinates: origin at the primary screen's lower-left corner, y growing upward.
#pragma once

#include "platform/platform_Geometry.h"

#include <string>
#include <vector>

namespace platform
{

struct Screen
{
  Rect frame;        // the whole screen
  Rect visible;      // without panels and docks (the work area)
  std::string model; // the display's product name, or "" when the window system does not know it
};

// Every screen, the primary (main) screen first. Empty without a display. Main thread.
std::vector<Screen> Screens();

// Height of the primary screen in points, which the conversions below use; 0 without a display.
double PrimaryScreenHeight();

// How much larger than at 96 dots per inch the desktop draws text (its font resolution, which large-text and
// fractional-scale settings raise); 1 at 96 or below, or before the application has started. Main thread.
double TextScale();

// Conversions between the layer's upward y and the window system's downward y for a box of height h.
double ToSystemY(double y, double h);
double FromSystemY(double systemY, double h);

} // namespace platform
