// The control bases: button, switch, knob and slider. Each turns clicks, drags and wheel turns into a normalised
// value and leaves Draw to the concrete control.
//
// The four bases carry the mouse rules every stock and instrument control shares:
// - a button goes to 1 on a click, runs its action (which usually starts a short animation) and returns to 0
//   when the animation ends;
// - a switch steps through its states one click at a time, wrapping after the last, with a disabled flag per
//   state for the drawing of tab and radio switches;
// - a knob follows the mouse relatively: a drag across its drag bounds moves the value by 1 / gearing, ten times
//   finer with Shift or Control; a stepped parameter stores only whole steps while the unrounded drag value keeps
//   accumulating, so slow drags still cross steps;
// - a slider jumps to the click and follows the mouse along its track, or moves relatively with gearing while the
//   cursor is hidden or the parameter is stepped.
// A drag whose extent (the knob's drag bounds, the slider's track) has no length along its direction is ignored:
// nothing is divided by zero and no NaN reaches a parameter. Values reach the plug-in through IControl::SetDirty.
// Main thread only.
#pragma once

#include <vector>

#include "IGraphics/IControl.h"

namespace iplugin::igraphics
{

// Gearing the stock knobs and sliders use when none is given.
inline constexpr double kDefaultGearing = 4.0;

// Value v (normalised) of control's slot 0 snapped to the step of its parameter when that parameter is stepped
// with a step above 0; v unchanged otherwise (unlinked slot, unstepped parameter).
double SnapToParamStep(const IControl& control, double v);

// A momentary button: 1 from the click until its animation ends.
class IButtonControlBase : public IControl
{
public:
  explicit IButtonControlBase(const IRECT& bounds, ControlActionFunc actionFunc = nullptr);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnEndAnimation() override;
};

// A switch of mNumStates states; each click moves to the next state and the last one wraps to the first.
class ISwitchControlBase : public IControl
{
public:
  ISwitchControlBase(const IRECT& bounds, int paramIdx = kNoParameter, ControlActionFunc actionFunc = nullptr,
                     int numStates = 2);

  // A linked switch takes its state count from the parameter's range.
  void OnInit() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;

  // Stores the flag of a state the switch has (and the list holds); redraws in every case.
  void SetStateDisabled(int state, bool disabled);
  void SetAllStatesDisabled(bool disabled);
  // False for a state outside 0..mNumStates - 1 or beyond the list.
  bool GetStateDisabled(int state) const;
  int GetNumStates() const { return mNumStates; }
  bool GetMouseDown() const { return mMouseDown; }

protected:
  int mNumStates;
  // Sized once by the constructor; a state count raised later by OnInit has no flags for the states beyond.
  std::vector<bool> mDisabledStates;
  bool mMouseDown = false;
};

// A rotary control dragged up and down (or sideways).
class IKnobControlBase : public IControl
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                   double gearing = kDefaultGearing);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  // The area whose height (vertical) or width (horizontal) is one full drag divided by the gearing.
  virtual IRECT GetKnobDragBounds() { return mTargetRect; }

  void SetGearing(double gearing) { mGearing = gearing; }
  double GetGearing() const { return mGearing; }
  bool GetMouseDown() const { return mMouseDown; }
  double GetDragValue() const { return mDragValue; }

protected:
  bool mHideCursorOnDrag = true;
  EDirection mDirection;
  double mGearing;
  bool mMouseDown = false;
  double mDragValue = 0.0; // unrounded, 0..1
};

// A linear control along mTrack.
class ISliderControlBase : public IControl
{
public:
  ISliderControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                     double gearing = kDefaultGearing, float handleSize = 0.0f);
  // Unlinked, with an action function.
  ISliderControlBase(const IRECT& bounds, ControlActionFunc actionFunc, EDirection direction = EDirection::Vertical,
                     double gearing = kDefaultGearing, float handleSize = 0.0f);

  // The track becomes mRect; a subclass drawing a narrower track sets mTrack after calling this.
  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  // The fine-adjustment modifier: Shift or Control (wheel or drag alike).
  static bool IsFineControl(const IMouseMod& mod, bool wheel);

  const IRECT& GetTrack() const { return mTrack; }
  void SetHideCursorOnDrag(bool hide) { mHideCursorOnDrag = hide; }
  bool GetMouseDown() const { return mMouseDown; }

protected:
  // Whether the track has a length along the slider's direction.
  bool TrackHasLength() const;
  // The click position on the track becomes the value (quantised to 0.001) and is sent; nothing on a track
  // without length.
  void FollowMouse(float x, float y);

  bool mHideCursorOnDrag = true;
  EDirection mDirection;
  IRECT mTrack;
  float mHandleSize;
  double mGearing;
  bool mMouseDown = false;
  double mDragValue = 0.0;
};

} // namespace iplugin::igraphics
