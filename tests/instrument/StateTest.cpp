// The instrument's state chunk: a round trip between two instances, and chunks that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "InstrumentRig.h"
#include "InstrumentProbe.h"
#include "instrument/presets/Ardelon4StateChunk.h"

using instrumenttest::InstrumentRig;

namespace
{

constexpr int kLiveShowTable = 3515; // block 10, the live page views
constexpr int kActiveSlot = 5753;    // block 18
constexpr int kSlotImages = 5757;    // block 19
constexpr int kFirstName = 28077;    // block 22, with names of 0 and 2 bytes below

// An instrument whose state differs from the defaults everywhere the chunk reaches.
void MakeDistinct(InstrumentRig& rig)
{
  Ardelon4& p = *rig.plug;
  rig.Set(kParamTime, 321.0);
  rig.Set(OscParam(4, kOscCosine), 60.0);
  rig.Set(kParamRootNote, 3);
  rig.Set(kParamTuning, kTuningUser);
  Probe(p).Engine().mState.mPhaseMode[2][5] = 4;
  Probe(p).Sound().cosineFlip[4] = true;
  Probe(p).Sound().cosineMod[1] = true;
  Probe(p).Sound().showTable[2] = 1;
  Probe(p).Sound().oscEnvHandles[5][0].by2 = 0.4f;
  Probe(p).Sound().oscKlsHandles[3].breakX = 0.3f;
  Probe(p).Sound().morphLast[2].rounding = 0.5f;
  Probe(p).Sound().modRouting[40] = {0x3, 7};
  Probe(p).Sound().userCC[2] = 21;
  Probe(p).Sound().stripModScale[6] = -30.0;
  Probe(p).Sound().oscStripMute[0] = true;
  p.SetUserTableValue(0, 4, 3.9);
  Probe(p).Tunings().SetName(1, "my");
  p.SyncActiveSlotNonParamState();
  p.CaptureToSlot(1);
  Probe(p).Slots().Slot(2).params[kParamSpeed] = 12.0;
  Probe(p).Slots().Slot(1).sound.spaceStackCount[3] = 2;
  Probe(p).Slots().SetActive(1);
}

std::vector<uint8_t> Bytes(const Ardelon4& p)
{
  iplugin::IByteChunk chunk;
  EXPECT_TRUE(p.SerializeState(chunk));
  return {chunk.GetData(), chunk.GetData() + chunk.Size()};
}

iplugin::IByteChunk Chunk(const std::vector<uint8_t>& bytes)
{
  iplugin::IByteChunk chunk;
  chunk.PutBytes(bytes.data(), int(bytes.size()));
  return chunk;
}

} // namespace

TEST(StateChunk, RoundTripBetweenInstances)
{
  InstrumentRig from, to;
  MakeDistinct(from);
  const std::vector<uint8_t> written = Bytes(*from.plug);
  ASSERT_EQ(written.size(), size_t(kArdelon4ChunkFixedBytes + 0 + 2));

  // After a prefix, so that positions count from the start given.
  iplugin::IByteChunk chunk;
  chunk.PutBytes("xyz", 3);
  chunk.PutBytes(written.data(), int(written.size()));
  Ardelon4& p = *to.plug;
  EXPECT_EQ(p.UnserializeState(chunk, 3), 3 + int(written.size()));

  EXPECT_EQ(Bytes(p), written);
  EXPECT_TRUE(Probe(p).StateRestoredFromChunk());
  EXPECT_TRUE(Probe(p).Slots().Tracking());
  EXPECT_EQ(p.ActiveSlot(), 1);
  EXPECT_EQ(p.WaveStackKeys(3).size(), 2u); // from the active slot's record
  EXPECT_STREQ(p.UserTuningTables().Name(1), "my");
  // The live sound reached the engine: cosine sign from the flag, routings, mutes, the rebuilt tuning table.
  EXPECT_DOUBLE_EQ(Probe(p).Engine().mState.mCosineLevel[4], -0.6);
  EXPECT_EQ(Probe(p).Engine().mState.mModRoute[40].law, 7);
  EXPECT_TRUE(Probe(p).Engine().mState.mStripMute[0]);
  EXPECT_EQ(p.ActiveTuning().degrees[4], 3.9); // user table 0 under a major root
}

