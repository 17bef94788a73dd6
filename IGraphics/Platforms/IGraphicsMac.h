// IGraphicsMac: the editor's graphics object on the desktop, the drawing back end plus the window system.
//
// The class keeps the system's name although it runs on GTK. It owns the editor view (IGraphicsView.h) while a
// window is open, points the vector back end at the view's drawing surface, and does what only the window system
// can do: put the view into the host's window, size it, hide, lock and warp the pointer, convert between editor
// points and the screen, register tooltips, place native sub-views, and carry the bundle and app-group names.
//
// Life cycle: the editor delegate makes it through MakeGraphics and calls OpenWindow(parent); the view draws a
// frame at each tick of its timer (frame rate given at construction) whenever controls are dirty. CloseWindow
// stops the timer, takes the view out of its parent and removes every control; the delegate then deletes the
// object. The view taking itself out of its parent by other means closes through the delegate as well.
//
// Coordinates: controls see editor points (origin top left). The view's own coordinates are points times the draw
// scale; the surface it presents is that times the screen scale in pixels. Screen coordinates are the window
// layer's: points, origin at the bottom left of the screen, y upwards.
//
// Native popup menus, text fields, the message box, the file, folder and colour panels and the other services are
// declared here and built in their own files. Main thread only.
#pragma once

#include "IGraphics/Drawing/IGraphicsNanoVG.h"
#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

class IGraphicsView_vArdelon4_app;

class IGraphicsMac : public IGraphicsNanoVG
{
public:
  IGraphicsMac(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale);
  ~IGraphicsMac() override;

  float MeasureText(const IText& text, const char* str, IRECT& bounds) const override;

  // --- Native sub-views inside the editor view (r in editor points) ---
  void AttachPlatformView(const IRECT& r, void* view) override;
  void RemovePlatformView(void* view) override;
  void HidePlatformView(void* view, bool hide) override;

  // --- Pointer ---
  // Editor points with a view, screen coordinates without one.
  void GetMouseLocation(float& x, float& y) const override;
  // A hidden cursor stays where it was hidden while lock is set (warped back after each mouse event); a call that
  // does not change the hidden state changes nothing, the lock included.
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  // Moves the pointer to (x, y) in editor points; nothing for a pen tablet.
  void MoveMouseCursor(float x, float y) override;
  // Shows the shape on the view; the one recorded before.
  ECursor SetMouseCursor(ECursor type) override;

  // Closes an open native text field without applying it.
  void ForceEndUserEdit() override;

  // --- Window ---
  // Makes the view, points the back end at it, lays the editor out and puts the view into parent (a platform::View;
  // null keeps it unplaced). Returns the view.
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() override;
  bool WindowIsOpen() override;
  // Sizes the view to the editor's size times the draw scale, truncated to whole points.
  void PlatformResize(bool parentHasResized) override;
  void UpdateTooltips() override;
  // The view's drawing surface follows the new size or scale before the back end's framebuffer does.
  void DrawResize() override;

  // --- Clipboard and dragging out (services) ---
  bool GetTextFromClipboard(KIT_String& text) override;
  bool SetTextInClipboard(const char* text) override;
  bool SetFilePathInClipboard(const char* path) override;
  bool InitiateExternalFileDragDrop(const char* path, const IRECT& iconBounds) override;

  // --- Prompts and services ---
  EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                               IMsgBoxCompletionHandlerFunc completion = nullptr) override;
  void PromptForFile(KIT_String& fileName, KIT_String& path, EFileAction action = EFileAction::Open,
                     const char* extensions = "", IFileDialogCompletionHandlerFunc completion = nullptr) override;
  void PromptForDirectory(KIT_String& dir, IFileDialogCompletionHandlerFunc completion = nullptr) override;
  bool PromptForColor(IColor& color, const char* prompt = "", IColorPickerHandlerFunc func = nullptr) override;
  bool OpenURL(const char* url, const char* windowTitle = nullptr, const char* confirmMessage = nullptr,
               const char* errorMessage = nullptr) override;
  const char* GetPlatformAPIStr() override;
  bool RevealPathInExplorerOrFinder(KIT_String& path, bool select) override;
  EUIAppearance GetUIAppearance() const override;
  // The system's version as one number; 0 when unknown.
  static int GetUserOSVersion();

  // --- Fonts: the installed faces and the descriptors of the native text field ---
  PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fileNameOrResID) override;
  PlatformFontPtr LoadPlatformFont(const char* fontID, const void* data, int dataSize) override;
  PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fontName, ETextStyle style) override;
  void CachePlatformFont(const char* fontID, const PlatformFontPtr& font) override;

  // --- Native popup menu and text field ---
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync) override;
  void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                               const char* str) override;

  // --- Identity and context ---
  const char* GetBundleID() const override;
  const char* GetAppGroupID() const override;
  void ActivateGLContext() override;
  void DeactivateGLContext() override;

  // --- For the view ---
  // Run by the view for every mouse event at (x, y) in editor points: records the position in prevX and prevY,
  // or, while the cursor is hidden and locked, warps it back and gives the hidden-cursor position instead.
  void DoCursorLock(float x, float y, float& prevX, float& prevY);
  // Remembers the pointer's place as the lock point and the hidden-cursor position, without hiding it.
  void StoreCursorPosition();
  // Warps the pointer to (x, y) in screen coordinates.
  void RepositionCursor(double x, double y);
  // Editor points to screen coordinates and back; without a view PointToScreen changes nothing and
  // ScreenToPoint gives 0.
  void PointToScreen(float& x, float& y);
  void ScreenToPoint(float& x, float& y);
  // The open view, or null.
  IGraphicsView_vArdelon4_app* View() const { return mView; }
  IGEditorDelegate& Delegate() const { return GetDelegate(); }
  // Sets or clears the pen-tablet flag of the last mouse event.
  void SetTabletInput(bool tablet) { mTabletInput = tablet; }
  bool TabletInput() const { return mTabletInput; }
  bool CursorHidden() const { return mCursorHidden; }
  bool CursorLocked() const { return mCursorLock; }
  // Whether a pointer holds a control since its press.
  bool AnyControlCaptured() const { return !mCapturedMap.empty(); }

  // The platform view's rectangle of r: r times the draw scale, widened outwards to whole points.
  static void ViewRect(const IRECT& r, float drawScale, double& x, double& y, double& w, double& h);

private:
  // Takes the view out of the window and deletes it. notifyDelegate: the removal asks the delegate to close (not
  // while this object opens again or is destroyed).
  void DetachView(bool notifyDelegate);
  // The pointer position in screen coordinates, rounded half away from zero; false without a display.
  bool SystemMouseLocation(double& x, double& y) const;
  // Screen coordinates to editor points through the view (needs a view).
  void ScreenToView(double sx, double sy, float& x, float& y) const;

  IGraphicsView_vArdelon4_app* mView = nullptr; // owned; null while no window is open
  double mCursorLockX = 0.0;                    // screen coordinates of a hidden, locked cursor
  double mCursorLockY = 0.0;
};

} // namespace iplugin::igraphics
