// Text controls: a string over a background, a parameter's caption, a link, a two-text toggle and a layout
// placeholder.
//
// ITextControl draws mStr in its text style over mBGColor and takes no mouse events; every label, caption and
// text field of the editor is one. With size fitting, its rectangles shrink or grow around the measured text,
// keeping their centre, on attach and on every SetStr (never on SetStrFmt). A control whose value is being
// edited in a text entry draws its background only, so the entry's text is not doubled underneath it.
//
// ICaptionControl shows the display text of the parameter linked to its slot 0 (read when it draws) and opens the
// parameter's value menu or a text entry when clicked; an enumerated parameter gets a small triangle pointing
// down at the caption's right end (left end for right-aligned text). A caption whose slot is unlinked, or linked
// to a parameter the plug-in lacks, keeps its last text and does nothing when clicked.
//
// IURLControl opens an address when clicked; ITextToggleControl flips slot 0 between 0 and 1 and shows the text
// of the state; PlaceHolder marks a reserved area with its name, size and position. Main thread only.
#pragma once

#include "IGraphics/IControl.h"
#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

class ITextControl : public IControl
{
public:
  // An unlinked control without action that ignores the mouse; a null text is the empty string.
  explicit ITextControl(const IRECT& bounds, const char* text = "", const IText& style = DEFAULT_TEXT,
                        const IColor& bgColor = DEFAULT_BGCOLOR, bool sizeToStr = false);

  void OnInit() override;
  void Draw(IGraphics& g) override;

  // A new text (null is the empty string) refits the rectangles when size fitting is on, then redraws; the
  // current text changes nothing.
  virtual void SetStr(const char* text);
  // printf formatting, at most maxLength characters kept (maxLength <= 0: all); redraws, never refits.
  virtual void SetStrFmt(int maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)));
  virtual void ClearStr() { SetStr(""); }

  const char* GetStr() const { return mStr.Get(); }
  void SetBoundsBasedOnStr();
  void SetBGColor(const IColor& color)
  {
    mBGColor = color;
    SetDirty(false);
  }

protected:
  // Background, then the text unless this control is in a text entry.
  void DrawTextAndBackground(IGraphics& g);

  KIT_String mStr;
  IColor mBGColor;
  bool mSizeToStr;
};

// A parameter's display text, optionally followed by its label; a click opens the parameter's prompt.
class ICaptionControl : public ITextControl
{
public:
  ICaptionControl(const IRECT& bounds, int paramIdx, const IText& style = DEFAULT_TEXT,
                  const IColor& bgColor = DEFAULT_BGCOLOR, bool showParamLabel = true);

  void Draw(IGraphics& g) override;
  void OnResize() override;
  // Left or right button: the value menu or text entry over the caption.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;

  const IRECT& GetTriangleRect() const { return mTriangleRect; }

protected:
  bool mShowParamLabel;
  IColor mTriangleColor = COLOR_BLACK;
  IColor mTriangleMouseOverColor = COLOR_WHITE;
  IRECT mTriangleRect;
};

// Underlined text that opens an address through the platform when clicked.
class IURLControl : public ITextControl
{
public:
  IURLControl(const IRECT& bounds, const char* text, const char* address, const IText& style = DEFAULT_TEXT,
              const IColor& bgColor = DEFAULT_BGCOLOR, const IColor& mouseOverColor = COLOR_WHITE,
              const IColor& clickedColor = COLOR_BLUE);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void SetText(const IText& text) override;

  bool GetClicked() const { return mClicked; }

protected:
  KIT_String mURLStr;
  IColor mOriginalColor;
  IColor mMouseOverColor;
  IColor mClickedColor;
  bool mClicked = false;
};

// Text that flips between two strings with slot 0 (on above 0.5).
class ITextToggleControl : public ITextControl
{
public:
  ITextToggleControl(const IRECT& bounds, int paramIdx, const char* offText = "OFF", const char* onText = "ON",
                     const IText& style = DEFAULT_TEXT, const IColor& bgColor = DEFAULT_BGCOLOR);
  ITextToggleControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* offText = "OFF",
                     const char* onText = "ON", const IText& style = DEFAULT_TEXT,
                     const IColor& bgColor = DEFAULT_BGCOLOR);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // Shows the text of the current state, then redraws (and sends) every slot.
  void SetDirty(bool triggerAction, int valIdx = -1) override;

protected:
  KIT_String mOffText;
  KIT_String mOnText;
};

// A reserved area of a layout, crossed out, with its name, position and size; a double click renames it.
class PlaceHolder : public ITextControl
{
public:
  explicit PlaceHolder(const IRECT& bounds, const char* name = "Place Holder");

  void Draw(IGraphics& g) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnResize() override;
  void OnTextEntryCompletion(const char* text, int valIdx) override;

  const char* GetPositionStr() const { return mPositionStr.Get(); }
  const char* GetWidthStr() const { return mWidthStr.Get(); }
  const char* GetHeightStr() const { return mHeightStr.Get(); }

protected:
  IRECT mNameRect;
  KIT_String mPositionStr;
  KIT_String mWidthStr;
  KIT_String mHeightStr;
  IText mPositionStyle;
  IText mWidthStyle;
  IText mHeightStyle;
};

} // namespace iplugin::igraphics
