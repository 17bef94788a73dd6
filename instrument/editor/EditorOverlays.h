// The editor's overlays over the whole editor: the two modulation set-up panes, the wave-library sheet and the
// space fallback alert. They belong to no page and start hidden.
//
// What is here is each overlay's state as the frame builds it and the alert's text; the panes' drawing and
// editing arrive with the panes themselves.
#pragma once

#include <string>

#include "IGraphics/IControl.h"

class Ardelon4;

// The wave-library sheet.
class WaveSheetPane : public iplugin::igraphics::IControl
{
public:
  WaveSheetPane(const iplugin::igraphics::IRECT& bounds, Ardelon4* instrument)
      : IControl(bounds, -1), mInstrument(instrument)
  {
    Hide(true);
  }
  void Draw(iplugin::igraphics::IGraphics&) override {}

  Ardelon4* mInstrument;
};
