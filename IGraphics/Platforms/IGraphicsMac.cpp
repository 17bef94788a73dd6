// The editor's graphics object on the window system: life cycle, window, size, pointer, tooltips and sub-views.
#include "IGraphics/Platforms/IGraphicsMac.h"

#include <cmath>

#include "IGraphics/IControl.h"
#include "IGraphics/IDrawnPrompts.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/Platforms/IGraphicsView.h"
#include "platform/platform_App.h"
#include "platform/platform_Cursor.h"
#include "platform/platform_EditorView.h"

namespace iplugin::igraphics
{

namespace
{

// Half away from zero, as the pointer's lock point is kept.
double RoundHalfAway(double v)
{
  return std::trunc(v + std::copysign(0.49999999999999994, v));
}

} // namespace

// The use count of the process's font descriptors (IGraphicsMacFontUse.cpp): each living object holds one unit,
// and the last to go empties them.
void RetainFontDescriptors();
void ReleaseFontDescriptors();

IGraphicsMac::IGraphicsMac(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale)
    : IGraphicsNanoVG(dlg, w, h, fps, drawScale)
{
  RetainFontDescriptors();
}

IGraphicsMac::~IGraphicsMac()
{
  ReleaseFontDescriptors();
  // The delegate closes before it deletes; a view left open is taken away without asking it to close again.
  if (mView)
  {
    DetachView(false);
    OnViewDestroyed();
  }
}

float IGraphicsMac::MeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  return IGraphics::MeasureText(text, str, bounds);
}

// --- Window ---

void* IGraphicsMac::OpenWindow(void* parent)
{
  if (mView)
  {
    // A re-open: the old view goes without a call back into the delegate, which is opening us.
    DetachView(false);
    OnViewDestroyed();
  }
  // The window system is started by the host before any editor opens; without a display there is no view.
  if (!platform::StartApplication(nullptr, nullptr)) return nullptr;
  mView = new IGraphicsView_vArdelon4_app(this);
  ActivateGLContext();
  OnViewInitialized(mView->Surface());
  if (!GetDrawContext())
  {
    // No drawing context: no view either, so nothing ever draws through a null context.
    DetachView(false);
    return nullptr;
  }
  // In its window first: the layout then loads every image at the window's scale, once.
  if (parent) mView->AddToParent(parent);
  // Joining the window may have brought its scale already, drawable and all.
  if (mView->WindowScale() != GetScreenScale()) SetScreenScale(mView->WindowScale());
  GetDelegate().LayoutUI(this);
  UpdateTooltips();
  GetDelegate().OnUIOpen();
  // The first frame is drawn at once, so that the window's first paint already shows the editor.
  mView->Render();
  return mView;
}

void IGraphicsMac::CloseWindow()
{
  if (!mView) return;
  DetachView(true);
  OnViewDestroyed();
}

void IGraphicsMac::DetachView(bool notifyDelegate)
{
  // The object has no view from here on, so nothing reached during the removal finds a view half gone.
  IGraphicsView_vArdelon4_app* view = mView;
  mView = nullptr;
  view->RemoveAllToolTips();
  view->KillTimer();
  // The removal may ask the delegate to close; it ignores the call while it is closing us.
  view->RemoveFromSuperview(notifyDelegate);
  delete view;
}

void* IGraphicsMac::GetWindow()
{
  return mView;
}

bool IGraphicsMac::WindowIsOpen()
{
  return mView != nullptr;
}

void IGraphicsMac::PlatformResize(bool)
{
  if (mView)
    mView->SetFrameSize(static_cast<int>(Width() * GetDrawScale()), static_cast<int>(Height() * GetDrawScale()));
  UpdateTooltips();
}

void IGraphicsMac::DrawResize()
{
  if (mView)
  {
    // The frame may have changed without PlatformResize (a scale change answered by the host).
    mView->SetFrameSize(static_cast<int>(Width() * GetDrawScale()), static_cast<int>(Height() * GetDrawScale()));
    mView->UpdateDrawable();
  }
  IGraphicsNanoVG::DrawResize();
}

void IGraphicsMac::ViewRect(const IRECT& r, float drawScale, double& x, double& y, double& w, double& h)
{
  const float l = std::floor(r.L * drawScale), t = std::floor(r.T * drawScale);
  x = l;
  y = t;
  w = std::ceil(r.R * drawScale) - l;
  h = std::ceil(r.B * drawScale) - t;
}

void IGraphicsMac::UpdateTooltips()
{
  if (!mView || !TooltipsEnabled()) return;
  mView->RemoveAllToolTips();
  // No tooltips while the drawn menu shows.
  if (auto* menu = dynamic_cast<IDrawnPopupMenu*>(GetPopupMenuControl()); menu && menu->GetExpanded()) return;
  ForStandardControlsFunc(
      [this](IControl* control)
      {
        const IRECT& r = control->GetTargetRECT();
        if (control->IsHidden() || (r.L == 0.0f && r.T == 0.0f && r.R == 0.0f && r.B == 0.0f)) return;
        mView->RegisterToolTip(r);
      });
}

// --- Native sub-views ---

void IGraphicsMac::AttachPlatformView(const IRECT& r, void* view)
{
  if (!mView || !view) return;
  double x = 0, y = 0, w = 0, h = 0;
  ViewRect(r, GetDrawScale(), x, y, w, h);
  mView->Platform().PlaceWidget(view, x, y, w, h);
}

void IGraphicsMac::RemovePlatformView(void* view)
{
  if (mView && view) mView->Platform().RemoveWidget(view);
}

