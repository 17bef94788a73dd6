// IControl: the base class of every element of the editor; its rectangles, value slots, flags, animation and
// the roads by which values travel between a control and the plug-in.
//
// A control holds normalised values only (0..1), one per value slot; each slot may be linked to one parameter of
// the plug-in. Values reach the plug-in through SetDirty(true) (the delegate's SendParameterValueFromUI, then the
// peers linked to the same parameter, then the action function) and come back through SetValueFromDelegate,
// which leaves a control alone while a pointer holds it so that a drag is not moved by its own echo.
//
// The graphics object owns every attached control: it sets the delegate and graphics pointers on attach, asks
// IsDirty and calls Draw every frame, and routes mouse, key, gesture, MIDI and delegate messages here through the
// virtual operations below. mRect is where the control draws, mTargetRect where it is hit. Animation runs on the
// graphics object's clock (milliseconds): an animation function set with SetAnimation runs before every frame's
// dirty test and keeps the control dirty until OnEndAnimation clears it.
//
// A slot index outside the control's slots is ignored by every operation (reads give 0 or -1); SetParamIdx also
// asserts in debug builds, since relinking a slot the control lacks is a fault of the caller. Main thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "IGraphics/IColor.h"
#include "IGraphics/IGraphicsConstants.h"
#include "IGraphics/IInput.h"
#include "IGraphics/IKeyPress.h"
#include "IGraphics/IPaint.h"
#include "IGraphics/IRECT.h"
#include "IGraphics/IText.h"
#include "IPlugin/Core/IMidiMsg.h"
#include "IPlugin/Core/ParamTuple.h"
#include "KIT/KIT_String.h"

namespace iplugin
{
class IParam;
}

namespace iplugin::igraphics
{

class IGEditorDelegate;
class IGraphics;
class IPopupMenu;
class IControl;
class IClock;

// The type of the action, animation and animation-end functions; each gets the control.
using ControlActionFunc = std::function<void(IControl* control)>;

class IControl
{
public:
  static constexpr int kNoParameter = -1;

  // Both rectangles are bounds. One slot linked to paramIdx (kNoParameter: not linked), value 0.
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, ControlActionFunc actionFunc = nullptr);
  // One slot per listed parameter, in list order; an empty list gives a control without slots.
  IControl(const IRECT& bounds, std::initializer_list<int> paramIdxs, ControlActionFunc actionFunc = nullptr);
  // One unlinked slot.
  IControl(const IRECT& bounds, ControlActionFunc actionFunc);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // --- Events, routed by the graphics object ---

