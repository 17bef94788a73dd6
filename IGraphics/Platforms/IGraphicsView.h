// IGraphicsView_vArdelon4_app: the editor view, through which the graphics object is on screen.
//
// IGraphicsMac makes one per open window. The view presents a drawing surface (frame size times the window's
// scale, in pixels) that the vector back end draws into, and runs a repeating timer at the editor's frame rate
// that draws a frame whenever controls are dirty; the timer keeps firing while a menu or a dialog runs its own
// loop. The window system's events reach the graphics object through here:
//   mouse presses (clicks counted by the view), releases, drags, moves, the wheel, entering and leaving -> the
//   toolkit's mouse calls in editor points, after IGraphicsMac::DoCursorLock; a Control-click is a right click,
//   while a Control-press that starts a drag is a fine drag;
//   keys -> IGraphics::OnKeyDown/OnKeyUp before the window's own shortcuts; a key the editor does not take goes on
//   to the window (the host's menus);
//   files dropped on the view -> OnDrop / OnDropMultiple; scale and theme changes -> SetScreenScale and
//   OnAppearanceChanged; tooltip queries -> the text of the control under the mouse, inside registered areas.
// Every event is dropped while the view has no graphics object. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IGraphics/IGraphics.h"
#include "IGraphics/IInput.h"
#include "IGraphics/IKeyPress.h"
#include "IGraphics/IRECTList.h"

namespace platform
{
class EditorView;
struct EditorKeyEvent;
struct EditorMouseEvent;
class Timer;
} // namespace platform

namespace iplugin::igraphics
{

class IGraphicsMac;

class IGraphicsView_vArdelon4_app
{
public:
  // Sized to the editor's size times its draw scale (truncated to whole points), timer running.
  explicit IGraphicsView_vArdelon4_app(IGraphicsMac* graphics);
  ~IGraphicsView_vArdelon4_app();
  IGraphicsView_vArdelon4_app(const IGraphicsView_vArdelon4_app&) = delete;
  IGraphicsView_vArdelon4_app& operator=(const IGraphicsView_vArdelon4_app&) = delete;

  // --- Frames ---
  // Ticks at the editor's frame rate; after a run of frames with nothing to draw they slow down to a resting rate,
  // and a drawn frame or any input brings the frame rate back.
  void SetTimer();
  void KillTimer();
  bool TimerRunning() const;
  // One tick: draws the dirty regions, if any and if the view can be seen; whether a frame was drawn.
  bool Render();
  // The surface the back end draws into (a cairo_surface_t), remade when the size or the scale changes.
  void* Surface() const;
  void ActivateGLContext() {}
  void DeactivateGLContext() {}
  void SwapBuffers() {}

  // --- Place, size, scale ---
  // Puts the view into parent, a platform::View; false for null or when the view cannot join it.
  bool AddToParent(void* parent);
  // Leaves the parent; first ends an open text field and asks the editor delegate to close (unless detached
  // with notify false, as a re-open or a destruction does).
  void RemoveFromSuperview(bool notifyDelegate = true);
  void SetFrameSize(int w, int h);
  int FrameWidth() const;
  int FrameHeight() const;
  // Pixels per point of the window the view is in (1 before it is in one).
  float WindowScale() const;
  // Gives the graphics object the window's scale and remakes the surface for it.
  void ScaleChanged();
  // A new surface of frame size times the screen scale; the back end draws into it from now on.
  void UpdateDrawable();
  // The platform view, for native sub-views and the text field.
  platform::EditorView& Platform() { return *mView; }

  // --- Cursor and tooltips ---
  void SetMouseCursor(ECursor type);
  void RegisterToolTip(const IRECT& r);
  void RemoveAllToolTips();
  int ToolTipCount() const { return static_cast<int>(mToolTips.size()); }
  // The text for a tooltip asked at (x, y) in view coordinates: the mouse-over control's, "" when none; false
  // outside every registered area.
  bool StringForToolTip(double x, double y, std::string& text) const;

  // --- Native text field and colour panel ---
  // Closes an open text field without applying its text.
  void EndUserInput();
  bool TextFieldOpen() const { return mTextFieldView != nullptr; }

  // --- Translations (pure; the view's event handlers use them) ---
  // A key's virtual-key code; flags gain 1 (virtual key), 4 Shift, 8 Command, 16 Option, 32 Control.
  static int KeyEventToVK(const platform::EditorKeyEvent& event, int& flags);
  // The key record the editor gets for a key event.
  static IKeyPress KeyPressFor(const platform::EditorKeyEvent& event);

  float PrevX() const { return mPrevX; }
  float PrevY() const { return mPrevY; }

  // The open native text field (a platform widget), null when none; at most one is open.
  void* mTextFieldView = nullptr;
  // Hears colours picked in the colour panel; empty when no colour prompt is open.
  IColorPickerHandlerFunc mColorPickerFunc;

private:
  void OnMouse(const platform::EditorMouseEvent& event);
  void StartTicks(unsigned intervalMs);
  void Tick();
  void WakeFrames();
  bool OnKey(const platform::EditorKeyEvent& event);
  bool OnDrop(const std::vector<std::string>& paths, double x, double y);
  void OnAppearance(bool dark);
  // The event's position in editor points, run through the cursor lock; sets the tablet flag.
  void GetMouseXY(const platform::EditorMouseEvent& event, float& x, float& y);
  IMouseInfo GetMouseLeft(const platform::EditorMouseEvent& event);
  IMouseInfo GetMouseRight(const platform::EditorMouseEvent& event);
  std::unique_ptr<platform::EditorView> mView;
  std::unique_ptr<platform::Timer> mTimer;
  bool mResting = false;        // the ticks run at the resting rate
  int mQuietFrames = 0;         // ticks in a row that drew nothing
  std::vector<IRECT> mToolTips; // view coordinates
  float mPrevX = 0.0f;
  float mPrevY = 0.0f;
  // A left press with Control held, kept back until it is known to be a click (the context click, at the
  // release) or the start of a drag (a fine drag, once the mouse moved).
  std::unique_ptr<platform::EditorMouseEvent> mControlPress;
  bool mControlDrag = false; // the left button's press was such a press and became a drag: no right click
  bool mMouseOutDuringDrag = false;
  bool mInWindow = false;
  IRECTList mDirtyRects;
  IGraphicsMac* mGraphics; // not owned; null drops every event
};

} // namespace iplugin::igraphics