void IGraphicsMac::HidePlatformView(void* view, bool hide)
{
  if (mView && view) mView->Platform().SetWidgetHidden(view, hide);
}

// --- Pointer ---

bool IGraphicsMac::SystemMouseLocation(double& x, double& y) const
{
  if (!platform::PointerPosition(x, y)) return false;
  x = RoundHalfAway(x);
  y = RoundHalfAway(y);
  return true;
}

void IGraphicsMac::ScreenToView(double sx, double sy, float& x, float& y) const
{
  // Outside a window the point counts as the window's origin.
  if (!mView->Platform().ScreenToView(sx, sy)) sx = sy = 0.0;
  const double ds = GetDrawScale();
  x = static_cast<float>(sx / ds);
  y = static_cast<float>(sy / ds);
}

void IGraphicsMac::GetMouseLocation(float& x, float& y) const
{
  double sx = 0, sy = 0;
  platform::PointerPosition(sx, sy);
  if (mView)
    ScreenToView(sx, sy, x, y);
  else
  {
    x = static_cast<float>(sx);
    y = static_cast<float>(sy);
  }
}

void IGraphicsMac::StoreCursorPosition()
{
  double sx = 0, sy = 0;
  SystemMouseLocation(sx, sy);
  mCursorLockX = sx;
  mCursorLockY = sy;
  mHiddenCursorX = static_cast<float>(sx);
  mHiddenCursorY = static_cast<float>(sy);
  if (mView) ScreenToView(sx, sy, mHiddenCursorX, mHiddenCursorY);
}

void IGraphicsMac::HideMouseCursor(bool hide, bool lock)
{
  if (hide == mCursorHidden) return;
  mCursorHidden = hide;
  if (hide)
    StoreCursorPosition();
  else
    lock = false;
  if (mView)
    mView->Platform().SetCursorHidden(hide);
  else
    platform::SetCursorHidden(hide);
  // Where the pointer cannot be held in place (Wayland) nothing is locked.
  mCursorLock = lock && platform::PointerCanWarp();
}

void IGraphicsMac::DoCursorLock(float x, float y, float& prevX, float& prevY)
{
  if (!(mCursorHidden && mCursorLock && !mTabletInput))
  {
    prevX = mHiddenCursorX = x;
    prevY = mHiddenCursorY = y;
    return;
  }
  RepositionCursor(mCursorLockX, mCursorLockY);
  prevX = mHiddenCursorX;
  prevY = mHiddenCursorY;
}

void IGraphicsMac::RepositionCursor(double x, double y)
{
  platform::WarpPointer(x, y);
}

void IGraphicsMac::MoveMouseCursor(float x, float y)
{
  if (mTabletInput) return;
  double sx = x, sy = y;
  if (mView)
  {
    sx = x * GetDrawScale();
    sy = y * GetDrawScale();
    if (!mView->Platform().ViewToScreen(sx, sy)) sx = sy = 0.0;
  }
  RepositionCursor(sx, sy);
  StoreCursorPosition();
}

void IGraphicsMac::PointToScreen(float& x, float& y)
{
  if (!mView) return;
  double sx = x * GetDrawScale(), sy = y * GetDrawScale();
  if (!mView->Platform().ViewToScreen(sx, sy)) sx = sy = 0.0;
  x = static_cast<float>(sx);
  y = static_cast<float>(sy);
}

void IGraphicsMac::ScreenToPoint(float& x, float& y)
{
  if (!mView)
  {
    x = y = 0.0f;
    return;
  }
  ScreenToView(x, y, x, y);
}

ECursor IGraphicsMac::SetMouseCursor(ECursor type)
{
  if (mView) mView->SetMouseCursor(type);
  return IGraphics::SetMouseCursor(type);
}

void IGraphicsMac::ForceEndUserEdit()
{
  if (mView) mView->EndUserInput();
}

// --- Fonts ---

// Files are found by the toolkit's resource search; installed faces by family and style through fontconfig. Only
// font files this reader knows are taken.
PlatformFontPtr IGraphicsMac::LoadPlatformFont(const char* fontID, const char* fileNameOrResID)
{
  return FontHelpers::LoadPlatformFont(fontID, fileNameOrResID);
}

PlatformFontPtr IGraphicsMac::LoadPlatformFont(const char* fontID, const void* data, int dataSize)
{
  return FontHelpers::LoadPlatformFont(fontID, data, dataSize);
}

PlatformFontPtr IGraphicsMac::LoadPlatformFont(const char* fontID, const char* fontName, ETextStyle style)
{
  return FontHelpers::LoadPlatformFont(fontID, fontName, static_cast<int>(style));
}

// The face's descriptor for the native text field, and its file made known to the window system's fonts.
void IGraphicsMac::CachePlatformFont(const char* fontID, const PlatformFontPtr& font)
{
  if (font) FontHelpers::CachePlatformFont(fontID, *font);
}

// --- Identity and context ---

const char* IGraphicsMac::GetBundleID() const
{
  const char* id = IGraphics::GetBundleID();
  return id ? id : "";
}

const char* IGraphicsMac::GetAppGroupID() const
{
  const char* id = IGraphics::GetAppGroupID();
  return id ? id : "";
}

void IGraphicsMac::ActivateGLContext()
{
  if (mView) mView->ActivateGLContext();
}

void IGraphicsMac::DeactivateGLContext()
{
  if (mView) mView->DeactivateGLContext();
}

} // namespace iplugin::igraphics