  // With the right button: PromptUserInput for the slot under the point.
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/) {}
  // Restores the default of the slot under the point and sends it.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*d*/) {}
  virtual bool OnKeyDown(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }
  virtual bool OnKeyUp(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }
  // Redraws when the mouse arrives or leaves.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  virtual void OnTouchCancelled(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnDrop(const char* /*path*/) {}
  // OnDrop with the first path; nothing for an empty list.
  virtual void OnDropMultiple(const std::vector<const char*>& paths);
  virtual void OnRescale() {}
  virtual void OnResize() {}
  virtual void OnInit() {}
  virtual void OnAttached() {}
  // A message the plug-in sent to this control's tag; data holds dataSize bytes (may be null).
  virtual void OnMsgFromDelegate(int /*msgTag*/, int /*dataSize*/, const void* /*data*/) {}
  // A MIDI message from the plug-in; only controls that want MIDI get it.
  virtual void OnMidi(const IMidiMsg& /*msg*/) {}
  // Runs the gesture function attached for info's type; whether one ran.
  virtual bool OnGesture(const IGestureInfo& info);
  virtual void CreateContextMenu(IPopupMenu& /*contextMenu*/) {}
  // A value menu closed: its chosen item index, taken in the slot's parameter units, becomes the slot's value.
  virtual void OnPopupMenuSelection(IPopupMenu* menu, int valIdx);
  virtual void OnDeleteFromPopupMenu(IPopupMenu* /*menu*/, int /*itemIdx*/) {}
  virtual void OnTextEntryCompletion(const char* /*text*/, int /*valIdx*/) {}
  virtual void OnContextSelection(int /*itemIdx*/) {}

  // Draws the control; the graphics object has set the clip to the region being redrawn.
  virtual void Draw(IGraphics& g) = 0;
  // The host-automation highlight: a small dot near the top right corner while highlighted.
  virtual void DrawPTHighlight(IGraphics& g);

  // --- Values ---

  // Relinks slot valIdx to paramIdx and marks the control dirty; a slot the control lacks is ignored.
  virtual void SetParamIdx(int paramIdx, int valIdx = 0);
  // 0 with exactly one slot, else -1 (all slots).
  virtual int GetValIdxForPos(float /*x*/, float /*y*/) const { return NVals() == 1 ? 0 : -1; }
  // Plug-in to control: ignored while a pointer holds the control; an unchanged value marks nothing dirty.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // A value from a menu or text entry: when it differs, stored and sent (SetDirty(true, valIdx)).
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  // Each linked slot (valIdx, or all for -1) takes its parameter's normalised default, then SetDirty(true).
  virtual void SetValueToDefault(int valIdx = -1);
  // Stores the value as it is: no clamping, no redraw, nothing sent.
  virtual void SetValue(double value, int valIdx = 0);
  virtual void SetText(const IText& text) { mText = text; }
  // Moves both rectangles so that mRect's top left is (x, y), each clamped at 0; sizes kept.
  virtual void SetPosition(float x, float y);
  // Both rectangles become w x h (each clamped at 0) at mRect's top left.
  virtual void SetSize(float width, float height);
  virtual void Hide(bool hide);
  // Blend weight 0.25 while disabled.
  virtual void SetDisabled(bool disable);
  virtual void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  virtual bool IsHit(float x, float y) const { return mTargetRect.Contains(x, y); }
  // Clamps the slot valIdx (-1: every slot; a one-slot control always uses slot 0) to 0..1 and marks the control
  // dirty. With triggerAction, each linked slot's value goes to the plug-in and to the peer controls, then the
  // action runs once.
  virtual void SetDirty(bool triggerAction, int valIdx = -1);
  virtual void SetClean() { mDirty = false; }
  // True while an animation function is set.
  virtual bool IsDirty();
  virtual void OnGUIIdle() {}
  // Some gesture function attached and no animation running.
  virtual bool GetWantsGestures() const { return !mGestureFuncs.empty() && !mAnimationFunc; }
  // Jump-to-mouse: the position in bounds, quantised to 0.001 and clamped to scalarMin..scalarMax, becomes the
  // value of slot valIdx (-1: every slot), which is sent. Bounds without extent along direction change nothing.
  virtual void SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx = -1,
                           double scalarMin = 0.0, double scalarMax = 1.0);
  // Clears the animation function, redraws, then runs the animation-end function.
  virtual void OnEndAnimation();

  // Slot valIdx's normalised value; 0 for a slot the control does not have.
  double GetValue(int valIdx = 0) const;
  // Slot valIdx's parameter index; -1 for an unlinked slot or one the control does not have.
  int GetParamIdx(int valIdx = 0) const;
  // The parameter of slot valIdx, or null (unlinked, no such slot or parameter, or detached).
  const IParam* GetParam(int valIdx = 0) const;
  // The first slot linked to paramIdx, or -1 (also for a negative paramIdx).
  int LinkedToParam(int paramIdx) const;
  int NVals() const { return static_cast<int>(mValueSlots.size()); }

  // Opens a value menu or text entry for slot valIdx over a 40 x 16 area centred on mRect (mRect itself for a
  // parameter with display texts), then redraws. Nothing while prompts are disabled (the default), for a negative
  // or unlinked slot, or one linked to a parameter the plug-in lacks.
  void PromptUserInput(int valIdx = 0);
  // The same over bounds, without redrawing.
  void PromptUserInput(const IRECT& bounds, int valIdx = 0);

  // --- Rectangles, style and flags ---

  const IRECT& GetRECT() const { return mRect; }
  const IRECT& GetTargetRECT() const { return mTargetRect; }
  // mRect only; the mouse counts as gone and OnResize runs.
  void SetRECT(const IRECT& bounds);
  // mTargetRect only; the mouse counts as gone.
  void SetTargetRECT(const IRECT& bounds);
  // Both; the mouse counts as gone and OnResize runs.
  void SetTargetAndDrawRECTs(const IRECT& bounds);

  const IText& GetText() const { return mText; }
  const IBlend& GetBlend() const { return mBlend; }
  const char* GetGroup() const { return mGroup.Get(); }
  const char* GetTooltip() const { return mTooltip.Get(); }
  void SetTooltip(const char* text) { mTooltip.Set(text); }
  int GetTextEntryLength() const { return mTextEntryLength; }
  void SetTextEntryLength(int length) { mTextEntryLength = length; }

  bool IsHidden() const { return mHidden; }
  bool IsDisabled() const { return mDisabled; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool GetWantsMidi() const { return mWantsMidi; }
  void SetWantsMidi(bool wants) { mWantsMidi = wants; }
  bool GetWantsMultiTouch() const { return mWantsMultiTouch; }
  void SetWantsMultiTouch(bool wants) { mWantsMultiTouch = wants; }
  bool GetPromptsDisabled() const { return mPromptsDisabled; }
  void DisablePrompt(bool disable) { mPromptsDisabled = disable; }
  bool GetDoubleClickAsSingle() const { return mDoubleClickAsSingle; }
  void SetDoubleClickAsSingle(bool single) { mDoubleClickAsSingle = single; }
  bool GetMouseOverWhenDisabled() const { return mMouseOverWhenDisabled; }
  void SetMouseOverWhenDisabled(bool allow) { mMouseOverWhenDisabled = allow; }
  bool GetMouseEventsWhenDisabled() const { return mMouseEventsWhenDisabled; }
  void SetMouseEventsWhenDisabled(bool allow) { mMouseEventsWhenDisabled = allow; }
  bool GetPromptShowsParamLabel() const { return mPromptShowsParamLabel; }
  void SetPromptShowsParamLabel(bool show) { mPromptShowsParamLabel = show; }

  // Host-automation highlight: colour 0 red, 1 blue, 2 green, 3 yellow; another colour keeps the previous one.
  void SetPTParameterHighlight(bool on, int colour);
  bool GetPTParameterHighlighted() const { return mPTHighlighted; }
  const IColor& GetPTHighlightColor() const { return mPTHighlightColor; }

  // The container that owns this control as a child; null for a top-level control.
  IControl* GetParent() const { return mParent; }
  void SetParent(IControl* parent) { mParent = parent; }

  // --- Functions and animation ---

  void SetActionFunction(ControlActionFunc func) { mActionFunc = std::move(func); }
  const ControlActionFunc& GetActionFunction() const { return mActionFunc; }
  void SetAnimationEndActionFunction(ControlActionFunc func) { mAnimationEndFunc = std::move(func); }
  // Replaces a running animation and starts the new one now.
  void SetAnimation(ControlActionFunc func, double durationMs);
  const ControlActionFunc& GetAnimationFunction() const { return mAnimationFunc; }
  void StartAnimation(double durationMs);
  // 0 without an animation function; else the elapsed share of the duration, not clamped.
  double GetAnimationProgress() const;
  // Runs the animation function when one is set; the graphics object calls it before every dirty test.
  void Animate();

  // Keeps the first function attached for a type; tells the graphics object the type when attached.
  IControl* AttachGestureRecognizer(EGestureType type, GestureFunc func);
  EGestureType GetLastGesture() const { return mLastGesture; }

  // Null until the control is attached.
  IGEditorDelegate* GetDelegate() const { return mDelegate; }
  IGraphics* GetUI() const { return mGraphics; }

protected:
  // For controls whose slot count is known only at construction: n slots (negative: none), the slots kept keep
  // their links and values, new ones are unlinked at 0.
  void SetNVals(int n) { mValueSlots.resize(n > 0 ? static_cast<size_t>(n) : 0u); }

  // The graphics object's clock once attached, the steady clock before.
  const IClock& GetClock() const;

  IRECT mRect;
  IRECT mTargetRect;
  IText mText;
  IBlend mBlend;
  int mTextEntryLength = 7;
  bool mDirty = true;
  bool mHidden = false;
  bool mDisabled = false;
  bool mPromptsDisabled = true;
  bool mDoubleClickAsSingle = false;
  bool mMouseOverWhenDisabled = false;
  bool mMouseEventsWhenDisabled = false;
  bool mIgnoreMouse = false;
  bool mWantsMidi = false;
  bool mWantsMultiTouch = false;
  bool mPromptShowsParamLabel = false;
  bool mMouseIsOver = false;
  KIT_String mTooltip;
  IColor mPTHighlightColor = COLOR_RED;
  bool mPTHighlighted = false;
  IControl* mParent = nullptr;

private:
  friend class IGraphics; // sets the delegate, graphics object and group on attach

  bool HasSlot(int valIdx) const { return valIdx >= 0 && valIdx < NVals(); }
  // Sends one linked slot to the plug-in and to the other controls linked to its parameter.
  void SendSlot(int valIdx);
  // A value in slot valIdx's parameter units, snapped, clamped and normalised to 0..1.
  double NormalizedFromParamUnits(const IParam& param, double value) const;

  KIT_String mGroup;
  IGEditorDelegate* mDelegate = nullptr;
  IGraphics* mGraphics = nullptr;
  ControlActionFunc mActionFunc;
  ControlActionFunc mAnimationEndFunc;
  ControlActionFunc mAnimationFunc;
  double mAnimationStart = 0.0;    // ms of the clock
  double mAnimationDuration = 0.0; // ms
  std::vector<ParamTuple> mValueSlots;
  std::map<EGestureType, GestureFunc> mGestureFuncs;
  EGestureType mLastGesture = EGestureType::Unknown;
};

} // namespace iplugin::igraphics
