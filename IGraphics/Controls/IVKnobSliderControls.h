// The stock vector knob and slider.
//
// The knob draws an indicator arc between its anchor angle and the value's angle, an elliptical handle and a
// pointer; angles are degrees, 0 straight up and growing clockwise. The slider draws a track filled up to the
// value and a handle at the fill's end. Both take their drag, wheel and fine-control rules from their control
// bases (IControlBases.h), show the linked parameter's display text with its unit as their value, and may offer
// that value for editing: a click on the value text then opens a menu or text entry over it instead of starting
// a drag. The value text follows every value change, from the mouse and from the plug-in alike. Main thread only.
#pragma once

#include "IGraphics/Controls/IControlBases.h"
#include "IGraphics/Controls/IVectorBase.h"

namespace iplugin::igraphics
{

class IVKnobControl : public IKnobControlBase, public IVectorBase
{
public:
  // Angles in degrees; the indicator arc runs between the anchor and the value's angle (an anchor between the
  // ends makes a bipolar knob). trackSize: the arc's thickness in points.
  IVKnobControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                bool valueIsEditable = false, bool valueInWidget = false, float a1 = -135.0f, float a2 = 135.0f,
                float aAnchor = -135.0f, EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing,
                float trackSize = 2.0f);
  // Unlinked, with an action function.
  IVKnobControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label = "",
                const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false, bool valueInWidget = false,
                float a1 = -135.0f, float a2 = 135.0f, float aAnchor = -135.0f,
                EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing, float trackSize = 2.0f);

  // On an editable value text: the prompt; elsewhere the drag starts.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // The final value is sent once more at release.
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void OnInit() override;
  void Draw(IGraphics& g) override;
  // The widget, and the value text while it is editable; never the label.
  bool IsHit(float x, float y) const override;
  void SetDirty(bool triggerAction, int valIdx = -1) override;
  // A band across the widget's middle: half as tall as wide on a wide-enough widget, else half as wide as tall.
  IRECT GetKnobDragBounds() override;

  void DrawWidget(IGraphics& g) override;
  virtual void DrawHandle(IGraphics& g, const IRECT& bounds);
  virtual void DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius);
  virtual void DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius);

  // The radius of the indicator arc: its outer edge touches the widget's shorter side.
  float GetRadius() const;
  // The square around the arc and its track.
  IRECT GetTrackBounds() const;
  // The square the handle fills, inside the arc.
  IRECT GetHandleBounds() const;
  // The angle, in degrees, that value v (0..1) points at.
  float GetAngleForValue(double v) const;
  bool GetValueMouseOver() const { return mValueMouseOver; }

protected:
  // Whether a click or hover at the point is over a value text that may be edited.
  bool OverEditableValue(float x, float y) const;

  float mTrackToHandleDistance = 5.0f; // points between the arc and the handle
  float mInnerPointerFrac = 0.4f;      // pointer start, of the handle's radius
  float mOuterPointerFrac = 1.05f;     // pointer end, just beyond the handle's edge
  float mPointerThickness = 3.33f;     // points
  float mAngle1;                       // degrees at value 0
  float mAngle2;                       // degrees at value 1
  float mAnchorAngle;                  // degrees; the arc runs from here to the value's angle
  bool mValueMouseOver = false;
};

class IVSliderControl : public ISliderControlBase, public IVectorBase
{
public:
  // handleSize: half the handle's side, points; trackSize: half the track's thickness, points. With the handle
  // inside the track, the drawn track reaches past both ends of the value range by the handle size.
  IVSliderControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false,
                  EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing,
                  float handleSize = 8.0f, float trackSize = 2.0f, bool handleInsideTrack = false,
                  float handleXOffset = 0.0f, float handleYOffset = 0.0f);
  IVSliderControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false,
                  EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing,
                  float handleSize = 8.0f, float trackSize = 2.0f, bool handleInsideTrack = false,
                  float handleXOffset = 0.0f, float handleYOffset = 0.0f);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  // The track runs along the widget's middle, the handle size short of either end.
  void OnResize() override;
  void OnInit() override;
  void Draw(IGraphics& g) override;
  bool IsHit(float x, float y) const override;
  void SetDirty(bool triggerAction, int valIdx = -1) override;

  void DrawWidget(IGraphics& g) override;
  virtual void DrawTrack(IGraphics& g, const IRECT& filledArea);
  virtual void DrawHandle(IGraphics& g, const IRECT& bounds);

  // The part of the track the value fills: from the left end (horizontal) or up from the bottom (vertical).
  IRECT GetFilledArea() const;
  // The handle's square at the fill's end, moved by the handle offsets.
  IRECT GetHandleBounds() const;
  bool GetValueMouseOver() const { return mValueMouseOver; }

protected:
  bool OverEditableValue(float x, float y) const;

  bool mHandleInsideTrack;
  bool mValueMouseOver = false;
  float mHandleXOffset;
  float mHandleYOffset;
};

} // namespace iplugin::igraphics
