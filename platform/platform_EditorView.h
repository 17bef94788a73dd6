// An editor view: a drawn area that presents an image surface and reports mouse, key, drop, scale and theme
// events in plain terms.
//
// The view owns an ARGB32 image surface (its size in pixels set by the owner: frame size times the window's
// scale) and paints it, scaled to the frame, whenever the window system draws. Events arrive in the view's own
// coordinates (points, origin top left, y downwards). The view counts clicks itself (a press within the double-
// click time and distance of the last press of the same button counts one more), and ignores crossings caused by
// grabs. Keys are offered to the view by its window before the window's shortcuts run, while the keyboard focus
// is in the view; the key handler answers whether it took the key. Main thread only.
#pragma once

#include "platform/platform_Keyboard.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class View;

struct EditorMouseEvent
{
  enum Kind
  {
    Down,
    Up,
    Drag, // a move with a button held: button says which (left before right)
    Move,
    Wheel,
    Enter,
    Leave,
  } kind = Move;
  int button = 0;     // 1 left, 3 right, 2 middle; 0 for moves, wheel and crossings
  int clickCount = 1; // Down: 1, 2, 3 ... for presses in quick succession at one place
  double x = 0, y = 0;
  double deltaY = 0; // Wheel: positive away from the user (up), one step of a wheel is 1
  bool shift = false, control = false, alt = false, super = false;
  bool pen = false; // from a pen tablet
};

struct EditorKeyEvent
{
  bool down = true;
  unsigned keycode = 0; // hardware key code
  Key key = Key::None;  // the key's fixed role, when it has one
  char32_t text = 0;    // the character the key types with Shift applied and no other modifier, 0 when none
  bool shift = false, control = false, alt = false, super = false;
};

class EditorView
{
public:
  struct Handlers
  {
    std::function<void(const EditorMouseEvent&)> mouse;
    std::function<bool(const EditorKeyEvent&)> key;
    // Files dropped at (x, y), in the order the drag gave them; whether the editor took them (the drag source
    // hears it).
    std::function<bool(const std::vector<std::string>& paths, double x, double y)> drop;
    // The window's scale (pixels per point) changed, or the view joined a window.
    std::function<void()> scaleChanged;
    // The theme may have turned dark or light (DarkAppearance answers which).
    std::function<void()> appearanceChanged;
    // The view's widgets were destroyed by their container (the window closing around the view); the view shows
    // nothing more and only waits to be deleted. Runs last in its event: the handler may delete the view.
    std::function<void()> removed;
    // The tooltip text at (x, y); false for none.
    std::function<bool(double x, double y, std::string& text)> tooltip;
    // The view can be seen again: its window was restored after being minimised, or uncovered (see Seen).
    std::function<void()> seenAgain;
  };

  EditorView(int width, int height);
  ~EditorView();
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;

  void SetHandlers(Handlers handlers);

  // Into parent's area at its top left, above what is there; false when it cannot be placed.
  bool AddTo(View& parent);
  void RemoveFromParent();
  bool HasParent() const;
  bool InWindow() const;
  // The frame size in points (whole points).
  void SetSize(int width, int height);
  int Width() const;
  int Height() const;
  // Pixels per point of the window the view is in; 1 outside a window.
  int Scale() const;
  // A new surface of width x height pixels (at least 1 x 1) drawn into a frame of the view's size, the old one
  // going, unless the surface has that size already; whether a new one was made.
  bool RemakeSurface(int pixelWidth, int pixelHeight);
  void* Surface() const; // cairo_surface_t*
  // Whether the view may be on screen: false while its window is minimised or wholly covered by other windows, as
  // the window system last told; true otherwise, also outside a window. Drawing that nobody can see can wait.
  bool Seen() const;
  // The surface is shown again soon (after drawing into it): all of it, or the part at (x, y, w, h) in view
  // coordinates, so that the window system copies only what changed.
  void Present();
  void Present(double x, double y, double w, double h);

  // Cursor: a shape by its name ("default", "text", "pointer", "move", ...), or hidden.
  void SetCursorName(const char* name);
  void SetCursorHidden(bool hidden);
  void EnableToolTips(bool enable);
  void GrabFocus();
  bool HasFocus() const;

  // Between view coordinates and the screen (the window layer's: origin bottom left, y upwards). False outside a
  // window.
  bool ViewToScreen(double& x, double& y) const;
  bool ScreenToView(double& x, double& y) const;

  // Places a native widget of another platform class (sub-view or text field) over the view at (x, y, w, h) in
  // view coordinates; the view does not own it.
  void PlaceWidget(void* widget, double x, double y, double w, double h);
  void RemoveWidget(void* widget);
  void SetWidgetHidden(void* widget, bool hidden);

  // Runs the view's drop handling for a text/uri-list as if it were dropped at (x, y) (scripted runs and tests);
  // whether it was taken.
  bool DropURIList(const std::string& uriList, double x, double y);

  void* NativeWidget() const;  // the outermost GtkWidget (an overlay), for platform code only
  void* DrawingWidget() const; // the drawn area inside it

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace platform
