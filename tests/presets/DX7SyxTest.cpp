// DX7 reader: the algorithm rows decoded against the published routings, unpacking, and messages found in files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/presets/DX7SyxBuilder.h"

namespace
{

using dx7test::Bytes;

// A decoded algorithm in the form "carriers | modulation | feedback operator", e.g. "13|2>1 4>3 5>4 6>5|6".
std::string Describe(const dx7::DecodedAlgorithm& a)
{
  // Each list is filled in ascending operator order, so one routing has exactly one spelling and
  // the test can compare plain strings.
  std::string carriers, mods, fb;
  for (int o = 0; o < 6; ++o)
  {
    if (a.carrier[o]) carriers += char('1' + o);
    if (a.feedback[o]) fb += char('1' + o);
    if (!a.modulators[o]) continue;
    std::string sources;
    // Bit s of modulators[o] stands for operator s + 1. For algorithm 7, modulators[2] has bits 3
    // and 4 set (0x18), which gives "4,5>3".
    for (int s = 0; s < 6; ++s)
      if (a.modulators[o] & (1 << s)) sources += std::string(sources.empty() ? "" : ",") + char('1' + s);
    mods += (mods.empty() ? "" : " ") + sources + ">" + char('1' + o);
  }
  return carriers + "|" + (mods.empty() ? "none" : mods) + "|" + fb;
}

TEST(DX7Algorithms, EveryRowDecodesToItsRouting)
{
  // Indexed by algorithm number minus one. The third and fourth entries are equal, as are the
  // fifth and sixth, because the text holds only carriers, modulation and the operator flagged for
  // feedback.
  const char* const expected[32] = {
      "13|2>1 4>3 5>4 6>5|6",   "13|2>1 4>3 5>4 6>5|2",   "14|2>1 3>2 5>4 6>5|6",  "14|2>1 3>2 5>4 6>5|6",
      "135|2>1 4>3 6>5|6",      "135|2>1 4>3 6>5|6",      "13|2>1 4,5>3 6>5|6",    "13|2>1 4,5>3 6>5|4",
      "13|2>1 4,5>3 6>5|2",     "14|2>1 3>2 5,6>4|3",     "14|2>1 3>2 5,6>4|6",    "13|2>1 4,5,6>3|2",
      "13|2>1 4,5,6>3|6",       "13|2>1 4>3 5,6>4|6",     "13|2>1 4>3 5,6>4|2",    "1|2,3,5>1 4>3 6>5|6",
      "1|2,3,5>1 4>3 6>5|2",    "1|2,3,4>1 5>4 6>5|3",    "145|2>1 3>2 6>4 6>5|6", "124|3>1 3>2 5,6>4|3",
      "1245|3>1 3>2 6>4 6>5|3", "1345|2>1 6>3 6>4 6>5|6", "1245|3>2 6>4 6>5|6",    "12345|6>3 6>4 6>5|6",
      "12345|6>4 6>5|6",        "124|3>2 5,6>4|6",        "124|3>2 5,6>4|3",       "136|2>1 4>3 5>4|5",
      "1235|4>3 6>5|6",         "1236|4>3 5>4|5",         "12345|6>5|6",           "123456|none|6",
  };
  for (int a = 0; a < 32; ++a)
  {
    SCOPED_TRACE("algorithm " + std::to_string(a + 1));
    const dx7::DecodedAlgorithm d = dx7::DecodeAlgorithm(a);
    EXPECT_EQ(Describe(d), expected[a]);

    // Every operator either sounds or modulates a lower-numbered one, and exactly one takes feedback.
    int feedbackOps = 0;
    for (int o = 0; o < 6; ++o)
    {
      feedbackOps += d.feedback[o];
      // (2 << o) - 1 covers bits 0 to o: for operator 3, o is 2 and the mask is 7, so operators 1
      // to 3 may not appear as its sources. A feedback loop therefore has to show in feedback and
      // not as a bit in modulators.
      EXPECT_EQ(d.modulators[o] & ((2 << o) - 1), 0)
          << "operator " << o + 1 << " is modulated by itself or a lower one";
      bool modulates = false;
      for (int t = 0; t < 6; ++t) modulates = modulates || (d.modulators[t] & (1 << o));
      // Carrier and modulator exclude each other, so this fails both for an operator that does
      // neither and for one that does both.
      EXPECT_NE(bool(d.carrier[o]), modulates) << "operator " << o + 1;
    }
    EXPECT_EQ(feedbackOps, 1);
  }
}

TEST(DX7Algorithms, NumbersOutsideTheTableDecodeToNothing)
{
  // -1 and 32 lie just outside the valid indices 0 to 31. The expected text means no carrier, no
  // modulation and no feedback operator.
  for (int a : {-1, 32, 127, 255}) EXPECT_EQ(Describe(dx7::DecodeAlgorithm(a)), "|none|") << a;
}

// A voice with a different value in every field, so any swapped or misplaced field shows.
dx7::DX7Voice DistinctVoice()
{
  // Each value must fit its packed bit field, because PackVoice ORs shared bytes together without
  // masking. A rateScaling above 7, for example, would spill into detune and the round trip would
  // fail for the wrong reason.
  dx7::DX7Voice v;
  for (int n = 0; n < 6; ++n)
  {
    dx7::DX7Operator& o = v.op[n];
    for (int i = 0; i < 4; ++i)
    {
      // Rates run from 0 to 53 and levels from 60 to 88 with no repeats, so a swapped stage,
      // operator or rate/level pair changes the result.
      o.egRate[i] = uint8_t(10 * n + i);
      o.egLevel[i] = uint8_t(60 + 5 * n + i);
    }
    o.breakPoint = uint8_t(30 + n);
    o.leftDepth = uint8_t(40 + n);
    o.rightDepth = uint8_t(50 + n);
    o.leftCurve = uint8_t(n % 4);
    o.rightCurve = uint8_t(3 - n % 4);
    o.rateScaling = uint8_t(n + 1);
    o.detune = uint8_t(14 - n);
    o.ampModSens = uint8_t((n + 1) % 4);
    o.keyVelSens = uint8_t(7 - n);
    o.outputLevel = uint8_t(90 + n);
    o.oscMode = uint8_t(n % 2);
    o.freqCoarse = uint8_t(25 + n);
    o.freqFine = uint8_t(70 + n);
  }
  const uint8_t pitch[8] = {11, 12, 13, 14, 45, 46, 47, 48};
  std::memcpy(v.pitchEgRate, pitch, 4);
  std::memcpy(v.pitchEgLevel, pitch + 4, 4);
  v.algorithm = 21;
  v.feedback = 5;
  v.oscKeySync = 1;
  v.lfoSpeed = 35;
  v.lfoDelay = 36;
  v.lfoPitchModDepth = 37;
  v.lfoAmpModDepth = 38;
  v.lfoKeySync = 1;
  v.lfoWave = 5;
  v.pitchModSens = 6;
  v.transpose = 31;
  std::memcpy(v.name, "E.PIANO 1 ", 10);
  return v;
}

TEST(DX7Unpack, EveryFieldComesBackFromItsPackedPlace)
{
  const dx7::DX7Voice in = DistinctVoice();
  dx7::DX7Voice out;
  // The struct is compared as raw bytes below, so anything UnpackVoice leaves unwritten, the
  // name's terminator included, keeps 0xAA and fails the test.
  std::memset(static_cast<void*>(&out), 0xAA, sizeof(out));
  dx7::UnpackVoice(dx7test::PackVoice(in).data(), out);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof(in)), 0);
  EXPECT_STREQ(out.name, "E.PIANO 1 ");
}

