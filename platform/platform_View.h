// A view: a fixed-position container placed at an exact frame inside its parent view or window.
#pragma once

#include "platform/platform_Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class Canvas;
struct KeyEvent;
// Marks a widget that a control placed in a view's container; it is not one of the view's child views.
extern const char* const kControlWidgetKey;
// Marks a widget that other code embedded in a view's container (an editor's view): it stays when the view's
// children are placed again, and the keyboard focus inside it is foreign to the window layer.
extern const char* const kEmbeddedWidgetKey;

class View
{
public:
  View();
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Children are drawn in the order given, the last on top; a child appears in at most one parent.
  void SetChildren(const std::vector<View*>& children);
  void RemoveFromParent();

  // x and y are the top-left corner in the parent's downward coordinates, in points.
  void SetFrame(const Rect& frame);
  void SetHidden(bool hidden);
  void GrabFocus();

  // Paints the view's own area each time the window system draws it, behind the child views. The rectangle is
  // the area to paint in the view's top-down coordinates.
  void SetDrawHandler(std::function<void(Canvas&, const Rect& dirty)> handler);
  void Invalidate();                     // the whole view is drawn again soon
  void InvalidateRect(const Rect& area); // area (top-down view coordinates) is drawn again soon
  void UpdateNow();                      // what is waiting to be drawn in the view's window is drawn now

  // Key presses and releases that reach the view: the keyboard focus is on its widget, or on one inside it that
  // did not take the key. Answer true when handled; otherwise the key goes on to the enclosing view and then to
  // the window (Tab moving the focus, for instance).
  void SetKeyHandler(std::function<bool(const KeyEvent&)> handler);

  // Files dragged over and dropped on the view; positions in the view's top-down coordinates. enter hears the
  // dragged paths when the drag first comes over the view; enter and motion answer whether a drop would be taken.
  struct FileDropTarget
  {
    std::function<bool(const std::vector<std::string>& paths, double x, double y)> enter;
    std::function<bool(double x, double y)> motion;
    std::function<void()> leave;
    std::function<bool(const std::vector<std::string>& paths, double x, double y)> drop; // true: taken
  };
  void SetFileDropTarget(FileDropTarget target); // an empty target (no drop) stops accepting files
  // Starts dragging existing files from the view with the pointer event being handled now; false without one.
  bool StartFileDrag(const std::vector<std::string>& paths);

  void* NativeWidget() const; // the GtkWidget, for platform code only
  // The view whose container holds the widget (a view's own widget, a control's, anything placed inside), or
  // null; for platform code only.
  static View* Containing(void* widget);

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace platform
