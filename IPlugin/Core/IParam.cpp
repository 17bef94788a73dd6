// IParam declaration, value operations and the three shapes.
#include "IPlugin/Core/IParam.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace iplugin
{

namespace
{

// Copies at most IParam::kMaxTextLen characters of src (null reads as empty) into a field of kMaxTextLen + 1.
void CopyText(char* dst, const char* src)
{
  // The size includes the terminator, so longer text is cut and still ends in NUL. The two buffers
  // must not overlap, which is why Init works through local copies.
  std::snprintf(dst, IParam::kMaxTextLen + 1, "%s", src ? src : "");
}

// Decimals needed to show a step: multiply by 10 until it is whole, at most 6 times.
int PrecisionForStep(double step)
{
  int precision = 0;
  // A step of 0.25 goes to 2.5, then 25, and gives 2. The limit ends the loop for steps such as
  // 1/3 that never become whole.
  while (step != std::floor(step) && precision < 6)
  {
    step *= 10.0;
    ++precision;
  }
  return precision;
}

// Two-character note names, naturals padded with a space.
constexpr const char* kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

} // namespace

// --- Shapes ---

double IParam::ShapeLinear::NormalizedToValue(double n, const IParam& param) const
{
  return param.mMin + n * (param.mMax - param.mMin);
}

double IParam::ShapeLinear::ValueToNormalized(double v, const IParam& param) const
{
  // An empty range divides by zero here; ToNormalized turns the resulting NaN into 0.
  return (v - param.mMin) / (param.mMax - param.mMin);
}

// The outer bands are tested first, so each later test sees only what is left: exponent 3 gives 6,
// 2 gives 4, 0.3 gives 5, 0.5 gives 3 and 1 gives 0.
int IParam::ShapePowCurve::GetDisplayType() const
{
  if (mExponent > 2.5) return 6;
  if (mExponent > 1.5) return 4;
  if (mExponent < 0.4) return 5;
  if (mExponent < 2.0 / 3.0) return 3;
  return 0;
}

double IParam::ShapePowCurve::NormalizedToValue(double n, const IParam& param) const
{
  // With exponent 2 and range 0..10, n = 0.5 gives 0.25 x 10 = 2.5. The inverse takes the square
  // root of 0.25 and returns to 0.5.
  return param.mMin + std::pow(n, mExponent) * (param.mMax - param.mMin);
}

double IParam::ShapePowCurve::ValueToNormalized(double v, const IParam& param) const
{
  return std::pow((v - param.mMin) / (param.mMax - param.mMin), 1.0 / mExponent);
}

// Must run again whenever the range changes, since both mappings use only these stored logarithms.
// For 20..20000, mAdd is ln 20 and mMul is ln 1000, so n = 0.5 gives 20 x sqrt(1000), about 632.
void IParam::ShapeExp::Init(const IParam& param)
{
  const double lo = param.mMin > 0.0 ? param.mMin : 1e-8;
  mAdd = std::log(lo);
  mMul = std::log(param.mMax / lo);
}

double IParam::ShapeExp::NormalizedToValue(double n, const IParam&) const
{
  return std::exp(mAdd + n * mMul);
}

double IParam::ShapeExp::ValueToNormalized(double v, const IParam&) const
{
  return (std::log(v) - mAdd) / mMul;
}

// --- Construction and declaration ---

IParam::IParam() : mShape(new ShapeLinear) {}

IParam::~IParam()
{
  // The shape is the parameter's own clone, and the virtual destructor of Shape lets it be deleted
  // through the base pointer.
  delete mShape;
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc)
{
  // The typed declarations set their type before calling this, so only a parameter that still has
  // none becomes a double. A type once set is kept by later declarations.
  if (mType == kTypeNone) mType = kTypeDouble;

  CopyText(mName, name);
  CopyText(mLabel, label);
  CopyText(mParamGroup, group);

  mMin = minVal;
  // Keeps the range at least one step wide: minimum 0, maximum 0 and step 1 give 0..1.
  mMax = std::fmax(maxVal, minVal + step);
  mStep = step;
  mDefault = defaultVal;
  mUnit = unit;
  mFlags = flags;
  mDisplayFunction = std::move(displayFunc);

  // Constrain reads the range, step and flags, so they must be stored before this line. mDefault
  // keeps the declared number even where the starting value is clamped.
  mValue.exchange(Constrain(defaultVal));
  mDisplayPrecision = PrecisionForStep(step);

  // Clone before deleting: shape may be the one this parameter already owns.
  Shape* newShape = shape.Clone();
  delete mShape;
  mShape = newShape;
  // Comes last because ShapeExp reads mMin and mMax. It works on the clone, so the caller's shape
  // may be a temporary.
  mShape->Init(*this);
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, int flags, const char* group,
                      const char* offText, const char* onText)
{
  if (mType == kTypeNone) mType = kTypeBool;
  // Stepping leaves only 0 and 1 as values: 0.4 is stored as 0 and 0.5 as 1.
  InitDouble(name, defaultVal ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags | kFlagStepped, group);
  SetDisplayText(0, offText);
  SetDisplayText(1, onText);
}

void IParam::InitEnumRange(const char* name, int defaultVal, int nEnums, const char* label, int flags,
                           const char* group)
{
  if (mType == kTypeNone) mType = kTypeEnum;
  // Values are the indices from 0, so four entries give the range 0..3.
  InitDouble(name, defaultVal, 0.0, nEnums - 1.0, 1.0, label, flags | kFlagStepped, group);
}

void IParam::InitEnum(const char* name, int defaultVal, std::initializer_list<const char*> items, int flags,
                      const char* group)
{
  // The range comes from the list's length, so each text gets the index of its place in the list.
  InitEnumRange(name, defaultVal, static_cast<int>(items.size()), "", flags, group);
  int i = 0;
  for (const char* item : items) SetDisplayText(i++, item);
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label, int flags,
                     const char* group)
{
  if (mType == kTypeNone) mType = kTypeInt;
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, label, flags | kFlagStepped, group);
}

