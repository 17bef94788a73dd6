// IGraphics: the graphics object of an open editor; owns the attached controls, keeps the editor's size and
// scales, and declares the platform operations that the platform class fills.
//
// One graphics object exists per open editor window. The editor delegate makes it through the plug-in's
// make-graphics function when the editor opens and deletes it, with every control, when the editor closes. The
// object is abstract: the drawing back end and the platform class derive from it and supply the view, the
// window scale and the mouse. Frames, event dispatch, drawing and resources build on the registry kept here.
//
// Sizes are in editor points; the draw scale is the editor's zoom (screen points per editor point), the screen
// scale the backing pixels per screen point. Main thread only; no locks.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "KIT/KIT_PtrList.h"
#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

class IControl;
class IGEditorDelegate;
struct IKeyPress;

// A function run on controls one at a time.
using IControlFunction = std::function<void(IControl* control)>;

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale);
  // Deletes every attached control.
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- Control registry ---

  // Takes ownership of control and returns it; registers it under tag when tag >= 0. Returns null, and the
  // control stays the caller's, when tag is already taken (or control is null).
  IControl* AttachControl(IControl* control, int tag = -1, const char* group = "");
  int NControls() const { return mControls.GetSize(); }
  // Control idx of the list (0 is drawn first), or null.
  IControl* GetControl(int idx) const { return mControls.Get(idx); }
  // The control registered under tag, or null (always for a negative tag).
  IControl* GetControlWithTag(int tag) const;
  // Deletes every attached control, releases every pointer's capture and forgets every tag. Marks nothing dirty.
  void RemoveAllControls();

  // Every control in list order, then (once they exist) the special controls of the editor.
  void ForAllControlsFunc(IControlFunction func);
  // The control list only, in order.
  void ForStandardControlsFunc(IControlFunction func);
  // SetDirty(false, -1) on every control: redraw, nothing sent, no action.
  void SetAllControlsDirty();
  // Gives caller's slot valIdx value to every other listed control linked to the same parameter.
  void UpdatePeers(IControl* caller, int valIdx);

  // Whether a pointer (the mouse or a touch) holds control since its press.
  bool ControlIsCaptured(const IControl* control) const;
  // Ends every pointer's capture.
  void ReleaseMouseCapture();

  // --- Size and scale ---

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }

  // The platform's backing scale changed: asks the delegate for the new window size and rescales every control.
  void SetScreenScale(float scale);
  // New size in points and draw scale (clamped to the scale limits); the delegate is asked for the window size
  // in platform pixels, every control is resized and redrawn. The current size and scale change nothing.
  void Resize(int w, int h, float scale, bool needsPlatformResize);
  // Whether Resize runs the delegate's layout again.
  void SetLayoutOnResize(bool layout) { mLayoutOnResize = layout; }

  // --- Identity for resource look-ups (set by the editor factory) ---

  virtual const char* GetBundleID() const { return mBundleID.Get(); }
  virtual const char* GetAppGroupID() const { return mAppGroupID.Get(); }
  void SetBundleID(const char* id) { mBundleID.Set(id); }
  void SetAppGroupID(const char* id) { mAppGroupID.Set(id); }
  // The last argument of resource look-ups; empty for none.
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.Get(); }
  void SetSharedResourcesSubPath(const char* name) { mSharedResourcesSubPath.Set(name); }

  // --- Platform ---

  // Creates the editor's view inside parent, lays the editor out and tells the delegate; returns the view.
  virtual void* OpenWindow(void* parent) = 0;
  // Removes the view; may call the delegate's CloseWindow again, which returns at once.
  virtual void CloseWindow() = 0;
  // Mouse position in editor points.
  virtual void GetMouseLocation(float& x, float& y) const = 0;
  // Platform pixels per screen point of the window.
  virtual float GetPlatformWindowScale() { return 1.0f; }
  // Resizes the view after the delegate answered a resize (parentHasResized: the answer).
  virtual void PlatformResize(bool /*parentHasResized*/) {}
  // Rebuilds the drawing surface for a new size or backing scale.
  virtual void DrawResize() {}

  // Key events at (x, y) in editor points; true when handled. Event dispatch gives these their body: the
  // control under the point gets the key first, then the editor's key handler.
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key) = 0;
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key) = 0;

protected:
  IGEditorDelegate& GetDelegate() const { return mDelegate; }

  // The control each pointer pressed, by touch id (0 for the mouse), until its release.
  std::unordered_map<uint64_t, IControl*> mCapturedMap;

private:
  // Asks the delegate for a window of the editor's size in platform pixels and resizes the view to its answer.
  void ResizePlatformWindow(bool needsPlatformResize);

  KIT_PtrList<IControl> mControls;
  std::unordered_map<int, IControl*> mTagMap;
  KIT_String mSharedResourcesSubPath;
  KIT_String mBundleID;
  KIT_String mAppGroupID;
  int mWidth;
  int mHeight;
  int mFPS;
  float mScreenScale = 1.0f;
  float mDrawScale;
  float mMinScale = 0.5f;
  float mMaxScale = 4.0f;
  bool mLayoutOnResize = false;
  IGEditorDelegate& mDelegate;
};

} // namespace iplugin::igraphics
