// A caption that shows an oscillator's enumerated Space parameter (Mode, Planet, Mod, Curve) and offers its
// values in a menu, with the values that do not apply to the current table greyed out or left out.
//
// The caption is bound to no control slot: it reads the parameter at every draw and writes it through the
// plug-in's parameter road, so the instrument requests the matching space table as for any other change. Which
// values apply now is asked of the mask function at every click and again when a choice comes back. Main thread.
#pragma once

#include <functional>
#include <vector>

#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/IPopupMenu.h"

class Ardelon4;

class SpaceEnumCaption : public iplugin::igraphics::ITextControl
{
public:
  // Bit v of the result: value v is unavailable now.
  using UnavailableMask = std::function<unsigned()>;

  // hideUnavailable: unavailable values are left out of the menu instead of being listed disabled. An empty mask
  // makes every value available.
  SpaceEnumCaption(const iplugin::igraphics::IRECT& bounds, int paramIdx, Ardelon4& owner,
                   const iplugin::igraphics::IText& style, UnavailableMask mask, bool hideUnavailable);

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  int ParamIdx() const { return mParam; }
  // The parameter's display text for its current value, as drawn.
  const char* CurrentText() const;
  // The menu of the last click and the parameter value of each of its items.
  const iplugin::igraphics::IPopupMenu& Menu() const { return mMenu; }
  const std::vector<int>& ItemValues() const { return mItemValues; }

private:
  unsigned Mask() const { return mMask ? mMask() : 0u; }
  int CurrentValue() const;

  bool mHideUnavailable;
  std::vector<int> mItemValues;
  int mParam;
  Ardelon4& mOwner;
  UnavailableMask mMask;
  iplugin::igraphics::IPopupMenu mMenu;
};