void IParam::InitMilliseconds(const char* name, double defaultVal, double minVal, double maxVal, int flags,
                              const char* group)
{
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, "ms", flags, group, ShapeLinear(), kUnitMilliseconds);
}

void IParam::InitSeconds(const char* name, double defaultVal, double minVal, double maxVal, double step, int flags,
                         const char* group)
{
  InitDouble(name, defaultVal, minVal, maxVal, step, "Seconds", flags, group, ShapeLinear(), kUnitSeconds);
}

void IParam::InitFrequency(const char* name, double defaultVal, double minVal, double maxVal, double step, int flags,
                           const char* group)
{
  // The exponential shape gives each octave an equal share of the normalised range, while the
  // other unit declarations here are linear.
  InitDouble(name, defaultVal, minVal, maxVal, step, "Hz", flags, group, ShapeExp(), kUnitFrequency);
}

void IParam::InitGain(const char* name, double defaultVal, double minVal, double maxVal, double step, int flags,
                      const char* group)
{
  InitDouble(name, defaultVal, minVal, maxVal, step, "dB", flags, group, ShapeLinear(), kUnitDB);
}

void IParam::InitPercentage(const char* name, double defaultVal, double minVal, double maxVal, int flags,
                            const char* group)
{
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, "%", flags, group, ShapeLinear(), kUnitPercentage);
}

void IParam::InitAngleDegrees(const char* name, double defaultVal, double minVal, double maxVal, int flags,
                              const char* group)
{
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, "degrees", flags, group, ShapeLinear(), kUnitDegrees);
}

void IParam::InitPitch(const char* name, int defaultVal, int minVal, int maxVal, int flags, const char* group,
                       bool middleCisC4)
{
  if (mType == kTypeNone) mType = kTypeEnum;
  // The stored value is an offset from minVal, not a note number, and so is defaultVal. The
  // differences here are taken in wider types because maxVal - minVal could overflow an int.
  InitDouble(name, defaultVal, 0.0, static_cast<double>(maxVal) - minVal, 1.0, "", flags | kFlagStepped, group);
  for (long long i = 0; i <= static_cast<long long>(maxVal) - minVal; ++i)
  {
    // Floor division keeps notes below 0 on a valid name and a consistent octave.
    const long long note = minVal + i;
    // The second remainder brings negative notes into 0..11: note -1 gives 11, a B.
    const long long pitchClass = ((note % 12) + 12) % 12;
    // Subtracting the pitch class first makes the division exact. Note 61 gives 60 / 12 - 2 = 3,
    // so C#3, or C#4 with middleCisC4.
    const long long octave = (note - pitchClass) / 12 - (middleCisC4 ? 1 : 2);
    char text[kMaxTextLen + 1];
    std::snprintf(text, sizeof(text), "%s%lld", kNoteNames[pitchClass], octave);
    SetDisplayText(static_cast<double>(i), text);
  }
}

