// ITextEntryControl: the single-line text editor the graphics object draws itself, in place of the platform's
// text field, when a control asks the user to type a value.
//
// The editing model (cursor, selection, overwrite mode, undo and redo, word moves) is a textbook single-line state
// machine working on UTF-16 code units; this control supplies it with the string, character widths measured
// through the graphics object, the row layout, the key translation, the clipboard and the context menu, and
// draws the text with a blinking cursor. Text arrives and leaves as UTF-8. The conversions never throw: invalid
// UTF-8 and lone surrogates become U+FFFD, and deleting or moving never splits a surrogate pair, so the string
// handed back is always valid UTF-8. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "IGraphics/IControl.h"
#include "IGraphics/IDrawnPrompts.h"
#include "IGraphics/IPopupMenu.h"

#ifndef ARDELON4_TEXTEDIT_CONFIG
#define ARDELON4_TEXTEDIT_CONFIG
#define STB_TEXTEDIT_CHARTYPE char16_t
#define STB_TEXTEDIT_POSITIONTYPE int
#define STB_TEXTEDIT_UNDOSTATECOUNT 99
#define STB_TEXTEDIT_UNDOCHARCOUNT 999
#endif
#include <stb/stb_textedit.h>

namespace iplugin::igraphics
{

// UTF-8 to UTF-16 and back; malformed input and lone surrogates each become U+FFFD. Never throw.
std::u16string Utf8ToUtf16(const char* utf8);
std::string Utf16ToUtf8(const std::u16string& utf16);

class ITextEntryControl : public IControl, public IDrawnTextEntry
{
public:
  ITextEntryControl();
  ~ITextEntryControl() override = default;

  // --- IDrawnTextEntry ---
  void CreateTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length, const char* str) override;
  bool GetEditing() const override { return mEditing; }

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void OnEndAnimation() override;
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override;

  // Hands the text to the requesting control and closes.
  void CommitEdit();
  // Closes without handing anything back.
  void DismissEdit();
  void SelectAll();
  void CopySelection();
  void Cut();
  void Paste();
  void SetStr(const char* str);
  void OnTextChange();
  void OnStateChanged() { SetDirty(false); }

  // The text being edited, UTF-8.
  std::string GetStr() const { return Utf16ToUtf8(mEditString); }
  int GetCursor() const { return mEditState.cursor; }
  int GetSelectionStart() const { return mEditState.select_start; }
  int GetSelectionEnd() const { return mEditState.select_end; }
  bool GetDrawCursor() const { return mDrawCursor; }

  // --- The editing state machine's view of the control ---
  int GetLength() const { return static_cast<int>(mEditString.size()); }
  char16_t GetChar(int i) const { return i >= 0 && i < GetLength() ? mEditString[static_cast<size_t>(i)] : 0; }
  float GetCharWidth(int lineStart, int i);
  void Layout(StbTexteditRow* row, int start);
  bool DeleteChars(int pos, int count);
  bool InsertChars(int pos, const char16_t* chars, int count);

private:
  void FillCharWidthCache();
  float MeasureCharWidth(char16_t c, char16_t prev) const;
  // Runs op on the editing state and marks the control dirty when the state changed; whether it did.
  template <typename Op> bool CallStb(Op&& op);
  // The cursor and selection ends moved off the middle of a surrogate pair (towards dir when negative).
  void KeepPairsWhole(int dir);
  // The width of the characters before position n, stopping at the end of the width cache.
  float WidthBefore(int n) const;
  void CloseRectangles();

  bool mDrawCursor = false;
  bool mEditing = false;
  STB_TexteditState mEditState{};
  std::vector<float> mCharWidths;
  std::u16string mEditString;
  IPopupMenu mContextMenu;
};

// Gives g a drawn text entry unless it has one.
void AttachTextEntryControl(IGraphics& g);

} // namespace iplugin::igraphics
