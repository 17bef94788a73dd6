// The instrument's own knobs: the bitmap knob with arc and ticks, the small knob whose label turns into its value
// while hovered, and the double knob that edits a main value and its "Dyn" amount and shows a modulation meter.
//
// Every knob is a stock vector knob underneath (drag, gearing, fine drag, double click to default and text entry
// come from there); these classes only change what is drawn and, for the double knob, which value a drag edits.
// The knob image is optional: when it cannot be loaded the knob draws everything else. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "IGraphics/Controls/IVKnobSliderControls.h"
#include "IGraphics/IBitmap.h"
#include "instrument/Ardelon4EditorView.h"

// A vector knob over an image, with an arc from the anchor to the value, tick marks at both ends and the anchor,
// and a pointer.
class RuvKnob : public iplugin::igraphics::IVKnobControl
{
public:
  using IVKnobControl::IVKnobControl;
  ~RuvKnob() override = default;

  void OnMouseOver(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  // Also loads the knob image: the full-circle one when the sweep exceeds 300 degrees.
  void OnInit() override;
  void DrawWidget(iplugin::igraphics::IGraphics& g) override;
  void DrawIndicatorTrack(iplugin::igraphics::IGraphics& g, float angle, float cx, float cy, float radius) override;
  void DrawPointer(iplugin::igraphics::IGraphics& g, float angle, float cx, float cy, float radius) override;

  const iplugin::igraphics::IBitmap& KnobBitmap() const { return mKnobBitmap; }
  // The radius of the arc track and of the handle disc, from the widget rectangle.
  float TrackRadius() const;
  float HandleRadius() const;
  float StartAngle() const { return mAngle1; }
  float EndAngle() const { return mAngle2; }
  float AnchorAngle() const { return mAnchorAngle; }
  bool ShowsLabel() const { return mShowLabel; }
  bool ShowsValue() const { return mShowValue; }

protected:
  iplugin::igraphics::IBitmap mKnobBitmap;
  bool mShowLabel = true;
  bool mShowValue = false;
};

// A knob whose label sits across its top edge and gives way to the value text while the mouse is over it.
class RuvSmall : public RuvKnob
{
public:
  using RuvKnob::RuvKnob;
  ~RuvSmall() override = default;

  // The value rectangle spans the width of the text rectangle, so a click anywhere on the shown value opens the
  // typing field, and the field covers the text rectangle.
  void OnResize() override;
  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void DrawLabel(iplugin::igraphics::IGraphics& g) override;
  void DrawValue(iplugin::igraphics::IGraphics& g, bool mouseOver) override;

  // The 80 x 20 rectangle centred on the widget's top edge where the label or the value is drawn.
  iplugin::igraphics::IRECT TextRect() const;
};

// A knob over two parameters: the inner disc drags the main value (slot 0), the outer ring its "Dyn" amount
// (slot 1). The ring shows the "Dyn" range from the main value and, over it, the live modulation meter.
class DoubleKnob : public RuvSmall, public IModMeterTarget
{
public:
  DoubleKnob(const iplugin::igraphics::IRECT& bounds, int paramIdx, int dynParamIdx, int meterTarget, bool clampDyn,
             const char* label, const iplugin::igraphics::IVStyle& style, float a1, float a2, float aAnchor,
             double gearing = 4.0, float trackSize = 2.0f);
  ~DoubleKnob() override = default;

  // Run on a right click; the layout hands one that opens the knob's modulation set-up pane.
  void SetOpener(std::function<void()> opener) { mOpener = std::move(opener); }

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplugin::igraphics::IMouseMod& mod) override;
  void OnInit() override;
  void CreateContextMenu(iplugin::igraphics::IPopupMenu& menu) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;
  void DrawIndicatorTrack(iplugin::igraphics::IGraphics& g, float angle, float cx, float cy, float radius) override;

  int ModMeterTarget() const override { return mMeterTarget; }
  // Keeps the second level; redraws only when it moved by more than 0.001.
  void SetModMeter(float a, float b) override;

  float ModMeter() const { return mModMeter; }
  bool DragsRing() const { return mDragRing; }
  int DynParamIdx() const { return mDynParamIdx; }

