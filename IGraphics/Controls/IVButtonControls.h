// The stock vector push button, switch, toggle and tab switch.
//
// Each combines a control base (IControlBases.h) for its mouse rules with IVectorBase for its look: the base
// decides what a click does to the value, the vector base lays out label, widget and value and paints the
// pressable shape. The button is pressed while its value is not 0, that is from the click until its action's
// animation ends; the switch looks pressed while the mouse holds it; the toggle while its value is above one half;
// the tab switch shows its selected tab pressed. Switches and tab switches linked to a parameter take their state
// count, label and texts from it when attached. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "IGraphics/Controls/IControlBases.h"
#include "IGraphics/Controls/IVectorBase.h"
#include "IGraphics/IControlActions.h"

namespace iplugin::igraphics
{

// A momentary button: value 1 from the click until its action's animation ends.
class IVButtonControl : public IButtonControlBase, public IVectorBase
{
public:
  IVButtonControl(const IRECT& bounds, ControlActionFunc actionFunc = SplashClickActionFunc, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool labelInButton = true, bool valueInButton = true,
                  EVShape shape = EVShape::Rectangle);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnResize() override;
  // Only the widget takes clicks, not the label or the value text around it.
  bool IsHit(float x, float y) const override;
};

// A switch of two or more states that shows the linked parameter's display text as its value.
class IVSwitchControl : public ISwitchControlBase, public IVectorBase
{
public:
  IVSwitchControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool valueInButton = false);
  // Unlinked, with its own action and state count.
  IVSwitchControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, int numStates = 2, bool valueInButton = false);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnInit() override;
  void OnResize() override;
  void OnMouseOut() override;
  bool IsHit(float x, float y) const override;
  // Every slot, whatever valIdx; the value text follows the parameter.
  void SetDirty(bool triggerAction, int valIdx = -1) override;
};

// A two-state switch that shows its own off and on texts inside the widget instead of the parameter's.
class IVToggleControl : public IVSwitchControl
{
public:
  IVToggleControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, const char* offText = "", const char* onText = "");
  IVToggleControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, const char* offText = "", const char* onText = "",
                  bool initialState = false);

  // Pressed while the value is above one half.
  void DrawWidget(IGraphics& g) override;
  // The on text above one half, else the off text.
  void DrawValue(IGraphics& g, bool mouseOver) override;

  const char* GetOffText() const { return mOffText.c_str(); }
  const char* GetOnText() const { return mOnText.c_str(); }

protected:
  std::string mOffText;
  std::string mOnText;
};

// Where a tab lies in its row or column, for the corners it rounds.
enum class ETabSegment
{
  Start = 0,
  Mid,
  End // also a single tab
};

// A row or column of tabs, one per state; a click selects the tab under it.
class IVTabSwitchControl : public ISwitchControlBase, public IVectorBase
{
public:
  // One tab per option; with none, a linked control takes its tabs and texts from the parameter when attached.
  IVTabSwitchControl(const IRECT& bounds, int paramIdx = kNoParameter, const std::vector<const char*>& options = {},
                     const char* label = "", const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Rectangle,
                     EDirection direction = EDirection::Horizontal);
  IVTabSwitchControl(const IRECT& bounds, ControlActionFunc actionFunc, const std::vector<const char*>& options,
                     const char* label = "", const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Rectangle,
                     EDirection direction = EDirection::Horizontal);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnInit() override;
  void OnResize() override;
  // Selects the tab under the point; a disabled tab too (its flag changes only its look).
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  // Only the tabs take clicks.
  bool IsHit(float x, float y) const override;

  virtual void DrawButton(IGraphics& g, const IRECT& r, bool pressed, bool mouseOver, ETabSegment segment,
                          bool disabled);
  virtual void DrawButtonText(IGraphics& g, const IRECT& r, bool pressed, bool mouseOver, ETabSegment segment,
                              bool disabled, const char* text);
  // The first tab containing the point, or -1.
  virtual int GetButtonForPoint(float x, float y) const;

  // The index the value selects (nearest state).
  int GetSelectedIdx() const;
  // The selected tab's text; empty when it has none.
  const char* GetSelectedLabelStr() const;
  int GetMouseOverButton() const { return mMouseOverButton; }
  int NTabs() const { return static_cast<int>(mButtons.size()); }
  // Tab idx's rectangle; empty for a tab the switch does not have.
  IRECT GetTabRECT(int idx) const;
  // Tab idx's text; empty for a tab without one.
  const char* GetTabLabel(int idx) const;

protected:
  int mMouseOverButton = -1;
  std::vector<IRECT> mButtons;
  std::vector<std::string> mTabLabels;
  EDirection mDirection;
};

} // namespace iplugin::igraphics
