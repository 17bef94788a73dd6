// The wave table builder editor: one cycle of an oscillator's drawn wave as four cubic sections through a peak, a
// zero crossing and a trough, with their eight control points.
//
// The editor works on the instrument's TableHandles record in place; after every edit it redraws without
// triggering and calls its action, the layout's wave-table rebuild (EditorCallbacks.h). The clamps keep the peak at
// or above level 0, the trough at or below it and the three points in increasing x at least 0.001 apart; controls
// moved along with a point are not clamped, only drawn clamped. Main thread only.
#pragma once

#include "IGraphics/IControl.h"

struct TableHandles;

class TableBuilderControl : public iplugin::igraphics::IControl
{
public:
  // Drag targets: the three points, and the controls c1..c8 as kControlFirst + 0..7.
  static constexpr int kNone = -1, kPeak = 1, kZero = 2, kTrough = 3, kControlFirst = 11, kControlLast = 18;

  // handles: the oscillator's record (not owned; null draws an empty grid and edits nothing).
  TableBuilderControl(const iplugin::igraphics::IRECT& bounds, TableHandles* handles, float handleRadius = 5.f);
  ~TableBuilderControl() override = default;

  int HitTest(float x, float y) const;
  // Whether the drawn position of value (vx, vy), clamped, lies within radius of the mouse point.
  bool HitPt(float vx, float vy, float mx, float my, float radius) const;
  void FireAction();

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  int DragTarget() const { return mDragTarget; }
  TableHandles* Handles() const { return mHandles; }
  // Drawn position of value (x 0..1, level -1..1), both clamped first.
  float ValueX(float x) const;
  float ValueY(float level) const;

private:
  void DragStep(float x, float y);
  void DrawSegment(iplugin::igraphics::IGraphics& g, const float (&points)[8],
                   const iplugin::igraphics::IColor& colour) const;

  TableHandles* mHandles;
  float mHandleRadius;
  int mDragTarget = kNone;
};
