// The state chunk's bytes: size and round trip, chunks of another format, refused chunks, the readings of stray
// bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "instrument/presets/Ardelon4StateChunk.h"
#include "tests/presets/PresetSamples.h"

namespace
{

using iplugin::IByteChunk;
using State = Ardelon4ChunkState;

// Byte offsets from the chunk's start, fixed by the format.
constexpr int kLiveTuningAt = 3403, kRootAt = 3499, kCosineFlipAt = 3503, kCosineModAt = 3509, kPageViewAt = 3515,
              kActiveSlotAt = 5753, kSlotsAt = 5757, kSlotBytes = 7376, kUserTablesAt = 27885, kFirstNameAt = 28077;

std::unique_ptr<State> Sample()
{
  auto s = std::make_unique<State>();
  FillDistinct(s->live, 1);
  // Live space stacks are not carried (they come from the active slot): keep the defaults a reader starts from.
  const Ardelon4Preset fresh;
  std::memcpy(s->live.sound.spaceStack, fresh.sound.spaceStack, sizeof(fresh.sound.spaceStack));
  std::memcpy(s->live.sound.spaceStackCount, fresh.sound.spaceStackCount, sizeof(fresh.sound.spaceStackCount));
  for (int i = 0; i < State::kSlots; ++i) FillDistinct(s->slots[i], 2 + i);
  s->rootPitchClass = 7;
  s->activeSlot = 2;
  for (int t = 0; t < 2; ++t)
    for (int d = 0; d < 12; ++d) s->userTables[t][d] = d + 0.01 * (t + 1);
  s->userTableNames[0] = "Werckmeister-ish";
  return s;
}

::testing::AssertionResult SameRecord(const Ardelon4Preset& a, const Ardelon4Preset& b)
{
  if (std::memcmp(&a, &b, sizeof(a)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "records differ";
}

void ExpectSameState(const State& a, const State& b)
{
  EXPECT_TRUE(SameRecord(a.live, b.live));
  for (int i = 0; i < State::kSlots; ++i) EXPECT_TRUE(SameRecord(a.slots[i], b.slots[i])) << "slot " << i;
  EXPECT_EQ(a.rootPitchClass, b.rootPitchClass);
  EXPECT_EQ(a.activeSlot, b.activeSlot);
  EXPECT_EQ(std::memcmp(a.userTables, b.userTables, sizeof(a.userTables)), 0);
  EXPECT_EQ(a.userTableNames[0], b.userTableNames[0]);
  EXPECT_EQ(a.userTableNames[1], b.userTableNames[1]);
}

template <typename T> void Poke(IByteChunk& chunk, int at, T v)
{
  std::memcpy(chunk.GetData() + at, &v, sizeof(T));
}

TEST(StateChunk, RoundTripFromAnyStartPosition)
{
  const auto written = Sample();
  IByteChunk chunk;
  const char prefix[5] = "host";
  chunk.PutBytes(prefix, 5);
  ASSERT_TRUE(Ardelon4WriteStateChunk(chunk, *written));
  EXPECT_EQ(chunk.Size(), 5 + kArdelon4ChunkFixedBytes + 16);
  EXPECT_EQ(std::memcmp(chunk.GetData() + 5, "\x31\x44\x52\x41\x1b\x00\x00\x00", 8), 0);

  auto read = std::make_unique<State>();
  EXPECT_EQ(Ardelon4ReadStateChunk(chunk, 5, *read), chunk.Size());
  ExpectSameState(*written, *read);
}

// Reserved bytes are written as 0 whatever a record's padding held, and ignored when read.
TEST(StateChunk, ReservedBytesAreZero)
{
  auto s = Sample();
  auto* image = reinterpret_cast<unsigned char*>(&s->slots[1]);
  image[3395] = image[5748 + 3] = image[6020 + 10] = 0xEE;
  IByteChunk chunk;
  ASSERT_TRUE(Ardelon4WriteStateChunk(chunk, *s));
  const unsigned char* slot1 = chunk.GetData() + kSlotsAt + kSlotBytes;
  EXPECT_EQ(slot1[3395] | slot1[5748 + 3] | slot1[6020 + 10], 0);

  Poke<uint8_t>(chunk, kSlotsAt + kSlotBytes + 3395, 0x77);
  auto read = std::make_unique<State>();
  ASSERT_EQ(Ardelon4ReadStateChunk(chunk, 0, *read), chunk.Size());
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&read->slots[1])[3395], 0);
}

struct ChunkCase
{
  const char* what;
  std::function<void(IByteChunk&)> edit;
  int startPos;
  int result; // -2: the start position itself
};

// Chunks that are not this format are left alone; chunks that are but cannot be applied are refused whole.
TEST(StateChunk, RefusedChunksLeaveTheStateUntouched)
{
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  const ChunkCase cases[] = {
      {"other tag", [](IByteChunk& c) { Poke<uint8_t>(c, 0, 0x32); }, 0, -2},
      {"block count 26", [](IByteChunk& c) { Poke<int32_t>(c, 4, 26); }, 0, -2},
      {"start -1", [](IByteChunk&) {}, -1, -2},
      {"fewer than 8 bytes", [](IByteChunk& c) { c.Resize(7); }, 0, -2},
      {"start past the end", [](IByteChunk&) {}, 1 << 30, -2},
      {"cut inside the parameters", [](IByteChunk& c) { c.Resize(100); }, 0, -1},
      {"cut inside the slot images", [](IByteChunk& c) { c.Resize(kSlotsAt + 2 * kSlotBytes); }, 0, -1},
      {"cut inside a name", [](IByteChunk& c) { c.Resize(kFirstNameAt + 6); }, 0, -1},
      {"cut inside the strip mutes", [](IByteChunk& c) { c.Resize(c.Size() - 1); }, 0, -1},
      {"name count past the end", [](IByteChunk& c) { Poke<int32_t>(c, kFirstNameAt, 1 << 30); }, 0, -1},
      {"negative name count", [](IByteChunk& c) { Poke<int32_t>(c, kFirstNameAt, -4); }, 0, -1},
      {"root pitch class 12", [](IByteChunk& c) { Poke<int32_t>(c, kRootAt, 12); }, 0, -1},
      {"root pitch class -1", [](IByteChunk& c) { Poke<int32_t>(c, kRootAt, -1); }, 0, -1},
      {"NaN parameter", [](IByteChunk& c) { Poke<double>(c, 8 + 8 * 100, std::nan("")); }, 0, -1},
      {"NaN live handle", [=](IByteChunk& c) { Poke<float>(c, 3521 + 4 * 17, nanF); }, 0, -1},
      {"infinite user table", [](IByteChunk& c) { Poke<double>(c, kUserTablesAt + 8, HUGE_VAL); }, 0, -1},
      // A tuning degree beyond the one range a degree may take, in a table that reaches the live tuning.
      {"user table degree of 129 semitones", [](IByteChunk& c) { Poke<double>(c, kUserTablesAt + 96 + 8, 129.0); }, 0,
       -1},
      {"live tuning degree of -200 semitones", [](IByteChunk& c) { Poke<double>(c, kLiveTuningAt + 8, -200.0); }, 0,
       -1},
      {"NaN handle in a slot", [=](IByteChunk& c) { Poke<float>(c, kSlotsAt + kSlotBytes + 4452, nanF); }, 0, -1},
  };
  auto before = std::make_unique<State>();
  FillDistinct(before->live, 9);
  before->userTableNames[1] = "kept";
  for (const ChunkCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    IByteChunk chunk;
    ASSERT_TRUE(Ardelon4WriteStateChunk(chunk, *Sample()));
    c.edit(chunk);
    auto state = std::make_unique<State>(*before);
    EXPECT_EQ(Ardelon4ReadStateChunk(chunk, c.startPos, *state), c.result == -2 ? c.startPos : c.result);
    ExpectSameState(*before, *state);
  }
}

TEST(StateChunk, StrayBytesReadAsTheFormatDefines)
{
  IByteChunk chunk;
  auto s = Sample();
  s->userTableNames[0] = "Abcde";
  ASSERT_TRUE(Ardelon4WriteStateChunk(chunk, *s));
  Poke<uint8_t>(chunk, kCosineFlipAt, 2);
  Poke<uint8_t>(chunk, kCosineModAt + 5, 200);
  Poke<uint8_t>(chunk, kPageViewAt + 1, 7);
  Poke<uint8_t>(chunk, chunk.Size() - 6, 2);                 // strip mute of oscillator 1
  Poke<uint8_t>(chunk, kSlotsAt + kSlotBytes + 3508 + 4, 7); // page view in slot B's image
  Poke<uint8_t>(chunk, kSlotsAt + 3304, 3);                  // cell mode past its table in slot A's image
  Poke<double>(chunk, kSlotsAt + 3400 + 8, 200.0);           // slot A's tuning record: any finite value
  Poke<uint8_t>(chunk, 3312 + 5, 9);                         // live cell mode past its table
  Poke<uint8_t>(chunk, kFirstNameAt + 4 + 2, 0);             // "Ab", a zero, then two more counted bytes

  for (int slot : {3, -1})
  {
    Poke<int32_t>(chunk, kActiveSlotAt, slot);
    auto read = std::make_unique<State>();
    ASSERT_EQ(Ardelon4ReadStateChunk(chunk, 0, *read), chunk.Size());
    EXPECT_EQ(read->activeSlot, 0);
    EXPECT_EQ(read->live.sound.cosineFlip[0], 1);
    EXPECT_EQ(read->live.sound.cosineMod[5], 1);
    EXPECT_EQ(read->live.sound.showTable[1], 0);
    EXPECT_EQ(read->live.sound.oscStripMute[0], 1);
    // The live sound reads stray bytes as the format defines; slot images stay as stored (a recall reads them).
    EXPECT_EQ(read->live.sound.ampMode[5], 9);
    EXPECT_EQ(read->slots[1].sound.showTable[4], 7);
    EXPECT_EQ(read->slots[0].sound.ampMode[0], 3);
    EXPECT_EQ(read->slots[0].sound.tuningTable[1], 200.0);
    EXPECT_EQ(read->userTableNames[0], "Ab");
    EXPECT_EQ(read->userTableNames[1], "");
  }
}

} // namespace
