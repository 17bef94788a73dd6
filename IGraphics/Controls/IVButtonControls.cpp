// The vector push button, switch, toggle and tab switch: their layout, looks and clicks.
#include "IGraphics/Controls/IVButtonControls.h"

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

namespace
{
// The style with its value text centred in the middle of its rectangle, for texts drawn inside a widget.
IVStyle WithValueInMiddle(IVStyle style)
{
  // The style arrives by value, so the caller's copy keeps its alignment. The horizontal alignment
  // is left as the caller chose it.
  style.valueText.valign = ETextAlignV::Middle;
  return style;
}
} // namespace

// --- IVButtonControl ---

IVButtonControl::IVButtonControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label,
                                 const IVStyle& style, bool labelInButton, bool valueInButton, EVShape shape)
    : IButtonControlBase(bounds, std::move(actionFunc)), IVectorBase(style, labelInButton, valueInButton)
{
  mText = style.valueText;
  mShape = shape;
  BindControl(this, label);
}

void IVButtonControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  // The widget is painted before the label and value because both may lie inside it, and the shape
  // would otherwise cover the text.
  DrawWidget(g);
  DrawLabel(g);
  DrawValue(g, false);
}

void IVButtonControl::DrawWidget(IGraphics& g)
{
  DrawPressableShape(g, mShape, mWidgetBounds, GetValue(0) != 0.0, mMouseIsOver, IsDisabled());
}

void IVButtonControl::OnResize()
{
  // MakeRects divides mRect into the label, widget and value areas. Drawing and IsHit read those
  // areas, so they must be laid out again whenever mRect changes.
  SetTargetRECT(MakeRects(mRect, true));
  SetDirty(false);
}

bool IVButtonControl::IsHit(float x, float y) const
{
  return mWidgetBounds.Contains(x, y);
}

// --- IVSwitchControl ---

IVSwitchControl::IVSwitchControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 bool valueInButton)
    : ISwitchControlBase(bounds, paramIdx, SplashClickActionFunc, 2),
      IVectorBase(valueInButton ? WithValueInMiddle(style) : style, false, valueInButton)
{
  // Taken from mStyle rather than the style argument: with valueInButton the base was given a
  // vertically centred copy, and the argument still has the old alignment.
  mText = mStyle.valueText;
  BindControl(this, label);
}

IVSwitchControl::IVSwitchControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label,
                                 const IVStyle& style, int numStates, bool valueInButton)
    : ISwitchControlBase(bounds, kNoParameter, std::move(actionFunc), numStates),
      IVectorBase(valueInButton ? WithValueInMiddle(style) : style, false, valueInButton)
{
  mText = mStyle.valueText;
  BindControl(this, label);
}

void IVSwitchControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  DrawLabel(g);
  DrawWidget(g);
  // The value comes last so that, with valueInButton, its text lands on top of the shape.
  // DrawWidget and DrawValue are virtual, which lets the toggle reuse this sequence with its own
  // look and texts.
  DrawValue(g, false);
}

void IVSwitchControl::DrawWidget(IGraphics& g)
{
  // Pressed follows the held mouse, not the value, so at rest the shape looks the same in every
  // state and the value text tells the states apart.
  DrawPressableShape(g, mShape, mWidgetBounds, mMouseDown, mMouseIsOver, IsDisabled());
}

void IVSwitchControl::OnInit()
{
  ISwitchControlBase::OnInit();
  if (const IParam* param = GetParam(0))
  {
    param->GetDisplayWithLabel(mValueStr, true);
    // The parameter's name is a fallback: a label given to the constructor stays.
    if (mLabelStr.GetLength() == 0) SetLabelString(param->GetName());
  }
}

void IVSwitchControl::OnResize()
{
  SetTargetRECT(MakeRects(mRect, true));
  SetDirty(false);
}

void IVSwitchControl::OnMouseOut()
{
  IControl::OnMouseOut();
  // Asks for a redraw without running the action, so the hover look goes away and the value is not
  // sent again.
  SetDirty(false);
}

bool IVSwitchControl::IsHit(float x, float y) const
{
  return mWidgetBounds.Contains(x, y);
}

void IVSwitchControl::SetDirty(bool triggerAction, int)
{
  // OnResize and OnMouseOut reach this override with false, so a plain redraw refreshes the value
  // text too. Without a linked parameter mValueStr keeps what it held.
  IControl::SetDirty(triggerAction, -1);
  // The plug-in has taken a pushed value by now, so the parameter's own value is the one to show.
  if (const IParam* param = GetParam(0)) param->GetDisplay(param->Value(), false, mValueStr, true);
}

// --- IVToggleControl ---

IVToggleControl::IVToggleControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 const char* offText, const char* onText)
    : IVSwitchControl(bounds, paramIdx, label, style, true), mOffText(offText ? offText : ""),
      mOnText(onText ? onText : "")
{
}

