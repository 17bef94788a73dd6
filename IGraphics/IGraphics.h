// IGraphics: the graphics object of an open editor. It owns the attached controls, keeps the editor's size and
// scales, draws each frame's dirty regions, and declares the drawing and platform operations that the drawing
// back end and the platform class fill.
//
// One graphics object exists per open editor window. The editor delegate makes it through the plug-in's
// make-graphics function when the editor opens and deletes it, with every control, when the editor closes. The
// class is abstract: a drawing back end derives from it and supplies the path, clip and frame operations; the
// platform class derives from the back end and supplies the window, the mouse and the native services. The
// headless graphics object (IGraphicsHeadless.h) fills both with a recording of the calls, for tests.
//
// Controls: the control list (index 0 drawn first, the background) plus the special controls (frame-rate display,
// corner resizer, drawn text entry, drawn popup menu, then the bubbles), which take part in every pass over all
// controls but in no look-up by tag, group or parameter. A control may remove controls from inside a pass (its
// action, animation or hook): a pass walks a snapshot of the list, skips controls removed meanwhile, and removed
// controls are deleted when the outermost pass ends, so no pass ever touches a deleted control.
//
// A frame, as the platform view runs it at each tick of its timer: IsDirty collects one padded rectangle per
// dirty control (after animating every control); when there is any, SetAllControlsClean, then Draw aligns the
// rectangles to device pixels, reduces them to rectangles that do not overlap (IRECTList::Optimize) and, for each,
// draws every control reaching into it, clipped to it: BeginFrame, per control PrepareRegion (identity transform,
// empty path, clip) and IControl::Draw, EndFrame. Only dirty areas are redrawn.
//
// Sizes are in editor points; the draw scale is the editor's zoom (screen points per editor point), the screen
// scale the backing pixels per screen point. Time comes from the clock (SetClock), the process's steady clock
// unless a test gives another. Main thread only; no locks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "IGraphics/IGraphicsConstants.h"
#include "IGraphics/IInput.h"
#include "IGraphics/IKeyPress.h"
#include "IGraphics/IMatrix.h"
#include "IGraphics/IPopupMenu.h"
#include "IGraphics/IRECT.h"
#include "IGraphics/IRECTList.h"
#include "KIT/KIT_String.h"

namespace iplugin
{
struct IMidiMsg;
}

