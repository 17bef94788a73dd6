// The parameter table declared into real framework parameters: kinds, displays, steps and shapes as a user sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IPlugin/Core/IParam.h"
#include "IPlugin/IPluginBase.h"
#include "instrument/Ardelon4ParamDeclare.h"

using iplugin::IParam;

namespace
{

// The plug-in base with the host notifications it leaves to its subclasses.
class Plug : public iplugin::IPluginBase
{
public:
  Plug(int nParams) : IPluginBase(nParams, 1) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

class DeclaredParams : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(DeclareArdelon4Params(mPlug)); }

  IParam& P(int idx) { return *mPlug.GetParam(idx); }

  std::string Display(int idx, double value)
  {
    KIT_String out;
    P(idx).GetDisplay(value, false, out);
    return out.Get();
  }

  Plug mPlug{kNumArdelon4Params};
};

TEST_F(DeclaredParams, EveryParameterIsDeclaredWithItsTableValues)
{
  const std::vector<ParamSpec> specs = Ardelon4ParamSpecs();
  for (const ParamSpec& spec : specs)
  {
    const IParam& p = P(spec.index);
    const ParamRow& r = *spec.row;
    SCOPED_TRACE(spec.name);
    EXPECT_NE(p.Type(), IParam::kTypeNone);
    EXPECT_STREQ(p.GetName(), spec.name);
    EXPECT_EQ(p.GetMin(), r.min);
    EXPECT_EQ(p.GetMax(), r.max);
    EXPECT_EQ(p.GetStep(), r.step);
    EXPECT_EQ(p.GetDefault(), r.def);
    EXPECT_EQ(p.Value(), r.def) << "a default off its step or range would be moved on declaration";
    EXPECT_STREQ(p.GetGroup(), "");
    EXPECT_EQ(p.GetFlags() & 1, r.flags);
    EXPECT_EQ(p.NDisplayTexts(), r.texts.count);
    const bool stepped = r.kind == ParamKind::kInt || r.kind == ParamKind::kEnum || r.kind == ParamKind::kBool;
    EXPECT_EQ((p.GetFlags() & IParam::kFlagStepped) != 0, stepped);
  }
}

TEST_F(DeclaredParams, DisplaysChoicesAndNumbers)
{
  struct Case
  {
    int idx;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {kParamCompThresh, 0, "Off"},
      {kParamCompThresh, -20, "-20.0"},
      {kParamMaxVoices, 4, "16"},
      {kParamRootNote, 24, "Equal"},
      {kParamRootOctave, 9, "9"},
      {kParamOscSync, 1, "R.Per"},
      {OscParam(5, kOscSpacePlanet), 2, "Venus"},
      {OscParam(0, kOscSpaceMod), 16, "Priapus"},
      {OscParam(2, kOscSpaceCurve), 5, "Magnitude"},
      {OscParam(0, kOscFixed), 1, "Fixed"},
      {FlipParam(6), 0, "off"},
      {kParamEgToPitch, -1.5, "-1.50"},
      {kParamSpdPower, 1, "1.000"},
      {OscParam(3, kOscSpaceLat), kSpaceDefaultLat, "51.48"},
      {kParamGlide, 120, "120"},
  };
  for (const Case& c : cases) EXPECT_EQ(Display(c.idx, c.value), c.shown) << P(c.idx).GetName();

  // The label goes away only where a text stands for the value.
  P(kParamCompThresh).Set(0);
  EXPECT_STREQ(P(kParamCompThresh).GetLabel(), "");
  P(kParamCompThresh).Set(-12);
  EXPECT_STREQ(P(kParamCompThresh).GetLabel(), "dB");
}

TEST_F(DeclaredParams, ChoicesHoldWholeValuesInsideTheirRange)
{
  struct Case
  {
    int idx;
    double set;
    double stored;
  };
  const Case cases[] = {
      {kParamOversample, 2.6, 3},            // enum: whole choices only
      {kParamOversample, 9, 4},              // and inside its range
      {OscParam(1, kOscOn), 0.4, 0},         // bool
      {kParamOctave, -1.7, -2},              // int
      {OscParam(0, kOscAttack), 5.04, 5.04}, // doubles are not stepped: they keep the value
      {kParamSoftClip, 0, -0.1},             // clamped below 0 dB
  };
  for (const Case& c : cases)
  {
    P(c.idx).Set(c.set);
    EXPECT_NEAR(P(c.idx).Value(), c.stored, 1e-9) << P(c.idx).GetName() << " set to " << c.set;
  }
  // ... and show it to their step: the oscillator release by whole milliseconds, the Speed release by tenths.
  EXPECT_EQ(Display(OscParam(0, kOscRelease), 5.4), "5");
  EXPECT_EQ(Display(kParamSpdRelease, 5.44), "5.4");
}

TEST_F(DeclaredParams, ShapesMapTheKnobTravel)
{
  // Exponential: the ends are the range, the middle the geometric mean.
  EXPECT_NEAR(P(kParamTime).FromNormalized(0.0), 25.0, 1e-9);
  EXPECT_NEAR(P(kParamTime).FromNormalized(1.0), 400.0, 1e-9);
  EXPECT_NEAR(P(kParamTime).FromNormalized(0.5), 100.0, 1e-9);
  // Power curve of exponent 3: half travel gives an eighth of the range.
  EXPECT_NEAR(P(OscParam(0, kOscSpaceXFade)).FromNormalized(0.5), 128.0, 1e-9);
  // Linear.
  EXPECT_NEAR(P(kParamTuneA).FromNormalized(0.5), 440.0, 1e-9);
}

TEST(DeclareParams, AListOfTheWrongSizeDeclaresNothing)
{
  for (int n : {kNumArdelon4Params - 1, kNumArdelon4Params + 1})
  {
    Plug plug(n);
    EXPECT_FALSE(DeclareArdelon4Params(plug));
    for (int i = 0; i < n; ++i) EXPECT_EQ(plug.GetParam(i)->Type(), IParam::kTypeNone);
  }
}

} // namespace
