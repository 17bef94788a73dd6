// The drawn text entry on the headless back end (text measured as size / 2 points a byte): opening, typing under
// the parameter's filter, cursor and selection moves, mouse placement, clipboard, undo, surrogate pairs and
// invalid UTF-8, commit and dismissal, and the cursor blink on the manual clock.
#include "DrawnPromptsRig.h"

#include "IGraphics/Controls/ITextEntryControl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace drawn_test;

IKeyPress Key(int vk, const char* text = "", bool shift = false, bool control = false)
{
  IKeyPress k;
  k.VK = vk;
  std::strncpy(k.utf8, text, sizeof k.utf8 - 1);
  k.S = shift;
  k.C = control;
  return k;
}

enum
{
  kBack = 8,
  kReturn = 13,
  kEscape = 27,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kRight = 39,
  kDelete = 46
};

struct EntryRig : DrawnRig
{
  ITextEntryControl* entry = nullptr;
  AnswerControl* owner = nullptr;
  const IRECT bounds{100.0f, 100.0f, 300.0f, 120.0f};

  // Opens the entry with str for a control linked to paramIdx (free text when negative).
  explicit EntryRig(const char* str, int paramIdx = -1)
  {
    AttachTextEntryControl(graphics);
    entry = dynamic_cast<ITextEntryControl*>(graphics.GetTextEntryControl());
    owner = Attach(new AnswerControl(IRECT(100, 100, 300, 120), paramIdx));
    IText text(14.0f, COLOR_BLACK, nullptr, ETextAlignH::Left);
    graphics.CreateTextEntry(*owner, text, bounds, str, paramIdx < 0 ? -1 : 0);
  }
  bool Type(int vk, const char* text = "", bool shift = false, bool control = false)
  {
    return graphics.OnKeyDown(0, 0, Key(vk, text, shift, control));
  }
  void Text(const char* s)
  {
    for (; *s; ++s)
    {
      const char one[2] = {*s, 0};
      const int vk = (*s >= 'a' && *s <= 'z') ? *s - 32 : *s;
      Type(vk, one);
    }
  }
};

TEST(DrawnTextEntry, OpensSelectingAllAndTypingReplacesTheText)
{
  EntryRig rig("25.0", kMix);
  ASSERT_NE(rig.entry, nullptr);
  EXPECT_TRUE(rig.entry->GetEditing());
  EXPECT_EQ(rig.entry->GetRECT(), rig.bounds);
  EXPECT_EQ(rig.entry->GetSelectionStart(), 0);
  EXPECT_EQ(rig.entry->GetSelectionEnd(), 4);
  EXPECT_EQ(rig.entry->GetCursor(), 0);

  EXPECT_TRUE(rig.Type('4', "4"));
  rig.Type('2', "2");
  EXPECT_EQ(rig.entry->GetStr(), "42");
  EXPECT_TRUE(rig.Type(kReturn));
  EXPECT_DOUBLE_EQ(rig.delegate.LastSentUnits(kMix), 42.0);
  EXPECT_FALSE(rig.entry->GetEditing());
  EXPECT_TRUE(rig.entry->GetRECT().Empty());
  // Handed back once only: the owner is forgotten.
  EXPECT_EQ(rig.graphics.GetControlInTextEntry(), nullptr);
}

TEST(DrawnTextEntry, TheParameterTypeFiltersTypedCharacters)
{
  struct Case
  {
    int param;
    int vk;
    const char* text;
    bool shift;
    bool inserted;
  };
  const Case cases[] = {
      {kMix, '7', "7", false, true}, {kMix, 190, ".", false, true},   {kMix, 189, "-", false, true},
      {kMix, 107, "+", false, true}, {kMix, 'A', "a", false, false},  {kMix, '1', "!", true, false},
      {kMix, 97, "1", false, true},  {kMode, 190, ".", false, false}, {kMode, '3', "3", false, true},
      {-1, 'A', "a", false, true},   {-1, '1', "!", true, true},
  };
  for (const Case& c : cases)
  {
    EntryRig rig("", c.param);
    rig.Type(c.vk, c.text, c.shift);
    EXPECT_EQ(rig.entry->GetStr(), c.inserted ? c.text : "") << "param " << c.param << " key " << c.vk;
  }
}

