// Makers of the controls the oscillator, matrix and Speed pages repeat: the small knob with the pages' defaults,
// the compact field, captions and plain texts on a transparent background, and the envelope sliders.
//
// Each returns a new unattached control placed at (dx, dy) from the editor centre with size w x h (PlaceRect);
// the page builder attaches it. Main thread only.
#pragma once

#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/Controls/IVKnobSliderControls.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPalette.h"
#include "instrument/editor/SmallPageControls.h"

namespace pageparts
{
using iplugin::igraphics::IColor;
using iplugin::igraphics::IText;
using iplugin::igraphics::IVStyle;

inline constexpr double kGearing = 4.0;     // every knob, field and slider of these pages
inline constexpr float kKnobTrack = 2.f;    // points
inline constexpr float kSliderHandle = 4.f; // points
inline constexpr float kSliderTrack = 4.f;  // points
inline const IColor kClear(0, 0, 0, 0);

// A small knob: value editable, not drawn in the widget, -135..135 degrees, vertical.
inline RuvSmall* Knob(float dx, float dy, float w, float h, int param, const char* label, const IVStyle& style,
                      float anchor)
{
  return new RuvSmall(Ardelon4Layout::PlaceRect(dx, dy, w, h), param, label, style, true, false, -135.f, 135.f, anchor,
                      iplugin::igraphics::EDirection::Vertical, kGearing, kKnobTrack);
}

inline CompactControl* Field(float dx, float dy, float w, float h, int param, const char* name, const IVStyle& style)
{
  return new CompactControl(Ardelon4Layout::PlaceRect(dx, dy, w, h), param, name, style, kGearing);
}

// A parameter's display text without its unit.
inline iplugin::igraphics::ICaptionControl* Caption(float dx, float dy, float w, float h, int param, const IText& text)
{
  return new iplugin::igraphics::ICaptionControl(Ardelon4Layout::PlaceRect(dx, dy, w, h), param, text, kClear, false);
}

inline iplugin::igraphics::ITextControl* Text(float dx, float dy, float w, float h, const char* str, const IText& text)
{
  return new iplugin::igraphics::ITextControl(Ardelon4Layout::PlaceRect(dx, dy, w, h), str, text, kClear);
}

// An envelope page's bare vertical slider: value editable, the handle not inside the track, no offsets.
inline iplugin::igraphics::IVSliderControl* EnvelopeSlider(float dx, float dy, float w, float h, int param,
                                                           const IVStyle& bare)
{
  return new iplugin::igraphics::IVSliderControl(Ardelon4Layout::PlaceRect(dx, dy, w, h), param, "", bare, true,
                                                 iplugin::igraphics::EDirection::Vertical, kGearing, kSliderHandle,
                                                 kSliderTrack, false, 0.f, 0.f);
}
} // namespace pageparts
