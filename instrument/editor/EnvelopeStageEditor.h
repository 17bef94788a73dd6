// The envelope-stage curve editor: one stage's shape as two chained unit curves with four draggable handles, a
// bend gesture and, on the Speed envelope's decay stage, a marker for the low level.
//
// The shape maps the stage's time x (0..1) to its level: curve B of curve A of x, each curve running from (0, 0)
// to (1, 1) with two free control points. The editor keeps its own copy of the stage's EnvCurveHandles and a table
// rendered from it by the instrument's builder, so the picture, the table and the stage the voices play agree.
// After every mouse edit it renders the table, redraws without triggering and calls its action, which writes the
// handles back into the instrument (CurveEditorConstruction.cpp). A marker drag only reports the new position
// through the marker action. The instrument writes restored handles through LoadHandles.
//
// Main thread only.
#pragma once

#include <functional>

#include "IGraphics/IControl.h"
#include "instrument/sound/Ardelon4CurveHandles.h"

class CubicBezierLUTControl : public iplugin::igraphics::IControl
{
public:
  // One control point: x, then y, both 0..1.
  struct Handle
  {
    float x = 0.f;
    float y = 0.f;
  };
  // The table holds at most this many points; a larger count is held to it.
  static constexpr int kMaxCount = 1024;
  // Drag targets besides the handles 1..4.
  static constexpr int kDragNone = -1, kDragBend = 0, kDragMarker = -2;

  // flipVertical: level 0 at the top (release stages, the Speed decay); showMarker: the low-level marker.
  CubicBezierLUTControl(const iplugin::igraphics::IRECT& bounds, int count, bool showDiagonal, float handleRadius,
                        bool flipVertical, bool showMarker);
  ~CubicBezierLUTControl() override = default;

  // Renders the table from the handles; a count below 1 leaves it unchanged.
  void MakeTable();
  // The curve parameter t at which a unit cubic with control values x1, x2 reaches x (the instrument's solver).
  static float SolveForT(float x, float x1, float x2);
  // Handle 1..4 under the point (drawn position within the radius + 3), else -1.
  int HitTestHandle(float x, float y) const;
  // Whether a press at the point belongs to this editor: anywhere in its rectangle, and on the outer half of a
  // handle or the marker grip that lies on its edge.
  bool IsHit(float x, float y) const override;

  // Handle 1..4 (A's first, A's second, B's first, B's second); another index reads (0, 0) and writes nothing.
  Handle GetHandle(int i) const;
  void SetHandle(int i, Handle value); // each coordinate clamped to 0..1
  // Restored handles: each pair clamped to 0..1, the table rendered, redrawn without triggering.
  void LoadHandles(const EnvCurveHandles& handles);

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  int Count() const { return mCount; }
  const float* Table() const { return mTable; }
  bool FlipVertical() const { return mFlipVertical; }
  bool ShowsMarker() const { return mShowMarker; }
  int DragTarget() const { return mDragTarget; }
  // Where value (x, y) is drawn, and the value under a mouse point (clamped to 0..1).
  Handle ValueToPoint(Handle value) const;
  Handle PointToValue(float x, float y) const;

  // The stage's handles as the editor holds them; a writer calls MakeTable afterwards.
  EnvCurveHandles mHandles;
  // The low level as a fraction of the width (0..1), set by the layout and by the instrument.
  float mMarkerPos = 0.f;
  // Called with the new marker position after a marker drag; may be empty.
  std::function<void(float)> mMarkerAction;

private:
  bool OnMarker(float x, float y) const;
  void DragStep(float x, float y);
  void FireAction();
  void DrawTangents(iplugin::igraphics::IGraphics& g) const;
  void DrawCombinedBezier(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IColor& colour,
                          float width) const;

  int mCount;
  float mTable[kMaxCount] = {};
  bool mShowDiagonal;
  bool mFlipVertical;
  bool mShowMarker;
  float mHandleRadius;
  int mDragTarget = kDragNone;
  float mDragStartY = 0.f;
  EnvCurveHandles mDragStartHandles;
};
