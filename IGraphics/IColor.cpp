// Colours from hue, saturation and lightness.
#include "IGraphics/IColor.h"

#include <cmath>

namespace iplugin::igraphics
{

namespace
{
// One channel of the lightness/hue ramp; t is first moved into 0..1.
float HueToChannel(float m1, float m2, float t)
{
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < 1.0f / 6.0f) return m1 + (m2 - m1) * t * 6.0f;
  if (t < 1.0f / 2.0f) return m2;
  if (t < 2.0f / 3.0f) return m1 + (m2 - m1) * (2.0f / 3.0f - t) * 6.0f;
  return m1;
}

float Clamp01(float v)
{
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

int ToByte(float v)
{
  return static_cast<int>(Clamp01(v) * 255.0f);
}
} // namespace

IColor IColor::FromHSLA(float h, float s, float l, float a)
{
  h = std::fmod(h, 1.0f);
  if (h < 0.0f) h += 1.0f;
  s = Clamp01(s);
  l = Clamp01(l);
  const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  return IColor(static_cast<int>(a * 255.0f), ToByte(HueToChannel(m1, m2, h + 1.0f / 3.0f)),
                ToByte(HueToChannel(m1, m2, h)), ToByte(HueToChannel(m1, m2, h - 1.0f / 3.0f)));
}

} // namespace iplugin::igraphics
