// Tests of the heap string: setting and appending with limits, formatting limits and the edit primitive.
#include "KIT/KIT_String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(String, EmptyStatesReadAsEmptyText)
{
  KIT_String never;
  EXPECT_STREQ(never.Get(), "");
  EXPECT_EQ(never.GetLength(), 0);

  // Clearing keeps the allocation: the characters stay where they were.
  KIT_String s("hello");
  const char* chars = s.Get();
  s.Set("");
  EXPECT_STREQ(s.Get(), "");
  EXPECT_EQ(s.Get(), chars);
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "");
  s.Set("hi");
  EXPECT_EQ(s.Get(), chars);
}

TEST(String, SetAndAppendCutAtTheLimitAndAtNul)
{
  struct Case
  {
    const char* text;
    int maxLen;
    const char* expected;
  };
  // A limit of 0 means no limit, and a limit above the text's length does not read past its NUL. A
  // null text empties the string in Set and adds nothing in Append.
  const Case cases[] = {
      {"hello", 0, "hello"}, {"hello", 3, "hel"}, {"hello", 10, "hello"}, {"ab\0cd", 5, "ab"}, {nullptr, 4, ""},
  };
  for (const Case& c : cases)
  {
    KIT_String s("old");
    s.Set(c.text, c.maxLen);
    EXPECT_STREQ(s.Get(), c.expected);
    EXPECT_EQ(s.GetLength(), (int)strlen(c.expected));

    KIT_String a("xy");
    a.Append(c.text, c.maxLen);
    EXPECT_EQ(std::string(a.Get()), std::string("xy") + c.expected);
  }
}

TEST(String, AppendsItsOwnTextWhileTheBufferMoves)
{
  const std::string base(300, 'q');
  KIT_String s(base.c_str());
  // The argument points into the buffer that the append may reallocate. Each pass doubles the
  // text: 300, 600, 1200, 2400, 4800.
  for (int i = 0; i < 4; ++i) s.Append(s.Get());
  EXPECT_EQ(std::string(s.Get()), std::string(300 * 16, 'q'));

  KIT_String copy(s);
  s.Set("changed");
  EXPECT_EQ(copy.GetLength(), 300 * 16);
}

TEST(String, FormattingKeepsAtMostMaxLenCharacters)
{
  const std::string forty(40, 'x');
  struct Case
  {
    int maxLen;
    size_t expectedLength;
  };
  // Here a limit of 0 keeps no characters, unlike in Set and Append, where it means no limit.
  for (const Case& c : {Case{32, 32}, Case{40, 40}, Case{100, 40}, Case{0, 0}})
  {
    KIT_String s("previous");
    s.SetFormatted(c.maxLen, "%s", forty.c_str());
    EXPECT_EQ(std::string(s.Get()), forty.substr(0, c.expectedLength));
    EXPECT_EQ(s.GetLength(), (int)c.expectedLength);

    KIT_String a("ab");
    // The limit counts only the added characters, so a limit of 32 leaves 2 + 32 = 34 in the
    // string.
    a.AppendFormatted(c.maxLen, "%s", forty.c_str());
    EXPECT_EQ(std::string(a.Get()), "ab" + forty.substr(0, c.expectedLength));
  }

  KIT_String s("n=");
  s.AppendFormatted(8, "%d/%.2f", 42, 0.5);
  EXPECT_STREQ(s.Get(), "n=42/0.50");
}

TEST(String, FormattingErrorsAndBadLimits)
{
  // A wide character with no narrow form in the C locale makes the formatter fail part-way: nothing of it
  // may remain, and the text before it must stay terminated.
  KIT_String s("keep");
  s.SetFormatted(16, "%ls", L"\u00e9");
  EXPECT_STREQ(s.Get(), "");
  EXPECT_EQ(s.GetLength(), 0);

  KIT_String a("ab");
  // The "x" formatted before the failing conversion has to vanish too. The append that follows
  // shows that the next text lands directly after "ab".
  a.AppendFormatted(16, "x%ls", L"\u00e9");
  EXPECT_STREQ(a.Get(), "ab");
  a.Append("c");
  EXPECT_STREQ(a.Get(), "abc");

  KIT_String n("same");
  // A negative limit makes both calls do nothing, whereas SetFormatted with 0 empties the string.
  n.SetFormatted(-1, "%s", "other");
  n.AppendFormatted(-1, "%s", "other");
  EXPECT_STREQ(n.Get(), "same");
}

TEST(String, EditPrimitiveInsertsKeepingTrailingBytes)
{
  KIT_String s("hello");
  // Puts two bytes at offset 1 and keeps the four that followed it: "h" + "XY" + "ello".
  s.__doSet(1, "XY", 2, 4);
  EXPECT_STREQ(s.Get(), "hXYello");

  // Each of these leaves the text alone: a negative offset, length or keep count, an empty
  // insertion that keeps trailing bytes, and a keep count reaching beyond the 7 characters (5 +
  // 9).
  for (auto [offset, len, keep] : {std::tuple{-1, 2, 0}, {0, 0, 3}, {1, -2, 0}, {1, 2, -1}, {5, 1, 9}})
  {
    s.__doSet(offset, "ZZ", len, keep);
    EXPECT_STREQ(s.Get(), "hXYello");
  }

  // With nothing to insert and nothing to keep, the text is cut at the offset, here to empty. The
  // source may be null because no byte is read from it.
  s.__doSet(0, nullptr, 0, 0);
  EXPECT_STREQ(s.Get(), "");
}

} // namespace
