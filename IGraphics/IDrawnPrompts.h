// IDrawnPopupMenu, IDrawnTextEntry, IDrawnBubble: what the graphics object asks of a drawn popup menu or drawn text
// entry attached in place of the platform's own menu and text field, and of a value bubble.
//
// A control attached as the graphics object's popup-menu or text-entry control, or as a bubble, implements one of
// these besides IControl; the graphics object finds it through them. While the menu is expanded or the entry is
// editing, every pointer event goes to it, and it answers through SetControlValueAfterPopupMenu or
// SetControlValueAfterTextEdit.
#pragma once

#include <cstdint>

#include "IGraphics/IGraphicsConstants.h"

namespace iplugin::igraphics
{

class IControl;
class IPopupMenu;
struct IRECT;
struct IText;

class IDrawnPopupMenu
{
public:
  virtual ~IDrawnPopupMenu() = default;
  // Shows menu over bounds; the answer comes later.
  virtual void CreatePopupMenu(IPopupMenu& menu, const IRECT& bounds) = 0;
  virtual bool GetExpanded() const = 0;
  // Whether a menu is shown or still fading out: a new request is refused meanwhile.
  virtual bool GetBusy() const = 0;
  // Whether the menu on screen, or fading, is menu or one of its submenus.
  virtual bool ShowsMenu(const IPopupMenu& menu) const = 0;
  // The menu shown is going away: drop every reference to it and hide at once, with no answer.
  virtual void ForgetMenu() = 0;
};

class IDrawnTextEntry
{
public:
  virtual ~IDrawnTextEntry() = default;
  // Starts editing str (at most length characters) over bounds in the style text; paramIdx -1 for free text.
  virtual void CreateTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length, const char* str) = 0;
  virtual bool GetEditing() const = 0;
};

class IDrawnBubble
{
public:
  virtual ~IDrawnBubble() = default;
  // Shows text beside (x, y) of caller (to its right, or above it for Vertical), at least minimumContentBounds
  // large; caller is only compared, never used.
  virtual void ShowBubble(IControl* caller, float x, float y, const char* text, EDirection direction,
                          IRECT minimumContentBounds, uint64_t touchID = 0) = 0;
};

} // namespace iplugin::igraphics
