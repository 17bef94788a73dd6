// The vector label, the slide switch whose handle glides between its state cells, and the radio buttons.
//
// The label is a text control painted in the vector style: background, optional drop shadow, text and frame.
// The slide switch is a vector switch whose widget is a track cut into one cell per state; a click advances the
// state like any switch, and its action starts a 100 ms animation in which the handle moves from the old cell to
// the new one. While it slides the rectangles are left alone, so a value that arrives meanwhile is drawn when the
// slide ends. The radio buttons are a tab switch drawn as a column or row of small pressable buttons, each with
// its option text beside it. Main thread only.
#pragma once

#include <vector>

#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/Controls/IVButtonControls.h"

namespace iplugin::igraphics
{

// A text in the style's value text over the style's background, with an optional shadow and frame.
class IVLabelControl : public ITextControl, public IVectorBase
{
public:
  IVLabelControl(const IRECT& bounds, const char* label, const IVStyle& style = DEFAULT_STYLE);

  void Draw(IGraphics& g) override;
};

// A switch of n states whose handle slides to the next state's cell when clicked.
class IVSlideSwitchControl : public IVSwitchControl
{
public:
  // How long a slide takes.
  static constexpr double kSlideMs = 100.0;

  IVSlideSwitchControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                       const IVStyle& style = DEFAULT_STYLE, bool valueInButton = false,
                       EDirection direction = EDirection::Horizontal);
  // Unlinked; actionFunc runs when a slide has finished. initialState is a state index: it becomes the value
  // initialState / (numStates - 1), limited to 0..1.
  IVSlideSwitchControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label = "",
                       const IVStyle& style = DEFAULT_STYLE, bool valueInButton = false,
                       EDirection direction = EDirection::Horizontal, int numStates = 2, int initialState = 0);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnResize() override;
  void OnEndAnimation() override;
  // Every slot, whatever valIdx; outside a slide the handle moves to the value's cell at once.
  void SetDirty(bool triggerAction, int valIdx = -1) override;

  virtual void DrawHandle(IGraphics& g, const IRECT& r);
  virtual void DrawTrack(IGraphics& g, const IRECT& r);

  // Start and handle on the current state's cell, end on the next state's.
  void UpdateRects();

  const IRECT& GetStartRect() const { return mStartRect; }
  const IRECT& GetEndRect() const { return mEndRect; }
  const IRECT& GetHandleRect() const { return mHandleBounds; }

protected:
  IRECT mStartRect;
  IRECT mEndRect;
  IRECT mHandleBounds;
  EDirection mDirection;

private:
  // The cell of state k inside the widget.
  IRECT StateCell(int k, int numStates) const;
  static void StartSlide(IControl* control);
  static void Slide(IControl* control);
};

// A tab switch drawn as a list of option buttons, each followed by its text.
class IVRadioButtonControl : public IVTabSwitchControl
{
public:
  IVRadioButtonControl(const IRECT& bounds, int paramIdx = kNoParameter, const std::vector<const char*>& options = {},
                       const char* label = "", const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Ellipse,
                       EDirection direction = EDirection::Vertical, float buttonSize = 10.0f);
  IVRadioButtonControl(const IRECT& bounds, ControlActionFunc actionFunc, const std::vector<const char*>& options,
                       const char* label = "", const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Ellipse,
                       EDirection direction = EDirection::Vertical, float buttonSize = 10.0f);

  void DrawWidget(IGraphics& g) override;
  // With the button area only, the strip that holds the button; else the whole option cell.
  int GetButtonForPoint(float x, float y) const override;

  void SetButtonAreaOnly(bool only) { mOnlyButtonsRespondToMouse = only; }
  float GetButtonAreaWidth() const { return mButtonAreaWidth; }

protected:
  float mButtonSize;
  float mButtonAreaWidth; // points: three button sides at the left of each option cell
  bool mOnlyButtonsRespondToMouse = false;

private:
  void AlignTextsLeft();
};

} // namespace iplugin::igraphics
