// The small controls of the oscillator, matrix and Speed pages: the oscillator title with its mode menu, the
// ratio readout, the one-line field dragged like a knob, and the view buttons of the oscillator and Speed pages.
//
// None keeps a copy of what it shows: each reads the instrument's parameters and page views when it draws, so a
// preset load or a slot recall shows at the next frame. The view buttons do not run the stock button behaviour;
// they ask the instrument to change its view, which files the change into the sound and refreshes the page.
// Main thread only.
#pragma once

#include <string>

#include "IGraphics/Controls/IControlBases.h"
#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/IPopupMenu.h"
#include "instrument/editor/Ardelon4Editor.h"

class Ardelon4;

// An oscillator page's title: "Oscillator 2 ▾", "Osc 2 Fix ▾", "LFO 5 ▾" or "Osc 2 Off ▾" by the oscillator's
// state. A click with either button opens the menu that switches the oscillator between oscillator, fixed
// frequency, LFO (oscillators 4 to 6 only) and off.
class OscTitleToggle : public iplugin::igraphics::ITextControl, public IOscTitleRole
{
public:
  OscTitleToggle(const iplugin::igraphics::IRECT& bounds, int osc, Ardelon4* plug,
                 const iplugin::igraphics::IText& text, bool lfoAllowed);
  ~OscTitleToggle() override = default;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  // The menu's answer: the chosen mode goes to the instrument.
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // The title the oscillator's state gives now.
  std::string Title() const;
  iplugin::igraphics::IPopupMenu& Menu() { return mMenu; }

private:
  int mOsc;
  Ardelon4* mPlug;
  bool mLfoAllowed;
  iplugin::igraphics::IPopupMenu mMenu;
};

// An oscillator's frequency ratio ("3/2", "5", "0.17"; for an LFO in cycles per beat) or, at a fixed frequency, the
// frequency the voices play, detune included ("316Hz", "1.00k").
class RatioReadout : public iplugin::igraphics::ITextControl
{
public:
  RatioReadout(const iplugin::igraphics::IRECT& bounds, int osc, Ardelon4* plug, const iplugin::igraphics::IText& text);
  ~RatioReadout() override = default;

  void Draw(iplugin::igraphics::IGraphics& g) override;
  std::string Reading() const;

private:
  int mOsc;
  Ardelon4* mPlug;
};

// A one-line field that shows its name, or its value while the mouse is over it or drags it, and is dragged up and
// down like a knob. Where the press lands sets the drag's fineness: at the left end the given gearing, towards the
// right end up to 40 times finer. A double click returns the parameter to its default.
class CompactControl : public iplugin::igraphics::IKnobControlBase
{
public:
  CompactControl(const iplugin::igraphics::IRECT& bounds, int paramIdx, const char* name,
                 const iplugin::igraphics::IVStyle& style, double gearing);
  ~CompactControl() override = default;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // What Draw shows now: the name, or the value with its unit.
  std::string ShownText() const;
  const std::string& Name() const { return mName; }
  const iplugin::igraphics::IVStyle& Style() const { return mStyle; }
  double BaseGearing() const { return mBaseGearing; }

private:
  iplugin::igraphics::IVStyle mStyle;
  std::string mName;
  double mBaseGearing;
};

// One of the three view buttons of oscillator page osc: view 0 envelope ("ADSR"), 1 the wave view ("Table",
// "Morph" or "Space"), 2 key scaling ("KeyS"). The selected view is drawn pressed with an accent frame.
class OscPageViewButton : public iplugin::igraphics::IVButtonControl, public IPageViewLabel
{
public:
  OscPageViewButton(const iplugin::igraphics::IRECT& bounds, int osc, int view, const char* label, Ardelon4* plug,
                    const iplugin::igraphics::IVStyle& style);
  ~OscPageViewButton() override = default;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;
  void SetViewLabel(const char* label) override;

  int Osc() const { return mOsc; }
  int View() const { return mView; }
  bool Selected() const;

private:
  int mOsc;
  int mView;
  Ardelon4* mPlug;
};

// One of the Speed page's two view buttons: view 0 envelope ("ADSR"), 1 modulation ("Mods").
class SpeedViewButton : public iplugin::igraphics::IVButtonControl
{
public:
  SpeedViewButton(const iplugin::igraphics::IRECT& bounds, int view, const char* label, Ardelon4* plug,
                  const iplugin::igraphics::IVStyle& style);
  ~SpeedViewButton() override = default;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  int View() const { return mView; }
  bool Selected() const;

private:
  int mView;
  Ardelon4* mPlug;
};
