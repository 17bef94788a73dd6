// Text, caption, link, text toggle and placeholder controls.
#include "IGraphics/Controls/ITextControls.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

namespace
{
// The caption's triangle: a strip as wide as the text size at one end, and the triangle's share of it.
constexpr float kTriangleWidthShare = 0.5f;
constexpr float kTriangleHeightShare = 0.33f;
// The placeholder's labels: their inset from the edges and their number format's length.
constexpr float kPlaceHolderInset = 10.0f;
constexpr int kPlaceHolderNumberLen = 32;
constexpr float kPlaceHolderNameSize = 20.0f;
constexpr float kPlaceHolderCrossThickness = 2.0f;
constexpr float kVerticalTextAngle = 270.0f; // degrees
} // namespace

// --- ITextControl ---

ITextControl::ITextControl(const IRECT& bounds, const char* text, const IText& style, const IColor& bgColor,
                           bool sizeToStr)
    : IControl(bounds), mStr(text), mBGColor(bgColor), mSizeToStr(sizeToStr)
{
  // Derived controls that take clicks set mIgnoreMouse back to false in their own constructors.
  mText = style;
  mIgnoreMouse = true;
}

void ITextControl::OnInit()
{
  // Fitting waits until here because measuring needs the graphics object, and SetBoundsBasedOnStr
  // returns at once without one.
  if (mSizeToStr) SetBoundsBasedOnStr();
}

void ITextControl::Draw(IGraphics& g)
{
  DrawTextAndBackground(g);
}

void ITextControl::DrawTextAndBackground(IGraphics& g)
{
  g.FillRect(mBGColor, mRect, &mBlend);
  if (mStr.GetLength() > 0 && g.GetControlInTextEntry() != this) g.DrawText(mText, mStr.Get(), mRect, &mBlend);
}

void ITextControl::SetStr(const char* text)
{
  if (!text) text = "";
  // Equal text ends the call before any refit or redraw. ITextToggleControl::SetDirty relies on
  // this, since its call to SetStr comes back through SetDirty. Passing the control's own GetStr()
  // also stops here, before the buffer is rewritten.
  if (std::strcmp(text, mStr.Get()) == 0) return;
  mStr.Set(text);
  if (mSizeToStr) SetBoundsBasedOnStr();
  SetDirty(false);
}

