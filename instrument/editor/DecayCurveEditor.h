// The decay curve editor: an oscillator's decay stage as two cubic sections from a start level through a knee to
// an end point drawn at the sustain level, with the oscillator's sustain line and its low-level marker.
//
// The editor edits a copy of the oscillator's DecayHandles; after every mouse edit of the record it redraws
// without triggering and calls its action, which writes the copy back and rebuilds the oscillator's decay tables
// (CurveEditorConstruction.cpp). The end level belongs to the picture only: it starts at 1, never rises above the
// sustain level and is not stored. The instrument writes restored records through LoadHandles and the marker
// position whenever the oscillator's "DecayLo" changes.
//
// Main thread only.
#pragma once

#include <functional>

#include "IGraphics/IControl.h"
#include "instrument/sound/Ardelon4CurveHandles.h"

class DecayCurveControl : public iplugin::igraphics::IControl
{
public:
  // Drag targets.
  enum Target
  {
    kNone = 0,
    kStart = 1,
    kKnee = 2,
    kKneeIn = 3,
    kKneeOut = 4,
    kEnd = 5,
    kStartTan = 6,
    kEndTan = 7,
    kMarker = -2
  };
  // The knee's x stays this far from either end.
  static constexpr float kKneeMin = 0.05f, kKneeMax = 0.95f;

  DecayCurveControl(const iplugin::igraphics::IRECT& bounds, float handleRadius = 5.f, bool showMarker = true);
  ~DecayCurveControl() override = default;

  // A record from the instrument: start level and knee level clamped to 0..1, knee x to 0.05..0.95, the rest as
  // it is; redrawn without triggering.
  void LoadHandles(const DecayHandles& handles);
  // The target under the point (tangent handles before the points they hang from), the marker, or kNone.
  int HitTest(float x, float y) const;
  // Whether a press at the point belongs to this editor: anywhere in its rectangle, and on the outer half of a
  // tangent handle or the marker grip that lies on its edge.
  bool IsHit(float x, float y) const override;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // The sustain level the end point stays at or below (1 without a source).
  float SustainLevel() const;
  float EndLevel() const { return mEndLevel; }
  int DragTarget() const { return mDragTarget; }
  // Drawn position of target 1..7 (the tangent handles clamped to 0..1 in values).
  float PointX(int target) const;
  float PointY(int target) const;
  // Vertical position of level v inside the inset band, and the level under a mouse y (not clamped).
  float LevelToY(float v) const;
  float YToLevel(float y) const;

  DecayHandles mHandles;
  // The low level as a fraction of the width (0..1), set by the layout and by the instrument.
  float mMarkerPos = 0.f;
  // The sustain level (0..1); may be empty.
  std::function<float()> mSustainSource;
  // Called with the new marker position after a marker drag; may be empty.
  std::function<void(float)> mMarkerAction;

private:
  void DragStep(float x, float y);
  void FireAction();
  void DrawCurve(iplugin::igraphics::IGraphics& g) const;
  float Pad() const { return mHandleRadius * 1.3f + 2.f; }

  float mEndLevel = 1.f;
  float mHandleRadius;
  bool mShowMarker;
  int mDragTarget = kNone;
};
