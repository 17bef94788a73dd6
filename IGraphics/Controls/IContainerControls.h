// Containers of child controls, the pattern-filled panel, and the corner handle that resizes or rescales the
// editor.
//
// A container creates its children when it is attached (its attach function calls AddChildControl), lays them
// out when it is resized (its resize function, run only once it has children) and passes hiding and disabling on
// to them. The children are ordinary controls of the graphics object, which owns them and draws them; the
// container only refers to them. The graphics object keeps the two sides in step: removing a child takes it out
// of its container's list, and removing a container removes its children first, so no child points at a deleted
// container and no container lists a deleted child.
//
// The corner resizer sits in the editor's bottom-right corner at the same size on screen whatever the draw scale;
// a press starts the graphics object's drag-resize (by size or by scale, per its resizer mode) and a double click
// returns the editor to the size it had when the handle was made, at scale 1. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "IGraphics/IControl.h"
#include "IGraphics/IControlGroup.h"

namespace iplugin::igraphics
{

class IContainerBase;

// Run with the container and its rectangle: the attach function creates the children, the resize function lays
// them out.
using IContainerFunc = std::function<void(IContainerBase* container, const IRECT& bounds)>;

class IContainerBase : public IControl, public IControlGroup
{
public:
  // Unlinked, without action; the container itself takes no mouse events (its children do).
  explicit IContainerBase(const IRECT& bounds, IContainerFunc attachFunc = nullptr,
                          IContainerFunc resizeFunc = nullptr);
  // Slot 0 linked to paramIdx, for containers that stand for a parameter.
  IContainerBase(const IRECT& bounds, int paramIdx, IContainerFunc attachFunc = nullptr,
                 IContainerFunc resizeFunc = nullptr);
  // The children stay with the graphics object.
  ~IContainerBase() override = default;

  // Runs the attach function, then OnResize.
  void OnAttached() override;
  // Runs the resize function once there are children.
  void OnResize() override;
  // The children draw themselves.
  void Draw(IGraphics& /*g*/) override {}
  // Every child in order, then the container itself.
  void Hide(bool hide) override;
  void SetDisabled(bool disable) override;

  // Attaches control to the container's graphics object (no tag, the container's group) as a child and returns
  // it; null, with control deleted, when the container is not attached or the attach fails.
  IControl* AddChildControl(IControl* control);
  // Removes child from the graphics object (which deletes it); nothing for a control that is not a child.
  void RemoveChildControl(IControl* child);
  // Takes child out of the list and clears its parent, without removing it from the graphics object.
  void ForgetChild(IControl* child) override;

  int NChildren() const override { return static_cast<int>(mChildren.size()); }
  // Child idx, or null.
  IControl* GetChild(int idx) const override;
  // func over the children in order, with each child's index.
  void ForAllChildrenFunc(const std::function<void(int childIdx, IControl* child)>& func);

protected:
  IContainerFunc mAttachFunc;
  IContainerFunc mResizeFunc;
  std::vector<IControl*> mChildren; // not owned
};

// A container whose background is a pattern-filled rectangle, optionally framed.
class IPanelControl : public IContainerBase
{
public:
  IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame = false,
                IContainerFunc attachFunc = nullptr, IContainerFunc resizeFunc = nullptr);

  void Draw(IGraphics& g) override;
  void SetPattern(const IPattern& pattern)
  {
    mPattern = pattern;
    SetDirty(false);
  }

protected:
  IPattern mPattern;
  bool mDrawFrame;
};

// The triangular resize handle of the editor's bottom-right corner.
class ICornerResizerControl : public IControl
{
public:
  // graphicsBounds: (0, 0, width, height) of the editor when the handle is made; size: the handle's side in
  // window units.
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color = COLOR_TRANSLUCENT,
                        const IColor& mouseOverColor = COLOR_BLACK, const IColor& dragColor = COLOR_BLACK);

  // Keeps the handle's on-screen size at every draw scale, in the editor's corner.
  void OnRescale() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // Back to the editor's first size at scale 1.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGraphics& g) override;

protected:
  float mSize;
  bool mCursorChanged = false;
  ECursor mPrevCursor = ECursor::Arrow;
  IRECT mInitialBounds;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
};

// Puts a panel over the whole of g, filled with pattern, at the front of its list.
void AttachPanelBackground(IGraphics& g, const IPattern& pattern);
// Gives g a corner resizer of side size (window units) in its bottom-right corner, with its mode and
// layout-on-resize flag (IGraphics::AttachCornerResizer).
void AttachCornerResizer(IGraphics& g, EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                         const IColor& mouseOverColor, const IColor& dragColor, float size);

} // namespace iplugin::igraphics