TEST(StateChunk, StrayBytesReadAsTheirMeaningAndTheTuningIsRebuilt)
{
  InstrumentRig from, to;
  from.plug->RebuildActiveTuningTable();
  std::vector<uint8_t> bytes = Bytes(*from.plug);
  bytes[kLiveShowTable + 2] = 7;
  bytes[kLiveShowTable - 6 + 3] = 2; // oscillator 3's cosine-multiply flag
  const int32_t slot = 3;
  std::memcpy(&bytes[kActiveSlot], &slot, 4);
  const double staleDegree = 9.5; // block 6 gives way to the table the restored parameters choose
  std::memcpy(&bytes[3403 + 8 * 4], &staleDegree, 8);
  ASSERT_EQ(to.plug->UnserializeState(Chunk(bytes), 0), int(bytes.size()));
  EXPECT_EQ(Probe(*to.plug).Sound().showTable[2], 0);
  EXPECT_TRUE(Probe(*to.plug).Sound().cosineMod[3]);
  EXPECT_EQ(Probe(*to.plug).Engine().mState.mCosineMultiply[3], 1.0);
  EXPECT_EQ(to.plug->ActiveSlot(), 0);
  EXPECT_EQ(to.plug->ActiveTuning().degrees[4], from.plug->ActiveTuning().degrees[4]);
}

// Every one of these leaves the instrument exactly as it was.
TEST(StateChunk, RefusedChunksChangeNothing)
{
  InstrumentRig from;
  MakeDistinct(from);
  const std::vector<uint8_t> good = Bytes(*from.plug);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto patched = [&](int at, const void* value, int n)
  {
    std::vector<uint8_t> b = good;
    std::memcpy(&b[at], value, size_t(n));
    return b;
  };
  const int32_t blocks26 = 26, root12 = 12, negative = -5, huge = 0x7FFFFFF0;
  const float nanF = float(nan);
  const double inf = HUGE_VAL;
  const struct
  {
    const char* what;
    std::vector<uint8_t> bytes;
    int start;
    int result; // -2: the start position itself
  } cases[] = {
      {"other tag", patched(0, "ARD2", 4), 0, -2},
      {"26 blocks", patched(4, &blocks26, 4), 0, -2},
      {"negative start", good, -1, -2},
      {"cut inside the slot images", std::vector<uint8_t>(good.begin(), good.begin() + kSlotImages + 9000), 0, -1},
      {"cut inside the last block", std::vector<uint8_t>(good.begin(), good.end() - 1), 0, -1},
      {"NaN parameter", patched(8 + 8 * kParamTime, &nan, 8), 0, -1},
      {"infinite slot parameter", patched(kSlotImages + 7376 + 8 * 5, &inf, 8), 0, -1},
      {"NaN live handle", patched(3521 + 4 * 10, &nanF, 4), 0, -1},
      {"root pitch class 12", patched(3499, &root12, 4), 0, -1},
      {"negative name count", patched(kFirstName, &negative, 4), 0, -1},
      {"name past the end", patched(kFirstName, &huge, 4), 0, -1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    InstrumentRig to;
    to.Set(kParamTime, 55.0);
    Probe(*to.plug).Sound().oscEnvHandles[0][0].ax1 = 0.7f;
    const std::vector<uint8_t> before = Bytes(*to.plug);
    const uint64_t changes = Probe(*to.plug).Engine().mState.mParamChangeCount.load();
    EXPECT_EQ(to.plug->UnserializeState(Chunk(c.bytes), c.start), c.result == -2 ? c.start : c.result);
    EXPECT_EQ(Bytes(*to.plug), before);
    EXPECT_EQ(Probe(*to.plug).Engine().mState.mParamChangeCount.load(), changes);
    EXPECT_FALSE(Probe(*to.plug).StateRestoredFromChunk());
  }
}