TEST(DX7Unpack, UnprintableNameBytesBecomeBlanks)
{
  Bytes p = dx7test::PackVoice(dx7::DX7Voice{});
  // Both sides of the printable range are covered: control bytes, 0x7F and bytes from 0x80 up turn
  // into blanks, while '~' (0x7E), the last printable one, stays. Blanks replace bytes one for
  // one, so later characters keep their positions.
  const uint8_t name[10] = {'A', 0x00, 0x1F, 'B', 0x7F, 0x80, 0xFF, '/', '~', ' '};
  std::memcpy(p.data() + 118, name, 10);
  dx7::DX7Voice v;
  dx7::UnpackVoice(p.data(), v);
  EXPECT_STREQ(v.name, "A  B   /~ ");
}

// The bytes come from a function, so each message is built only when its case runs, under that
// case's trace.
struct SyxCase
{
  const char* what;
  std::function<Bytes()> bytes;
  int voices;
  const char* firstName; // of the first voice found, when any
};

// Works on its own copy and leaves the checksum as it was, so a changed data byte also makes the
// sum stale. The index must lie inside the message.
Bytes WithByte(Bytes m, size_t at, uint8_t value)
{
  m[at] = value;
  return m;
}

dx7::DX7Voice Named(const char* n)
{
  return dx7test::NamedVoice(n);
}