TEST(DrawnTextEntry, CursorMovesSelectionAndUndo)
{
  EntryRig rig("one two");
  rig.Type(kEnd);
  EXPECT_EQ(rig.entry->GetCursor(), 7);
  EXPECT_EQ(rig.entry->GetSelectionStart(), rig.entry->GetSelectionEnd());
  rig.Type(kLeft, "", false, true); // a word left
  EXPECT_EQ(rig.entry->GetCursor(), 4);
  rig.Type(kRight, "", true); // extend one
  EXPECT_EQ(rig.entry->GetSelectionStart(), 4);
  EXPECT_EQ(rig.entry->GetSelectionEnd(), 5);
  rig.Type(kDelete);
  EXPECT_EQ(rig.entry->GetStr(), "one wo");
  rig.Type(kHome);
  rig.Type(kBack); // nothing before the cursor
  rig.Type('X', "X", true);
  EXPECT_EQ(rig.entry->GetStr(), "Xone wo");
  rig.Type('Z', "z", false, true);
  EXPECT_EQ(rig.entry->GetStr(), "one wo");
  rig.Type('Z', "z", false, true);
  EXPECT_EQ(rig.entry->GetStr(), "one two");
  rig.Type('Z', "Z", true, true); // redo
  EXPECT_EQ(rig.entry->GetStr(), "one wo");
  // Tab is left to others; Control with another letter does not insert it.
  EXPECT_FALSE(rig.Type(9, "\t"));
  rig.Type('Q', "q", false, true);
  EXPECT_EQ(rig.entry->GetStr(), "one wo");
}

TEST(DrawnTextEntry, ClipboardCutCopyPaste)
{
  EntryRig rig("abc");
  // Nothing selected: copy and cut leave clipboard and text alone.
  rig.Type(kEnd);
  rig.Type('C', "c", false, true);
  rig.Type('X', "x", false, true);
  EXPECT_EQ(rig.graphics.mCopies, 0);
  EXPECT_EQ(rig.entry->GetStr(), "abc");
  // An empty clipboard pastes nothing.
  rig.Type('V', "v", false, true);
  EXPECT_EQ(rig.entry->GetStr(), "abc");

  rig.Type(kLeft, "", true);
  rig.Type(kLeft, "", true); // "bc" selected
  rig.Type('X', "x", false, true);
  EXPECT_EQ(rig.graphics.mClipboard, "bc");
  EXPECT_EQ(rig.entry->GetStr(), "a");
  rig.Type(kHome);
  rig.Type('V', "v", false, true);
  EXPECT_EQ(rig.entry->GetStr(), "bca");
  EXPECT_EQ(rig.entry->GetCursor(), 2);
  rig.Type('Z', "z", false, true); // the paste is undone as one step
  EXPECT_EQ(rig.entry->GetStr(), "a");
  rig.Type('A', "a", false, true);
  rig.Type('C', "c", false, true);
  EXPECT_EQ(rig.graphics.mClipboard, "a");
}

TEST(DrawnTextEntry, NonAsciiTextAndSurrogatePairsStayWhole)
{
  // a, n with tilde, a face outside the basic plane (two UTF-16 units), b.
  const char* text = "a\xC3\xB1\xF0\x9F\x98\x80"
                     "b";
  EntryRig rig(text);
  EXPECT_EQ(rig.entry->GetLength(), 5);
  rig.Type(kHome);
  rig.Type(kRight);
  rig.Type(kRight);
  EXPECT_EQ(rig.entry->GetCursor(), 2);
  rig.Type(kRight); // over the pair in one step
  EXPECT_EQ(rig.entry->GetCursor(), 4);
  rig.Type(kLeft);
  EXPECT_EQ(rig.entry->GetCursor(), 2);
  rig.Type(kRight);
  rig.Type(kBack); // the whole pair goes
  EXPECT_EQ(rig.entry->GetStr(), "a\xC3\xB1"
                                 "b");
  rig.Type('Z', "z", false, true);
  EXPECT_EQ(rig.entry->GetStr(), text);
  rig.Type(kHome);
  rig.Type(kRight);
  rig.Type(kRight);
  rig.Type(kDelete); // Delete before the pair takes it whole too
  EXPECT_EQ(rig.entry->GetStr(), "a\xC3\xB1"
                                 "b");
  // A key whose text lies outside the basic plane goes in as one pair.
  rig.Type(0, "\xF0\x9F\x98\x80");
  EXPECT_EQ(rig.entry->GetStr(), text);
  // Copying part of the text hands out UTF-8.
  rig.Type(kLeft, "", true);
  rig.Type('C', "c", false, true);
  EXPECT_EQ(rig.graphics.mClipboard, "\xF0\x9F\x98\x80");

  // Clicks never land inside a pair: x just right of the pair's first unit.
  const float pairLeft = 100.0f + 7.0f + 14.0f; // "a" 7, "n tilde" 14 at 7 points a byte
  rig.Press(pairLeft + 3.0f, 110.0f);
  EXPECT_NE(rig.entry->GetCursor(), 3);
}

