// The editor's alert box for space tables that could not be found: which oscillators fell back, and to what.
//
// The instrument queues one line per oscillator that fell back and, from its idle tick or right after a request,
// hands the joined lines to the editor, which puts them here and shows the box. The box lies over the whole
// editor, above every page and pane, so the first click anywhere only dismisses it. Main thread only.
#pragma once

#include <string>

#include "instrument/editor/EditorSheet.h"

class SpaceFallbackAlert : public EditorSheet
{
public:
  // Covers bounds (the editor); hidden, with no text.
  explicit SpaceFallbackAlert(const iplugin::igraphics::IRECT& bounds);

  // Replaces the text whole and shows the box; an empty text shows nothing.
  void Show(const std::string& text);
  const std::string& Text() const { return mText; }

  // Any button, anywhere: the box goes.
  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // The box: centred, 0.6 of the control's width (at least 1) and 0.32 of its height (as high as wide when that
  // is not positive); 480 x 192 on the editor.
  iplugin::igraphics::IRECT BoxRect() const;

private:
  std::string mText;
};
