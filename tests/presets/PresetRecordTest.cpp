// A fresh preset record holds the instrument's default non-parameter sound state and a clean byte image.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "instrument/presets/Ardelon4Preset.h"

namespace
{

template <typename T> bool SameBytes(const T& a, const T& b)
{
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(PresetRecord, FreshRecordHoldsTheDefaultSoundState)
{
  const auto rec = std::make_unique<Ardelon4Preset>();

  for (double v : rec->params) EXPECT_EQ(v, 0.0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rec->sound.tuningTable[i], double(i));
  for (int cc : rec->sound.userCC) EXPECT_EQ(cc, -1);
  for (double s : rec->sound.stripModScale) EXPECT_EQ(s, 50.0);
  for (const auto& route : rec->sound.modRouting)
  {
    EXPECT_EQ(route.mask, 1);
    EXPECT_EQ(route.law, 0);
  }
  for (int osc = 0; osc < 6; ++osc)
  {
    EXPECT_EQ(rec->sound.spaceStackCount[osc], 0);
    EXPECT_EQ(rec->sound.cosineFlip[osc] | rec->sound.cosineMod[osc] | rec->sound.showTable[osc] |
                  rec->sound.oscStripMute[osc],
              0);
    for (const auto& key : rec->sound.spaceStack[osc]) EXPECT_EQ(key, spacetables::SpaceTableKey{});
  }
  EXPECT_EQ(rec->sound.spaceStack[5][7].planet, 2);
  EXPECT_EQ(rec->sound.spaceStack[5][7].modPlanet, 255);
  for (unsigned char m : rec->sound.ampMode) EXPECT_EQ(m, 0);
  for (unsigned char m : rec->sound.phaseScale) EXPECT_EQ(m, 0);
}

// The handles a preset starts with are the ones a new instrument starts with, so a fresh record sounds the same.
TEST(PresetRecord, FreshRecordHandlesEqualTheInstrumentDefaults)
{
  const auto rec = std::make_unique<Ardelon4Preset>();
  for (int osc = 0; osc < 6; ++osc)
  {
    for (const EnvCurveHandles& stage : rec->sound.oscEnvHandles[osc]) EXPECT_TRUE(SameBytes(stage, EnvCurveHandles{}));
    EXPECT_TRUE(SameBytes(rec->sound.oscDecayHandles[osc], DecayHandles{}));
    EXPECT_TRUE(SameBytes(rec->sound.oscTableHandles[osc], TableHandles{}));
    EXPECT_TRUE(SameBytes(rec->sound.morphFirst[osc], MorphPoints{}));
    EXPECT_TRUE(SameBytes(rec->sound.morphLast[osc], MorphPoints{}));
    EXPECT_TRUE(SameBytes(rec->sound.oscKlsHandles[osc], KlsHandles{}));
  }
  for (const EnvCurveHandles& stage : rec->sound.monoEnvHandles) EXPECT_TRUE(SameBytes(stage, EnvCurveHandles{}));
}

// Records are stored as raw images (slot blocks of the state chunk): a record built over dirty memory must give
// the same bytes as one built over clean memory, reserved and padding bytes included.
TEST(PresetRecord, ImageIsTheSameWhateverMemoryItWasBuiltIn)
{
  alignas(Ardelon4Preset) static unsigned char dirty[sizeof(Ardelon4Preset)];
  alignas(Ardelon4Preset) static unsigned char clean[sizeof(Ardelon4Preset)];
  std::memset(dirty, 0xA5, sizeof(dirty));
  std::memset(clean, 0, sizeof(clean));
  const Ardelon4Preset* a = new (dirty) Ardelon4Preset();
  const Ardelon4Preset* b = new (clean) Ardelon4Preset();
  EXPECT_EQ(std::memcmp(a, b, sizeof(Ardelon4Preset)), 0);

  const size_t reserved[][2] = {{3395, 5}, {3514, 2}, {5940, 4}, {6006, 2}, {7370, 6}};
  for (const auto& r : reserved)
    for (size_t i = 0; i < r[1]; ++i) EXPECT_EQ(dirty[r[0] + i], 0) << "reserved byte " << r[0] + i;
  for (int k = 0; k < 48; ++k) EXPECT_EQ(dirty[5748 + 4 * k + 3], 0) << "routing " << k;
  for (int k = 0; k < 48; ++k) EXPECT_EQ(dirty[6020 + 28 * k + 10] | dirty[6020 + 28 * k + 11], 0) << "space key " << k;
}

} // namespace
