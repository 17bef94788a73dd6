// A top-level window of the window system with one content view, kept at the frame the layer gives it.
//
// Frames are in the layer's screen coordinates (lower-left origin, y upward) and describe the content area.
// The stored frame answers every query; the window system's own reports (a user moving or resizing the
// window) update it and are passed on through the callbacks. Key status is tracked here, so it is the same with
// or without a window manager: MakeKey and the window system's focus changes both go through it. Main thread.
#pragma once

#include "platform/platform_Geometry.h"
#include "platform/platform_Menu.h"

#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

class View;
struct MouseEvent;

enum WindowStyle : unsigned
{
  kStyleTitled = 1,
  kStyleClosable = 2,
  kStyleMiniaturizable = 4,
  kStyleResizable = 8,
};

class Window
{
public:
  struct Callbacks
  {
    std::function<void()> closeRequest; // the close box was pressed; the window stays open
    // The user or the window system moved or sized it, or the window manager changed the border it draws around it.
    std::function<void(const Rect& frame)> frameChanged;
    std::function<void(bool key)> keyChanged; // became or stopped being the key window
    // The keyboard focus moved inside the window (a click, Tab, a program's grab): the view holding the focused
    // widget, null when no view holds it or nothing has the focus. foreign: the widget is neither that view's own
    // nor part of a control placed in it (a widget some other code put there, such as an embedded editor).
    std::function<void(View* focused, bool foreign)> focusChanged;
    // A mouse button, motion or wheel event over the window's own area, outside every control's widgets (those
    // keep their own mouse input). Answer true when it was handled.
    std::function<bool(const MouseEvent& event)> mouse;
  };

  Window(unsigned styleMask, bool panel);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetCallbacks(Callbacks callbacks);
  void SetContent(View* view);

  // The menu bar sits above the content, outside the frame, so the frame stays the content area; its key
  // equivalents act while the window has the keyboard. An empty list removes it.
  void SetMenuBar(const std::vector<MenuEntry>& entries);
  double MenuBarHeight() const; // points; 0 without a menu bar
  // The height a menu bar of one entry takes in this desktop's theme, in points, before any window shows one (0
  // before the application has started).
  static double StandardMenuBarHeight();
  // The title bar and border the window manager draws above the window, in points: 0 without a window manager or
  // while the window is not shown.
  double TitleBarHeight() const;
  // The border the window manager draws on each side of the window, title bar included, in points: none without a
  // window manager or while the window is not shown. When it changes, frameChanged is called.
  struct Border
  {
    double left = 0, right = 0, top = 0, bottom = 0;
  };
  Border FrameBorder() const;

  void SetTitle(const std::string& title);
  const std::string& Title() const;
  unsigned StyleMask() const;

  void SetFrame(const Rect& frame);
  const Rect& Frame() const;
  void SetSizeLimits(double minW, double minH, double maxW, double maxH);

  void Show();
  void Hide();
  bool IsVisible() const;
  void Minimize();
  void SetModal(bool modal);
  void SetTransientFor(Window* parent);
  void SetLevel(int level);
  int Level() const;

  // Appearance. The window system here draws no window shadows and shows no represented file: both are kept for
  // the queries only.
  void SetClearBackground(); // what lies behind the window shows where nothing is drawn
  bool HasClearBackground() const;
  void SetShadow(bool shadow);
  bool HasShadow() const;
  void SetRepresentedFile(const std::string& path, bool edited); // an empty path: none
  const std::string& RepresentedFile() const;
  bool IsEdited() const;
  int ScaleFactor() const; // device pixels per point
  void Flush();            // what has been drawn reaches the screen now
  // Runs fn once from the main loop after the window's first paint has gone to the screen, so that slow work
  // can wait until the user sees the window; a window that is not painted within a second runs it then anyway.
  void AfterFirstPaint(std::function<void()> fn);

  // Does what pressing the close box does: the closeRequest callback runs from the event loop.
  void PressCloseBox();

  void MakeKey();
  bool IsKey() const;
  static Window* KeyWindow();

  // Draws the window's content as it shows now into 0xAARRGGBB pixels (rows top-down); false while the window
  // has no size on screen. For tests and screenshots.
  bool Snapshot(std::vector<uint32_t>& pixels, int& width, int& height) const;

  void* NativeWindow() const; // the GtkWindow, for platform code only

  struct Impl;

private:
  std::unique_ptr<Impl> mImpl;
  void SetKey(bool key);
  friend struct Impl;
};

} // namespace platform