TEST(DX7ParseSyx, FindsBanksAndSingleVoicesAndSkipsTheRest)
{
  using namespace dx7test;
  const SyxCase cases[] = {
      {"bank on channel 0", [] { return NumberedBank("CH0 "); }, 32, "CH0 1"},
      {"bank on channel 15", [] { return NumberedBank("CH15 ", 15); }, 32, "CH15 1"},
      {"bank with a wrong checksum", [] { return BankMessage({Named("BAD SUM")}, 0, true); }, 32, "BAD SUM"},
      {"bank one byte short",
       []
       {
         // The last two bytes are the checksum and F7, so this drops the final voice byte. The
         // message still ends properly but carries 4095 data bytes instead of 4096.
         Bytes m = NumberedBank("X");
         m.erase(m.end() - 3);
         return m;
       },
       0, nullptr},
      {"bank one byte long",
       []
       {
         Bytes m = NumberedBank("X");
         m.insert(m.end() - 2, 0x00);
         return m;
       },
       0, nullptr},
      {"bank of another maker", [] { return WithByte(NumberedBank("X"), 1, 0x42); }, 0, nullptr},
      {"bank on a channel byte above 15", [] { return WithByte(NumberedBank("X"), 2, 0x10); }, 0, nullptr},
      {"bank with another format byte", [] { return WithByte(NumberedBank("X"), 3, 0x08); }, 0, nullptr},
      {"packed single voice", [] { return SingleMessage(Named("SOLO")); }, 1, "SOLO"},
      {"unpacked single-voice edit buffer",
       []
       {
         // Sized first and the header written over it: GCC 12 at -O3 sees a resize of a 6-byte list out of bounds.
         Bytes m(6 + 155 + 1, 0x20);
         // The last two header bytes give the data size in 7-bit halves: 1 * 128 + 27 = 155,
         // matching the buffer above.
         const uint8_t header[] = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B};
         std::copy(std::begin(header), std::end(header), m.begin());
         m.push_back(0xF7);
         return m;
       },
       0, nullptr},
      {"two banks, in file order",
       [] {
         return Concat({NumberedBank("A"), NumberedBank("B")});
       },
       64, "A1"},
      {"junk before, between and after",
       []
       {
         // The second piece is a complete system-exclusive message that is no DX7 dump, and the
         // lone F0 at the end begins a message with nothing behind it. The count is 32 from the
         // bank plus 1.
         return Concat({{0x00, 0x7F, 0xF7},
                        {0xF0, 0x7E, 0x00, 0xF7},
                        NumberedBank("J"),
                        {0x12, 0x34},
                        SingleMessage(Named("TAIL")),
                        {0xF0}});
       },
       33, "J1"},
      {"truncated message after a bank",
       []
       {
         Bytes trunc = SingleMessage(Named("LOST"));
         trunc.pop_back();
         return Concat({NumberedBank("KEEP"), trunc});
       },
       32, "KEEP1"},
      {"a bank broken off, then sent again whole",
       []
       {
         Bytes cut = NumberedBank("CUT");
         // 1000 bytes hold the header, seven whole voices and part of an eighth, yet none of them
         // may count. The search has to pick up again at the second bank's F0 and not skip a full
         // bank length. The stray-byte case further down is the counterpart: an F0 inside a
         // complete bank must not end it.
         cut.resize(1000);
         return Concat({cut, NumberedBank("WHOLE")});
       },
       32, "WHOLE1"},
      {"a single voice broken off, then a bank",
       []
       {
         Bytes cut = SingleMessage(Named("CUT"));
         cut.resize(120);
         return Concat({cut, NumberedBank("AFTER")});
       },
       32, "AFTER1"},
      {"a bank whose data holds a stray start byte", [] { return WithByte(NumberedBank("STRAY"), 6 + 128 + 20, 0xF0); },
       32, "STRAY1"},
      {"truncated bank",
       []
       {
         // Only the closing F7 is missing. All 32 voices are present, but without the end byte
         // none is accepted.
         Bytes m = NumberedBank("X");
         m.pop_back();
         return m;
       },
       0, nullptr},
      {"empty", [] { return Bytes{}; }, 0, nullptr},
  };
  for (const SyxCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Bytes bytes = c.bytes();
    // The element already there shifts the first voice found to index 1 and adds one to the
    // expected size.
    std::vector<dx7::DX7Voice> voices(1); // appended to, not cleared
    std::string message = "untouched";
    EXPECT_EQ(dx7::ParseSyx(bytes.data(), bytes.size(), voices, &message), c.voices);
    // Has to stop the test on a mismatch, since voices[1] is read below.
    ASSERT_EQ(voices.size(), size_t(c.voices) + 1);
    if (c.voices == 0)
      EXPECT_EQ(message, "No DX7 voices found in file.");
    else
    {
      EXPECT_EQ(message, "untouched");
      // Names are padded with blanks to ten characters, so only the expected prefix is compared.
      EXPECT_EQ(std::string(voices[1].name).substr(0, std::strlen(c.firstName)), c.firstName);
    }
  }
}

