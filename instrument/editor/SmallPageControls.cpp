// The oscillator title, ratio readout, compact field and page view buttons of the oscillator, matrix and Speed
// pages.
#include "instrument/editor/SmallPageControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/EditorPalette.h"
#include "instrument/editor/NavContextMenu.h"
#include "instrument/sound/Ardelon4ParamConvert.h"

using iplugin::IParam;
using iplugin::igraphics::EVShape;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IKnobControlBase;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IPopupMenu;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::IText;
using iplugin::igraphics::ITextControl;
using iplugin::igraphics::IVButtonControl;
using iplugin::igraphics::IVStyle;

namespace
{
constexpr int kTextBufferSize = 32;               // bytes, the title and the readout alike
constexpr const char* kMenuMark = "\xE2\x96\xBE"; // U+25BE: the title opens a menu
constexpr double kFinestDragFactor = 40.0;        // a press at the right end drags this much finer
constexpr float kSelectedFrameInsets[] = {1.f, 2.f};

bool ValidOsc(int osc)
{
  return static_cast<unsigned>(osc) < static_cast<unsigned>(Ardelon4::kNumOscs);
}

double Value(const Ardelon4* plug, int idx)
{
  const IParam* param = plug ? plug->GetParam(idx) : nullptr;
  return param ? param->Value() : 0.0;
}

bool On(const Ardelon4* plug, int idx)
{
  return Value(plug, idx) >= 0.5;
}

// A view button draws pressed with a two-point accent frame while its view is the one shown.
void DrawViewButton(IVButtonControl& button, IGraphics& g, bool selected)
{
  button.SetValue(selected ? 1.0 : 0.0);
  button.IVButtonControl::Draw(g);
  if (!selected) return;
  for (float inset : kSelectedFrameInsets)
    g.DrawRect(Ardelon4Colors::kAccentBorderSolid, button.GetRECT().GetPadded(-inset));
}

void NoAction(IControl*) {}
} // namespace

// --- OscTitleToggle ---

OscTitleToggle::OscTitleToggle(const IRECT& bounds, int osc, Ardelon4* plug, const IText& text, bool lfoAllowed)
    : ITextControl(bounds, "", text, iplugin::igraphics::DEFAULT_BGCOLOR, false), mOsc(osc), mPlug(plug),
      mLfoAllowed(lfoAllowed)
{
  // A text control ignores the mouse; the title opens its menu.
  SetIgnoreMouse(false);
  mMenu.AddItem("Osc");
  mMenu.AddItem("Fix");
  if (lfoAllowed) mMenu.AddItem("LFO");
  mMenu.AddItem("Off");
}

void OscTitleToggle::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, IRECT(x, y, x, y), 0);
}

void OscTitleToggle::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  // Every way a menu is answered (the platform's, the drawn one, the prompt service) ends here, once; the menu
  // carries no selection function, which only some of them would run.
  ApplyNavContextSelection(menu, mOsc, mPlug);
}

std::string OscTitleToggle::Title() const
{
  char buffer[kTextBufferSize];
  const int n = mOsc + 1;
  if (!On(mPlug, OscParam(mOsc, kOscOn)))
    std::snprintf(buffer, sizeof buffer, "Osc %d Off %s", n, kMenuMark);
  else if (mLfoAllowed && On(mPlug, OscParam(mOsc, kOscIsLFO)))
    std::snprintf(buffer, sizeof buffer, "LFO %d %s", n, kMenuMark);
  else if (On(mPlug, OscParam(mOsc, kOscFixed)))
    std::snprintf(buffer, sizeof buffer, "Osc %d Fix %s", n, kMenuMark);
  else
    std::snprintf(buffer, sizeof buffer, "Oscillator %d %s", n, kMenuMark);
  return buffer;
}

void OscTitleToggle::Draw(IGraphics& g)
{
  SetStr(Title().c_str());
  ITextControl::Draw(g);
}

// --- RatioReadout ---

RatioReadout::RatioReadout(const IRECT& bounds, int osc, Ardelon4* plug, const IText& text)
    : ITextControl(bounds, "", text, iplugin::igraphics::DEFAULT_BGCOLOR, false), mOsc(osc), mPlug(plug)
{
}