TEST(DrawnTextEntry, InvalidTextBecomesReplacementCharacters)
{
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b\xC3"),
            (std::u16string{u'a', 0xFFFD, u'b', 0xFFFD}));
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), std::u16string(3, 0xFFFD)); // an encoded surrogate
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), std::u16string(2, 0xFFFD));     // overlong
  EXPECT_EQ(Utf8ToUtf16(nullptr), u"");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'x', 0xD83D}), "x\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDE00, u'y'}), "\xEF\xBF\xBD"
                                                       "y");

  EntryRig rig("\xFF\xFE");
  rig.Type(kReturn);
  ASSERT_EQ(rig.owner->mTexts.size(), 1u);
  EXPECT_EQ(rig.owner->mTexts[0], "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(DrawnTextEntry, MouseClickDragDoubleClickAndClickOutside)
{
  EntryRig rig("abcd"); // left aligned at x 100, 7 points a character
  rig.Press(100.0f + 7.0f * 1.4f, 110.0f);
  EXPECT_EQ(rig.entry->GetCursor(), 1);
  rig.Press(100.0f + 7.0f * 1.6f, 110.0f);
  EXPECT_EQ(rig.entry->GetCursor(), 2);
  rig.Drag(100.0f + 7.0f * 3.9f, 110.0f);
  EXPECT_EQ(rig.entry->GetSelectionStart(), 2);
  EXPECT_EQ(rig.entry->GetSelectionEnd(), 4);
  rig.Release(100.0f + 7.0f * 3.9f, 110.0f);
  rig.Press(250.0f, 110.0f); // right of the text
  EXPECT_EQ(rig.entry->GetCursor(), 4);
  rig.graphics.OnMouseDblClick(110.0f, 110.0f, IMouseMod(true));
  EXPECT_EQ(rig.entry->GetSelectionStart(), 0);
  EXPECT_EQ(rig.entry->GetSelectionEnd(), 4);

  rig.Press(10.0f, 10.0f); // outside commits
  EXPECT_FALSE(rig.entry->GetEditing());
  ASSERT_EQ(rig.owner->mTexts.size(), 1u);
  EXPECT_EQ(rig.owner->mTexts[0], "abcd");
}

TEST(DrawnTextEntry, EscapeHandsNothingBack)
{
  EntryRig rig("abc");
  rig.Type('Q', "q");
  EXPECT_TRUE(rig.Type(kEscape));
  EXPECT_FALSE(rig.entry->GetEditing());
  EXPECT_TRUE(rig.entry->GetRECT().Empty());
  EXPECT_TRUE(rig.owner->mTexts.empty());
  EXPECT_EQ(rig.graphics.GetControlInTextEntry(), nullptr);

  // The next edit starts a history of its own: undo cannot reach into the last one.
  rig.graphics.CreateTextEntry(*rig.owner, IText(), rig.bounds, "zz", -1);
  rig.Type('Z', "z", false, true);
  EXPECT_EQ(rig.entry->GetStr(), "zz");
}

TEST(DrawnTextEntry, CharacterWidthsChargeKerningToTheSecondCharacter)
{
  EntryRig rig("a\xC3\xB1");
  EXPECT_FLOAT_EQ(rig.entry->GetCharWidth(0, 0), 7.0f);
  EXPECT_FLOAT_EQ(rig.entry->GetCharWidth(0, 1), 14.0f); // pair (21) minus "a" (7)
}

TEST(DrawnTextEntry, CursorBlinksHalfOfEverySecondAndOnlyWithoutSelection)
{
  EntryRig rig("ab");
  rig.graphics.RunFrame();
  rig.Type(kEnd);
  EXPECT_TRUE(rig.entry->GetDrawCursor());
  rig.Step(400);
  EXPECT_TRUE(rig.entry->GetDrawCursor());
  rig.Step(200);
  EXPECT_FALSE(rig.entry->GetDrawCursor());
  rig.Step(450);
  EXPECT_TRUE(rig.entry->GetDrawCursor());
  rig.graphics.ClearLog();
  rig.entry->SetDirty(false);
  rig.graphics.RunFrame();
  // The cursor after "ab": a one-point bar ending at x 114.
  bool cursor = false;
  for (const std::string& line : rig.graphics.Log())
    if (line == "PathMoveTo 113 104.4") cursor = true;
  EXPECT_TRUE(cursor);
}

} // namespace