namespace iplugin::igraphics
{

class IClock;
class IControl;
class IDrawnPopupMenu;
class IDrawnTextEntry;
class IGEditorDelegate;
struct IText;

// A function run on controls one at a time.
using IControlFunction = std::function<void(IControl* control)>;

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale);
  // Deletes every control.
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- Control registry ---

  // Takes ownership of control and returns it; registers it under tag when tag >= 0. Returns null, and the
  // control stays the caller's, when tag is already taken (or control is null).
  IControl* AttachControl(IControl* control, int tag = -1, const char* group = "");
  // Takes control as the corner resizer with its mode and layout-on-resize flag; when one is attached already,
  // control is deleted and nothing changes.
  void AttachCornerResizer(IControl* control, EUIResizerMode mode, bool layoutOnResize);
  // Appends a bubble control.
  void AttachBubbleControl(IControl* control);
  void RemovePopupMenuControl();
  void RemoveTextEntryControl();

  // Removal clears every reference to the control (tag, pointer capture, mouse-over, prompts) and deletes it;
  // each form but RemoveAllControls then marks all controls dirty, also when it removed nothing.
  void RemoveControl(IControl* control);
  void RemoveControl(int idx);
  // Controls fromIndex (negative: 0) to the end, the last first.
  void RemoveControls(int fromIndex);
  void RemoveControlWithTag(int tag);
  // Every control, the special ones included; marks nothing dirty.
  void RemoveAllControls();

  int NControls() const { return static_cast<int>(mControls.size()); }
  // Control idx of the list (0 is drawn first), or null.
  IControl* GetControl(int idx) const;
  // The list index of control, or -1.
  int GetControlIdx(const IControl* control) const;
  // The control registered under tag, or null (always for a negative tag).
  IControl* GetControlWithTag(int tag) const;
  // The first control of the list with a slot linked to paramIdx, or null.
  IControl* GetControlWithParamIdx(int paramIdx) const;
  IControl* GetCornerResizer() const { return mCornerResizer.get(); }
  IControl* GetPopupMenuControl() const { return mPopupMenuControl.get(); }
  IControl* GetTextEntryControl() const { return mTextEntryControl.get(); }
  IControl* GetPerfDisplay() const { return mPerfDisplay.get(); }
  int NBubbleControls() const { return static_cast<int>(mBubbleControls.size()); }

  // Move, size or replace both rectangles of control; all controls are redrawn unless control is hidden.
  void SetControlPosition(IControl* control, float x, float y);
  void SetControlSize(IControl* control, float w, float h);
  void SetControlBounds(IControl* control, const IRECT& bounds);
  // Hide or SetDisabled on every control of the list linked to paramIdx.
  void HideControl(int paramIdx, bool hide);
  void DisableControl(int paramIdx, bool disable);

  // Whether a pointer (the mouse or a touch) holds control since its press.
  bool ControlIsCaptured(const IControl* control) const;
  // Ends every pointer's capture; shows a hidden cursor again.
  void ReleaseMouseCapture();

  // --- Passes over the controls ---

  // The control list in order, then the frame-rate display, corner resizer, drawn text entry, drawn popup menu
  // and the bubbles.
  void ForAllControlsFunc(const IControlFunction& func);
  template <typename... Params, typename... Args> void ForAllControls(void (IControl::*method)(Params...), Args... args)
  {
    ForAllControlsFunc([&](IControl* control) { (control->*method)(args...); });
  }
  // The control list only, in order.
  void ForStandardControlsFunc(const IControlFunction& func);
  // Controls of the list linked to paramIdx.
  void ForControlWithParam(int paramIdx, const IControlFunction& func);
  // Per control of the list, once per listed parameter it is linked to.
  void ForControlWithParam(std::initializer_list<int> paramIdxs, const IControlFunction& func);
  // Controls of the list whose group is not empty and equals group exactly.
  void ForControlInGroup(const char* group, const IControlFunction& func);
  template <typename... Params, typename... Args>
  void ForMatchingControls(void (IControl::*method)(Params...), int paramIdx, Args... args)
  {
    ForControlWithParam(paramIdx, [&](IControl* control) { (control->*method)(args...); });
  }

  // SetDirty(false, -1) on every control: redraw, nothing sent, no action.
  void SetAllControlsDirty();
  void SetAllControlsClean();
  // Gives caller's slot valIdx value to every other listed control linked to the same parameter.
  void UpdatePeers(IControl* caller, int valIdx);
  // The tooltip of each control whose slot 0 is linked becomes its parameter's name.
  void AssignParamNameToolTips();
  void OnGUIIdle();
  void SetAppearanceChangedFunc(std::function<void(EUIAppearance)> func) { mAppearanceChangedFunc = std::move(func); }
  void OnAppearanceChanged(EUIAppearance appearance);

  // --- Size and scale ---

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  // The platform's backing scale changed: asks the delegate for the window size and rescales every control.
  void SetScreenScale(float scale);
  // New size in points and draw scale (clamped to the scale constraints); the delegate is asked for the window
  // size in platform pixels, every control is resized and redrawn. The current size and scale change nothing.
  void Resize(int w, int h, float scale, bool needsPlatformResize);
  // The draw scale's limits, in either order.
  void SetScaleConstraints(float lo, float hi);
  // Whether Resize runs the delegate's layout again.
  void SetLayoutOnResize(bool layout) { mLayoutOnResize = layout; }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }

  // --- Frames ---

  // Animates every control, then appends one padded rectangle per dirty control (pushed inside its parent's);
  // whether any was appended. The list is not emptied here.
  bool IsDirty(IRECTList& rects);
  // Draws the regions in rects (aligned and optimised in place); nothing at all for an empty list.
  void Draw(IRECTList& rects);
  // Every control, clipped to bounds.
  void Draw(const IRECT& bounds, float scale);
  // control clipped to bounds, to its own padded area and to its ancestors'; nothing when that is empty. A hidden
  // control is drawn only when it is the background (index 0).
  void DrawControl(IControl* control, const IRECT& bounds, float scale);
  // Identity transform, empty path, clip to bounds.
  void PrepareRegion(const IRECT& bounds);
  // Draw the union of the regions as one region.
  void SetStrictDrawing(bool strict);
  // Run at the start of every dirty test.
  void SetDisplayTickFunc(std::function<void()> func) { mDisplayTickFunc = std::move(func); }
  // The region being drawn.
  const IRECT& GetRegionClip() const { return mRegionClip; }
  // The time base of frames and animations; clock must outlive this object. Null restores the steady clock.
  void SetClock(const IClock* clock);
  const IClock& GetClock() const { return *mClock; }
  // Seconds between the last two frames, measured while a frame-rate display exists.
  float GetLastFrameSeconds() const { return mLastFrameSeconds; }

  // --- Drawing (the back end) ---

  // Opens a frame; this body records the frame time while a frame-rate display exists.
  virtual void BeginFrame();
  virtual void EndFrame() {}
  virtual void PathTransformSetMatrix(const IMatrix& m) = 0;
  virtual void PathClear() = 0;
  // Later drawing reaches only inside r (editor points).
  virtual void SetClipRegion(const IRECT& r) = 0;
  virtual void PathSetWinding(bool /*clockwise*/) {}
  virtual void CompleteRegion(const IRECT& /*r*/) {}

  // --- Prompts and value hand-back (IGraphicsPrompts.cpp) ---

  // A value menu (an enumerated parameter, or a bool one with display texts) or else a text entry for the
  // parameter of control's slot valIdx over bounds; nothing for a slot without a parameter.
  virtual void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx);
  // Shows menu for control; the answer reaches control's OnPopupMenuSelection with slot valIdx.
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx);
  // As CreatePopupMenu; a context menu's answer reaches OnContextSelection instead. A menu still waiting for its
  // answer is answered "no choice" first: an answer never reaches a control that did not ask for it.
  void DoCreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx, bool isContext);
  // A text entry of str in the style text for control's slot valIdx (negative: free text).
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx);
  // The text entry's answer: the slot's parameter reads str (snapped, clamped, normalised), or the control's
  // OnTextEntryCompletion takes it for free text. Ignored when no entry is open.
  void SetControlValueAfterTextEdit(const char* str);
  // The open menu's answer (null: closed without a choice). Ignored when no menu is open.
  void SetControlValueAfterPopupMenu(IPopupMenu* menu);
  // The answer to request (PopupMenuRequest() when the menu opened); ignored when another menu has replaced it.
  void AnswerPopupMenu(int request, IPopupMenu* menu);
  // Identifies the menu opened last; an asynchronous platform keeps it to answer through AnswerPopupMenu.
  int PopupMenuRequest() const { return mPopupMenuRequest; }
  void DeleteFromPopupMenu(IPopupMenu* menu, int itemIdx);
  // Fills the prompt menu with control's context menu and opens it at (x, y) when it has items.
  void PopupHostContextMenuForParam(IControl* control, int paramIdx, float x, float y);
  void PopupHostContextMenuForParam(int controlIdx, int paramIdx, float x, float y);
  IControl* GetControlInTextEntry() const { return mInTextEntry; }
  IControl* GetControlInPopupMenu() const { return mInPopupMenu; }
  IPopupMenu& GetPromptMenu() { return mPromptPopupMenu; }

  // --- Native prompts (the platform class replaces these) ---

  // Shows menu; returns the answered menu (the submenu holding the choice, its chosen index set) or null, and sets
  // isAsync when the answer comes later through AnswerPopupMenu. This body asks the prompt service and answers at
  // once.
  virtual IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync);
  // Opens a text field; its answer goes to SetControlValueAfterTextEdit. This body asks the prompt service and
  // answers at once; an abandoned entry closes without a value.
  virtual void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                       const char* str);

  // --- Platform hooks and their defaults ---

  virtual void OnViewInitialized(void* /*view*/) {}
  virtual void OnViewDestroyed() {}
  virtual void AttachPlatformView(const IRECT& /*r*/, void* /*view*/) {}
  virtual void RemovePlatformView(void* /*view*/) {}
  virtual void HidePlatformView(void* /*view*/, bool /*hide*/) {}
  // Records the cursor; the one recorded before.
  virtual ECursor SetMouseCursor(ECursor cursor);
  // Creates the editor's view inside parent, lays the editor out and tells the delegate; returns the view.
  virtual void* OpenWindow(void* parent) = 0;
  // Removes the view; may call the delegate's CloseWindow again, which returns at once.
  virtual void CloseWindow() = 0;
  // The open view, or null.
  virtual void* GetWindow() = 0;
  virtual bool WindowIsOpen() { return GetWindow() != nullptr; }
  // Mouse position in editor points.
  virtual void GetMouseLocation(float& x, float& y) const = 0;
  virtual void HideMouseCursor(bool hide = true, bool lock = true) = 0;
  virtual bool SetFilePathInClipboard(const char* /*path*/) { return false; }
  virtual bool InitiateExternalFileDragDrop(const char* /*path*/, const IRECT& /*iconBounds*/) { return false; }
  virtual const char* GetPlatformAPIStr() { return ""; }
  virtual bool RevealPathInExplorerOrFinder(KIT_String& /*path*/, bool /*select*/) { return false; }
  virtual void SetWinModuleHandle(void* /*handle*/) {}
  virtual void* GetWinModuleHandle() { return nullptr; }
  virtual void ClientToScreen(float& /*x*/, float& /*y*/) {}
  // Identity for resource look-ups; the editor factory sets them.
  virtual const char* GetBundleID() const { return mBundleID.Get(); }
  virtual const char* GetAppGroupID() const { return mAppGroupID.Get(); }
  virtual void ActivateGLContext() {}
  virtual void DeactivateGLContext() {}
  virtual bool PlatformSupportsMultiTouch() const { return false; }
  // Platform pixels per screen point of the window.
  virtual float GetPlatformWindowScale() { return 1.0f; }
  // Resizes the view after the delegate answered a resize (parentHasResized: the answer).
  virtual void PlatformResize(bool /*parentHasResized*/) {}
  // Rebuilds the drawing surface for a new size or backing scale.
  virtual void DrawResize() {}
  virtual EUIAppearance GetUIAppearance() const { return EUIAppearance::Light; }
  // Device pixels per editor point: screen scale times draw scale.
  virtual float GetBackingPixelScale() const { return mScreenScale * mDrawScale; }

  void SetBundleID(const char* id) { mBundleID.Set(id); }
  void SetAppGroupID(const char* id) { mAppGroupID.Set(id); }
  // The last argument of resource look-ups; empty for none.
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.Get(); }
  void SetSharedResourcesSubPath(const char* name) { mSharedResourcesSubPath.Set(name); }
  ECursor GetCursor() const { return mCursorType; }

  // --- Keys ---

  // Key events at (x, y) in editor points; true when handled. The control under the point (not the background)
  // gets the key first, then the key handler.
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key);
  void SetKeyHandlerFunc(KeyHandlerFunc func) { mKeyHandlerFunc = std::move(func); }
  const KeyHandlerFunc& GetKeyHandlerFunc() const { return mKeyHandlerFunc; }
  // Installs the computer-keyboard MIDI handler (IKeyboardMidi.h) as the key handler; func (may be empty) gets
  // a copy of every message it sends.
  void SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg& msg)> func = nullptr);

  // --- Event dispatch (IGraphicsEvents.cpp) ---

  // Pointer events in editor points, one entry per pointer (the mouse, touch id 0, always alone). A press captures
  // the control under it until the release; drags and the release go to the captured control wherever the
  // pointer is. A right click on a control whose value under the pointer has a parameter opens the control's
  // context menu instead of reaching it.
  void OnMouseDown(const std::vector<IMouseInfo>& points);
  void OnMouseUp(const std::vector<IMouseInfo>& points);
  void OnMouseDrag(const std::vector<IMouseInfo>& points);
  void OnTouchCancelled(const std::vector<IMouseInfo>& points);
  // Whether a control took it.
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
  bool OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  // Whether a control is under the mouse.
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  void OnDrop(const char* path, float x, float y);
  void OnDropMultiple(const std::vector<const char*>& paths, float x, float y);
  // The control an event at (x, y) goes to: the pointer's captured control, else an open drawn menu or text
  // entry, the corner resizer or frame-rate display under the point, else the topmost control of the list that
  // takes the mouse there. With capture it becomes the pointer's captured control; with mouseOver the mouse-over
  // index follows the search.
  IControl* GetMouseControl(float x, float y, bool capture, bool mouseOver = false, uint64_t touchID = 0);
  // Index in the list of the topmost control taking the mouse at (x, y), or -1. Mouse-over never finds the
  // background (index 0) and finds nothing while mouse-over tracking is off.
  int GetMouseControlIdx(float x, float y, bool mouseOver = false);
  IControl* GetMouseOver() const { return mMouseOver; }
  int GetMouseOverIdx() const { return mMouseOverIdx; }
  void EnableMultiTouch(bool enable) { mEnableMultiTouch = enable; }
  // The corner resizer's press starts a drag-resize; drags resize the editor until the release.
  void StartDragResize() { mDragResizing = true; }
  bool IsDragResizing() const { return mDragResizing; }
  void EndDragResize();
  void OnDragResize(float x, float y);
  // Host-automation hooks: the parameter of the control under the point (recorded for the next query).
  int GetParamIdxForPTAutomation(float x, float y);
  int GetLastClickedParamForPTAutomation();
  void SetPTParameterHighlight(int paramIdx, bool highlight, int color);

  // --- Tooltips, mouse-over, gestures ---

  // Enabling tooltips also enables mouse-over tracking; disabling them leaves it as it is.
  void EnableTooltips(bool enable);
  bool TooltipsEnabled() const { return mEnableTooltips; }
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  // Records type once; the platform reads the list to know which gestures to recognise.
  virtual void AttachGestureRecognizer(EGestureType type);
  const std::vector<EGestureType>& GetRegisteredGestures() const { return mRegisteredGestures; }
  void AttachGestureRecognizerToRegion(const IRECT& r, EGestureType type, GestureFunc func);
  // Regions and their functions go; the registered kinds stay.
  void ClearGestureRegions();
  // Whether the control under the point wants gestures, or a gesture region holds the point.
  bool RespondsToGesture(float x, float y);
  // To the control under the point when it wants gestures, else to the first region holding the point.
  void OnGestureRecognized(const IGestureInfo& info);

