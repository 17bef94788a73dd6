// IFrameTimeDisplay: what the graphics object asks of the control in its frame-time display slot: every frame's
// duration, handed over when the frame begins.
#pragma once

namespace iplugin::igraphics
{

class IFrameTimeDisplay
{
public:
  virtual ~IFrameTimeDisplay() = default;
  // The frame before this one took seconds.
  virtual void RecordFrameTime(float seconds) = 0;
};

} // namespace iplugin::igraphics
