// IFPSDisplayControl: a diagnostic panel graphing the editor's last 100 frame times with their average.
#pragma once

#include "IGraphics/Controls/IVectorBase.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IFrameTimeDisplay.h"

namespace iplugin::igraphics
{

// The graphics object owns at most one (ShowFPSDisplay below) outside its control list, and its BeginFrame hands
// it the seconds each frame took (RecordFrameTime). The display is always dirty, so while it exists the
// editor draws every tick. A click cycles the figure shown: frames per second (with the milliseconds under it),
// milliseconds, or the mean frame time in seconds followed by a percent sign. Main thread only.
class IFPSDisplayControl : public IControl, public IVectorBase, public IFrameTimeDisplay
{
public:
  enum EStyle : int
  {
    kFPS = 0,
    kMilliseconds,
    kPercentage,
    kNumStyles
  };
  static constexpr int kNumFrameTimes = 100;

  IFPSDisplayControl(const IRECT& bounds, EStyle style = kFPS, const char* label = nullptr);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void Draw(IGraphics& g) override;
  bool IsDirty() override { return true; }

  // The ring moves on by one entry, which becomes seconds; the oldest entry is overwritten.
  void RecordFrameTime(float seconds) override;
  EStyle GetDisplayStyle() const { return mDisplayStyle; }
  // Ring entry i (0..99), seconds.
  float GetFrameTime(int i) const { return mFrameTimes[i]; }
  int GetNewestIndex() const { return mNewest; }

private:
  EStyle mDisplayStyle;
  float mFrameTimes[kNumFrameTimes] = {};
  int mNewest = 0;
  IText mAPIText;
  IText mFigureText;
  IText mMillisecondsText;
};

// With enable, gives g a frame-rate display ("Frame Time", kFPS) at (10, 10, 210, 60) unless it has one, and
// redraws everything; without, takes it away (IGraphics::RemovePerfDisplay).
void ShowFPSDisplay(IGraphics& g, bool enable);

} // namespace iplugin::igraphics
