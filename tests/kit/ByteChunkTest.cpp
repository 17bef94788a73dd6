// Tests of the byte chunk: typed round trips, byte layout, reads past the end and hostile string lengths.
#include "KIT/IByteChunk.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using iplugin::IByteChunk;

namespace
{

// Each Put returns the chunk's total size after appending, and each Get returns the position just
// past what it read, so the reads below have to follow the order of the writes.
TEST(ByteChunk, TypedValuesRoundTripPacked)
{
  const int32_t i32 = -123456789;
  const bool flag = true;
  const float f = 0.1f;
  const double d = -std::numeric_limits<double>::infinity();
  const int64_t i64 = INT64_MIN + 5;
  const uint8_t byte = 0xFE;
  const double nan = std::nan("");

  IByteChunk chunk;
  chunk.Put(&i32);
  chunk.Put(&flag);
  chunk.Put(&f);
  chunk.Put(&d);
  chunk.Put(&i64);
  chunk.Put(&byte);
  // The sum is 34, the plain widths with no alignment padding, so the double after the 1-byte bool
  // starts at offset 9, not at 16.
  EXPECT_EQ(chunk.Put(&nan), 4 + 1 + 4 + 8 + 8 + 1 + 8);
  // A string takes a 4-byte length plus its characters without a terminator: 4 + 3 = 7, which
  // brings the chunk to 41 bytes.
  EXPECT_EQ(chunk.PutStr("abc"), 34 + 7);

  int32_t ri32 = 0;
  bool rflag = false;
  float rf = 0;
  double rd = 0, rnan = 0;
  int64_t ri64 = 0;
  uint8_t rbyte = 0;
  KIT_String rs;
  int pos = chunk.Get(&ri32, 0);
  pos = chunk.Get(&rflag, pos);
  pos = chunk.Get(&rf, pos);
  pos = chunk.Get(&rd, pos);
  pos = chunk.Get(&ri64, pos);
  pos = chunk.Get(&rbyte, pos);
  pos = chunk.Get(&rnan, pos);
  pos = chunk.GetStr(rs, pos);
  EXPECT_EQ(pos, chunk.Size());
  EXPECT_EQ(ri32, i32);
  EXPECT_EQ(rflag, flag);
  EXPECT_EQ(rf, f);
  EXPECT_EQ(rd, d);
  EXPECT_EQ(ri64, i64);
  EXPECT_EQ(rbyte, byte);
  // NaN compares unequal even to itself, so EXPECT_EQ could not check this value.
  EXPECT_TRUE(std::isnan(rnan));
  EXPECT_STREQ(rs.Get(), "abc");
}

TEST(ByteChunk, LittleEndianLayoutOfStringsAndInts)
{
  IByteChunk chunk;
  const int32_t word = 0x01020304;
  chunk.Put(&word);
  chunk.PutStr("abc");
  chunk.PutStr(nullptr);
  // Low byte first: the word gives 4, 3, 2, 1, then "abc" gives length 3 and its characters with
  // no NUL. The null string is stored like an empty one, as a zero length alone, for 4 + 7 + 4 =
  // 15 bytes.
  const uint8_t expected[] = {4, 3, 2, 1, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0};
  ASSERT_EQ(chunk.Size(), (int)sizeof(expected));
  EXPECT_EQ(memcmp(chunk.GetData(), expected, sizeof(expected)), 0);
}

TEST(ByteChunk, ReadsThatDoNotFitFailAndLeaveTheDestination)
{
  IByteChunk chunk;
  const int32_t values[3] = {1, 2, 3};
  chunk.PutBytes(values, sizeof(values));
  const int size = chunk.Size();

  struct Case
  {
    int startPos;
    int expected;
  };
  // The size is 12. A 4-byte read at 8 ends exactly at 12 and yields the third value, 3; at 9 it
  // would need a thirteenth byte. INT_MAX - 1 plus 4 does not fit in an int, so the bounds check
  // must not rely on that sum.
  for (const Case& c : {Case{size - 4, size}, Case{size - 3, -1}, Case{size, -1}, Case{-1, -1}, Case{INT_MAX - 1, -1}})
  {
    int32_t value = 77;
    EXPECT_EQ(chunk.Get(&value, c.startPos), c.expected) << "at " << c.startPos;
    EXPECT_EQ(value, c.expected < 0 ? 77 : 3);
  }

  char bytes[4] = {9, 9, 9, 9};
  EXPECT_EQ(chunk.GetBytes(bytes, -1, 0), -1);
  // Reading zero bytes exactly at the end succeeds and returns that position, whereas the 4-byte
  // read there failed above.
  EXPECT_EQ(chunk.GetBytes(bytes, 0, size), size);
  EXPECT_EQ(bytes[0], 9);

  chunk.Clear();
  int32_t value = 77;
  EXPECT_EQ(chunk.Get(&value, 0), -1);
  EXPECT_EQ(value, 77);
}

// A chunk of 4 filler bytes, then a length field, then the given bytes; reads start at the field.
IByteChunk StringChunk(int32_t length, const std::string& bytes)
{
  IByteChunk chunk;
  chunk.PutBytes("FILL", 4);
  chunk.Put(&length);
  chunk.PutBytes(bytes.data(), (int)bytes.size());
  return chunk;
}

TEST(ByteChunk, StringLengthFields)
{
  struct Case
  {
    const char* name;
    int32_t length;
    std::string bytes;
    int expectedPos;
    const char* expectedText;
  };
  // The field is at 4 and the text at 8, so the expected position is 8 plus the length. It counts
  // the stored bytes, not the text kept: "ab\0cd" ends at 13. A text running past the end still
  // reports 8 + 10 = 18, beyond the chunk's 14 bytes, with the string untouched, so a non-negative
  // result does not prove that a string was read. Only a negative length or an unrepresentable end
  // gives -1.
  const Case cases[] = {
      {"exact", 3, "xyz", 11, "xyz"},
      {"zero", 0, "", 8, ""},
      {"stops at NUL", 5, std::string("ab\0cd", 5), 13, "ab"},
      {"runs past the end", 10, "sixsix", 18, "untouched"},
      {"negative", -3, "xyz", -1, "untouched"},
      {"end not representable", INT32_MAX, "xyz", -1, "untouched"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const IByteChunk chunk = StringChunk(c.length, c.bytes);
    KIT_String s("untouched");
    EXPECT_EQ(chunk.GetStr(s, 4), c.expectedPos);
    EXPECT_STREQ(s.Get(), c.expectedText);
  }

  IByteChunk truncated;
  // Three bytes cannot hold the 4-byte length field, so the read fails before any text is
  // considered.
  truncated.PutBytes("\x03\x00\x00", 3);
  KIT_String s("untouched");
  EXPECT_EQ(truncated.GetStr(s, 0), -1);
  EXPECT_STREQ(s.Get(), "untouched");
}

TEST(ByteChunk, AppendsChunksIncludingItself)
{
  IByteChunk a;
  std::string pattern;
  // 3000 is not a multiple of 26, so the pattern restarts visibly at the seam of the doubled
  // chunk: 'j' is followed by 'a'.
  for (int i = 0; i < 3000; ++i) pattern += (char)('a' + i % 26);
  a.PutBytes(pattern.data(), (int)pattern.size());

  IByteChunk b;
  b.PutStr("head");
  EXPECT_EQ(b.PutChunk(&a), 8 + 3000);
  EXPECT_EQ(std::string((const char*)b.GetData() + 8, 3000), pattern);

  // Doubling itself outgrows the allocation, so the source moves while it is copied.
  EXPECT_EQ(a.PutChunk(&a), 6000);
  EXPECT_EQ(std::string((const char*)a.GetData(), 6000), pattern + pattern);
  // A null chunk appends nothing and returns the current size, unlike the refused PutBytes calls
  // in the next test, which return 0.
  EXPECT_EQ(a.PutChunk(nullptr), 6000);
}

TEST(ByteChunk, RefusedPutsReportZeroAndAppendNothing)
{
  IByteChunk chunk;
  chunk.PutStr("x");
  EXPECT_EQ(chunk.PutBytes("abc", -1), 0);
  EXPECT_EQ(chunk.PutBytes(nullptr, 3), 0);
  // Zero bytes are a valid append, not a refusal, so the result is the unchanged size: 4 for the
  // length and 1 for "x".
  EXPECT_EQ(chunk.PutBytes("abc", 0), 5);
  EXPECT_EQ(chunk.Size(), 5);

  // Copies of a chunk are independent.
  IByteChunk copy(chunk);
  chunk.Clear();
  EXPECT_EQ(copy.Size(), 5);
}

} // namespace
