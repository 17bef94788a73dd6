// The main window's status line: one line over the lower right corner of the editor, above it in the window's
// order, so that the devices' state is read where the player looks without moving or shrinking the editor. While the
// editor shows a sheet over its pages (the wave library, a set-up pane, an alert) the line hides: a sheet is
// modal, and the line would lie bright over its frame and its dimmed surroundings.
//
// The line takes the width its text needs, leftwards from the corner along the editor's lower edge; only where the
// window is too narrow for it on one line does it wrap, growing upwards, so that the whole text is always read.
#include "IPlugin/APP/IPluginAPPHost.h"

#include "wemu/wemu-controls.h"
#include "wemu/wemu-objects.h"

#include <algorithm>
#include <cmath>

namespace iplugin
{

namespace
{
constexpr int kStatusLineId = 1100;
// The least room the line takes (it grows for a longer text), and the height of one line of it.
constexpr int kStatusLineWidth = 420, kStatusLineHeight = 16;
// Inside the editor's frame line.
constexpr int kStatusLineRight = 14, kStatusLineBottom = 10;
// 0x00RRGGBB: the gold of the editor's own labels as it shows over the editor's dark lower edge. The theme's text
// colour is meant for light window backgrounds and all but vanishes there.
constexpr uint32_t kStatusLineColour = 0xBCA770;

// Main thread: the editor shows a sheet, so the line stays hidden (also when it is made meanwhile).
bool sCovered = false;
// Main thread: the size of the line's text relative to the desktop's: the editor's own scale, so that the line keeps
// to the editor's lower strip and looks alike however the editor got its size (shrunk to fit the screen at start-up,
// its corner dragged or double-clicked). The desktop scale comes on top, as it does for the editor.
double sTextScale = 1.0;

void ShowCoveredOrNot(HWND line)
{
  if (line) ShowWindow(line, sCovered ? SW_HIDE : SW_SHOWNA);
}
} // namespace

void PlaceMainWindowStatus(HWND hwnd)
{
  HWND line = GetDlgItem(hwnd, kStatusLineId);
  RECT client{};
  if (!line || !GetClientRect(hwnd, &client)) return;
  // The line's room and margins shrink with its text, as the editor's strip under the faders does.
  const auto scaled = [](int units) { return int(std::lround(units * sTextScale)); };
  const int right = scaled(kStatusLineRight), bottom = scaled(kStatusLineBottom);
  const int clientW = int(client.right - client.left), clientH = int(client.bottom - client.top);
  const int room = std::max(0, clientW - 2 * right);
  int width = std::min(scaled(kStatusLineWidth), room), height = scaled(kStatusLineHeight);
  if (auto* label = dynamic_cast<WemuControl*>(WemuViewFromHandle(line)))
  {
    // The text's width on one line, then its height at the width it is given (several lines where it wraps).
    platform::Control& control = label->Control();
    double textW = 0.0, textH = 0.0;
    control.SetWrap(false);
    control.FittingSize(textW, textH);
    control.SetWrap(true);
    width = std::min(room, std::max(width, int(std::ceil(textW))));
    if (textW > width) textH = control.HeightForWidth(width);
    height = std::max(height, int(std::ceil(textH)));
  }
  SetWindowPos(line, nullptr, clientW - right - width, clientH - bottom - height, width, height, SWP_NOZORDER);
}

void ShowMainWindowStatus(const char* text)
{
  if (!gHWND || !text) return;
  if (!GetDlgItem(gHWND, kStatusLineId))
  {
    // Made after the editor's view, so it lies above it; placed at once below.
    WEMU_MakeSetCurParms(1.0f, 1.0f, 0.0f, 0.0f, gHWND, false, false);
    WEMU_MakeLabel(1, "", kStatusLineId, 0, 0, -kStatusLineWidth, -kStatusLineHeight, 0);
    WEMU_MakeSetCurParms(1.0f, 1.0f, 0.0f, 0.0f, nullptr, false, false);
    if (auto* label = dynamic_cast<WemuControl*>(WemuViewFromHandle(GetDlgItem(gHWND, kStatusLineId))))
    {
      label->Control().SetTextColour(kStatusLineColour);
      label->Control().SetTextScale(sTextScale);
    }
    PlaceMainWindowStatus(gHWND);
    ShowCoveredOrNot(GetDlgItem(gHWND, kStatusLineId));
  }
  SetDlgItemText(gHWND, kStatusLineId, text);
  PlaceMainWindowStatus(gHWND);
  // Drawn now: the caller may be about to wait on a device.
  if (HWND line = GetDlgItem(gHWND, kStatusLineId)) UpdateWindow(line);
}

void ScaleMainWindowStatus(double factor)
{
  if (!(factor > 0.0) || !std::isfinite(factor) || factor == sTextScale) return;
  sTextScale = factor;
  auto* label = gHWND ? dynamic_cast<WemuControl*>(WemuViewFromHandle(GetDlgItem(gHWND, kStatusLineId))) : nullptr;
  if (label)
  {
    label->Control().SetTextScale(factor);
    PlaceMainWindowStatus(gHWND);
  }
}

void CoverMainWindowStatus(bool covered)
{
  if (covered == sCovered) return;
  sCovered = covered;
  if (gHWND) ShowCoveredOrNot(GetDlgItem(gHWND, kStatusLineId));
}

} // namespace iplugin