protected:
  IGEditorDelegate& GetDelegate() const { return mDelegate; }

  enum class ESpecialControl
  {
    PerfDisplay,
    CornerResizer,
    TextEntry,
    PopupMenu
  };
  // Takes control into the special slot which (attached as AttachControl does, without tag, group or
  // OnAttached); false, and control deleted, when the slot is taken.
  bool AttachSpecialControl(ESpecialControl which, IControl* control);
  void RemoveSpecialControl(ESpecialControl which);
  // Puts control at the front of the list, as a background: attached without tag, group or OnAttached.
  void AttachBackgroundControl(IControl* control);

  // The one menu reused for parameter value menus and context menus.
  IPopupMenu mPromptPopupMenu;
  // Where the frame-rate display goes; all 0 until set.
  IRECT mPerfDisplayBounds;
  // The control each pointer pressed, by touch id (0 for the mouse), until its release.
  std::unordered_map<uint64_t, IControl*> mCapturedMap;
  IControl* mMouseOver = nullptr;
  int mMouseOverIdx = -1;
  IControl* mInTextEntry = nullptr;
  IControl* mInPopupMenu = nullptr;
  bool mIsContextMenu = false;
  int mTextEntryValIdx = -1;
  int mPromptPopupMenuValIdx = -1;
  float mMouseDownX = -1.0f;
  float mMouseDownY = -1.0f;
  int mLastAutomationParam = -1;
  bool mDragResizing = false;
  bool mEnableMultiTouch = false;
  bool mCursorHidden = false;
  bool mCursorLock = false;
  bool mTabletInput = false;
  float mHiddenCursorX = -1.0f;
  float mHiddenCursorY = -1.0f;
  float mXTranslation = 0.0f;
  float mYTranslation = 0.0f;
  IMatrix mTransform;
  std::vector<IMatrix> mTransformStack;

