// The base of vector controls that show several values side by side as tracks, and the range slider built on it.
//
// A track control has one track per value slot, each slot optionally linked to its own parameter. On resize the
// widget rectangle is cut into the track rectangles (columns for the vertical direction, whose values grow
// upward; rows for the horizontal direction, whose values grow to the right) and, when the control has steps,
// into step cells numbered from the zero end, which quantise the drawn fill. Subclasses draw a track's parts
// through the Draw* operations below and may replace any of them.
//
// The range slider puts all its handles on one shared bar: each handle is one value, held between its
// neighbours' values so that the values stay in order, and the spans between consecutive handles are filled.
// A drag moves the handle that the last mouse-over found. A control with no values has no tracks: it hits
// nothing and draws no track. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "IGraphics/Controls/IVectorBase.h"
#include "IGraphics/IControl.h"

namespace iplugin::igraphics
{

class IVTrackControlBase : public IControl, public IVectorBase
{
public:
  // One value slot per entry of params, slot i linked to params[i] (kNoParameter: unlinked). steps 0 is
  // continuous; negative counts as 0.
  IVTrackControlBase(const IRECT& bounds, const char* label, const IVStyle& style, const std::vector<int>& params,
                     int steps = 0, EDirection direction = EDirection::Vertical,
                     const std::vector<const char*>& trackNames = {});

  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  // The first track containing the point (left and top inclusive), or -1.
  int GetValIdxForPos(float x, float y) const override;

  // Every track in index order.
  void DrawWidget(IGraphics& g) override;
  // kBG under the blend, and a line at the base value when there is one.
  void DrawBackground(IGraphics& g, const IRECT& r) override;
  virtual void DrawTrack(IGraphics& g, const IRECT& r, int chIdx);
  virtual void DrawTrackBackground(IGraphics& g, const IRECT& r, int chIdx);
  virtual void DrawTrackName(IGraphics& g, const IRECT& r, int chIdx);
  virtual void DrawTrackHandle(IGraphics& g, const IRECT& r, int chIdx, bool aboveBaseValue);
  virtual void DrawPeak(IGraphics& g, const IRECT& r, int chIdx, bool aboveBaseValue);
  virtual void MakeTrackRects(const IRECT& bounds);
  virtual void MakeStepRects(const IRECT& bounds, int steps);

  int NTracks() const { return NVals(); }
  // Track idx's rectangle; empty for a track the control does not have.
  IRECT GetTrackBounds(int idx) const;
  const std::vector<IRECT>& GetStepBounds() const { return mStepBounds; }
  int GetMouseOverTrack() const { return mMouseOverTrack; }

protected:
  EDirection mDirection;
  std::vector<IRECT> mTrackBounds;
  std::vector<IRECT> mStepBounds;
  std::vector<std::string> mTrackNames;
  int mNSteps = 0;
  float mTrackPadding = 0.0f; // points taken off each track's far side
  float mPeakSize = 1.0f;     // points
  int mHighlightedTrack = -1;
  int mMouseOverTrack = -1;
  double mBaseValue = 0.0; // normalised; 0 or less: fills start at the track's zero end
  bool mDrawTrackFrame = true;
  bool mZeroValueStepHasBounds = true; // the step cells include one that stands for 0
};

class IVRangeSliderControl : public IVTrackControlBase
{
public:
  // handleSize: half the side of a handle; trackSize: half the width of the bar, points.
  IVRangeSliderControl(const IRECT& bounds, const std::vector<int>& params, const char* label = "",
                       const IVStyle& style = DEFAULT_STYLE, EDirection direction = EDirection::Vertical,
                       float handleSize = 8.0f, float trackSize = 2.0f);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  // The handle of track chIdx as a triangle pointing at the bar.
  void DrawTrack(IGraphics& g, const IRECT& r, int chIdx) override;
  // Every track is the same bar, centred in bounds less the handle size.
  void MakeTrackRects(const IRECT& bounds) override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  // Moves the hovered handle to the pointer, held between its neighbours.
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;

  // Handle chIdx's rectangle; empty for a handle the slider does not have.
  IRECT GetHandleBounds(int chIdx) const;
  int GetMouseOverHandle() const { return mMouseOverHandle; }
  bool GetDragging() const { return mDragging; }

protected:
  int mMouseOverHandle = -1;
  float mHandleSize;
  bool mDragging = false;
};

} // namespace iplugin::igraphics
