// IVMenuButtonControl: a push button that shows a parameter's current display text and offers its values in a
// menu when clicked.
//
// The control is a container linked to the parameter; it draws nothing itself. When attached it makes one inner
// IVButtonControl over its whole rectangle, which shows the text and takes the click: the button's splash runs,
// and when it ends the button asks the container to prompt, so an enumerated parameter's values open as a menu
// under the button (any other parameter gets a text entry there). The answer comes back to the container, which
// sets the value, sends it to the plug-in and refreshes the button's text; a value from the plug-in refreshes the
// text too. The graphics object owns the inner button like every attached control. Main thread only.
#pragma once

#include "IGraphics/Controls/IContainerControls.h"
#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/Controls/IVectorBase.h"

namespace iplugin::igraphics
{

class IVMenuButtonControl : public IContainerBase, public IVectorBase
{
public:
  // label: shown by the inner button; style and shape: the button's look (its value text centred vertically).
  IVMenuButtonControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                      EVShape shape = EVShape::Rectangle);

  // The chosen item's text shows at once; the value is set only when it differs. Nothing for a dismissed menu.
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override;
  // The button's text is refreshed whether or not the value changed.
  void SetValueFromDelegate(double value, int valIdx = 0) override;
  // A different value is stored and sent, and the button shows its text; an equal one changes nothing.
  void SetValueFromUserInput(double value, int valIdx = 0) override;
  // The button takes the same style with its value text centred vertically.
  void SetStyle(const IVStyle& style) override;

  // The inner button while it is attached as this container's child, else null.
  IVButtonControl* GetButton() const;

private:
  // The button shows text, redraws and hears of its new look.
  void ShowText(const char* text);
  // The button shows the parameter's display text with its unit; an unlinked container shows nothing.
  void ShowParamText();

  IVButtonControl* mButton = nullptr;
};

} // namespace iplugin::igraphics
