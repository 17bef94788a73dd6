// The controls along the top of the editor: the title that opens the maker's page, the page navigation button,
// the "Load" button of the preset browser and the three sound slot buttons.
//
// Every button is a vector push button with its label inside, kept momentary: a left click runs its action, which
// ends by setting the button back to 0. What a button shows beyond that (the shown page's button pressed, the
// active slot and the open browser framed) is read from the instrument at every draw, so the buttons hold no state
// of their own. A right click opens the button's own menu, built once at construction. The menus carry no
// selection function: their answer is handled in OnPopupMenuSelection, which the graphics object calls exactly
// once per menu on every platform (with null when the menu was dismissed), whereas only some platforms run a
// menu's own function. Main thread only.
#pragma once

#include <string>

#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/IPopupMenu.h"

class Ardelon4;

// The editor's title: a text that opens the maker's web page when clicked, with the hand cursor over it.
class TitleLinkControl : public iplugin::igraphics::ITextControl
{
public:
  // Unlike a plain text, it takes the mouse. An empty address opens nothing.
  TitleLinkControl(const iplugin::igraphics::IRECT& bounds, const char* text, const char* url,
                   const iplugin::igraphics::IText& style, const iplugin::igraphics::IColor& bgColor);
  ~TitleLinkControl() override = default;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;

  const std::string& Url() const { return mUrl; }

private:
  std::string mUrl;
};

// A button that shows one page group, drawn pressed and framed while that page is shown. With toggle on, a click
// on the shown page goes back to the main page. An oscillator's button (osc 0..5) or the Speed section's (6 and
// up) carries the navigation menu on its right click; with a negative osc there is no menu and a right click is
// a click.
class PageNavButton : public iplugin::igraphics::IVButtonControl
{
public:
  PageNavButton(const iplugin::igraphics::IRECT& bounds, const char* group, const char* label, Ardelon4* plug,
                const iplugin::igraphics::IVStyle& style, int osc, bool toggle);
  ~PageNavButton() override = default;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  const char* Group() const { return mGroup; }
  int Osc() const { return mOsc; }
  bool Toggles() const { return mToggle; }
  const iplugin::igraphics::IPopupMenu& Menu() const { return mMenu; }

private:
  bool GroupIsShown() const;

  const char* mGroup; // not owned: a page name that outlives the editor
  Ardelon4* mPlug;
  int mOsc;
  bool mToggle;
  iplugin::igraphics::IPopupMenu mMenu;
};

// "Load": opens the preset browser (converting DX7 banks first) or closes it; framed while it is open. Its menu
// reveals the current preset in the desktop's file browser.
class LoadButton : public iplugin::igraphics::IVButtonControl
{
public:
  LoadButton(const iplugin::igraphics::IRECT& bounds, Ardelon4* plug, const iplugin::igraphics::IVStyle& style);
  ~LoadButton() override = default;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  const iplugin::igraphics::IPopupMenu& Menu() const { return mMenu; }

private:
  Ardelon4* mPlug;
  iplugin::igraphics::IPopupMenu mMenu;
};

// One of the sound slots "A", "B", "C" (slot 0..2): a click makes it the live sound; framed while it is. Its menu
// copies the whole slot record to the slot clipboard or pastes the clipboard over it.
class SlotButton : public iplugin::igraphics::IVButtonControl
{
public:
  SlotButton(const iplugin::igraphics::IRECT& bounds, const char* label, int slot, Ardelon4* plug,
             const iplugin::igraphics::IVStyle& style);
  ~SlotButton() override = default;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  int Slot() const { return mSlot; }
  const iplugin::igraphics::IPopupMenu& Menu() const { return mMenu; }

private:
  int mSlot;
  Ardelon4* mPlug;
  iplugin::igraphics::IPopupMenu mMenu;
};
