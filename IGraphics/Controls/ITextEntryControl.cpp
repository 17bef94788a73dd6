// The drawn text entry: UTF conversions, the editing machine's configuration, keys, mouse, clipboard, drawing
// and the cursor blink.
#include "IGraphics/Controls/ITextEntryControl.h"

#include <cmath>
#include <cstring>

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{
namespace
{

// A key code is one 32-bit number: the top four bits are flags, and the low 28 hold either a code
// point or, with kKeyNamed set, a virtual key number. Control with the left arrow (37) is
// 0xA0000025. The STB_TEXTEDIT macros below repeat these bits as literals, so both sets must
// change together.
constexpr unsigned kKeyNamed = 0x80000000u;
constexpr unsigned kKeyShift = 0x40000000u;
constexpr unsigned kKeyControl = 0x20000000u;
constexpr unsigned kKeyAlt = 0x10000000u;
constexpr unsigned kKeyChar = 0x0FFFFFFFu;
constexpr char32_t kReplacement = 0xFFFD;

// The first unit of a surrogate pair lies in this range and the second in the range of IsLow. The
// two ranges do not overlap, so a single unit tells which half it is.
bool IsHigh(char16_t c)
{
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c)
{
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Decodes one code point at s (not at its end); advances s. Malformed, overlong or surrogate sequences give
// U+FFFD and advance one byte. A null byte is the end and is never consumed here.
char32_t DecodeUtf8(const unsigned char*& s)
{
  const unsigned char b0 = *s;
  if (b0 < 0x80)
  {
    ++s;
    return b0;
  }
  int n = 0;
  char32_t cp = 0;
  // n is the number of continuation bytes and min the smallest code point that needs that many.
  // The bytes C0 80 decode to 0, below 0x80, and are refused as overlong.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0)
    n = 1, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0)
    n = 2, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0)
    n = 3, cp = b0 & 0x07, min = 0x10000;
  else
  {
    ++s;
    return kReplacement;
  }
  for (int i = 1; i <= n; ++i)
  {
    // The terminating null fails this test too, so a sequence cut short by the end of the string
    // is never read past it.
    if ((s[i] & 0xC0) != 0x80)
    {
      ++s;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
  {
    // Only the lead byte is skipped, so decoding resumes at the very next byte and no valid
    // character after a broken sequence is swallowed. E2 82 followed by "A" gives two replacement
    // characters and then the "A".
    ++s;
    return kReplacement;
  }
  s += n + 1;
  return cp;
}

// The reverse of DecodeUtf8, without its checks: the caller must not pass a surrogate or a value
// above U+10FFFF. U+00E9 is written as C3 A9.
void AppendUtf8(std::string& out, char32_t cp)
{
  if (cp < 0x80)
    out.push_back(static_cast<char>(cp));
  else if (cp < 0x800)
  {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else if (cp < 0x10000)
  {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else
  {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The first code point of a key's text; a malformed sequence gives its lead byte.
char32_t FirstCodePoint(const char* utf8)
{
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  if (!*s) return 0;
  const unsigned char lead = *s;
  const char32_t cp = DecodeUtf8(s);
  // Key text holding the single byte E9 is not valid UTF-8, yet gives U+00E9 here rather than the
  // replacement character.
  return cp == kReplacement ? lead : cp;
}

} // namespace

// Null gives an empty string. Positions in the result count UTF-16 units, so a character beyond
// the basic plane takes two of them.
std::u16string Utf8ToUtf16(const char* utf8)
{
  std::u16string out;
  if (!utf8) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s)
  {
    const char32_t cp = DecodeUtf8(s);
    if (cp >= 0x10000)
    {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    else
      out.push_back(static_cast<char16_t>(cp));
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& utf16)
{
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i)
  {
    const char16_t c = utf16[i];
    // Only a high unit directly followed by a low one is joined. A half on its own becomes U+FFFD,
    // so the output stays valid UTF-8.
    if (IsHigh(c) && i + 1 < utf16.size() && IsLow(utf16[i + 1]))
    {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    }
    else if (IsHigh(c) || IsLow(c))
      AppendUtf8(out, kReplacement);
    else
      AppendUtf8(out, c);
  }
  return out;
}

} // namespace iplugin::igraphics

// --- The editing machine's configuration ---

#define STB_TEXTEDIT_STRING iplugin::igraphics::ITextEntryControl
// Unsigned, because the top bit of a key code is a flag and not a sign.
#define STB_TEXTEDIT_KEYTYPE unsigned int
#define STB_TEXTEDIT_STRINGLEN(tc) ((tc)->GetLength())
#define STB_TEXTEDIT_LAYOUTROW(r, tc, start) ((tc)->Layout((r), (start)))
#define STB_TEXTEDIT_GETWIDTH(tc, n, i) ((tc)->GetCharWidth((n), (i)))
// Gives the character a key types, or -1 for none. Named keys and control combinations type
// nothing, while the shift and alt bits are masked off: 0x40000041 types 0x41.
#define STB_TEXTEDIT_KEYTOTEXT(key)                                                                                    \
  ((((key)&0x80000000u) || ((key)&0x20000000u)) ? -1 : (((key)&0x0FFFFFFFu) ? int((key)&0x0FFFFFFFu) : -1))
#define STB_TEXTEDIT_GETCHAR(tc, i) ((tc)->GetChar(i))
#define STB_TEXTEDIT_NEWLINE '\n'
#define STB_TEXTEDIT_IS_SPACE(ch) ((ch) == ' ' || (ch) == '\t')
#define STB_TEXTEDIT_DELETECHARS(tc, i, n) ((tc)->DeleteChars((i), (n)))
// The editing machine records an undo step and advances its cursor only when the insertion returns
// true, so InsertChars must report a refusal.
#define STB_TEXTEDIT_INSERTCHARS(tc, i, c, n) ((tc)->InsertChars((i), (c), (n)))
// The modifiers match kKeyShift and kKeyControl, and the keys below are kKeyNamed plus the virtual
// key numbers OnKeyDown passes on. A number changed on one side only would make that key do
// nothing.
#define STB_TEXTEDIT_K_SHIFT 0x40000000u
#define STB_TEXTEDIT_K_CONTROL 0x20000000u
#define STB_TEXTEDIT_K_LEFT (0x80000000u | 37)
#define STB_TEXTEDIT_K_RIGHT (0x80000000u | 39)
#define STB_TEXTEDIT_K_UP (0x80000000u | 38)
#define STB_TEXTEDIT_K_DOWN (0x80000000u | 40)
#define STB_TEXTEDIT_K_LINESTART (0x80000000u | 36)
#define STB_TEXTEDIT_K_LINEEND (0x80000000u | 35)
#define STB_TEXTEDIT_K_TEXTSTART (STB_TEXTEDIT_K_LINESTART | STB_TEXTEDIT_K_CONTROL)
#define STB_TEXTEDIT_K_TEXTEND (STB_TEXTEDIT_K_LINEEND | STB_TEXTEDIT_K_CONTROL)
#define STB_TEXTEDIT_K_DELETE (0x80000000u | 46)
#define STB_TEXTEDIT_K_BACKSPACE (0x80000000u | 8)
// Undo and redo are built on a plain letter without the named bit; OnKeyDown sends these two codes
// itself.
#define STB_TEXTEDIT_K_UNDO (STB_TEXTEDIT_K_CONTROL | 'z')
#define STB_TEXTEDIT_K_REDO (STB_TEXTEDIT_K_CONTROL | STB_TEXTEDIT_K_SHIFT | 'z')
#define STB_TEXTEDIT_K_INSERT (0x80000000u | 45)
#define STB_TEXTEDIT_K_WORDLEFT (STB_TEXTEDIT_K_LEFT | STB_TEXTEDIT_K_CONTROL)
#define STB_TEXTEDIT_K_WORDRIGHT (STB_TEXTEDIT_K_RIGHT | STB_TEXTEDIT_K_CONTROL)
#define STB_TEXTEDIT_K_PGUP (0x80000000u | 33)
#define STB_TEXTEDIT_K_PGDOWN (0x80000000u | 34)
#define STB_TEXTEDIT_IMPLEMENTATION

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_textedit.h>
#pragma GCC diagnostic pop

namespace iplugin::igraphics
{

ITextEntryControl::ITextEntryControl()
    : IControl(IRECT(), kNoParameter,
               [](IControl* control)
               {
                 // This action runs on SetDirty(true): it shows the cursor and starts a one-second
                 // animation. Calling SetDirty(true) again restarts the cycle with the cursor
                 // visible.
                 auto* self = static_cast<ITextEntryControl*>(control);
                 self->mDrawCursor = true;
                 self->SetAnimation(
                     [](IControl* c)
                     {
                       auto* entry = static_cast<ITextEntryControl*>(c);
                       const double progress = entry->GetAnimationProgress();
                       // The cursor is hidden in the second half of the cycle. The redraw passes
                       // false, because true would run the action again and show the cursor at
                       // once.
                       if (progress > 0.5)
                       {
                         entry->mDrawCursor = false;
                         entry->SetDirty(false);
                       }
                       // OnEndAnimation starts the next cycle while an edit is open, which keeps
                       // the cursor blinking.
                       if (progress > 1.0) entry->OnEndAnimation();
                     },
                     1000.0);
               })
{
  // The 1 selects single-line mode, in which the machine refuses a typed newline.
  stb_textedit_initialize_state(&mEditState, 1);
}

// Runs an editing step and calls OnStateChanged if the state differs afterwards. OnKeyDown returns
// this result, so a key that changes nothing is reported as not handled.
template <typename Op> bool ITextEntryControl::CallStb(Op&& op)
{
  STB_TexteditState before;
  // Copied byte by byte rather than assigned, so that padding inside the structure is equal too
  // and cannot show up as a change in memcmp.
  std::memcpy(&before, &mEditState, sizeof before);
  op();
  const bool changed = std::memcmp(&before, &mEditState, sizeof before) != 0;
  if (changed) OnStateChanged();
  return changed;
}

// --- Opening and closing ---

void ITextEntryControl::CreateTextEntry(int /*paramIdx*/, const IText& text, const IRECT& bounds, int /*length*/,
                                        const char* str)
{
  SetTargetAndDrawRECTs(bounds);
  SetText(text);
  // This must follow SetText, which replaces the whole style including this colour.
  mText.fgColor = mText.textEntryFGColor;
  SetStr(str);
  CallStb(
      [&]
      {
        // A new edit starts a new history: the records of the last one point into a different string.
        stb_textedit_initialize_state(&mEditState, 1);
        // The whole text starts out selected, so the first typed character replaces it.
        mEditState.select_start = 0;
        mEditState.select_end = GetLength();
        mEditState.cursor = 0;
      });
  // The widths are measured only now, when the new text and style are both in place.
  OnTextChange();
  // Passing true runs the constructor's action, which starts the cursor blinking.
  SetDirty(true);
  mEditing = true;
}

void ITextEntryControl::CloseRectangles()
{
  // With empty rectangles the entry covers no area; CreateTextEntry gives it bounds again for the
  // next edit.
  SetTargetAndDrawRECTs(IRECT());
}

void ITextEntryControl::CommitEdit()
{
  mEditing = false;
  // Held in a local so that the text outlives this entry if the hand-back below removes it.
  const std::string text = GetStr();
  CloseRectangles();
  IGraphics* g = GetUI();
  if (!g) return;
  g->SetAllControlsDirty();
  // The hand-back comes last: the control that asked may rebuild the editor in its answer and remove this entry.
  g->SetControlValueAfterTextEdit(text.c_str());
}

void ITextEntryControl::DismissEdit()
{
  mEditing = false;
  CloseRectangles();
  if (IGraphics* g = GetUI())
  {
    // Once the edited control is no longer marked as in text entry, it draws its own text again on
    // the redraw requested next. No value is sent back.
    g->ClearInTextEntry();
    g->SetAllControlsDirty();
  }
}

void ITextEntryControl::OnEndAnimation()
{
  IControl::OnEndAnimation();
  // The base call comes first because this starts a new animation, which must not be ended along
  // with the old one. After a commit or dismissal mEditing is false and the blinking stops.
  if (mEditing) SetDirty(true);
}

// --- Text and selection ---

void ITextEntryControl::SetStr(const char* str)
{
  mCharWidths.clear();
  mEditString = Utf8ToUtf16(str);
}

void ITextEntryControl::OnTextChange()
{
  // Clearing comes first because FillCharWidthCache keeps a cache that isn't empty.
  mCharWidths.clear();
  FillCharWidthCache();
}

void ITextEntryControl::SelectAll()
{
  CallStb(
      [&]
      {
        mEditState.select_start = 0;
        mEditState.select_end = GetLength();
      });
}

void ITextEntryControl::CopySelection()
{
  // The selection's start is where it was begun and its end is where the cursor went, so after a
  // drag to the left the start is the larger one.
  const int a = std::min(mEditState.select_start, mEditState.select_end);
  const int b = std::max(mEditState.select_start, mEditState.select_end);
  if (a == b || !GetUI()) return;
  // Both ends are clamped to the text, so substr cannot be given a start beyond its end.
  const int from = std::max(0, std::min(a, GetLength()));
  const int to = std::max(from, std::min(b, GetLength()));
  const std::string text = Utf16ToUtf8(mEditString.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  GetUI()->SetTextInClipboard(text.c_str());
}

void ITextEntryControl::Cut()
{
  // Copying has to come before the deletion, which removes the selected text.
  CopySelection();
  if (mEditState.select_start == mEditState.select_end) return;
  CallStb(
      [&]
      {
        stb_textedit_delete_selection(this, &mEditState);
        // This drops the horizontal position remembered for vertical cursor moves, which no longer
        // fits the changed text.
        mEditState.has_preferred_x = 0;
      });
}

void ITextEntryControl::Paste()
{
  KIT_String clip;
  if (!GetUI() || !GetUI()->GetTextFromClipboard(clip)) return;
  const std::u16string text = Utf8ToUtf16(clip.Get());
  CallStb(
      [&]
      {
        // Clamping brings the cursor and selection inside the text before they are used as
        // indexes. The selection is then deleted, so the pasted text replaces it.
        stb_textedit_clamp(this, &mEditState);
        stb_textedit_delete_selection(this, &mEditState);
        const int n = static_cast<int>(text.size());
        if (n > 0 && InsertChars(mEditState.cursor, text.data(), n))
        {
          // The undo record needs the position where the text went in, so it is made before the
          // cursor moves. Pasting 3 units at 2 records start 2 and length 3, then leaves the
          // cursor at 5.
          stb_text_makeundo_insert(&mEditState, mEditState.cursor, n);
          mEditState.cursor += n;
        }
        mEditState.has_preferred_x = 0;
      });
}

bool ITextEntryControl::DeleteChars(int pos, int count)
{
  const int length = GetLength();
  if (pos < 0 || count <= 0 || pos >= length) return false;
  // The end is fixed before pos can move back, so the range grows instead of shifting. With a pair
  // in units 1 and 2, deleting one unit at 2 removes units 1 and 2.
  int end = std::min(length, pos + count);
  // A pair is deleted whole: never leave half of one behind.
  if (pos > 0 && IsLow(mEditString[static_cast<size_t>(pos)]) && IsHigh(mEditString[static_cast<size_t>(pos - 1)]))
    --pos;
  if (end < length && IsLow(mEditString[static_cast<size_t>(end)]) && IsHigh(mEditString[static_cast<size_t>(end - 1)]))
    ++end;
  mEditString.erase(static_cast<size_t>(pos), static_cast<size_t>(end - pos));
  // The trip through UTF-8 and back makes the stored text the same as what GetStr hands out.
  SetStr(GetStr().c_str());
  OnTextChange();
  return true;
}

bool ITextEntryControl::InsertChars(int pos, const char16_t* chars, int count)
{
  // A position equal to the length is allowed and appends.
  if (pos < 0 || pos > GetLength() || count <= 0) return false;
  mEditString.insert(static_cast<size_t>(pos), chars, static_cast<size_t>(count));
  SetStr(GetStr().c_str());
  OnTextChange();
  return true;
}

// Moves the cursor and both selection ends out of the middle of a pair, in the direction of
// travel. With a pair in units 1 and 2, index 2 becomes 1 when dir is negative and 3 otherwise. It
// is called inside CallStb, so the correction counts as part of the same change.
void ITextEntryControl::KeepPairsWhole(int dir)
{
  auto snap = [&](int& p)
  {
    if (p > 0 && p < GetLength() && IsLow(mEditString[static_cast<size_t>(p)]) &&
        IsHigh(mEditString[static_cast<size_t>(p - 1)]))
      p += dir < 0 ? -1 : 1;
  };
  snap(mEditState.cursor);
  snap(mEditState.select_start);
  snap(mEditState.select_end);
}

// --- Measuring and layout ---

float ITextEntryControl::MeasureCharWidth(char16_t c, char16_t prev) const
{
  IGraphics* g = GetUI();
  if (!g) return 0.0f;
  IRECT bounds;
  // The width is what c adds after prev, so kerning is included and the widths add up to that of
  // the text. For a pair, the high unit is measured as a replacement character, and the low unit
  // gets the real character's width less that amount, so the sum is right.
  if (prev)
  {
    const std::string pair = Utf16ToUtf8(std::u16string{prev, c});
    const std::string first = Utf16ToUtf8(std::u16string{prev});
    IRECT firstBounds;
    return g->MeasureText(mText, pair.c_str(), bounds) - g->MeasureText(mText, first.c_str(), firstBounds);
  }
  const std::string one = Utf16ToUtf8(std::u16string{c});
  return g->MeasureText(mText, one.c_str(), bounds);
}

void ITextEntryControl::FillCharWidthCache()
{
  // A filled cache is taken as current, so a change of text or style must clear it first. There is
  // one entry per UTF-16 unit.
  if (!mCharWidths.empty()) return;
  const int n = GetLength();
  mCharWidths.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    mCharWidths[static_cast<size_t>(i)] =
        MeasureCharWidth(mEditString[static_cast<size_t>(i)], i > 0 ? mEditString[static_cast<size_t>(i - 1)] : 0);
}

float ITextEntryControl::GetCharWidth(int /*lineStart*/, int i)
{
  FillCharWidthCache();
  // An index outside the text has no width; lineStart is unused because there is a single row.
  return i >= 0 && i < static_cast<int>(mCharWidths.size()) ? mCharWidths[static_cast<size_t>(i)] : 0.0f;
}

// The distance from the start of the row to the edge before unit n. Widths of 7, 8 and 6 put
// position 2 at 15.
float ITextEntryControl::WidthBefore(int n) const
{
  float w = 0.0f;
  for (int i = 0; i < n && i < static_cast<int>(mCharWidths.size()); ++i) w += mCharWidths[static_cast<size_t>(i)];
  return w;
}

void ITextEntryControl::Layout(StbTexteditRow* row, int /*start*/)
{
  FillCharWidthCache();
  const float total = WidthBefore(static_cast<int>(mCharWidths.size()));
  // The whole text is one row, whatever start is asked for.
  row->num_chars = GetLength();
  row->baseline_y_delta = 1.25f;
  // In a rectangle from 100 to 200, text 40 wide starts at 100, 130 or 160. These cases must agree
  // with how DrawText aligns, or the cursor and selection would not line up with the drawn text.
  switch (mText.align)
  {
  case ETextAlignH::Left:
    row->x0 = mRect.L;
    break;
  case ETextAlignH::Centre:
    row->x0 = mRect.MW() - total / 2.0f;
    break;
  case ETextAlignH::Right:
    row->x0 = mRect.R - total;
    break;
  }
  row->x1 = row->x0 + total;
  // The vertical limits are relative to the top of the control. In a height of 30, text of size 14
  // in the middle runs from 8 to 22.
  switch (mText.valign)
  {
  case ETextAlignV::Top:
    row->ymin = 0.0f;
    break;
  case ETextAlignV::Middle:
    row->ymin = mRect.H() / 2.0f - mText.size / 2.0f;
    break;
  case ETextAlignV::Bottom:
    row->ymin = mRect.H() - mText.size;
    break;
  }
  row->ymax = row->ymin + mText.size;
}

// --- Drawing ---

void ITextEntryControl::Draw(IGraphics& g)
{
  g.FillRect(mText.textEntryBGColor, mRect);
  StbTexteditRow row{};
  Layout(&row, 0);
  // Row limits become screen positions by adding mRect.T, and a tenth of the text size is taken
  // off each end. Size 14 at 8 to 22 gives a bar from 9.4 to 20.6 below the top.
  const float top = mRect.T + row.ymin + 0.1f * mText.size;
  const float bottom = mRect.T + row.ymax - 0.1f * mText.size;
  const int a = std::min(mEditState.select_start, mEditState.select_end);
  const int b = std::max(mEditState.select_start, mEditState.select_end);
  if (a != b)
  {
    const IBlend blend(EBlend::SourceOver, 0.2f);
    g.FillRect(mText.textEntryFGColor, IRECT(row.x0 + WidthBefore(a), top, row.x0 + WidthBefore(b), bottom), &blend);
  }
  const std::string text = GetStr();
  g.DrawText(mText, text.c_str(), mRect);
  if (a == b && mDrawCursor)
  {
    const float x = row.x0 + WidthBefore(std::max(0, mEditState.cursor));
    // Rounding both edges keeps the cursor one unit wide on whole coordinates: x at 12.4 gives 11
    // to 12.
    g.FillRect(mText.textEntryFGColor, IRECT(std::round(x - 1.0f), top, std::round(x), bottom));
  }
}

// --- Mouse ---

void ITextEntryControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!mRect.Contains(x, y))
  {
    // A click outside accepts the edit. The entry may be gone after this call, so nothing but the
    // return may follow.
    CommitEdit();
    return;
  }
  if (mod.L)
  {
    CallStb(
        [&]
        {
          StbTexteditRow row{};
          Layout(&row, 0);
          // The row's own top is passed instead of the mouse's y, so a click at any height inside
          // the control finds the row and only x matters.
          const int pos = stb_text_locate_coord(this, x, row.ymin);
          // Setting all three to one position clears the selection and anchors a following drag.
          mEditState.cursor = mEditState.select_start = mEditState.select_end = pos;
          KeepPairsWhole(1);
          mEditState.has_preferred_x = 0;
        });
  }
  if (mod.R && GetUI())
  {
    // The menu is filled on the first right click and then reused. The order of its items is the
    // order of the cases in OnPopupMenuSelection.
    if (mContextMenu.NItems() == 0)
    {
      mContextMenu.SetRootTitle("");
      mContextMenu.AddItem("Cut");
      mContextMenu.AddItem("Copy");
      mContextMenu.AddItem("Paste");
    }
    GetUI()->CreatePopupMenu(*this, mContextMenu, IRECT(x, y, x, y), 0);
  }
}

void ITextEntryControl::OnPopupMenuSelection(IPopupMenu* menu, int /*valIdx*/)
{
  if (!menu) return;
  switch (menu->GetChosenItemIdx())
  {
  case 0:
    Cut();
    break;
  case 1:
    CopySelection();
    break;
  case 2:
    Paste();
    break;
  default:
    break;
  }
}

void ITextEntryControl::OnMouseDrag(float x, float /*y*/, float /*dX*/, float /*dY*/, const IMouseMod& mod)
{
  if (!mod.L) return;
  CallStb(
      [&]
      {
        // With nothing selected, the cursor's position becomes the fixed end; later drag events
        // move only the cursor and the selection's end.
        if (mEditState.select_start == mEditState.select_end) mEditState.select_start = mEditState.cursor;
        StbTexteditRow row{};
        Layout(&row, 0);
        const int pos = stb_text_locate_coord(this, x, row.ymin);
        mEditState.cursor = mEditState.select_end = pos;
        KeepPairsWhole(1);
      });
}

void ITextEntryControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  if (!mod.L) return;
  // The release counts as a last drag step, so the selection ends exactly where the button came
  // up.
  OnMouseDrag(x, y, 0.0f, 0.0f, mod);
  SetDirty(true);
}

void ITextEntryControl::OnMouseDblClick(float /*x*/, float /*y*/, const IMouseMod& /*mod*/)
{
  SelectAll();
}

// --- Keys ---

bool ITextEntryControl::OnKeyDown(float /*x*/, float /*y*/, const IKeyPress& key)
{
  // Virtual keys 65 to 90 are the letters A to Z. The handled shortcuts return true even when they
  // change nothing. Other letters go on with the control bit set, so they type no text.
  if (key.C && key.VK >= 65 && key.VK <= 90)
  {
    switch (key.VK)
    {
    case 65:
      SelectAll();
      return true;
    case 67:
      CopySelection();
      return true;
    case 86:
      Paste();
      return true;
    case 88:
      Cut();
      return true;
    case 90:
      CallStb([&] { stb_textedit_key(this, &mEditState, key.S ? STB_TEXTEDIT_K_REDO : STB_TEXTEDIT_K_UNDO); });
      return true;
    default:
      break;
    }
  }

  const char32_t c = FirstCodePoint(key.utf8);
  unsigned code = 0;
  int moveDir = 0;
  switch (key.VK)
  {
  case 8:
  case 46:
  {
    // With nothing selected, a deletion next to a surrogate pair takes the whole pair as a selection, so the
    // undo history records both units.
    const int cur = mEditState.cursor;
    if (mEditState.select_start == mEditState.select_end && cur >= 0 && cur <= GetLength())
    {
      const bool back = key.VK == 8;
      // For a pair in units 1 and 2, backspace at cursor 3 and delete at cursor 1 both look at
      // unit 2, its low half.
      const int lowAt = back ? cur - 1 : cur + 1;
      if (lowAt > 0 && lowAt < GetLength() && IsLow(mEditString[static_cast<size_t>(lowAt)]) &&
          IsHigh(mEditString[static_cast<size_t>(lowAt - 1)]))
      {
        mEditState.select_start = lowAt - 1;
        mEditState.select_end = lowAt + 1;
      }
    }
    code = kKeyNamed | static_cast<unsigned>(key.VK);
    break;
  }
  case 37:
  case 38:
    // Up is grouped with left and down with right, because the machine treats them alike in
    // single-line mode. The direction tells KeepPairsWhole which way to leave a pair.
    moveDir = -1;
    code = kKeyNamed | static_cast<unsigned>(key.VK);
    break;
  case 39:
  case 40:
    moveDir = 1;
    code = kKeyNamed | static_cast<unsigned>(key.VK);
    break;
  case 36:
  case 35:
  case 33:
  case 34:
    code = kKeyNamed | static_cast<unsigned>(key.VK);
    break;
  case 32:
    // Space is sent as a character and does not pass through the parameter filter in the default
    // case.
    code = 32;
    break;
  case 9:
    // Tab is left to the caller and does not alter the edit.
    return false;
  case 13:
    CommitEdit();
    return true;
  case 27:
    DismissEdit();
    return true;
  default:
  {
    IGraphics* g = GetUI();
    if (!g || !g->GetControlInTextEntry()) return false;
    bool pass = true;
    // The filter follows the parameter in slot 0 of the control being edited; a control without
    // one accepts any character.
    if (const IParam* param = g->GetControlInTextEntry()->GetParam(0))
    {
      const int type = param->Type();
      // Digits are taken from the main row without shift, since shifted digit keys usually type
      // symbols, or from the number pad (96 to 105). Signs are recognised by the character,
      // whichever key typed it.
      const bool digit =
          (key.VK >= '0' && key.VK <= '9' && !key.S) || (key.VK >= 96 && key.VK <= 105) || c == U'+' || c == U'-';
      if (type == IParam::kTypeBool || type == IParam::kTypeInt || type == IParam::kTypeEnum)
        pass = digit;
      else if (type == IParam::kTypeDouble)
        pass = digit || c == U'.';
    }
    // A refused character is sent as a named key instead: "A" for an integer parameter becomes
    // 0x80000041, which types nothing.
    if (pass && c != 0 && c <= kKeyChar)
      code = static_cast<unsigned>(c);
    else
      code = kKeyNamed | static_cast<unsigned>(key.VK);
    break;
  }
  }

  // Modifiers are added last and keep their own bits. Shift with a movement key makes the machine
  // extend the selection.
  if (key.S) code |= kKeyShift;
  if (key.C) code |= kKeyControl;
  if (key.A) code |= kKeyAlt;

  // A code point beyond the basic plane goes in as its pair, in one step.
  if (!(code & (kKeyNamed | kKeyControl)) && (code & kKeyChar) >= 0x10000)
  {
    const char32_t cp = code & kKeyChar;
    const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                              static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    // Pasting both units records a single undo step, so undo cannot leave half a pair; a key code
    // sent the usual way would insert one unit.
    return CallStb([&] { stb_textedit_paste(this, &mEditState, pair, 2); });
  }
  return CallStb(
      [&]
      {
        stb_textedit_key(this, &mEditState, code);
        // Done within the same step, so the cursor is never reported inside a pair.
        if (moveDir) KeepPairsWhole(moveDir);
      });
}

void AttachTextEntryControl(IGraphics& g)
{
  // A second call does nothing, so an edit in progress keeps its entry. The new control is handed
  // over to the graphics object and not kept here.
  if (!g.GetTextEntryControl()) g.AttachTextEntryControl(new ITextEntryControl());
}

} // namespace iplugin::igraphics