void ITextControl::SetStrFmt(int maxLength, const char* format, ...)
{
  if (!format) format = "";
  va_list args;
  va_start(args, format);
  // A va_list can be walked only once, so the measuring pass uses a copy and args stays fresh for
  // the pass that writes.
  va_list measure;
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A negative count means the formatting failed; the old text then stays, though the control is
  // still redrawn.
  if (needed >= 0)
  {
    // One more than the measured count, for the terminator vsnprintf writes. The text is formatted
    // whole and cut to maxLength only when it is stored.
    std::vector<char> text(static_cast<size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    mStr.Set(text.data(), maxLength > 0 ? maxLength : 0);
  }
  va_end(args);
  SetDirty(false);
}

void ITextControl::SetBoundsBasedOnStr()
{
  IGraphics* ui = GetUI();
  if (!ui) return;
  // Only the measured width and height are used below; the new rectangle takes its position from
  // the centre of mRect. A control 100 wide around text 60 wide loses 20 on each side.
  IRECT measured = mRect;
  ui->MeasureText(mText, mStr.Get(), measured);
  SetTargetAndDrawRECTs(mRect.GetCentredInside(IRECT(0.0f, 0.0f, measured.W(), measured.H())));
}

// --- ICaptionControl ---

ICaptionControl::ICaptionControl(const IRECT& bounds, int paramIdx, const IText& style, const IColor& bgColor,
                                 bool showParamLabel)
    : ITextControl(bounds, "", style, bgColor, false), mShowParamLabel(showParamLabel)
{
  SetParamIdx(paramIdx, 0);
  SetDirty(false);
  // PromptUserInput needs prompts enabled, and the base constructor turned the mouse off, so both
  // are reset for the click to work.
  mPromptsDisabled = false;
  mDoubleClickAsSingle = true;
  mIgnoreMouse = false;
}

void ICaptionControl::Draw(IGraphics& g)
{
  const IParam* param = GetParam(0);
  if (param)
  {
    // Written straight into mStr: SetStr would mark the control dirty from inside its own draw.
    param->GetDisplay(param->Value(), false, mStr, true);
    if (mShowParamLabel)
    {
      mStr.Append(" ");
      mStr.Append(param->GetLabel());
    }
  }
  DrawTextAndBackground(g);
  // A caption relinked to a parameter the plug-in lacks keeps its text but offers no menu.
  if (param && mTriangleRect.L < mTriangleRect.R)
  {
    // Two corners lie on the top edge and the third at the middle of the bottom edge. The triangle
    // is drawn at half strength until the mouse is over the control.
    const IRECT& t = mTriangleRect;
    if (mMouseIsOver)
      g.FillTriangle(mTriangleMouseOverColor, t.L, t.T, t.R, t.T, t.MW(), t.B);
    else
      g.FillTriangle(mTriangleColor, t.L, t.T, t.R, t.T, t.MW(), t.B, &BLEND_50);
  }
}

void ICaptionControl::OnResize()
{
  const IParam* param = GetParam(0);
  // Returning here leaves mTriangleRect as it was. For a caption that never had an enumerated
  // parameter it is still empty, which is how Draw knows to skip the triangle.
  if (!param || param->Type() != IParam::kTypeEnum) return;
  const float s = mText.size;
  // With text size 14 and a right edge at 200, the strip runs from 186 to 200. The triangle, 7
  // wide and 4.62 high, is centred in it, from 189.5 to 196.5.
  const IRECT strip = mText.align == ETextAlignH::Right ? IRECT(mRect.L, mRect.T, mRect.L + s, mRect.B)
                                                        : IRECT(mRect.R - s, mRect.T, mRect.R, mRect.B);
  mTriangleRect = strip.GetCentredInside(IRECT(0.0f, 0.0f, kTriangleWidthShare * s, kTriangleHeightShare * s));
}

void ICaptionControl::OnMouseDown(float, float, const IMouseMod& mod)
{
  // PromptUserInput does nothing for an unlinked slot, a parameter the plug-in lacks or disabled prompts.
  if (mod.L || mod.R) PromptUserInput(mRect, 0);
}

// --- IURLControl ---

IURLControl::IURLControl(const IRECT& bounds, const char* text, const char* address, const IText& style,
                         const IColor& bgColor, const IColor& mouseOverColor, const IColor& clickedColor)
    : ITextControl(bounds, text, style, bgColor, false), mURLStr(address), mOriginalColor(style.fgColor),
      mMouseOverColor(mouseOverColor), mClickedColor(clickedColor)
{
  mIgnoreMouse = false;
}

void IURLControl::Draw(IGraphics& g)
{
  g.FillRect(mBGColor, mRect, &mBlend);
  // The text colour is overwritten on each draw, so the style's own colour has to survive in
  // mOriginalColor. Hovering wins over the clicked colour.
  mText.fgColor = mMouseIsOver ? mMouseOverColor : (mClicked ? mClickedColor : mOriginalColor);
  if (mStr.GetLength() == 0) return;

  // Measured around the origin, so its edges are offsets from the alignment point.
  IRECT measured;
  g.MeasureText(mText, mStr.Get(), measured);
  float y = mRect.B;
  if (mText.valign == ETextAlignV::Top)
    y = mRect.T - measured.H();
  else if (mText.valign == ETextAlignV::Middle)
    y = mRect.MH() + measured.B;
  // These are the underline's ends for left-aligned text; the other alignments replace them.
  float x1 = mRect.L, x2 = mRect.L + measured.W();
  if (mText.align == ETextAlignH::Centre)
  {
    // Text measured from -30 to 30 around the origin, in a control centred at 100, is underlined
    // from 70 to 130.
    x1 = mRect.MW() + measured.L;
    x2 = mRect.MW() + measured.R;
  }
  else if (mText.align == ETextAlignH::Right)
  {
    x1 = mRect.R - measured.W();
    x2 = mRect.R;
  }
  g.DrawLine(mText.fgColor, x1, y, x2, y, &mBlend, 1.0f);
  g.DrawText(mText, mStr.Get(), mRect, &mBlend);
}

void IURLControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (IGraphics* ui = GetUI())
  {
    ui->OpenURL(mURLStr.Get());
    // Opening the address can bring another window forward, so this press must not keep the mouse
    // tied to the control.
    ui->ReleaseMouseCapture();
  }
  // Nothing in this class clears the flag, so from now on the link shows the clicked colour
  // whenever the mouse is elsewhere.
  mClicked = true;
}

void IURLControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (IGraphics* ui = GetUI()) ui->SetMouseCursor(ECursor::PointingHand);
  IControl::OnMouseOver(x, y, mod);
}

void IURLControl::OnMouseOut()
{
  if (IGraphics* ui = GetUI()) ui->SetMouseCursor(ECursor::Arrow);
  IControl::OnMouseOut();
}

void IURLControl::SetText(const IText& text)
{
  // Both colours must change together: Draw copies mOriginalColor into mText, so a colour set in
  // mText alone would be lost at the next draw.
  mText = text;
  mOriginalColor = text.fgColor;
}

// --- ITextToggleControl ---

ITextToggleControl::ITextToggleControl(const IRECT& bounds, int paramIdx, const char* offText, const char* onText,
                                       const IText& style, const IColor& bgColor)
    : ITextControl(bounds, offText, style, bgColor, false), mOffText(offText), mOnText(onText)
{
  SetParamIdx(paramIdx, 0);
  mIgnoreMouse = false;
  mDoubleClickAsSingle = true;
}

