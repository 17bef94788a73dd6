// Invariants of the parameter table over all 413 parameters, and pinned rows of each family.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "instrument/sound/Ardelon4ParamTable.h"

namespace
{

// The table is resolved at the first call and shared by all tests here, which only read it. The
// vector is static, so the returned reference stays valid between tests.
const std::vector<ParamSpec>& Specs()
{
  static const std::vector<ParamSpec> specs = Ardelon4ParamSpecs();
  return specs;
}

// Steps are counted from zero, not from the range's minimum. The quotient of decimal steps such as
// 0.1 is rarely exact in binary, so it may miss a whole number by a millionth of a step. For
// example 5 / 0.1 is 50 and passes, while 5.04 / 0.1 is 50.4 and fails. A step of zero gives
// infinity or NaN, whose difference compares false, so it fails too.
bool OnStep(double v, double step)
{
  return std::fabs(v / step - std::round(v / step)) < 1e-6;
}

TEST(ParamTable, ResolvesEveryIndexExactlyOnce)
{
  // Fatal on purpose: the loop below, and the fixed indices of the other tests, would read past
  // the end of a shorter list.
  ASSERT_EQ(Specs().size(), 413u);
  for (int i = 0; i < 413; ++i)
  {
    // Position and index must agree, because the other tests look a parameter up by position
    // alone.
    EXPECT_EQ(Specs()[i].index, i);
    EXPECT_NE(Specs()[i].row, nullptr) << i;
  }

  // The families must not overlap; a row shifted onto a neighbour's index would go unnoticed otherwise.
  int nFamilies = 0;
  const ParamFamily* families = Ardelon4ParamFamilies(nFamilies);
  int covered = 0;
  // Each family fills instances times rows indices. The loop above showed that all 413 indices
  // resolve, so a sum of exactly 413 leaves none to be claimed twice; an overlap would push the
  // sum higher.
  for (int f = 0; f < nFamilies; ++f) covered += families[f].instances * families[f].nRows;
  EXPECT_EQ(covered, 413);
}

TEST(ParamTable, NamesAreUniqueAndFitTheFrameworkField)
{
  std::set<std::string> names;
  for (const ParamSpec& spec : Specs())
  {
    const size_t len = std::strlen(spec.name);
    EXPECT_GT(len, 0u) << spec.index;
    // A name of kNameSize - 1 characters fills the field together with its terminator and looks
    // just like a truncated one, so the longest name accepted is one character shorter.
    EXPECT_LT(len, size_t(ParamSpec::kNameSize - 1)) << spec.name << " may have been cut";
    // The set holds std::string copies, so names are compared by their text and not by pointer;
    // insert reports false in second when the text is already there.
    EXPECT_TRUE(names.insert(spec.name).second) << "duplicate name " << spec.name;
  }
}

// Every index of a family carries its family's name with the right instance numbers.
TEST(ParamTable, EachIndexIsNamedByItsFamily)
{
  for (int n = 1; n <= 6; ++n)
  {
    EXPECT_EQ(std::string(Specs()[5 + n].name), "Osc" + std::to_string(n));
    const std::string prefix = "Osc" + std::to_string(n) + " ";
    for (int k = 0; k < 44; ++k)
    {
      // Each oscillator owns 44 consecutive indices from 27 on: oscillator 2 starts at 71, and the
      // last member of oscillator 6 is 27 + 220 + 43 = 290, just before the matrix cells.
      const std::string name = Specs()[27 + 44 * (n - 1) + k].name;
      // The poles member is the one whose name does not start with the oscillator, so it is
      // compared with its full text. The others need only the prefix, whose trailing space keeps a
      // bare "Osc1" from passing.
      const std::string expected = k == kOscSpdPoles ? "Spd Osc" + std::to_string(n) + " Poles" : prefix;
      EXPECT_EQ(name.compare(0, expected.size(), expected), 0) << name << " at member " << k;
    }
  }
  for (int d = 1; d <= 6; ++d)
    for (int s = 1; s <= 7; ++s)
    {
      const std::string cell = std::to_string(s) + "->" + std::to_string(d);
      const std::string spaced = std::to_string(s) + " -> " + std::to_string(d);
      // Two blocks of 42 cells follow each other, from 291 and from 333, told apart only by the
      // spaces in their names. The source s runs fastest: "2->1" is 291 + 0 + 1 = 292, and "7 ->
      // 6" is 333 + 35 + 6 = 374.
      EXPECT_EQ(Specs()[291 + 7 * (d - 1) + (s - 1)].name, cell);
      EXPECT_EQ(Specs()[333 + 7 * (d - 1) + (s - 1)].name, spaced);
    }
  for (int m = 1; m <= 7; ++m) EXPECT_EQ(std::string(Specs()[374 + m].name), "MFlip" + std::to_string(m));
}

TEST(ParamTable, RangesDefaultsAndStepsAreConsistent)
{
  for (const ParamSpec& spec : Specs())
  {
    const ParamRow& r = *spec.row;
    SCOPED_TRACE(spec.name);
    EXPECT_LT(r.min, r.max);
    EXPECT_GT(r.step, 0.0);
    EXPECT_GE(r.def, r.min);
    EXPECT_LE(r.def, r.max);
    // A default off its step would be moved by the first constrain and differ from what presets store.
    EXPECT_TRUE(OnStep(r.def, r.step)) << r.def << " / " << r.step;
    if (r.kind != ParamKind::kDouble)
    {
      EXPECT_EQ(r.step, 1.0);
    }
    // The declaration test compares this value with the framework flags masked by 1, so anything
    // above that bit could not match there.
    EXPECT_TRUE(r.flags == 0 || r.flags == 1);
    if (r.shape == ParamShape::kExp)
    {
      EXPECT_GT(r.min, 0.0); // the exponential curve needs a positive start
    }
  }
}

TEST(ParamTable, ChoiceParametersHaveATextForEveryValue)
{
  for (const ParamSpec& spec : Specs())
  {
    const ParamRow& r = *spec.row;
    SCOPED_TRACE(spec.name);
    if (r.kind == ParamKind::kEnum || r.kind == ParamKind::kBool)
    {
      EXPECT_EQ(r.min, 0.0);
      // The value itself is the index into the texts, so a range of 0 to 2 needs three of them.
      // Fatal, since the loop below reads that many entries.
      ASSERT_EQ(r.texts.count, int(r.max) + 1);
      for (int i = 0; i < r.texts.count; ++i)
      {
        ASSERT_NE(r.texts.items[i], nullptr);
        EXPECT_GT(std::strlen(r.texts.items[i]), 0u);
        EXPECT_LT(std::strlen(r.texts.items[i]), 32u);
      }
    }
    else if (spec.index != kParamCompThresh)
    {
      EXPECT_EQ(r.texts.count, 0) << "only C.Thresh has a text on a continuous value";
    }
  }
}

// One expected row, addressed by its absolute index. The numbers are compared exactly, without
// tolerance.
struct PinnedRow
{
  int index;
  const char* name;
  ParamKind kind;
  double min, max, def, step;
  const char* label;
  ParamShape shape;
  int flags;
  const char* defaultText; // text of the default value, or null
};

// Rows copied from the parameter list, at least one per family and every kind of declaration.
const PinnedRow kPinned[] = {
    {0, "Octave", ParamKind::kInt, -2, 2, 0, 1, "", ParamShape::kLinear, 0, nullptr},
    {5, "Time", ParamKind::kDouble, 25, 400, 100, 1, "", ParamShape::kExp, 0, nullptr},
    {6, "Osc1", ParamKind::kDouble, 0, 100, 50, 1, "", ParamShape::kLinear, 0, nullptr},
    {11, "Osc6", ParamKind::kDouble, 0, 100, 0, 1, "", ParamShape::kLinear, 0, nullptr},
    {13, "SoftClip", ParamKind::kDouble, -60, -0.1, -3, 0.1, "", ParamShape::kLinear, 0, nullptr},
    {14, "C.Thresh", ParamKind::kDouble, -60, 0, -20, 0.1, "dB", ParamShape::kLinear, 0, nullptr},
    {19, "EG>Pitch", ParamKind::kDouble, -24, 24, 0, 0.01, "semi", ParamShape::kLinear, 0, nullptr},
    {21, "Osc Sync", ParamKind::kEnum, 0, 2, 1, 1, "", ParamShape::kLinear, 1, "R.Per"},
    {26, "Reso Mix", ParamKind::kDouble, -100, 100, 0, 0.1, "", ParamShape::kLinear, 0, nullptr},
    {27, "Osc1 Coarse", ParamKind::kInt, 0, 64, 1, 1, "", ParamShape::kLinear, 0, nullptr},
    {27 + 6, "Osc1 CosPhase", ParamKind::kDouble, -180, 180, 0, 1, "°", ParamShape::kLinear, 0, nullptr},
    {27 + 44 + 8, "Osc2 Attack", ParamKind::kDouble, 1, 3000, 5, 0.1, "", ParamShape::kExp, 0, nullptr},
    {27 + 44 * 2 + 11, "Osc3 Release", ParamKind::kDouble, 2, 3000, 100, 1, "", ParamShape::kExp, 0, nullptr},
    {27 + 44 * 3 + 27, "Osc4 On", ParamKind::kBool, 0, 1, 1, 1, "", ParamShape::kLinear, 1, "on"},
    {27 + 44 * 3 + 30, "Osc4 WaveMode", ParamKind::kEnum, 0, 3, 3, 1, "", ParamShape::kLinear, 1, "Space"},
    {27 + 44 * 4 + 32, "Spd Osc5 Poles", ParamKind::kEnum, 0, 4, 1, 1, "", ParamShape::kLinear, 0, "1"},
    {27 + 44 * 5 + 34, "Osc6 Space Planet", ParamKind::kEnum, 0, 23, 2, 1, "", ParamShape::kLinear, 1, "Venus"},
    {27 + 44 * 5 + 36, "Osc6 Space XFade", ParamKind::kDouble, 0, 1024, 16, 1, "per", ParamShape::kPowCurve, 1,
     nullptr},
    {27 + 44 * 5 + 37, "Osc6 Space Mod", ParamKind::kEnum, 0, 16, 0, 1, "", ParamShape::kLinear, 1, "0°Ari"},
    {290, "Osc6 Space Curve", ParamKind::kEnum, 0, 5, 0, 1, "", ParamShape::kLinear, 1, "Longitude"},
    {292, "2->1", ParamKind::kDouble, -100, 100, 0, 1, "", ParamShape::kLinear, 0, nullptr},
    {334, "2 -> 1", ParamKind::kDouble, -100, 100, 0, 1, "", ParamShape::kLinear, 0, nullptr},
    {374, "7 -> 6", ParamKind::kDouble, -100, 100, 0, 1, "", ParamShape::kLinear, 0, nullptr},
    {381, "MFlip7", ParamKind::kBool, 0, 1, 0, 1, "", ParamShape::kLinear, 1, "off"},
    {386, "Spd Power", ParamKind::kDouble, 0.25, 4, 1, 0.001, "", ParamShape::kExp, 0, nullptr},
    {391, "Spd Release", ParamKind::kDouble, 2, 3000, 100, 0.1, "", ParamShape::kExp, 0, nullptr},
    {395, "C.Time", ParamKind::kDouble, 1, 200, 100, 1, "%", ParamShape::kLinear, 0, nullptr},
    {399, "Spd Brake", ParamKind::kBool, 0, 1, 0, 1, "", ParamShape::kLinear, 1, "Off"},
    {400, "Spd Mono Src", ParamKind::kEnum, 0, 3, 3, 1, "", ParamShape::kLinear, 1, "Last"},
    {402, "Tune A", ParamKind::kDouble, 420, 460, 440, 0.01, "Hz", ParamShape::kLinear, 1, nullptr},
    {403, "Root Note", ParamKind::kEnum, 0, 24, 0, 1, "", ParamShape::kLinear, 1, "C"},
    {405, "Tuning", ParamKind::kEnum, 0, 2, 1, 1, "", ParamShape::kLinear, 1, "Tarvex"},
    {406, "Transpose", ParamKind::kInt, 0, 11, 0, 1, "semi", ParamShape::kLinear, 0, nullptr},
    {407, "Glide", ParamKind::kMilliseconds, 0, 666, 0, 1, "ms", ParamShape::kLinear, 0, nullptr},
    {410, "Oversample", ParamKind::kEnum, 0, 4, 1, 1, "", ParamShape::kLinear, 1, "2x"},
    {411, "Max Voices", ParamKind::kEnum, 0, 5, 4, 1, "", ParamShape::kLinear, 1, "16"},
    {412, "Reso FB Dyn", ParamKind::kDouble, -100, 100, 0, 1, "", ParamShape::kLinear, 0, nullptr},
};

TEST(ParamTable, PinnedRowsMatchTheParameterList)
{
  for (const PinnedRow& p : kPinned)
  {
    const ParamSpec& spec = Specs()[p.index];
    const ParamRow& r = *spec.row;
    SCOPED_TRACE(p.name);
    EXPECT_STREQ(spec.name, p.name);
    EXPECT_EQ(r.kind, p.kind);
    EXPECT_EQ(r.min, p.min);
    EXPECT_EQ(r.max, p.max);
    EXPECT_EQ(r.def, p.def);
    EXPECT_EQ(r.step, p.step);
    EXPECT_STREQ(r.label, p.label);
    EXPECT_EQ(r.shape, p.shape);
    EXPECT_EQ(r.flags, p.flags);
    if (p.defaultText)
    {
      // The default serves as index into the texts: Max Voices has default 4, so its fifth text
      // must be "16". C.Thresh also has a text, but its default of -20 is no index, so its row
      // leaves defaultText null.
      EXPECT_STREQ(r.texts.items[int(p.def)], p.defaultText);
    }
  }
  // PinnedRow has no field for the exponent, so it is checked here for Osc1 Space XFade at index
  // 63. With 3, half the knob travel gives 0.125 * 1024 = 128.
  EXPECT_EQ(Specs()[27 + 36].row->exponent, 3.0);
}

} // namespace