  // The "Dyn" arc: its end angle from the main value's angle; false when nothing is drawn.
  bool DynArc(float& from, float& to) const;
  // The meter arc, the same way.
  bool MeterArc(float& from, float& to) const;

protected:
  void DrawDynRange(iplugin::igraphics::IGraphics& g);
  // dynDeg and the main value's angle; false when the parameters are missing or the main range is empty.
  bool DynGeometry(float& aV, float& dynDeg) const;
  float LimitToSweep(float a) const;

  std::function<void()> mOpener;
  int mDynParamIdx;
  double mDynDragValue = 0.0;
  bool mDragRing = false;
  bool mClampDyn;
  int mMeterTarget;
  float mModMeter = 0.0f;
};

class Ardelon4;

// An oscillator's "Sine" knob: its label names the oscillator's wave source. Its right click runs the opener,
// which the layout points at the knob's set-up pane.
class SineDoubleKnob : public DoubleKnob
{
public:
  SineDoubleKnob(Ardelon4* plug, int osc, const iplugin::igraphics::IRECT& bounds, int paramIdx, int dynParamIdx,
                 const iplugin::igraphics::IVStyle& style);
  void Draw(iplugin::igraphics::IGraphics& g) override;

protected:
  Ardelon4* mPlug;
  int mOsc;
};

// An oscillator's "Cosine" knob: a badge shows the cosine's flip and multiply switches.
class CosineDoubleKnob : public DoubleKnob
{
public:
  CosineDoubleKnob(Ardelon4* plug, int osc, const iplugin::igraphics::IRECT& bounds, int paramIdx, int dynParamIdx,
                   const iplugin::igraphics::IVStyle& style);
  void Draw(iplugin::igraphics::IGraphics& g) override;
  // "m-", "m+", "-" or "" by the oscillator's switches.
  const char* BadgeText() const;

protected:
  Ardelon4* mPlug;
  int mOsc;
};

// An oscillator's "A/B" knob: in Morph mode it cannot go past its midpoint.
class MixABDoubleKnob : public DoubleKnob
{
public:
  MixABDoubleKnob(Ardelon4* plug, int osc, const iplugin::igraphics::IRECT& bounds, int paramIdx, int dynParamIdx,
                  const iplugin::igraphics::IVStyle& style);
  void OnMouseDrag(float x, float y, float dX, float dY, const iplugin::igraphics::IMouseMod& mod) override;

protected:
  Ardelon4* mPlug;
  int mOsc;
};

// The "Speed" section's "Mix" knob: a right click flips the mix's sign, shown as a "-" badge.
class MixFlipKnob : public RuvSmall
{
public:
  MixFlipKnob(Ardelon4* plug, const iplugin::igraphics::IRECT& bounds, int paramIdx, const char* label,
              const iplugin::igraphics::IVStyle& style);
  void CreateContextMenu(iplugin::igraphics::IPopupMenu& menu) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;
  bool Flipped() const;

protected:
  Ardelon4* mPlug;
};

// How a matrix cell reaches the instrument's cell modes and labels. The layout fills it from the instrument's
// matrix-cell operations; an empty function reads as "no mode" (-1), stores nothing, or gives no label.
struct MatrixCellAccess
{
  std::function<int(bool isAmp, int i, int j)> mode;
  std::function<void(bool isAmp, int i, int j, int mode)> setMode;
  std::function<std::string(bool isAmp, int i, int j)> label;
};

// One cell of the amplitude ("A") or phase ("P") modulation matrix, with its cell-mode menu on a right click.
class MatrixKnobControl : public RuvSmall
{
public:
  MatrixKnobControl(const iplugin::igraphics::IRECT& bounds, int paramIdx, int i, int j, bool isAmp,
                    const iplugin::igraphics::IVStyle& style, MatrixCellAccess access = {});
  void CreateContextMenu(iplugin::igraphics::IPopupMenu& menu) override;
  void OnContextSelection(int itemIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  int Row() const { return mRow; }
  int Column() const { return mColumn; }
  bool IsAmp() const { return mIsAmp; }

private:
  int mRow;
  int mColumn;
  bool mIsAmp;
  MatrixCellAccess mAccess;
};