TEST(DX7ParseSyx, BankVoicesAreReadFromTheirOwnBlocks)
{
  std::vector<dx7::DX7Voice> in;
  for (int i = 0; i < 32; ++i)
  {
    dx7::DX7Voice v = dx7test::NamedVoice(std::string("V").append(std::to_string(i)));
    // Algorithm and output level (0 to 93 in steps of 3) differ from voice to voice, so a block
    // read at the wrong offset or in the wrong order shows.
    v.algorithm = uint8_t(i);
    v.op[0].outputLevel = uint8_t(i * 3);
    in.push_back(v);
  }
  const Bytes bank = dx7test::BankMessage(in, 5);
  std::vector<dx7::DX7Voice> out;
  ASSERT_EQ(dx7::ParseSyx(bank.data(), bank.size(), out, nullptr), 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(std::memcmp(&in[size_t(i)], &out[size_t(i)], sizeof(dx7::DX7Voice)), 0) << i;
}

TEST(DX7ReadFile, ReadsAWholeFileAndFailsQuietlyWithoutOne)
{
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char dir[] = "/tmp/dx7readXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  auto write = [&](const char* name, const Bytes& b)
  {
    const std::string path = std::string(dir) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return path;
  };
  const std::string bank = write("bank.syx", dx7test::NumberedBank("F"));
  const std::string empty = write("empty.syx", {});

  // Starts with three entries to show that reading a file replaces the list, where ParseSyx
  // appends: the size must be 32, not 35.
  std::vector<dx7::DX7Voice> voices(3);
  EXPECT_TRUE(dx7::ReadDX7SyxFile(bank.c_str(), voices, nullptr));
  EXPECT_EQ(voices.size(), 32u);

  std::string message;
  EXPECT_FALSE(dx7::ReadDX7SyxFile(empty.c_str(), voices, &message));
  EXPECT_TRUE(voices.empty());
  EXPECT_EQ(message, "No DX7 voices found in file.");

  message = "untouched";
  // Refilled so that the emptiness check after the failing calls has something to detect.
  voices.resize(2);
  EXPECT_FALSE(dx7::ReadDX7SyxFile((std::string(dir) + "/missing.syx").c_str(), voices, &message));
  EXPECT_FALSE(dx7::ReadDX7SyxFile(nullptr, voices, &message));
  EXPECT_FALSE(dx7::ReadDX7SyxFile(dir, voices, &message)); // a folder has no voices
  EXPECT_TRUE(voices.empty());

  // rmdir removes only an empty folder, so the files go first.
  std::remove(bank.c_str());
  std::remove(empty.c_str());
  rmdir(dir);
}

} // namespace
