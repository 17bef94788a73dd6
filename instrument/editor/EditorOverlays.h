// The editor's overlays over the whole editor: the two modulation set-up panes, the wave-library sheet and the
// space fallback alert. They belong to no page and start hidden.
//
// What is here is each overlay's state as the frame builds it and the alert's text; the panes' drawing and
// editing arrive with the panes themselves.
#pragma once

#include <string>

#include "IGraphics/IControl.h"

class Ardelon4;

// The modulation set-up pane of a knob: destination -1 until a knob opens it.
class KnobSetPane : public iplugin::igraphics::IControl
{
public:
  explicit KnobSetPane(const iplugin::igraphics::IRECT& bounds) : IControl(bounds, -1) {}
  void Draw(iplugin::igraphics::IGraphics&) override {}

  Ardelon4* mInstrument = nullptr;
  int mDest = -1;
};

// The modulation set-up pane of a strip slider.
class SliderSetPane : public iplugin::igraphics::IControl
{
public:
  explicit SliderSetPane(const iplugin::igraphics::IRECT& bounds) : IControl(bounds, -1) {}
  void Draw(iplugin::igraphics::IGraphics&) override {}

  Ardelon4* mInstrument = nullptr;
  int mStrip = 0;
  int mDest = -1;
  bool mDragging = false;
  float mDragAnchor = 0.f;
};

// The alert that says which oscillators fell back from a missing space table; the first click dismisses it.
class SpaceFallbackAlert : public iplugin::igraphics::IControl
{
public:
  explicit SpaceFallbackAlert(const iplugin::igraphics::IRECT& bounds) : IControl(bounds, -1) { Hide(true); }
  // Replaces the text and shows the alert; an empty text shows nothing.
  void Show(const std::string& text);
  const std::string& Text() const { return mText; }
  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics&) override {}

private:
  std::string mText;
};