private:
  // --- Event dispatch and prompts: helpers ---
  // The parameters of control's linked slots, in slot order, into out.
  static void LinkedParams(const IControl& control, std::vector<int>& out);
  // Answers the open menu with menu and forgets it; the record goes before the control hears the answer.
  void CompletePopupMenu(IPopupMenu* menu);
  // The drawn menu or text entry, when one is attached.
  IDrawnPopupMenu* DrawnPopupMenu() const;
  IDrawnTextEntry* DrawnTextEntry() const;
  int mPopupMenuRequest = 0;

  // Every reference to control goes: capture, mouse-over, prompts and its tag.
  void ForgetControl(IControl* control);
  // Deletes control now, or at the end of the outermost pass while one runs.
  void Dispose(std::unique_ptr<IControl> control);
  // Takes the control at list index idx out of the list and disposes of it.
  void RemoveAt(int idx);
  // Runs func over the controls of one snapshot, skipping those removed meanwhile.
  void RunPass(bool withSpecialControls, const IControlFunction& func);
  bool IsRetired(const IControl* control) const;
  std::unique_ptr<IControl>& SpecialSlot(ESpecialControl which);
  // Asks the delegate for a window of the editor's size in platform pixels and resizes the view to its answer.
  void ResizePlatformWindow(bool needsPlatformResize);

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unordered_map<int, IControl*> mTagMap;
  std::unique_ptr<IControl> mCornerResizer;
  std::vector<std::unique_ptr<IControl>> mBubbleControls;
  std::unique_ptr<IControl> mPopupMenuControl;
  std::unique_ptr<IControl> mPerfDisplay;
  std::unique_ptr<IControl> mTextEntryControl;
  // Removed during a pass, deleted when the outermost pass ends.
  std::vector<std::unique_ptr<IControl>> mRetired;
  // One snapshot buffer per pass depth, reused so that frames allocate nothing once warm.
  std::vector<std::vector<IControl*>> mPassBuffers;
  int mPassDepth = 0;

  KIT_String mSharedResourcesSubPath;
  KIT_String mBundleID;
  KIT_String mAppGroupID;
  ECursor mCursorType = ECursor::Arrow;
  int mWidth;
  int mHeight;
  int mFPS;
  float mScreenScale = 1.0f;
  float mDrawScale;
  float mMinScale = 0.5f;
  float mMaxScale = 4.0f;
  bool mEnableMouseOver = false;
  bool mStrictDrawing = false;
  bool mEnableTooltips = false;
  bool mLayoutOnResize = false;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  double mPrevTimestamp = 0.0; // seconds of the clock
  float mLastFrameSeconds = 0.0f;
  const IClock* mClock;
  IRECT mRegionClip;

  std::vector<EGestureType> mRegisteredGestures;
  std::vector<IRECT> mGestureRegions;
  std::map<int, GestureFunc> mGestureRegionFuncs;

  KeyHandlerFunc mKeyHandlerFunc;
  std::function<void()> mDisplayTickFunc;
  std::function<void(EUIAppearance)> mAppearanceChangedFunc;
  IGEditorDelegate& mDelegate;
};

} // namespace iplugin::igraphics
