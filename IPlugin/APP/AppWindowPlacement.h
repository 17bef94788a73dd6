// Where the main window opens (its client area centred on the main screen) and how large it may grow where it stands,
// in the window layer's coordinates.
#pragma once

#include <algorithm>

namespace iplugin
{

// The main window's lower-left corner, in the window layer's screen coordinates (origin at the lower-left of the
// main screen, y upwards), and its whole size.
struct MainWindowPlace
{
  int x = 0, y = 0;
  int width = 0, height = 0;
};

// A client area of editorW x editorH centred on a screen of screenW x screenH; the window is larger than its client
// area by extraW x extraH, and its menu bar, barH high, lies above it. Halves are integer divisions.
//
// On a screen too small for it (800 x 600, or a high-density screen at twice the scale) the centred window would
// reach past the screen's top and left edges, taking its menu bar, its title bar and the editor's first row with it,
// where not every window manager brings them back. Its top-left corner, menu bar included, stays on the screen
// instead; what does not fit reaches past the lower and right edges.
constexpr MainWindowPlace PlaceMainWindow(int screenW, int screenH, int editorW, int editorH, int extraW, int extraH,
                                          int barH)
{
  MainWindowPlace place;
  place.width = editorW + extraW;
  place.height = editorH + extraH;
  place.x = screenW / 2 - editorW / 2;
  place.y = screenH / 2 - editorH / 2;
  if (place.x < 0) place.x = 0;
  if (place.y + place.height + barH > screenH) place.y = screenH - place.height - barH;
  return place;
}

// The same in a work area of workW x workH whose lower-left corner is workX, workY: the screen less the panels a
// window manager keeps, which the window then stays clear of as it does of the screen's edges.
constexpr MainWindowPlace PlaceMainWindowIn(int workX, int workY, int workW, int workH, int editorW, int editorH,
                                            int extraW, int extraH, int barH)
{
  MainWindowPlace place = PlaceMainWindow(workW, workH, editorW, editorH, extraW, extraH, barH);
  place.x += workX;
  place.y += workY;
  return place;
}

// The border a window manager draws around a window, its title bar on top, in points: none without a window manager
// or before it has framed the window. It lies outside the window's frame and menu bar, and a window placed at a
// point has its border's upper-left corner there, the rest moved right and down by it.
struct WindowBorder
{
  int left = 0, right = 0, top = 0, bottom = 0;
  constexpr bool operator==(const WindowBorder&) const = default;
};

struct ClientRoom
{
  int width = 0, height = 0;
};

// The largest client area a window fits in a work area of workW x workH with its frame (extraW x extraH larger than
// the client area), its menu bar (barH high) and its border. Never negative.
constexpr ClientRoom RoomInWorkArea(int workW, int workH, int extraW, int extraH, int barH, WindowBorder border = {})
{
  ClientRoom room;
  room.width = std::max(0, workW - border.left - border.right - extraW);
  room.height = std::max(0, workH - border.top - border.bottom - barH - extraH);
  return room;
}

// The largest client area the window may grow to where it stands. It grows rightwards and downwards, keeping its left
// and upper edges (the menu bar, barH high, and the border's top stay above the upper one), so it has the room from
// those edges to the work area's right and lower edges less the border there, and never more than fits the work area
// itself, even where it stands partly outside it. The work area's lower-left corner is workX, workY; the window's
// frame has its left edge at left and its upper edge at upper, and is larger than its client area by extraW x extraH.
// Never negative.
constexpr ClientRoom RoomToGrow(int workX, int workY, int workW, int workH, int left, int upper, int extraW, int extraH,
                                int barH, WindowBorder border = {})
{
  const ClientRoom most = RoomInWorkArea(workW, workH, extraW, extraH, barH, border);
  ClientRoom room;
  room.width = std::max(0, std::min(workX + workW - border.right - left - extraW, most.width));
  room.height = std::max(0, std::min(upper - workY - border.bottom - extraH, most.height));
  return room;
}

} // namespace iplugin
