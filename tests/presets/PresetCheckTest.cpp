// The record check: which values a loader must refuse before a sound is applied, and which it must let through.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/presets/Ardelon4PresetCheck.h"

namespace
{

struct FaultCase
{
  const char* field; // the field the check must name; null: the record stays sound
  std::function<void(Ardelon4Preset&)> edit;
};

TEST(PresetCheck, NamesTheFirstUnsoundField)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const FaultCase cases[] = {
      {nullptr, [](Ardelon4Preset&) {}},
      {"params", [=](Ardelon4Preset& r) { r.params[100] = nan; }},
      {"params", [=](Ardelon4Preset& r) { r.params[kParamTuning] = -double(inf); }},
      {nullptr, [](Ardelon4Preset& r) { r.params[7] = 1e300; }}, // no ranges given: finite is enough
      // Bytes past their tables have readings (the engine's fall-back, a flag that is on, the envelope view).
      {nullptr,
       [](Ardelon4Preset& r)
       {
         r.sound.ampMode[48] = 3;
         r.sound.phaseScale[0] = 255;
         r.sound.cosineFlip[5] = 2;
         r.sound.cosineMod[0] = 255;
         r.sound.showTable[2] = 3;
         r.sound.oscStripMute[1] = 2;
       }},
      {"tuningTable", [=](Ardelon4Preset& r) { r.sound.tuningTable[3] = nan; }},
      {nullptr, [](Ardelon4Preset& r) { r.sound.tuningTable[3] = 200; }}, // a record of a table, never played
      {"oscEnvHandles", [=](Ardelon4Preset& r) { r.sound.oscEnvHandles[5][2].by2 = inf; }},
      {"monoEnvHandles", [](Ardelon4Preset& r) { r.sound.monoEnvHandles[0].ax1 = -5; }},
      {nullptr, [](Ardelon4Preset& r) { r.sound.monoEnvHandles[0].ax1 = -4; }},
      {"oscDecayHandles", [=](Ardelon4Preset& r) { r.sound.oscDecayHandles[1].endInY = float(nan); }},
      {"oscTableHandles", [](Ardelon4Preset& r) { r.sound.oscTableHandles[3].section[3][3] = 1e20f; }},
      {"morphFirst", [=](Ardelon4Preset& r) { r.sound.morphFirst[0].rounding = inf; }},
      {"morphLast", [](Ardelon4Preset& r) { r.sound.morphLast[5].x[9] = 8; }},
      {"oscKlsHandles", [=](Ardelon4Preset& r) { r.sound.oscKlsHandles[2].breakX = float(nan); }},
      {"stripModScale", [=](Ardelon4Preset& r) { r.sound.stripModScale[6] = -double(inf); }},
      // Laws past the table are plain, source bits past the random bit and controllers outside 0..127 read
      // nothing, a count above 8 recalls eight keys, a key's mode 2 is looked up like any other key.
      {nullptr,
       [](Ardelon4Preset& r)
       {
         r.sound.modRouting[47] = {0xFFFF, 255};
         r.sound.stripModScale[6] = -150;
         r.sound.userCC[0] = 200;
         r.sound.userCC[1] = -2;
         r.sound.spaceStackCount[4] = 9;
         r.sound.spaceStack[4][1].mode = 2;
       }},
  };
  for (const FaultCase& c : cases)
  {
    auto r = std::make_unique<Ardelon4Preset>();
    c.edit(*r);
    const char* fault = Ardelon4PresetFault(*r);
    EXPECT_STREQ(fault, c.field) << (c.field ? c.field : "sound");
  }
}

// With the parameters' ranges a loader also refuses values outside them, but not in 402..411, which no sound holds.
TEST(PresetCheck, ParameterRangesWhenGiven)
{
  std::vector<Ardelon4ParamRange> ranges;
  for (const ParamSpec& spec : Ardelon4ParamSpecs()) ranges.push_back({spec.row->min, spec.row->max});
  ASSERT_EQ(ranges.size(), size_t(kNumArdelon4Params));

  auto r = std::make_unique<Ardelon4Preset>();
  for (const ParamSpec& spec : Ardelon4ParamSpecs()) r->params[spec.index] = spec.row->def;
  EXPECT_TRUE(Ardelon4PresetIsSound(*r, ranges.data()));

  r->params[kParamMaxVoices] = 1e9;
  EXPECT_TRUE(Ardelon4PresetIsSound(*r, ranges.data()));
  r->params[kParamMaster] = ranges[kParamMaster].max + 1;
  EXPECT_STREQ(Ardelon4PresetFault(*r, ranges.data()), "params");
  EXPECT_TRUE(Ardelon4PresetIsSound(*r));
}

} // namespace
