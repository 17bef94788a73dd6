// The editor's palette, layout rows and styles: process-wide constants every page and control draws with.
//
// The palette and the rows are constants set once by this library's static initialiser, before any instrument
// exists, and never change; any editor code may read them. The styles are not constants: the layout builds a fresh
// EditorStyles at every run (from the same inputs, so always the same values) and hands controls copies at
// construction. Everything here is main-thread editor code; nothing is read on the audio thread.
//
// Placement. A control placed at (dx, dy) with size w x h has its centre at (cx + dx, cy + dy), where cx = 400 is
// the horizontal centre of the 800 x 600 editor and cy = 300 the origin of the rows yr0..yr9; PlaceRect gives its
// rectangle.
#pragma once

#include "IGraphics/IColor.h"
#include "IGraphics/IRECT.h"
#include "IGraphics/IText.h"
#include "IGraphics/Controls/IVectorBase.h"

namespace Ardelon4Colors
{
using iplugin::igraphics::IColor;
// Base hues at a quarter alpha.
extern const IColor kGold;
extern const IColor kGreen;
extern const IColor kCyan;
extern const IColor kBlue;
extern const IColor kMagenta;
extern const IColor kRed;
extern const IColor kGray;
// Role colours.
extern const IColor kClrDyn;            // Dyn knob and fields
extern const IColor kClrSpeed;          // Speed section
extern const IColor kClrAM;             // amplitude modulation
extern const IColor kClrTime;           // envelope times
extern const IColor kClrFM;             // phase modulation
extern const IColor kClrAlert;          // alerts
extern const IColor kAccentBorder;      // frame of the active slot and of the open browser
extern const IColor kAccentBorderSolid; // frame of the current page's navigation button
extern const IColor kClrSelf;           // matrix diagonal: an oscillator modulating itself
extern const IColor kClrAmpNoLat;       // amplitude matrix cells above the diagonal
extern const IColor kClrAmpLat;         // amplitude matrix cells below the diagonal and in column "M"
extern const IColor kClrPhaseNoLat;     // phase matrix cells above the diagonal
extern const IColor kClrPhaseLat;       // phase matrix cells below the diagonal and in column "M"
} // namespace Ardelon4Colors

// The editor's geometry, in points.
namespace Ardelon4Layout
{
extern const iplugin::igraphics::IRECT b; // editor bounds (0, 0, 800, 600); the overlay panes cover it
constexpr float cx = 400.f;               // horizontal origin of every layout column
constexpr float cy = 300.f;               // vertical origin of the rows
constexpr float yr0 = -279.f;             // title row
constexpr float yr1 = -258.f;             // read by nothing
constexpr float yr2 = -231.f;             // top bar, page titles
constexpr float yr3 = -189.f;             // first knob row of the oscillator and setup pages
constexpr float yr4 = -147.f;             // main page "Root" menu, second knob row of the oscillator page
constexpr float yr5 = -105.f;             // oscillator page curve caption
constexpr float yr6 = -63.f;              // setup page pitch-bend row, Speed page text labels
constexpr float yr7 = -6.f;               // main page large knobs, wave top menu
constexpr float yr8 = 36.f;               // centre of the oscillator and Speed pages' editor area, first wave list
constexpr float yr9 = 78.f;               // second wave list, date and place fields, "Max Voices", "Glide"

// The rectangle of a control centred at (cx + dx, cy + dy) of w x h points.
inline iplugin::igraphics::IRECT PlaceRect(float dx, float dy, float w, float h)
{
  return iplugin::igraphics::IRECT(cx + dx - w / 2.f, cy + dy - h / 2.f, cx + dx + w / 2.f, cy + dy + h / 2.f);
}
} // namespace Ardelon4Layout

// The styles one layout run builds: the base vector style, its variants and the text styles.
struct EditorStyles
{
  using IColor = iplugin::igraphics::IColor;
  using IText = iplugin::igraphics::IText;
  using IVStyle = iplugin::igraphics::IVStyle;

  // Golds derived at every layout run.
  IColor paneGold;  // every text style, the set-up panes
  IColor frameGold; // frames of the base style
  IColor extraGold; // X1 of the base style

  IVStyle base;       // also the button style
  IVStyle plainKnob;  // strip sliders
  IVStyle menu;       // "Root", "Tuning", "Silent" menu buttons
  IVStyle viewButton; // oscillator and Speed page view buttons
  IVStyle bare;       // envelope sliders and small toggles: no label, no value
  IVStyle smallLabel; // wave loader and arrow buttons
  IVStyle matrixMaster;
  IVStyle ampDyn;
  IVStyle phaseDyn;
  IVStyle brake;
  IVStyle tab; // "Oversample" and "Max Voices" switches

  IText title;
  IText large;
  IText medium;
  IText small;
  IText tiny;
  IText whiteKey;
  IText blackKey;

  const IVStyle& Button() const { return base; }
  // The knob style in a role colour: label at the top, foreground and frame in the colour.
  IVStyle Knob(const IColor& role) const;
};

// Builds the styles from the palette; the same values at every call.
EditorStyles MakeEditorStyles();