std::string RatioReadout::Reading() const
{
  char buffer[kTextBufferSize];
  const int c = static_cast<int>(Value(mPlug, OscParam(mOsc, kOscCoarse)));
  const int d = static_cast<int>(Value(mPlug, OscParam(mOsc, kOscDenom)));
  const double f = Value(mPlug, OscParam(mOsc, kOscFine));
  // What the voices play: an LFO runs at its ratio in cycles per beat even when its fixed switch is on.
  if (On(mPlug, OscParam(mOsc, kOscFixed)) && !On(mPlug, OscParam(mOsc, kOscIsLFO)))
  {
    // A fixed frequency spans four decades: 1 Hz, 10 Hz, 100 Hz or 1 kHz from the coarse value, times the fine
    // value's hundredths of a decade, detuned by the "Fine" knob as the voices play it.
    const double hz = FixedFrequency(c, f, Value(mPlug, OscParam(mOsc, kOscDetune)));
    if (hz >= 1000.0)
      std::snprintf(buffer, sizeof buffer, "%.2fk", hz / 1000.0);
    else
      std::snprintf(buffer, sizeof buffer, "%.0fHz", hz);
  }
  else if (c == 0)
    // Coarse 0 stands for one half; the denominator is at least 1.
    std::snprintf(buffer, sizeof buffer, "%.2f", 0.5 / std::max(d, 1));
  else if (d == 1)
    std::snprintf(buffer, sizeof buffer, "%d", c);
  else
    std::snprintf(buffer, sizeof buffer, "%d/%d", c, d);
  return buffer;
}

void RatioReadout::Draw(IGraphics& g)
{
  SetStr(Reading().c_str());
  ITextControl::Draw(g);
}

// --- CompactControl ---

CompactControl::CompactControl(const IRECT& bounds, int paramIdx, const char* name, const IVStyle& style,
                               double gearing)
    : IKnobControlBase(bounds, paramIdx, iplugin::igraphics::EDirection::Vertical, gearing), mStyle(style),
      mName(name ? name : ""), mBaseGearing(gearing)
{
  mHideCursorOnDrag = true;
}

void CompactControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  const float width = mRect.R - mRect.L;
  const double t = width > 0.f ? std::clamp(static_cast<double>((x - mRect.L) / width), 0.0, 1.0) : 0.0;
  mGearing = mBaseGearing * std::pow(kFinestDragFactor, t);
  IKnobControlBase::OnMouseDown(x, y, mod);
}

void CompactControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  SetValueToDefault(GetValIdxForPos(x, y));
}

std::string CompactControl::ShownText() const
{
  if (!GetMouseIsOver() && !mMouseDown) return mName;
  const IParam* param = GetParam(0);
  if (!param) return std::string();
  KIT_String display;
  param->GetDisplayWithLabel(display, true);
  return display.Get();
}

void CompactControl::Draw(IGraphics& g)
{
  const bool value = GetMouseIsOver() || mMouseDown;
  const std::string text = ShownText();
  g.DrawText(value ? mStyle.valueText : mStyle.labelText, text.c_str(), mRect, &mBlend);
}

// --- OscPageViewButton ---

OscPageViewButton::OscPageViewButton(const IRECT& bounds, int osc, int view, const char* label, Ardelon4* plug,
                                     const IVStyle& style)
    : IVButtonControl(bounds, NoAction, label, style, true, false, EVShape::Rectangle), mOsc(osc), mView(view),
      mPlug(plug)
{
}

bool OscPageViewButton::Selected() const
{
  return mPlug && mPlug->GetOscPageView(mOsc) == mView;
}

void OscPageViewButton::OnMouseDown(float, float, const IMouseMod&)
{
  // No press animation and no action: the instrument turns a wave view of a Sine oscillator into the envelope
  // view, files a changed view into the sound and shows it.
  if (mPlug && ValidOsc(mOsc) && mView >= 0 && mView < kNumOscPageViews) mPlug->SetOscPageView(mOsc, mView);
}

void OscPageViewButton::Draw(IGraphics& g)
{
  DrawViewButton(*this, g, Selected());
}

void OscPageViewButton::SetViewLabel(const char* label)
{
  SetLabelString(label);
  SetDirty(false);
}

// --- SpeedViewButton ---

SpeedViewButton::SpeedViewButton(const IRECT& bounds, int view, const char* label, Ardelon4* plug, const IVStyle& style)
    : IVButtonControl(bounds, NoAction, label, style, true, false, EVShape::Rectangle), mView(view), mPlug(plug)
{
}

bool SpeedViewButton::Selected() const
{
  return mPlug && mPlug->SpeedPageView() == mView;
}

void SpeedViewButton::OnMouseDown(float, float, const IMouseMod&)
{
  // The instrument ignores a view it does not know and the view already shown.
  if (mPlug) mPlug->SetSpeedPageView(mView);
}

void SpeedViewButton::Draw(IGraphics& g)
{
  DrawViewButton(*this, g, Selected());
}
