// Tests of IParam: shapes and normalised round trips, steps and clamps, display texts, typed text, declarations.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "IPlugin/Core/ClassicNumbers.h"
#include "IPlugin/Core/IParam.h"
#include "IPlugin/Core/IParamTypedValue.h"

using iplugin::IParam;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Formats the value it is handed, not the stored one. With withText false, display texts are
// passed over and the number is shown.
std::string Display(const IParam& p, double v, bool normalized = false, bool withText = true)
{
  KIT_String s;
  p.GetDisplay(v, normalized, s, withText);
  return s.Get();
}

// The declaration is a function so that each case sets up a fresh IParam inside the test. A
// tolerance of 0.0 asks for the exact value, as the snapping and clamping cases do.
struct ShapeCase
{
  const char* what;
  std::function<void(IParam&)> declare;
  double normalized;
  double expectedValue;
  double tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os)
{
  *os << c.what;
}

class ShapeRoundTrip : public testing::TestWithParam<ShapeCase>
{
};

} // namespace

TEST_P(ShapeRoundTrip, MapsAndMapsBack)
{
  const ShapeCase& c = GetParam();
  IParam p;
  c.declare(p);
  const double v = p.FromNormalized(c.normalized);
  EXPECT_NEAR(v, c.expectedValue, c.tolerance);
  // Mapping the value back lands on the normalised position of that (possibly stepped) value.
  EXPECT_NEAR(p.FromNormalized(p.ToNormalized(v)), v, c.tolerance);
  // The stored route must agree with the plain conversion above, and the position read back must
  // stay within 0..1 even for the cases that ask for 1.7 or -1.0.
  p.SetNormalized(c.normalized);
  EXPECT_NEAR(p.Value(), c.expectedValue, c.tolerance);
  EXPECT_GE(p.GetNormalized(), 0.0);
  EXPECT_LE(p.GetNormalized(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    PerShapeAndType, ShapeRoundTrip,
    testing::Values(
        ShapeCase{"linear double", [](IParam& p) { p.InitDouble("x", 0, -50, 150, 0.01); }, 0.25, 0.0, 1e-9},
        ShapeCase{"power curve 2",
                  [](IParam& p) { p.InitDouble("x", 0, 0, 100, 0.01, "", 0, "", IParam::ShapePowCurve(2)); }, 0.5, 25.0,
                  1e-9},
        ShapeCase{"power curve 3",
                  [](IParam& p) { p.InitDouble("x", 16, 0, 1024, 1, "", 1, "", IParam::ShapePowCurve(3)); }, 0.5, 128.0,
                  1e-9},
        ShapeCase{"exp 20..20000 midpoint", [](IParam& p) { p.InitFrequency("f", 1000, 20, 20000, 0.001); }, 0.5,
                  632.456, 1e-3},
        ShapeCase{"exp 20..20000 top", [](IParam& p) { p.InitFrequency("f", 1000, 20, 20000, 0.001); }, 1.0, 20000.0,
                  1e-6},
        ShapeCase{"exp 25..400", [](IParam& p) { p.InitDouble("t", 100, 25, 400, 1, "", 0, "", IParam::ShapeExp()); },
                  0.25, 50.0, 1e-9},
        ShapeCase{"exp from 0 uses 1e-8",
                  [](IParam& p) { p.InitDouble("x", 0, 0, 1, 1e-9, "", 0, "", IParam::ShapeExp()); }, 0.5, 1e-4, 1e-9},
        ShapeCase{"int snaps", [](IParam& p) { p.InitInt("o", 0, -2, 2); }, 0.6, 0.0, 0.0},
        ShapeCase{"enum top", [](IParam& p) { p.InitEnum("e", 0, 4, "", 0, "", "a", "b", "c", "d"); }, 1.0, 3.0, 0.0},
        ShapeCase{"bool below half", [](IParam& p) { p.InitBool("b", false); }, 0.4, 0.0, 0.0},
        ShapeCase{"bool above half", [](IParam& p) { p.InitBool("b", false); }, 0.6, 1.0, 0.0},
        ShapeCase{"normalised beyond 1 clamps", [](IParam& p) { p.InitDouble("x", 0, 0, 10, 0.1); }, 1.7, 10.0, 0.0},
        ShapeCase{"normalised below 0 clamps", [](IParam& p) { p.InitFrequency("f", 100, 20, 20000, 1); }, -1.0, 20.0,
                  0.0}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return "case" + std::to_string(info.index); });

// Zero has no finite logarithm, so the shape works from a tiny positive minimum. That substitute
// must not show outside: the declared minimum stays 0, and 0 maps to position 0 rather than to
// minus infinity.
TEST(Param, ExpShapeLeavesMinimumAtZero)
{
  IParam p;
  p.InitDouble("x", 0, 0, 1000, 0.001, "", 0, "", IParam::ShapeExp());
  EXPECT_EQ(p.GetMin(), 0.0);
  EXPECT_EQ(p.ToNormalized(0.0), 0.0);
}

TEST(Param, StepsAndClamps)
{
  IParam p;
  p.InitDouble("x", 0, 0, 1, 0.25, "", IParam::kFlagStepped);
  struct
  {
    // Values are rounded to the nearest step and kept in range: 0.374 / 0.25 is 1.496, which gives
    // one step, and 0.125 is exactly half a step and goes up to 0.25. Infinities end at the
    // limits.
    double in, stored;
  } cases[] = {{0.2, 0.25}, {1.1, 1.0}, {-0.125, 0.0}, {0.125, 0.25}, {0.374, 0.25}, {-kInf, 0.0}, {kInf, 1.0}};
  for (const auto& c : cases)
  {
    p.Set(c.in);
    EXPECT_EQ(p.Value(), c.stored) << "Set(" << c.in << ")";
  }
  EXPECT_EQ(p.ToNormalized(-3.0), 0.0);
  EXPECT_EQ(p.ToNormalized(7.0), 1.0);

  // Without the stepped flag the step only sets the display precision.
  IParam free;
  free.InitDouble("x", 0, 0, 1, 0.25);
  free.Set(0.2);
  EXPECT_EQ(free.Value(), 0.2);
}

TEST(Param, DeclarationWidensEmptyRanges)
{
  IParam p;
  // Equal limits would leave a range of zero width, and normalising divides by that width. Here
  // 0..0 becomes 0..1; an enum with a single entry is widened the same way.
  p.InitDouble("x", 0, 0, 0, 1);
  EXPECT_EQ(p.GetMax(), 1.0);
  IParam e;
  e.InitEnum("one", 0, 1);
  EXPECT_EQ(e.GetMin(), 0.0);
  EXPECT_EQ(e.GetMax(), 1.0);
  EXPECT_TRUE(e.GetFlags() & IParam::kFlagStepped);
  // The first Init... decides the type.
  IParam b;
  b.InitBool("b", true);
  // The second declaration asks for a double, yet the type stays bool.
  b.InitDouble("b", 0.5, 0, 1, 0.1);
  EXPECT_EQ(b.Type(), IParam::kTypeBool);
}

TEST(Param, NaNNeverBecomesTheValue)
{
  IParam p;
  p.InitDouble("x", 3, 1, 5, 0.5, "", IParam::kFlagStepped);
  // The setters ignore NaN and keep the 3. The conversions below must return something, so they
  // answer with the minimum 1.0, or with position 0.0.
  p.Set(kNaN);
  EXPECT_EQ(p.Value(), 3.0);
  p.SetNormalized(kNaN);
  EXPECT_EQ(p.Value(), 3.0);
  EXPECT_EQ(p.Constrain(kNaN), 1.0);
  EXPECT_EQ(p.FromNormalized(kNaN), 1.0);
  EXPECT_EQ(p.ToNormalized(kNaN), 0.0);

  IParam nanDefault;
  nanDefault.InitDouble("d", kNaN, 1, 5, 1);
  EXPECT_EQ(nanDefault.Value(), 1.0);
  nanDefault.Set(4);
  // With a NaN default there is nothing to go back to, so the current 4 stays; it does not fall to
  // the minimum that the parameter started from.
  nanDefault.SetToDefault();
  EXPECT_EQ(nanDefault.Value(), 4.0);

  // A stepped parameter with step 0 must not turn values into NaN through the rounding.
  IParam zeroStep;
  // Rounding by a step of 0 would compute 0.7 / 0, which is infinite, and infinity times 0 is NaN.
  zeroStep.InitDouble("z", 0.3, 0, 1, 0, "", IParam::kFlagStepped);
  zeroStep.Set(0.7);
  EXPECT_EQ(zeroStep.Value(), 0.7);
}

TEST(Param, DisplayOfNumbers)
{
  struct
  {
    double step;
    int flags;
    double value;
    // The step sets the number of decimals, six at most: 0.01 shows two and 1e-7 shows six. Halves
    // round away from zero, so -0.5 shows "-1", where plain printf rounding to even would give a
    // zero. A result that rounds to zero carries no sign, neither a minus for -0.4 nor a plus
    // under kFlagSignDisplay.
    const char* shown;
  } cases[] = {
      {1, 0, 0.5, "1"},
      {1, 0, -0.5, "-1"},
      {1, 0, -0.4, "0"},
      {0.01, 0, -0.0, "0.00"},
      {0.1, IParam::kFlagNegateDisplay, 3, "-3.0"},
      {0.01, IParam::kFlagSignDisplay, 3, "+3.00"},
      {0.01, IParam::kFlagSignDisplay, -3, "-3.00"},
      {0.01, IParam::kFlagSignDisplay, 0, "0.00"},
      {0.001, 0, 1.5, "1.500"},
      {0.5, 0, 2, "2.0"},
      {1e-7, 0, 0.25, "0.250000"},
  };
  for (const auto& c : cases)
  {
    IParam p;
    p.InitDouble("x", 0, -10, 10, c.step, "", c.flags);
    EXPECT_EQ(Display(p, c.value), c.shown) << "step " << c.step << " flags " << c.flags << " value " << c.value;
  }
}

// Switches LC_NUMERIC to a locale with a decimal comma: an installed one, else one compiled into a temporary folder.
bool UseDecimalCommaLocale(std::string& tempDir)
{
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_NUMERIC, name)) return true;
  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/paramlocale_XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  // Handed out before the steps that can still fail, so the caller can remove the folder even when
  // the result is false.
  tempDir = tmpl;
  const std::string cmd = "localedef -i de_DE -f UTF-8 " + tempDir + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  // glibc looks in LOCPATH when setlocale is called, so it has to be set before the next line.
  setenv("LOCPATH", tempDir.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(Param, DisplayAndTypedTextUsePointWhateverTheLocale)
{
  std::string tempDir;
  const bool comma = UseDecimalCommaLocale(tempDir);
  IParam p;
  p.InitDouble("x", 0, -10, 10, 0.01);
  // Everything that depends on the locale is computed first and checked only after the cleanup.
  // GTEST_SKIP and a failed ASSERT leave the test at once, and the tests that follow would then
  // run with a decimal comma.
  const std::string shown = Display(p, 1.5);
  const double typed = p.StringToValue("2.25");
  char check[16];
  std::snprintf(check, sizeof(check), "%.1f", 0.5); // proves the locale really took
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  if (!tempDir.empty()) std::system(("rm -rf " + tempDir).c_str());
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma could be had";
  ASSERT_STREQ(check, "0,5");
  EXPECT_EQ(shown, "1.50");
  EXPECT_EQ(typed, 2.25);
}

TEST(Param, DisplayTextsFunctionAndNormalisedInput)
{
  IParam p;
  p.InitDouble("C.Thresh", 0, 0, 40, 0.1, "dB");
  p.SetDisplayText(0, "Off");
  p.SetDisplayText(5, "");
  EXPECT_EQ(Display(p, 0), "Off");
  EXPECT_EQ(Display(p, 0, false, false), "0.0");
  // An entry with an empty text is found, and the number is shown.
  EXPECT_STREQ(p.GetDisplayText(5), "");
  EXPECT_EQ(p.NDisplayTexts(), 2);
  EXPECT_EQ(Display(p, 5), "5.0");
  // Normalised input is mapped through the range before it is formatted: 0.5 of 0..40 is 20.0.
  EXPECT_EQ(Display(p, 0.5, true), "20.0");

  KIT_String s;
  p.Set(0);
  p.GetDisplayWithLabel(s);
  // The label belongs to numbers only: a display text stands alone, so "Off" is not followed by
  // "dB".
  EXPECT_STREQ(s.Get(), "Off");
  p.Set(12.5);
  p.GetDisplayWithLabel(s);
  EXPECT_STREQ(s.Get(), "12.5 dB");

  IParam f;
  f.InitDouble("f", 0, 0, 1, 0.1, "", 0, "", IParam::ShapeLinear(), iplugin::kUnitCustom,
               [](double v, KIT_String& out) { out.Set(v > 0.5 ? "high" : "low"); });
  EXPECT_EQ(Display(f, 0.7), "high");
}

TEST(Param, BoolLabelHiddenByItsTexts)
{
  IParam b;
  b.InitBool("Sync", true, "state", 0, "", "off", "on");
  KIT_String s;
  b.GetDisplayWithLabel(s);
  EXPECT_STREQ(s.Get(), "on");
  EXPECT_STREQ(b.GetLabel(), "");
  // Starts at -1 so that the 0.0 expected below must have been written by the call.
  double v = -1;
  EXPECT_STREQ(b.GetDisplayTextAtIdx(0, &v), "off");
  EXPECT_EQ(v, 0.0);
  // An index past the last text yields an empty string, not a null pointer.
  EXPECT_STREQ(b.GetDisplayTextAtIdx(7), "");
}

TEST(Param, TypedText)
{
  IParam neg;
  neg.InitDouble("n", 0, -10, 10, 0.1, "", IParam::kFlagNegateDisplay);
  EXPECT_EQ(neg.StringToValue("-3"), 3.0);
  EXPECT_EQ(neg.StringToValue("  +2.5dB"), -2.5);
  // The typed sign is turned before the clamp: 1e3 becomes -1000 and ends at the minimum -10. An
  // overflowing 1e999 takes the same way.
  EXPECT_EQ(neg.StringToValue("1e3"), -10.0);
  EXPECT_EQ(neg.StringToValue("1e999"), -10.0);
  EXPECT_EQ(neg.StringToValue("nonsense"), 0.0);

  IParam range;
  range.InitDouble("r", 50, 20, 100, 1);
  range.SetDisplayText(500, "Max");
  // StringToValue() has no means of refusing, so text without a usable number ends at the minimum
  // here. Callers that must tell bad input apart use ReadTypedValue().
  EXPECT_EQ(range.StringToValue("nan"), 20.0);
  EXPECT_EQ(range.StringToValue("abc"), 20.0);
  // An exact display text wins, even outside the range.
  EXPECT_EQ(range.StringToValue("Max"), 500.0);

  IParam e;
  e.InitEnum("mode", 0, 3, "", 0, "", "Sine", "Table", "Space");
  EXPECT_EQ(e.StringToValue("Space"), 2.0);
  // Enum texts match by exact case, and digits are not taken as an index. The 0.0 looks just like
  // a choice of "Sine"; MapDisplayText() below reports the miss.
  EXPECT_EQ(e.StringToValue("space"), 0.0);
  EXPECT_EQ(e.StringToValue("2"), 0.0);
  double v = -1;
  EXPECT_TRUE(e.MapDisplayText("Table", &v));
  EXPECT_EQ(v, 1.0);
  EXPECT_FALSE(e.MapDisplayText("table", &v));
}

// What a person types into a value field: a point or, alone, a comma as the decimal mark; text after the number
// ignored; text that starts with no number refused.
TEST(Param, TypedNumbersReadAPointOrACommaAndRefuseText)
{
  struct Case
  {
    const char* typed;
    bool reads;
    double value;
  };
  // Named so that it outlives the table, which keeps only a pointer to its characters.
  const std::string tooLong(200, '1');
  // Reading stops at the first character that cannot continue the number: "0x10" is 0 followed by
  // ignored text, and "1,2,3" is 1, since a second comma rules out a decimal mark. Overflow still
  // counts as read and gives HUGE_VAL, while the words "nan" and "inf" are refused.
  const Case cases[] = {
      {"0.5", true, 0.5},     {"0,5", true, 0.5},        {" -0,25 dB", true, -0.25},  {",5", true, 0.5},
      {"+.5", true, 0.5},     {"1,5e-1", true, 0.15},    {"12abc", true, 12.0},       {"0x10", true, 0.0},
      {"1,000.5", true, 1.0}, // with a point present a comma is no decimal mark: the number ends there
      {"1,2,3", true, 1.0},   {"1e999", true, HUGE_VAL}, {"1e-999", true, 0.0},       {"", false, 0},
      {"abc", false, 0},      {"nan", false, 0},         {"inf", false, 0},           {"-", false, 0},
      {". 5", false, 0},      {"e5", false, 0},          {tooLong.c_str(), false, 0},
  };
  for (const Case& c : cases)
  {
    // No case expects -7, so finding it afterwards shows that a refused text left the output
    // untouched.
    double v = -7.0;
    EXPECT_EQ(iplugin::ReadTypedNumber(c.typed, v), c.reads) << "'" << c.typed << "'";
    EXPECT_EQ(v, c.reads ? c.value : -7.0) << "'" << c.typed << "'";
  }

  // A parameter reads typed text as a number only where it holds numbers; what it refuses leaves the value alone.
  IParam range, choice;
  range.InitDouble("r", 50, 20, 100, 1, "", IParam::kFlagNegateDisplay);
  choice.InitEnum("mode", 0, 3, "", 0, "", "Sine", "Table", "Space");
  double v = -7.0;
  EXPECT_TRUE(iplugin::ReadTypedValue(range, "-30,4", v));
  // The parameter shows its values negated, so the typed -30.4 is stored as 30.4, which lies
  // inside 20..100.
  EXPECT_DOUBLE_EQ(v, 30.4);
  EXPECT_TRUE(iplugin::ReadTypedValue(choice, "Space", v));
  EXPECT_EQ(v, 2.0);
  v = -7.0;
  for (const char* refused : {"abc", ""}) EXPECT_FALSE(iplugin::ReadTypedValue(range, refused, v)) << refused;
  for (const char* refused : {"2", "space", "abc"})
    EXPECT_FALSE(iplugin::ReadTypedValue(choice, refused, v)) << refused;
  EXPECT_EQ(v, -7.0);
}

TEST(Param, DeclarationHelpers)
{
  IParam pitch;
  pitch.InitPitch("Root", 12, 48, 72, 0, "", false);
  // Both ends count: notes 48 to 72 make 25 texts. The texts are keyed from 0, not by note number,
  // so value 13 is note 48 + 13 = 61.
  EXPECT_EQ(pitch.NDisplayTexts(), 25);
  EXPECT_STREQ(pitch.GetDisplayText(0), "C 2");
  EXPECT_STREQ(pitch.GetDisplayText(13), "C#3");
  IParam pitch4;
  pitch4.InitPitch("Root", 0, 60, 61, 0, "", true);
  // The last argument moves the octave numbers by one: note 60 is "C 4" here, while its neighbour
  // 61 was "C#3" above.
  EXPECT_STREQ(pitch4.GetDisplayText(0), "C 4");

  IParam list;
  list.InitEnum("Curve", 1, {"Lin", "Exp", "Log"});
  // The maximum is the last index, one less than the number of texts.
  EXPECT_EQ(list.GetMax(), 2.0);
  EXPECT_EQ(list.Value(), 1.0);
  EXPECT_STREQ(list.GetDisplayText(2), "Log");

  IParam ms;
  ms.InitMilliseconds("Glide", 5, 0, 1000);
  EXPECT_STREQ(ms.GetLabel(), "ms");
  EXPECT_EQ(ms.GetUnit(), iplugin::kUnitMilliseconds);

  // Names longer than the field are cut, not overrun.
  IParam longName;
  longName.InitInt("a parameter name that is far too long for the field", 0, 0, 1);
  EXPECT_EQ(std::string(longName.GetName()).size(), 31u);
}

TEST(Param, CloneRenamesAndCopiesTexts)
{
  IParam source;
  source.InitEnum("Osc1 Mode", 2, 3, "", 1, "Osc1", "A", "B", "C");
  IParam copy;
  // The second argument is searched for in the name and replaced by the third; the fourth becomes
  // the group. Type, value and display texts come from the source.
  copy.Init(source, "Osc1", "Osc2", "Osc2");
  EXPECT_STREQ(copy.GetName(), "Osc2 Mode");
  EXPECT_STREQ(copy.GetGroup(), "Osc2");
  EXPECT_EQ(copy.Type(), IParam::kTypeEnum);
  EXPECT_EQ(copy.Value(), 2.0);
  EXPECT_EQ(copy.NDisplayTexts(), 3);
  EXPECT_STREQ(copy.GetDisplayText(1), "B");

  IParam curve;
  curve.InitDouble("XFade", 16, 0, 1024, 1, "per", 1, "", IParam::ShapePowCurve(3));
  IParam curveCopy;
  curveCopy.Init(curve, "", "", "");
  // The clone needs the curve as well as the range, or one position would mean two values: 0.5 of
  // 0..1024 is 128 with exponent 3 but 512 on a straight line.
  EXPECT_EQ(curveCopy.GetShapeID(), 1);
  EXPECT_EQ(curveCopy.GetShapeValue(), 3.0);
  EXPECT_STREQ(curveCopy.GetGroup(), "");
}

TEST(Param, JSONDescription)
{
  IParam p;
  p.InitDouble("Say \"hi\"", 0.5, 0, 2, 0.01, "", 0, "", IParam::ShapePowCurve(3));
  KIT_String out;
  p.GetJSON(out, 7);
  // The quotes in the name must be escaped, as a bare one would end the JSON string early. The id
  // is the number passed in, since it is given to GetJSON() and not to the declaration.
  EXPECT_STREQ(out.Get(), "{\"id\":7, \"name\":\"Say \\\"hi\\\"\", \"type\":\"float\", \"min\":0.000000, "
                          "\"max\":2.000000, \"default\":0.500000, \"display_type\":6, \"rate\":\"control\"}");
  // A parameter that was never declared has no type to report, so the key is left out altogether.
  IParam none;
  KIT_String noType;
  none.GetJSON(noType, 0);
  EXPECT_EQ(std::string(noType.Get()).find("\"type\""), std::string::npos);
}