IVToggleControl::IVToggleControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label,
                                 const IVStyle& style, const char* offText, const char* onText, bool initialState)
    : IVSwitchControl(bounds, std::move(actionFunc), label, style, 2, true), mOffText(offText ? offText : ""),
      mOnText(onText ? onText : "")
{
  // With two states the values are 0 and 1, one on each side of the 0.5 test that DrawWidget and
  // DrawValue share.
  SetValue(initialState ? 1.0 : 0.0);
}

void IVToggleControl::DrawWidget(IGraphics& g)
{
  DrawPressableShape(g, mShape, mWidgetBounds, GetValue(0) > 0.5, mMouseIsOver, IsDisabled());
}

void IVToggleControl::DrawValue(IGraphics& g, bool mouseOver)
{
  // The highlight is filled first so the text stays readable over it. The inherited Draw passes
  // false, so it appears only when some other caller passes true.
  if (mouseOver) g.FillRect(GetRoleColor(kHL), mValueBounds, &GetBlend());
  const std::string& text = GetValue(0) > 0.5 ? mOnText : mOffText;
  g.DrawText(mStyle.valueText, text.c_str(), mValueBounds, &GetBlend());
}

// --- IVTabSwitchControl ---

namespace
{
std::vector<std::string> TabTexts(const std::vector<const char*>& options)
{
  std::vector<std::string> texts;
  texts.reserve(options.size());
  // A null option becomes an empty text instead of being dropped, so text i still belongs to state
  // i. The copies also free the caller from keeping its strings alive.
  for (const char* option : options) texts.emplace_back(option ? option : "");
  return texts;
}

IVStyle WithValueCentred(IVStyle style)
{
  style.valueText.align = ETextAlignH::Centre;
  style.valueText.valign = ETextAlignV::Middle;
  return style;
}
} // namespace

IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, int paramIdx, const std::vector<const char*>& options,
                                       const char* label, const IVStyle& style, EVShape shape, EDirection direction)
    : ISwitchControlBase(bounds, paramIdx, SplashClickActionFunc, static_cast<int>(options.size())),
      IVectorBase(WithValueCentred(style), false, false), mTabLabels(TabTexts(options)), mDirection(direction)
{
  mText = mStyle.valueText;
  mShape = shape;
  BindControl(this, label);
}

IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, ControlActionFunc actionFunc,
                                       const std::vector<const char*>& options, const char* label, const IVStyle& style,
                                       EVShape shape, EDirection direction)
    : ISwitchControlBase(bounds, kNoParameter, std::move(actionFunc), static_cast<int>(options.size())),
      IVectorBase(WithValueCentred(style), false, false), mTabLabels(TabTexts(options)), mDirection(direction)
{
  mText = mStyle.valueText;
  mShape = shape;
  BindControl(this, label);
}

void IVTabSwitchControl::OnInit()
{
  // The base must run first, because it takes the state count from the parameter and the loop
  // below reads mNumStates.
  ISwitchControlBase::OnInit();
  const IParam* param = GetParam(0);
  // Texts that already exist are kept, which also stops a second call from appending the
  // parameter's texts again.
  if (!param || !mTabLabels.empty()) return;
  // The display text whose value is exactly the state, so a parameter with gaps in its texts leaves tabs blank.
  for (int i = 0; i < mNumStates; ++i) mTabLabels.emplace_back(param->GetDisplayText(i));
  if (mLabelStr.GetLength() == 0) SetLabelString(param->GetName());
}

void IVTabSwitchControl::OnResize()
{
  // Must precede the split below, which divides the mWidgetBounds that this call lays out.
  SetTargetRECT(MakeRects(mRect, false));
  const IRECT& w = mWidgetBounds;
  // A negative count would turn into a huge size in assign. With 0 the loop is skipped, so nothing
  // divides by zero.
  const int n = mNumStates > 0 ? mNumStates : 0;
  mButtons.assign(n, IRECT());
  for (int i = 0; i < n; ++i)
  {
    if (mDirection == EDirection::Horizontal)
    {
      // For a widget 300 wide starting at 10 with three tabs, width is 100 and the tabs start at
      // 10, 110 and 210. Computing l from i avoids adding up rounding errors.
      const float width = w.W() / n, l = w.L + i * width;
      mButtons[i] = IRECT(l, w.T, l + width, w.B);
    }
    else
    {
      const float height = w.H() / n, t = w.T + i * height;
      mButtons[i] = IRECT(w.L, t, w.R, t + height);
    }
  }
  SetDirty(false);
}

int IVTabSwitchControl::GetSelectedIdx() const
{
  // Adding 0.5 before truncating rounds to the nearest state. With four states a value of 0.6
  // gives 1.8 + 0.5 = 2.3, so index 2; with one state the result is 0.
  return static_cast<int>(GetValue(0) * (mNumStates - 1) + 0.5);
}

