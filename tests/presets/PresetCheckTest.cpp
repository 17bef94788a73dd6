// The record check: which values a loader must refuse before a sound is applied.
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
      {"ampMode", [](Ardelon4Preset& r) { r.sound.ampMode[48] = 3; }},
      {nullptr, [](Ardelon4Preset& r) { r.sound.ampMode[48] = 2; }},
      {"phaseScale", [](Ardelon4Preset& r) { r.sound.phaseScale[0] = 5; }},
      {"tuningTable", [=](Ardelon4Preset& r) { r.sound.tuningTable[3] = nan; }},
      {"tuningTable", [](Ardelon4Preset& r) { r.sound.tuningTable[3] = 129; }},
      {"cosineFlip", [](Ardelon4Preset& r) { r.sound.cosineFlip[5] = 2; }},
      {"cosineMod", [](Ardelon4Preset& r) { r.sound.cosineMod[0] = 255; }},
      {"showTable", [](Ardelon4Preset& r) { r.sound.showTable[2] = 3; }},
      {"oscEnvHandles", [=](Ardelon4Preset& r) { r.sound.oscEnvHandles[5][2].by2 = inf; }},
      {"monoEnvHandles", [](Ardelon4Preset& r) { r.sound.monoEnvHandles[0].ax1 = -5; }},
      {nullptr, [](Ardelon4Preset& r) { r.sound.monoEnvHandles[0].ax1 = -4; }},
      {"oscDecayHandles", [=](Ardelon4Preset& r) { r.sound.oscDecayHandles[1].endInY = float(nan); }},
      {"oscTableHandles", [](Ardelon4Preset& r) { r.sound.oscTableHandles[3].section[3][3] = 1e20f; }},
      {"morphFirst", [=](Ardelon4Preset& r) { r.sound.morphFirst[0].rounding = inf; }},
      {"morphLast", [](Ardelon4Preset& r) { r.sound.morphLast[5].x[9] = 8; }},
      {"oscKlsHandles", [=](Ardelon4Preset& r) { r.sound.oscKlsHandles[2].breakX = float(nan); }},
      {"modRouting", [](Ardelon4Preset& r) { r.sound.modRouting[47].law = 19; }},
      {"modRouting", [](Ardelon4Preset& r) { r.sound.modRouting[0].mask = 0x800; }},
      {nullptr,
       [](Ardelon4Preset& r) {
         r.sound.modRouting[0] = {0x7FF, 18};
       }},
      {"stripModScale", [](Ardelon4Preset& r) { r.sound.stripModScale[6] = -100.5; }},
      {"oscStripMute", [](Ardelon4Preset& r) { r.sound.oscStripMute[1] = 2; }},
      {"userCC", [](Ardelon4Preset& r) { r.sound.userCC[0] = -2; }},
      {"userCC", [](Ardelon4Preset& r) { r.sound.userCC[2] = 128; }},
      {"spaceStack", [](Ardelon4Preset& r) { r.sound.spaceStackCount[4] = 9; }},
      {"spaceStack",
       [](Ardelon4Preset& r)
       {
         r.sound.spaceStackCount[4] = 2;
         r.sound.spaceStack[4][1].mode = 2;
       }},
      {nullptr, [](Ardelon4Preset& r) { r.sound.spaceStack[4][1].mode = 7; }}, // past the count: carried, not used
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
