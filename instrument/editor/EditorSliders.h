// The bottom strip's faders: the oscillator level fader, tinted by its oscillator's state and showing the strip's
// modulation range and position, and the master fader with its three level meters.
//
// Both are stock vector sliders underneath. What they show besides the value is pushed from outside: the
// instrument's idle tick writes the strip modulation fields (marking the fader dirty only on real movement) and
// sends the master fader its meter message; the predicates and the state colours read the instrument at every
// draw. Main thread only.
#pragma once

#include <functional>

#include "IGraphics/Controls/IVKnobSliderControls.h"
#include "instrument/Ardelon4EditorView.h"

// A strip fader; the instrument's idle tick writes the strip modulation display (mModDisplay) through the
// IStripModSlider side.
class RuvSlider : public iplugin::igraphics::IVSliderControl, public IStripModSlider
{
public:
  using IVSliderControl::GetValue;
  using IVSliderControl::SetDirty;

  // onParamIdx and lfoParamIdx: the oscillator's on and LFO switches, -1 for the master strip.
  RuvSlider(const iplugin::igraphics::IRECT& bounds, int paramIdx, const iplugin::igraphics::IVStyle& style,
            int onParamIdx, int lfoParamIdx, double gearing = 4.0, float handleSize = 11.0f, float trackSize = 2.0f);
  ~RuvSlider() override = default;

  void SetOpener(std::function<void()> opener) { mOpener = std::move(opener); }
  void SetIsFlipped(std::function<bool()> isFlipped) { mIsFlipped = std::move(isFlipped); }
  void SetIsMuted(std::function<bool()> isMuted) { mIsMuted = std::move(isMuted); }

  void OnMouseOver(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void CreateContextMenu(iplugin::igraphics::IPopupMenu& menu) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;
  void DrawWidget(iplugin::igraphics::IGraphics& g) override;
  void DrawHandle(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& bounds) override;
  void DrawLabel(iplugin::igraphics::IGraphics& g) override;
  void DrawValue(iplugin::igraphics::IGraphics& g, bool mouseOver) override;
  // The background tint by the oscillator's state: master, muted, off, LFO or playing.
  virtual iplugin::igraphics::IColor StateBgColor() const;

  double GetValue() const override { return IVSliderControl::GetValue(0); }
  void SetDirty() override { IVSliderControl::SetDirty(false); }

  // The vertical position on the track of a normalised level (clamped to 0..1).
  float TrackY(float v) const;
  bool ShowsLabel() const { return mShowLabel; }
  bool ShowsValue() const { return mShowValue; }

protected:
  void DrawBackdrop(iplugin::igraphics::IGraphics& g);
  void DrawStripModRange(iplugin::igraphics::IGraphics& g);
  // Steps 2 to 4 of the widget: the modulation band, the stock track and handle, the position marker.
  void DrawModAndStock(iplugin::igraphics::IGraphics& g);
  float BackdropRadius() const;

  std::function<void()> mOpener;
  std::function<bool()> mIsFlipped;
  std::function<bool()> mIsMuted;
  bool mShowLabel = true;
  bool mShowValue = false;
  int mOnParamIdx;
  int mLfoParamIdx;
};

class MasterFader : public RuvSlider
{
public:
  using RuvSlider::RuvSlider;
  ~MasterFader() override = default;

  // The meter feed: kMsgTagMeters with exactly three floats; anything else is ignored.
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;
  void DrawWidget(iplugin::igraphics::IGraphics& g) override;

  float Meter(int i) const { return mMeters[i]; }

private:
  float mMeters[3] = {0.0f, 0.0f, 0.0f};
};