const char* IVTabSwitchControl::GetTabLabel(int idx) const
{
  // Checked against the texts, not the rectangles, since the two lists can differ in length. The
  // pointer refers to the stored string and lasts only until mTabLabels changes.
  return idx >= 0 && idx < static_cast<int>(mTabLabels.size()) ? mTabLabels[idx].c_str() : "";
}

IRECT IVTabSwitchControl::GetTabRECT(int idx) const
{
  return idx >= 0 && idx < NTabs() ? mButtons[idx] : IRECT();
}

const char* IVTabSwitchControl::GetSelectedLabelStr() const
{
  return GetTabLabel(GetSelectedIdx());
}

void IVTabSwitchControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  DrawLabel(g);
  // There is no DrawValue step: the pressed tab and its text already show the value.
  DrawWidget(g);
}

void IVTabSwitchControl::DrawWidget(IGraphics& g)
{
  const int n = mNumStates;
  const int selected = GetSelectedIdx();
  // The tab rectangles are rebuilt on resize; a state count changed since then draws only the tabs laid out.
  for (int i = 0; i < n && i < NTabs(); ++i)
  {
    // End is tested before Start, so a single tab, which is both, counts as End. Three tabs give
    // Start, Mid, End.
    const ETabSegment segment = i == n - 1 ? ETabSegment::End : i == 0 ? ETabSegment::Start : ETabSegment::Mid;
    const bool pressed = i == selected;
    const bool mouseOver = i == mMouseOverButton;
    const bool disabled = IsDisabled() || GetStateDisabled(i);
    DrawButton(g, mButtons[i], pressed, mouseOver, segment, disabled);
    if (i < static_cast<int>(mTabLabels.size()))
      DrawButtonText(g, mButtons[i], pressed, mouseOver, segment, disabled, mTabLabels[i].c_str());
  }
}

void IVTabSwitchControl::DrawButton(IGraphics& g, const IRECT& r, bool pressed, bool mouseOver, ETabSegment segment,
                                    bool disabled)
{
  const bool first = segment == ETabSegment::Start, last = segment == ETabSegment::End;
  const bool horizontal = mDirection == EDirection::Horizontal;
  switch (mShape)
  {
  case EVShape::TopRounded: // the row's or column's two ends rounded on one side
    // The last four flags pick the rounded corners. In a row of three, the first tab passes true
    // for the first flag, the last tab for the second, and the middle tab stays square.
    if (horizontal)
      DrawPressableRectangle(g, r, pressed, mouseOver, disabled, first, last, false, false);
    else
      DrawPressableRectangle(g, r, pressed, mouseOver, disabled, false, first, false, last);
    break;
  // Here the segment is ignored: each tab gets the same two rounded corners, wherever it lies.
  case EVShape::AllRounded:
    if (horizontal)
      DrawPressableRectangle(g, r, pressed, mouseOver, disabled, true, true, false, false);
    else
      DrawPressableRectangle(g, r, pressed, mouseOver, disabled, false, true, false, true);
    break;
  default:
    DrawPressableShape(g, mShape, r, pressed, mouseOver, disabled);
    break;
  }
}

void IVTabSwitchControl::DrawButtonText(IGraphics& g, const IRECT& r, bool, bool, ETabSegment, bool, const char* text)
{
  // The state arguments are unused here but reach overrides that want to vary the text by state.
  if (text && *text) g.DrawText(mStyle.valueText, text, r, &GetBlend());
}

int IVTabSwitchControl::GetButtonForPoint(float x, float y) const
{
  // Clicks, hover and IsHit all go through this method, so an override changes them together.
  // Before the first layout there are no rectangles and the result is -1.
  for (int i = 0; i < NTabs(); ++i)
    if (mButtons[i].Contains(x, y)) return i;
  return -1;
}

bool IVTabSwitchControl::IsHit(float x, float y) const
{
  return GetButtonForPoint(x, y) >= 0;
}

void IVTabSwitchControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int i = GetButtonForPoint(x, y);
  // A single tab has no step between states: it stays at 0.
  if (i >= 0) SetValue(mNumStates > 1 ? i * (1.0 / (mNumStates - 1)) : 0.0);
  SetDirty(true);
}

void IVTabSwitchControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // Stored before the redraw request because DrawWidget compares it with each tab's index to
  // choose the hover look.
  mMouseOverButton = GetButtonForPoint(x, y);
  IControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void IVTabSwitchControl::OnMouseOut()
{
  // No tab has index -1, so the next draw shows none as hovered.
  mMouseOverButton = -1;
  IControl::OnMouseOut();
  SetDirty(false);
}

} // namespace iplugin::igraphics
