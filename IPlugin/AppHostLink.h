// AppHostLink: what the standalone plug-in base asks of its host (MIDI output, the main window's frame, and room
// for the editor's sheets).
#pragma once

#include <cstdint>

namespace iplugin
{

// A window rectangle in the window layer's screen coordinates, which grow upwards: bottom is the upper edge.
struct AppWindowRect
{
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The host object implements this and hands itself to the plug-in through InstanceInfo.
class AppHostLink
{
public:
  virtual ~AppHostLink() = default;
  // Sends one message of size bytes through the host's MIDI output client; false when there is no client.
  // Called on the audio thread or the main thread.
  virtual bool SendMidiOut(const uint8_t* bytes, int size) = 0;
  // The main window's frame and client rectangles (main thread); false when there is no main window.
  virtual bool GetMainWindowRects(AppWindowRect& window, AppWindowRect& client) = 0;
  // Moves and sizes the main window's frame; x, y is its lower-left corner (main thread).
  virtual void SetMainWindowPos(int x, int y, int width, int height) = 0;
  // The largest client area the main window may grow to where it stands on its screen (main thread); false when
  // there is no main window or screen to measure.
  virtual bool GetRoomForEditor(int& /*width*/, int& /*height*/) { return false; }
  // The editor shows a sheet over its pages (true), or shows none any more (false). The host's own controls that
  // lie over the editor keep out of a sheet's way meanwhile (main thread).
  virtual void SetEditorSheetShown(bool shown) = 0;
};

} // namespace iplugin