void IParam::Init(const IParam& source, const char* searchStr, const char* replaceStr, const char* newGroup)
{
  // Must come before InitDouble, which would otherwise make an untyped parameter a double whatever
  // the source is.
  if (mType == kTypeNone) mType = source.mType;

  // Everything is taken into locals first so that a parameter may be re-initialised from itself.
  char name[kMaxTextLen + 1];
  // A null or empty search text counts as no hit and keeps the name. Only the first hit is
  // replaced: "Osc 1" with "1" and "2" gives "Osc 2", and a null replacement removes the hit.
  const char* hit = (searchStr && *searchStr) ? std::strstr(source.mName, searchStr) : nullptr;
  if (hit)
    std::snprintf(name, sizeof(name), "%.*s%s%s", static_cast<int>(hit - source.mName), source.mName,
                  replaceStr ? replaceStr : "", hit + std::strlen(searchStr));
  else
    CopyText(name, source.mName);
  char label[kMaxTextLen + 1];
  CopyText(label, source.mLabel);
  char group[kMaxTextLen + 1];
  CopyText(group, (newGroup && *newGroup) ? newGroup : source.mParamGroup);

  InitDouble(name, source.mDefault, source.mMin, source.mMax, source.mStep, label, source.mFlags, group, *source.mShape,
             source.mUnit, source.mDisplayFunction);
  // A parameter copied from itself already has its texts. Going on would append to the list being
  // read, and the loop's limit would grow with it.
  if (&source == this) return;
  for (int i = 0; i < source.NDisplayTexts(); ++i)
  {
    const DisplayText& entry = source.mDisplayTexts.Get()[i];
    SetDisplayText(entry.mValue, entry.mText);
  }
}

void IParam::SetDisplayText(double value, const char* text)
{
  DisplayText entry;
  entry.mValue = value;
  CopyText(entry.mText, text);
  // Entries are appended without a check for duplicates, so for a repeated value GetDisplayText
  // finds the earlier text.
  mDisplayTexts.Add(entry);
}

// --- Values ---

double IParam::Constrain(double v) const
{
  // A NaN would pass every comparison below and end up stored: it takes the lower bound instead.
  if (std::isnan(v)) return mMin;
  // Multiples count from 0, not from mMin, and clamping comes after, so a bound need not be a
  // multiple: with step 2 and range 1..7, 7.4 rounds to 8 and ends as 7.
  if ((mFlags & kFlagStepped) && mStep > 0.0) v = std::round(v / mStep) * mStep;
  if (v < mMin) return mMin;
  if (v > mMax) return mMax;
  return v;
}

void IParam::Set(double v)
{
  // Tested before Constrain, which would turn the NaN into mMin and overwrite the value.
  if (std::isnan(v)) return;
  mValue.exchange(Constrain(v));
}

void IParam::SetToDefault()
{
  if (std::isnan(mDefault)) return;
  // Skips Constrain, so a default of 15 in the range 0..10 is stored as 15, although InitDouble
  // started the value at 10.
  mValue.exchange(mDefault);
}

void IParam::SetNormalized(double n)
{
  // FromNormalized would turn a NaN into mMin, which Set could no longer recognise. An n above 1
  // or below 0 is held in range by Constrain.
  if (std::isnan(n)) return;
  Set(FromNormalized(n));
}

double IParam::ToNormalized(double v) const
{
  // Constraining first makes out-of-range input read as the nearest end. In an exponential range
  // starting at 0, the value 0 gives log(0), minus infinity, which the next test turns into 0.
  const double n = mShape->ValueToNormalized(Constrain(v), *this);
  if (!(n > 0.0)) return 0.0; // also NaN, from an empty range or a curve outside its domain
  return n < 1.0 ? n : 1.0;
}

int IParam::GetShapeID() const
{
  // The three shapes derive directly from Shape, so the order of the tests does not matter. A
  // class derived from one of them would report its parent's number.
  if (dynamic_cast<const ShapeLinear*>(mShape)) return 0;
  if (dynamic_cast<const ShapePowCurve*>(mShape)) return 1;
  if (dynamic_cast<const ShapeExp*>(mShape)) return 2;
  return 3;
}

double IParam::GetShapeValue() const
{
  const auto* curve = dynamic_cast<const ShapePowCurve*>(mShape);
  return curve ? curve->mExponent : 0.0;
}

} // namespace iplugin
