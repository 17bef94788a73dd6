// Bitmap-drawn stock controls: button, switch, slider, knobs, bitmap-font text and level meter.
//
// Each draws pre-rendered images: a strip of frames of which the value picks one (IBitmapBase), a handle moved
// over a track, a single image turned by the value, or the glyphs of a bitmap font. Mouse behaviour comes whole
// from the control bases (IControlBases.h) except for the switch, which steps by its strip's frame count. The
// bitmaps are handles into the graphics object's bitmap cache; each control loads its bitmap again, by resource
// name, when the screen scale changes. An empty bitmap draws nothing and leaves every rectangle finite. The meter
// takes level records sent to its tag through the editor delegate. Main thread only.
#pragma once

#include "IGraphics/Controls/IControlBases.h"
#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/IBitmapControl.h"

namespace iplugin::igraphics
{

// A momentary button showing frame 1 at rest and the last frame while pressed.
class IBButtonControl : public IButtonControlBase, public IBitmapBase
{
public:
  // One frame's size at (x, y).
  IBButtonControl(float x, float y, const IBitmap& bitmap, ControlActionFunc actionFunc = nullptr);
  // One frame's size centred in bounds.
  IBButtonControl(const IRECT& bounds, const IBitmap& bitmap, ControlActionFunc actionFunc = nullptr);

  void Draw(IGraphics& g) override { DrawBitmap(g); }
  void OnRescale() override;
};

// A switch whose clicks step through the frames of its strip, wrapping after the last.
class IBSwitchControl : public ISwitchControlBase, public IBitmapBase
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
  IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter);

  // The value grows by one frame's share, 1 / (frames - 1), whatever the base's state count.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void Draw(IGraphics& g) override { DrawBitmap(g); }
  void OnRescale() override;
};

// A handle bitmap (the IBitmapBase bitmap, frame 1 drawn) over an optional track bitmap.
class IBSliderControl : public ISliderControlBase, public IBitmapBase
{
public:
  // trackLength along the direction, the handle's size across it.
  IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                  int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                  double gearing = kDefaultGearing);
  IBSliderControl(const IRECT& bounds, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                  int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                  double gearing = kDefaultGearing);

  // The track: the track bitmap's frame centred in the control, or without one the control's length and the
  // handle's breadth, centred.
  void OnResize() override;
  void Draw(IGraphics& g) override;
  // Rescales the handle only.
  void OnRescale() override;

  // Where the handle is drawn at value (0..1); a value below 0 stands for the current value.
  IRECT GetHandleBounds(double value = -1.0) const;

protected:
  IBitmap mTrackBitmap; // may be empty
};

// A knob showing the frame of its strip its value picks.
class IBKnobControl : public IKnobControlBase, public IBitmapBase
{
public:
  // One frame's size at (x, y).
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);
  // One frame's size centred in bounds.
  IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);

  void Draw(IGraphics& g) override { DrawBitmap(g); }
  void OnRescale() override;
};

// A knob that turns one image about the control's centre, from -130 degrees (value 0) to 130 (value 1).
class IBKnobRotaterControl : public IBKnobControl
{
public:
  using IBKnobControl::IBKnobControl;

  void Draw(IGraphics& g) override;
};

// Text drawn with a bitmap font: a strip whose frames are the glyphs of the character codes from 32 upward.
class IBTextControl : public ITextControl, public IBitmapBase
{
public:
  IBTextControl(const IRECT& bounds, const IBitmap& bitmap, const IText& text = DEFAULT_TEXT, const char* str = "",
                int charWidth = 6, int charHeight = 12, int charOffset = 0, bool multiLine = false, bool vCentre = true,
                EBlend blend = EBlend::SourceOver);

  void Draw(IGraphics& g) override;
  void OnRescale() override;

protected:
  int mCharWidth;  // points
  int mCharHeight; // points
  int mCharOffset; // points between characters, added to the width
  bool mMultiLine;
  bool mVCentre;
};

// The meter's responses to a level.
enum EMeterResponse
{
  kMeterLinear = 0,
  kMeterLogarithmic = 1
};

// A level meter: a strip whose frame follows the level records the plug-in sends to the control's tag.
//
// A record (message tag 0) is at least 20 bytes: int32 control tag, int32 channel count, int32 first channel,
// 4 bytes unread, float32 level of channel 0. The level goes to value slot 0 when channel 0 lies in the
// record's range; a shorter record is a level of 0. Slots the control lacks and channels whose level the record
// does not carry are left alone. Logarithmic response maps lowDb..highDb onto 0..1, linear takes the level as
// it is; both are clamped to 0..1.
class IBMeterControl : public IBitmapControl
{
public:
  static constexpr int kUpdateMessage = 0;
  static constexpr int kRecordSize = 20; // bytes

  IBMeterControl(float x, float y, const IBitmap& bitmap, float highDb = 0.0f, float lowDb = -60.0f,
                 int response = kMeterLogarithmic);

  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;

  // The meter's value (0..1) for a level (linear amplitude).
  double ValueForLevel(float level) const;

protected:
  float mHighDb;
  float mLowDb;
  int mResponse;
};

} // namespace iplugin::igraphics
