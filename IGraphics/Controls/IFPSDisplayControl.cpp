// The frame-rate display: the frame-time ring, the graph and the figures.
#include "IGraphics/Controls/IFPSDisplayControl.h"

#include <algorithm>
#include <cstdio>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

namespace
{
// Top of the graph per style: frames per second, milliseconds per frame, and the raw frame time.
constexpr float kMaxFPS = 80.0f;
constexpr float kMaxMilliseconds = 20.0f;
constexpr float kMaxPercentage = 100.0f;
// Added to a frame time before it is inverted, so an empty ring entry graphs as the top instead of a division by 0.
constexpr float kMinFrameSeconds = 0.00001f;
// Points between the panel's edge and its graph.
constexpr float kGraphInset = 2.0f;
constexpr int kFigureChars = 32;
} // namespace

IFPSDisplayControl::IFPSDisplayControl(const IRECT& bounds, EStyle style, const char* label)
    : IControl(bounds), IVectorBase(DEFAULT_STYLE), mDisplayStyle(style)
{
  BindControl(this, label);
  mStyle.colorSpec.SetColor(kBG, COLOR_WHITE);
  const IColor ink = GetRoleColor(kFR);
  mAPIText = IText(14.0f, ink, "Roboto-Regular", ETextAlignH::Left, ETextAlignV::Top);
  mFigureText = IText(18.0f, ink, "Roboto-Regular", ETextAlignH::Right, ETextAlignV::Top);
  mMillisecondsText = IText(15.0f, ink, "Roboto-Regular", ETextAlignH::Right, ETextAlignV::Bottom);
  mText = IText(14.0f, ink, "Roboto-Regular", ETextAlignH::Left, ETextAlignV::Bottom);
}

void IFPSDisplayControl::OnMouseDown(float, float, const IMouseMod&)
{
  mDisplayStyle = static_cast<EStyle>((mDisplayStyle + 1) % kNumStyles);
}

void IFPSDisplayControl::RecordFrameTime(float seconds)
{
  mNewest = (mNewest + 1) % kNumFrameTimes;
  mFrameTimes[mNewest] = seconds;
}

void IFPSDisplayControl::Draw(IGraphics& g)
{
  float sum = 0.0f;
  for (float t : mFrameTimes) sum += t;
  const float mean = sum / kNumFrameTimes;

  g.FillRect(GetRoleColor(kBG), mRect);
  g.DrawRect(COLOR_BLACK, mRect, nullptr, 1.0f);

  const IRECT a = mRect.GetPadded(-kGraphInset);
  g.PathMoveTo(a.L, a.B);
  // From the newest entry on, then round from the oldest.
  for (int i = 0; i < kNumFrameTimes; ++i)
  {
    const float t = mFrameTimes[(mNewest + i) % kNumFrameTimes];
    float v = 0.0f, limit = 1.0f;
    switch (mDisplayStyle)
    {
    case kMilliseconds:
      v = std::min(t * 1000.0f, kMaxMilliseconds);
      limit = kMaxMilliseconds;
      break;
    case kPercentage:
      v = std::min(t, kMaxPercentage);
      limit = kMaxPercentage;
      break;
    default:
      v = std::min(1.0f / (t + kMinFrameSeconds), kMaxFPS);
      limit = kMaxFPS;
      break;
    }
    const float x = a.L + static_cast<float>(i) / (kNumFrameTimes - 1) * a.W();
    const float y = a.B - (v / limit) * a.H();
    g.PathLineTo(x, y);
  }
  g.PathLineTo(mRect.R, mRect.B);
  g.PathFill(IPattern(GetRoleColor(kFG)));

  g.DrawText(mAPIText, g.GetDrawingAPIStr(), a);
  if (mLabelStr.GetLength() > 0) g.DrawText(mText, mLabelStr.Get(), a);

  char figure[kFigureChars];
  switch (mDisplayStyle)
  {
  case kMilliseconds:
    std::snprintf(figure, sizeof figure, "%.2f ms", mean * 1000.0f);
    g.DrawText(mFigureText, figure, a);
    break;
  case kPercentage:
    std::snprintf(figure, sizeof figure, "%.1f %%", mean);
    g.DrawText(mFigureText, figure, a);
    break;
  default:
    std::snprintf(figure, sizeof figure, "%.2f FPS", 1.0f / mean);
    g.DrawText(mFigureText, figure, a);
    std::snprintf(figure, sizeof figure, "%.2f ms", mean * 1000.0f);
    g.DrawText(mMillisecondsText, figure, a);
    break;
  }
}

void ShowFPSDisplay(IGraphics& g, bool enable)
{
  if (!enable)
    g.RemovePerfDisplay();
  else if (g.GetPerfDisplay())
    g.SetAllControlsDirty();
  else
    g.AttachPerfDisplay(
        new IFPSDisplayControl(IRECT(10.0f, 10.0f, 210.0f, 60.0f), IFPSDisplayControl::kFPS, "Frame Time"));
}

} // namespace iplugin::igraphics
