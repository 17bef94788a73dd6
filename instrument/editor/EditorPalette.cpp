// The editor's palette and geometry constants, and the styles a layout run builds from them.
#include "instrument/editor/EditorPalette.h"

using iplugin::igraphics::ETextAlignH;
using iplugin::igraphics::ETextAlignV;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IText;
using iplugin::igraphics::IVStyle;

// Defined in the order the roles depend on: the role colours copy base colours initialised above them in this
// unit, so their dynamic initialisation sees the computed values.
namespace Ardelon4Colors
{
const IColor kGold = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.25f);
const IColor kGreen = IColor::FromHSLA(0.287f, 0.5f, 0.5f, 0.25f);
const IColor kCyan = IColor::FromHSLA(0.453f, 0.5f, 0.5f, 0.25f);
const IColor kBlue = IColor::FromHSLA(0.62f, 0.5f, 0.5f, 0.25f);
const IColor kMagenta = IColor::FromHSLA(0.787f, 0.5f, 0.5f, 0.25f);
const IColor kRed = IColor::FromHSLA(0.953f, 0.5f, 0.5f, 0.25f);
const IColor kGray(123, 140, 140, 140);
const IColor kClrDyn = kGold;
const IColor kClrSpeed = kGreen;
const IColor kClrAM = kCyan;
const IColor kClrTime = kBlue;
const IColor kClrFM = kMagenta;
const IColor kClrAlert = kRed;
const IColor kAccentBorder = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.49019608f); // alpha 125/255
const IColor kAccentBorderSolid = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 1.0f);
const IColor kClrSelf = kRed;
const IColor kClrAmpNoLat = kCyan;
const IColor kClrAmpLat = IColor::FromHSLA(0.453f, 0.18f, 0.4f, 0.4f);
const IColor kClrPhaseNoLat = kMagenta;
const IColor kClrPhaseLat = IColor::FromHSLA(0.787f, 0.18f, 0.4f, 0.4f);
} // namespace Ardelon4Colors

namespace Ardelon4Layout
{
const iplugin::igraphics::IRECT b(0.f, 0.f, 800.f, 600.f);
}

namespace
{
// A text style of the editor: text-entry colours, angle 0 and centring as every editor text has them.
IText EditorText(const char* font, float size, const IColor& color, ETextAlignV valign = ETextAlignV::Middle)
{
  return IText(size, color, font, ETextAlignH::Centre, valign, 0.f, iplugin::igraphics::DEFAULT_TEXTENTRY_BGCOLOR,
               iplugin::igraphics::DEFAULT_TEXTENTRY_FGCOLOR);
}

IVStyle With(IVStyle s, float labelSize, ETextAlignV labelAlign)
{
  s.labelText.size = labelSize;
  s.labelText.valign = labelAlign;
  return s;
}

IVStyle WithValue(IVStyle s, float valueSize, ETextAlignV valueAlign)
{
  s.valueText.size = valueSize;
  s.valueText.valign = valueAlign;
  return s;
}
} // namespace

IVStyle EditorStyles::Knob(const IColor& role) const
{
  IVStyle s = With(base, base.labelText.size, ETextAlignV::Top);
  s.colorSpec.mColors[iplugin::igraphics::kFG] = role;
  s.colorSpec.mColors[iplugin::igraphics::kFR] = role;
  return s;
}

EditorStyles MakeEditorStyles()
{
  using namespace iplugin::igraphics;
  EditorStyles st;
  st.paneGold = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.88f);
  st.frameGold = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.5f);
  st.extraGold = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.75f);

  IVStyle& s = st.base;
  s.hideCursor = true;
  s.showLabel = true;
  s.showValue = true;
  s.drawFrame = true;
  s.drawShadows = false;
  s.emboss = false;
  s.roundness = 0.2f;
  s.frameThickness = 1.f;
  s.shadowOffset = 0.5f;
  s.widgetFraction = 1.f;
  s.angle = 0.f;
  // FG carries a blue of 3 at alpha 0: fully transparent, as the bodies of the editor's widgets are.
  const IColor colors[kNumVColors] = {IColor(0, 0, 0, 0), IColor(0, 0, 0, 3),        IColor(40, 0, 0, 0),
                                      st.frameGold,       IColor(30, 255, 255, 255), DEFAULT_SHCOLOR,
                                      st.extraGold,       DEFAULT_X2COLOR,           DEFAULT_X3COLOR};
  for (int i = 0; i < kNumVColors; ++i) s.colorSpec.mColors[i] = colors[i];
  s.labelText = EditorText("Roboto-Regular", 10.f, st.paneGold);
  s.valueText = EditorText("Roboto-Regular", 10.f, COLOR_WHITE, ETextAlignV::Top);

  st.plainKnob = With(s, 10.f, ETextAlignV::Top);
  st.menu = WithValue(st.plainKnob, 12.f, ETextAlignV::Middle);
  st.viewButton = With(s, 11.f, ETextAlignV::Middle);
  st.bare = st.plainKnob;
  st.bare.showLabel = false;
  st.bare.showValue = false;
  st.smallLabel = With(s, 9.f, ETextAlignV::Middle);
  st.matrixMaster = WithValue(With(s, 18.f, ETextAlignV::Middle), 18.f, ETextAlignV::Middle);
  st.ampDyn = WithValue(With(s, 12.f, ETextAlignV::Middle), 18.f, ETextAlignV::Middle);
  st.phaseDyn = WithValue(With(s, 12.f, ETextAlignV::Middle), 12.f, ETextAlignV::Middle);
  st.brake = WithValue(st.plainKnob, 9.f, ETextAlignV::Middle);
  st.brake.showLabel = false;
  st.brake.valueText.fgColor = st.paneGold;
  st.tab = WithValue(st.plainKnob, 11.f, ETextAlignV::Middle);
  // The chosen segment of a switch is filled with the frame gold: the pressed shade alone is too faint on the
  // dark background to tell which one is chosen.
  st.tab.colorSpec.mColors[kPR] = st.frameGold;

  st.title = EditorText("Roboto-Bold", 20.f, st.paneGold);
  st.large = EditorText("Roboto-Regular", 18.f, st.paneGold);
  st.medium = EditorText("Roboto-Regular", 14.f, st.paneGold);
  st.small = EditorText("Roboto-Regular", 12.f, st.paneGold);
  st.tiny = EditorText("Roboto-Regular", 10.f, st.paneGold);
  st.whiteKey = EditorText("Roboto-Regular", 10.f, COLOR_BLACK);
  st.blackKey = EditorText("Roboto-Regular", 10.f, COLOR_WHITE);
  return st;
}