ITextToggleControl::ITextToggleControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* offText,
                                       const char* onText, const IText& style, const IColor& bgColor)
    : ITextControl(bounds, offText, style, bgColor, false), mOffText(offText), mOnText(onText)
{
  SetActionFunction(std::move(actionFunc));
  mIgnoreMouse = false;
  mDoubleClickAsSingle = true;
}

void ITextToggleControl::OnMouseDown(float, float, const IMouseMod&)
{
  // A value of 0.2 becomes 1 and a value of 0.7 becomes 0. The value must be set before SetDirty,
  // which picks the text from it.
  SetValue(GetValue(0) < 0.5 ? 1.0 : 0.0, 0);
  SetDirty(true, 0);
}

void ITextToggleControl::SetDirty(bool triggerAction, int)
{
  // SetStr redraws through this function again; the text is the same by then, so it goes no deeper.
  SetStr(GetValue(0) > 0.5 ? mOnText.Get() : mOffText.Get());
  // After a click that turns the control on, SetStr stores the on text and calls SetDirty(false),
  // whose own SetStr finds equal text and returns. The action is therefore triggered once, by the
  // outer call, after the text has changed.
  IControl::SetDirty(triggerAction, -1);
}

// --- PlaceHolder ---

PlaceHolder::PlaceHolder(const IRECT& bounds, const char* name)
    : ITextControl(bounds, name, IText(kPlaceHolderNameSize, DEFAULT_TEXT_FGCOLOR, "Roboto-Regular"), COLOR_WHITE,
                   false)
{
  mPositionStyle.align = ETextAlignH::Left;
  // The height label is turned to read along the left edge; the width label keeps the default
  // style.
  mHeightStyle.angle = kVerticalTextAngle;
  mPromptsDisabled = false;
  // Double clicks must arrive as such, because OnMouseDblClick opens the renaming entry.
  mDoubleClickAsSingle = false;
  mIgnoreMouse = false;
}

void PlaceHolder::OnResize()
{
  // The labels are formatted when the rectangle changes, not on each draw. A rectangle whose top
  // left corner is at 10, 20 reads "10.0, 20.0".
  mPositionStr.SetFormatted(kPlaceHolderNumberLen, "%0.1f, %0.1f", mRect.L, mRect.T);
  mWidthStr.SetFormatted(kPlaceHolderNumberLen, "%0.1f", mRect.W());
  mHeightStr.SetFormatted(kPlaceHolderNumberLen, "%0.1f", mRect.H());
}

void PlaceHolder::Draw(IGraphics& g)
{
  g.FillRect(mBGColor, mRect, &mBlend);
  g.DrawLine(COLOR_RED, mRect.L, mRect.T, mRect.R, mRect.B, &BLEND_50, kPlaceHolderCrossThickness);
  g.DrawLine(COLOR_RED, mRect.L, mRect.B, mRect.R, mRect.T, &BLEND_50, kPlaceHolderCrossThickness);

  // Each label over a box of its measured size, laid out from a point.
  auto label = [&](const IText& style, const KIT_String& str, float x, float y, const IBlend& boxBlend)
  {
    // The box starts with no size at the given point, and measuring gives it the extent of the
    // text.
    IRECT box(x, y, x, y);
    g.MeasureText(style, str.Get(), box);
    g.FillRect(mBGColor, box, &boxBlend);
    g.DrawText(style, str.Get(), box, &mBlend);
  };
  label(mHeightStyle, mHeightStr, mRect.L + kPlaceHolderInset, mRect.MH(), BLEND_50);
  label(mWidthStyle, mWidthStr, mRect.MW(), mRect.T + kPlaceHolderInset, BLEND_75);
  label(mPositionStyle, mPositionStr, mRect.L + kPlaceHolderInset, mRect.T + kPlaceHolderInset, BLEND_50);

  if (mStr.GetLength() == 0) return;
  // Unlike the labels above, the name is measured from the whole control, so its alignment applies
  // within the full area.
  IRECT box = mRect;
  g.MeasureText(mText, mStr.Get(), box);
  g.FillRect(mBGColor, box, &BLEND_75);
  g.DrawText(mText, mStr.Get(), box, &mBlend);
  mNameRect = box;
}

void PlaceHolder::OnMouseDblClick(float, float, const IMouseMod&)
{
  // The result comes back through OnTextEntryCompletion, which stores it as the new name.
  if (IGraphics* ui = GetUI()) ui->CreateTextEntry(*this, mText, mRect, mStr.Get(), 0);
}

void PlaceHolder::OnTextEntryCompletion(const char* text, int)
{
  SetStr(text);
}

} // namespace iplugin::igraphics
