// Containers, the panel and the corner resizer.
#include "IGraphics/Controls/IContainerControls.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

// --- IContainerBase ---

IContainerBase::IContainerBase(const IRECT& bounds, IContainerFunc attachFunc, IContainerFunc resizeFunc)
    : IContainerBase(bounds, kNoParameter, std::move(attachFunc), std::move(resizeFunc))
{
}

IContainerBase::IContainerBase(const IRECT& bounds, int paramIdx, IContainerFunc attachFunc, IContainerFunc resizeFunc)
    : IControl(bounds, paramIdx), mAttachFunc(std::move(attachFunc)), mResizeFunc(std::move(resizeFunc))
{
  mIgnoreMouse = true;
}

void IContainerBase::OnAttached()
{
  // The attach function has to run first: OnResize skips the layout while there are no children.
  if (mAttachFunc) mAttachFunc(this, mRect);
  OnResize();
}

void IContainerBase::OnResize()
{
  // The resize function can therefore count on at least one child.
  if (mResizeFunc && NChildren() > 0) mResizeFunc(this, mRect);
}

void IContainerBase::Hide(bool hide)
{
  // The container's state overrides the children's own: showing it again also shows a child that
  // had been hidden individually. The list must not change during this loop, as that would
  // invalidate its iterators.
  for (IControl* child : mChildren) child->Hide(hide);
  IControl::Hide(hide);
}

void IContainerBase::SetDisabled(bool disable)
{
  for (IControl* child : mChildren) child->SetDisabled(disable);
  IControl::SetDisabled(disable);
}

// Takes over control on every path, so after a null result the pointer passed in must not be used
// again.
IControl* IContainerBase::AddChildControl(IControl* control)
{
  if (!control) return nullptr;
  IGraphics* ui = GetUI();
  if (!ui)
  {
    delete control;
    return nullptr;
  }
  // The parent first: the child's own attach steps may already look at it.
  control->SetParent(this);
  // The child joins the list only once attached, so its own attach steps can see the parent but
  // will not find themselves among its children. Deleting it on failure relies on AttachControl
  // not having done so.
  IControl* attached = ui->AttachControl(control, -1, GetGroup());
  if (!attached)
  {
    delete control;
    return nullptr;
  }
  mChildren.push_back(attached);
  return attached;
}

void IContainerBase::RemoveChildControl(IControl* child)
{
  // Membership is tested by comparing pointers, so a control belonging elsewhere is never removed
  // through this container.
  if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end()) return;
  if (IGraphics* ui = GetUI()) ui->RemoveControl(child); // which forgets the child here
  // After a removal through the graphics object the child is already deleted and out of the list,
  // and ForgetChild returns without touching it. Without a graphics object this call does the
  // unlinking.
  ForgetChild(child);
}

void IContainerBase::ForgetChild(IControl* child)
{
  // The search comes before any use of child, so a pointer that is not in the list is never
  // dereferenced.
  const auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return;
  mChildren.erase(it);
  child->SetParent(nullptr);
}

IControl* IContainerBase::GetChild(int idx) const
{
  return idx >= 0 && idx < NChildren() ? mChildren[idx] : nullptr;
}

void IContainerBase::ForAllChildrenFunc(const std::function<void(int childIdx, IControl* child)>& func)
{
  // The count is read again on each pass. If func removes child 0, the former child 1 takes index
  // 0 and the loop goes on to index 1, passing it by.
  for (int i = 0; i < NChildren(); ++i) func(i, mChildren[i]);
}

// --- IPanelControl ---

IPanelControl::IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame, IContainerFunc attachFunc,
                             IContainerFunc resizeFunc)
    : IContainerBase(bounds, std::move(attachFunc), std::move(resizeFunc)), mPattern(pattern), mDrawFrame(drawFrame)
{
}

void IPanelControl::Draw(IGraphics& g)
{
  // Clearing first keeps path segments left by earlier drawing out of the panel's fill.
  g.PathClear();
  g.PathMoveTo(mRect.L, mRect.T);
  g.PathLineTo(mRect.R, mRect.T);
  g.PathLineTo(mRect.R, mRect.B);
  g.PathLineTo(mRect.L, mRect.B);
  g.PathClose();
  g.PathFill(mPattern, IFillOptions(), &mBlend);
  if (mDrawFrame) g.DrawRect(COLOR_LIGHT_GRAY, mRect, &mBlend, 1.0f);
}

// --- ICornerResizerControl ---

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(IRECT(graphicsBounds.R - size + 1.0f, graphicsBounds.B - size + 1.0f, graphicsBounds.R - 1.0f,
                     graphicsBounds.B - 1.0f)),
      mSize(size), mInitialBounds(graphicsBounds), mColor(color), mMouseOverColor(mouseOverColor), mDragColor(dragColor)
{
}

void ICornerResizerControl::OnRescale()
{
  IGraphics* ui = GetUI();
  if (!ui) return;
  const float scale = ui->GetDrawScale();
  // Dividing by the draw scale cancels it on screen: a size of 20 at scale 2 gives 10 units, drawn
  // 20 wide. In a 600 by 400 editor the handle then spans (590, 390) to (600, 400). A scale of
  // zero or less leaves the size undivided.
  const float s = scale > 0.0f ? mSize / scale : mSize;
  const float w = static_cast<float>(ui->Width()), h = static_cast<float>(ui->Height());
  SetTargetAndDrawRECTs(IRECT(w - s, h - s, w, h));
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (IGraphics* ui = GetUI()) ui->StartDragResize();
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (IGraphics* ui = GetUI())
    ui->Resize(static_cast<int>(mInitialBounds.W()), static_cast<int>(mInitialBounds.H()), 1.0f, true);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IGraphics* ui = GetUI();
  // The cursor is saved only on the first of a run of mouse-over calls; saving it again would
  // record the resize cursor as the one to restore.
  if (!mCursorChanged && ui) mPrevCursor = ui->SetMouseCursor(ECursor::ResizeNWSE);
  mCursorChanged = true;
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut()
{
  if (mCursorChanged)
    if (IGraphics* ui = GetUI()) ui->SetMouseCursor(mPrevCursor);
  // Resetting the flag lets the next entry save the cursor afresh.
  mCursorChanged = false;
  IControl::OnMouseOut();
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  // Dragging takes precedence over hovering. The triangle's right angle lies in the bottom-right
  // corner, with its long side facing the editor.
  const IColor& color = g.IsDragResizing() ? mDragColor : (mMouseIsOver ? mMouseOverColor : mColor);
  g.FillTriangle(color, mRect.L, mRect.B, mRect.R, mRect.T, mRect.R, mRect.B);
}

void AttachPanelBackground(IGraphics& g, const IPattern& pattern)
{
  // The panel's rectangle is taken from the editor's size at the time of this call.
  g.AttachBackgroundControl(
      new IPanelControl(IRECT(0.0f, 0.0f, static_cast<float>(g.Width()), static_cast<float>(g.Height())), pattern));
}

void AttachCornerResizer(IGraphics& g, EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                         const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  // These bounds also become the size that a double click restores, so the editor should have its
  // intended starting size before this call.
  const IRECT bounds(0.0f, 0.0f, static_cast<float>(g.Width()), static_cast<float>(g.Height()));
  g.AttachCornerResizer(new ICornerResizerControl(bounds, size, color, mouseOverColor, dragColor), mode,
                        layoutOnResize);
}

} // namespace iplugin::igraphics
