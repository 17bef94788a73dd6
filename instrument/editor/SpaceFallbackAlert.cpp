// The space fallback alert: showing, dismissing and drawing the box.
#include "instrument/editor/SpaceFallbackAlert.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"

using namespace iplugin::igraphics;

namespace
{
constexpr float kInset = 16.f; // between the box's edges and its texts
constexpr float kHeadingHeight = 22.f;
constexpr float kFooterSpace = 32.f; // from the message's bottom to the box's bottom
constexpr float kRadius = 8.f;

const IColor& BoxFill()
{
  static const IColor c = IColor::FromHSLA(0.953f, 0.5f, 0.3f, 0.92f);
  return c;
}
const IColor& BoxEdge()
{
  static const IColor c = IColor::FromHSLA(0.953f, 0.5f, 0.5f, 0.75f);
  return c;
}
const IText& HeadingStyle()
{
  static const IText t(15.f, IColor::FromHSLA(0.953f, 0.5f, 0.66f, 0.95f), "Roboto-Regular", ETextAlignH::Centre,
                       ETextAlignV::Top);
  return t;
}
const IText& MessageStyle()
{
  static const IText t(13.f, COLOR_WHITE, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Middle);
  return t;
}
const IText& FooterStyle()
{
  static const IText t(10.f, IColor::FromHSLA(0.953f, 0.5f, 0.66f, 0.6f), "Roboto-Regular", ETextAlignH::Centre,
                       ETextAlignV::Bottom);
  return t;
}
} // namespace

SpaceFallbackAlert::SpaceFallbackAlert(const IRECT& bounds) : EditorSheet(bounds)
{
  Hide(true);
}

void SpaceFallbackAlert::Show(const std::string& text)
{
  if (text.empty()) return;
  mText = text;
  Hide(false);
  SetDirty(false);
}

void SpaceFallbackAlert::OnMouseDown(float, float, const IMouseMod&)
{
  Hide(true);
  SetDirty(false);
}

IRECT SpaceFallbackAlert::BoxRect() const
{
  // Written as fractions so that the editor's box comes out in whole points.
  const float w = std::max(1.f, mRect.W() * 3.f / 5.f);
  float h = mRect.H() * 8.f / 25.f;
  if (h <= 0.f) h = w;
  const float cx = mRect.MW(), cy = mRect.MH();
  return IRECT(cx - w / 2.f, cy - h / 2.f, cx + w / 2.f, cy + h / 2.f);
}

void SpaceFallbackAlert::Draw(IGraphics& g)
{
  g.FillRect(IColor(210, 0, 0, 0), mRect);
  const IRECT box = BoxRect();
  g.FillRoundRect(BoxFill(), box, kRadius);
  g.DrawRoundRect(BoxEdge(), box, kRadius, nullptr, 1.5f);

  const IRECT heading(box.L + kInset, box.T + kInset, box.R - kInset, box.T + kInset + kHeadingHeight);
  g.DrawText(HeadingStyle(), "Space wave not found", heading);
  // Lines break at newlines and wrap at the width; a block taller than its rectangle spreads around its middle.
  const IRECT message(box.L + kInset, heading.B, box.R - kInset, box.B - kFooterSpace);
  g.DrawMultiLineText(MessageStyle(), mText.c_str(), message);
  const IRECT footer(box.L + kInset, box.B - kFooterSpace, box.R - kInset, box.B - kInset);
  g.DrawText(FooterStyle(), "click to dismiss", footer);
}
