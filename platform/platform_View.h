// A view: a fixed-position container placed at an exact frame inside its parent view or window.
#pragma once

#include "platform/platform_Geometry.h"

#include <memory>
#include <vector>

namespace platform
{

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

  void* NativeWidget() const; // the GtkWidget, for platform code only

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace platform
