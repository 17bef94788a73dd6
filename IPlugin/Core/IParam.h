// IParam: one automatable value of the plug-in, with its range, step, shape, display texts and atomic value.
//
// The plug-in base owns one IParam per parameter. The instrument declares each of them once, in its constructor,
// with one of the Init... calls; from then on only the value changes. Values are kept in the parameter's own units
// (display units); the normalised range 0..1 exists only at the editor boundary and is reached through the shape.
//
// Threads: every field but mValue is written only while the plug-in is constructed. mValue is one 64-bit atomic
// double: stores are atomic exchanges, loads plain atomic loads, so the main and audio threads may read and write
// it without a lock. Constrain, FromNormalized and ToNormalized allocate nothing and are safe on the audio thread.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <type_traits>

#include "KIT/KIT_String.h"
#include "KIT/KIT_TypedBuf.h"

namespace iplugin
{

// Unit codes; stored with the parameter, nothing in the program acts on them.
enum EParamUnit : int
{
  kUnitPercentage = 0,
  kUnitSeconds = 1,
  kUnitMilliseconds = 2,
  kUnitDB = 4,
  kUnitDegrees = 8,
  kUnitFrequency = 12,
  kUnitCustom = 21,
};

class IParam
{
public:
  enum EParamType : int
  {
    kTypeNone = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeEnum = 3,
    kTypeDouble = 4,
  };

  // Bits of mFlags.
  enum EFlags : int
  {
    kFlagUserMark = 1,      // set by the instrument on some parameters; nothing here reads it
    kFlagStepped = 2,       // values are rounded to a multiple of mStep before they are clamped
    kFlagNegateDisplay = 4, // the displayed number is the negated value; typed text is negated back
    kFlagSignDisplay = 8,   // non-zero displayed numbers carry an explicit sign
  };

  // Texts (names, labels, groups, display texts) hold at most this many characters.
  static constexpr int kMaxTextLen = 31;
  // Formatted displays are cut to this many characters.
  static constexpr int kMaxDisplayLen = 32;

  using DisplayFunc = std::function<void(double value, KIT_String& out)>;

  struct DisplayText
  {
    double mValue;
    char mText[kMaxTextLen + 1];
  };

  // Maps a value to and from the normalised range 0..1; owned by its parameter.
  class Shape
  {
  public:
    virtual ~Shape() = default;
    virtual Shape* Clone() const = 0;
    // Precomputes what the mapping needs from the parameter's range.
    virtual void Init(const IParam&) {}
    // Curve kind reported in the parameter's JSON description.
    virtual int GetDisplayType() const = 0;
    virtual double NormalizedToValue(double n, const IParam& param) const = 0;
    virtual double ValueToNormalized(double v, const IParam& param) const = 0;
  };

  class ShapeLinear : public Shape
  {
  public:
    Shape* Clone() const override { return new ShapeLinear(*this); }
    int GetDisplayType() const override { return 0; }
    double NormalizedToValue(double n, const IParam& param) const override;
    double ValueToNormalized(double v, const IParam& param) const override;
  };

  // value = min + n^exponent x (max - min).
  class ShapePowCurve : public Shape
  {
  public:
    explicit ShapePowCurve(double exponent) : mExponent(exponent) {}
    Shape* Clone() const override { return new ShapePowCurve(*this); }
    int GetDisplayType() const override;
    double NormalizedToValue(double n, const IParam& param) const override;
    double ValueToNormalized(double v, const IParam& param) const override;

    double mExponent;
  };

  // value = exp(mAdd + n x mMul): equal ratios for equal steps. A range starting at 0 or below is treated as
  // starting at 1e-8 for the curve only.
  class ShapeExp : public Shape
  {
  public:
    Shape* Clone() const override { return new ShapeExp(*this); }
    void Init(const IParam& param) override;
    int GetDisplayType() const override { return 1; }
    double NormalizedToValue(double n, const IParam& param) const override;
    double ValueToNormalized(double v, const IParam& param) const override;

    double mMul = 1.0;
    double mAdd = 0.0;
  };

  // An empty parameter: type none, unit custom, range 0..1, step 1, linear shape.
  IParam();
  ~IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // --- Declaration (main thread, while the plug-in is constructed) ---

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "", const Shape& shape = ShapeLinear(),
                  EParamUnit unit = kUnitCustom, DisplayFunc displayFunc = nullptr);
  void InitBool(const char* name, bool defaultVal, const char* label = "", int flags = 0, const char* group = "",
                const char* offText = "off", const char* onText = "on");
  // Display texts 0, 1, ... come from firstItem and the texts after it; texts beyond nEnums are ignored.
  template <typename... Texts>
  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label = "", int flags = 0,
                const char* group = "", const char* firstItem = nullptr, Texts... otherItems)
  {
    static_assert((std::is_convertible_v<Texts, const char*> && ...), "enum texts must be strings");
    InitEnumRange(name, defaultVal, nEnums, label, flags, group);
    if (!firstItem) return;
    const char* items[] = {firstItem, static_cast<const char*>(otherItems)...};
    for (int i = 0; i < nEnums && i < static_cast<int>(sizeof(items) / sizeof(items[0])); ++i)
      SetDisplayText(i, items[i]);
  }
  void InitEnum(const char* name, int defaultVal, std::initializer_list<const char*> items, int flags = 0,
                const char* group = "");
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "", int flags = 0,
               const char* group = "");
  void InitMilliseconds(const char* name, double defaultVal, double minVal, double maxVal, int flags = 0,
                        const char* group = "");
  void InitSeconds(const char* name, double defaultVal, double minVal, double maxVal, double step, int flags = 0,
                   const char* group = "");
  void InitFrequency(const char* name, double defaultVal, double minVal, double maxVal, double step, int flags = 0,
                     const char* group = "");
  void InitGain(const char* name, double defaultVal, double minVal, double maxVal, double step, int flags = 0,
                const char* group = "");
  void InitPercentage(const char* name, double defaultVal, double minVal, double maxVal, int flags = 0,
                      const char* group = "");
  void InitAngleDegrees(const char* name, double defaultVal, double minVal, double maxVal, int flags = 0,
                        const char* group = "");
  // Display text i is the note name of MIDI note minVal + i, octave numbered from C-1 or C-2.
  void InitPitch(const char* name, int defaultVal, int minVal, int maxVal, int flags = 0, const char* group = "",
                 bool middleCisC4 = false);
  // Copies source: name with the first searchStr replaced by replaceStr, group newGroup when given.
  void Init(const IParam& source, const char* searchStr, const char* replaceStr, const char* newGroup = "");

  void SetDisplayText(double value, const char* text);
  void SetDisplayPrecision(int precision) { mDisplayPrecision = precision; }

  // --- Values (any thread) ---

  double Value() const { return mValue.load(); }
  // Rounded to the step when stepped (halves away from zero), then clamped to the range. NaN gives mMin.
  double Constrain(double v) const;
  // Stores Constrain(v); a NaN leaves the value as it was.
  void Set(double v);
  // Stores mDefault as declared (not constrained); a NaN default leaves the value as it was.
  void SetToDefault();
  double FromNormalized(double n) const { return Constrain(mShape->NormalizedToValue(n, *this)); }
  // A NaN leaves the value as it was.
  void SetNormalized(double n);
  // In 0..1 for any input; NaN gives 0.
  double ToNormalized(double v) const;
  double GetNormalized() const { return ToNormalized(Value()); }

  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  void GetBounds(double& lo, double& hi) const
  {
    lo = mMin;
    hi = mMax;
  }
  double GetStep() const { return mStep; }
  double GetDefault() const { return mDefault; }
  int Type() const { return mType; }
  int GetFlags() const { return mFlags; }
  EParamUnit GetUnit() const { return mUnit; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  const char* GetName() const { return mName; }
  const char* GetGroup() const { return mParamGroup; }
  // The unit label, or the empty text while a non-empty display text stands for the current value.
  const char* GetLabel() const;
  // 0 linear, 1 power curve, 2 exponential, 3 anything else.
  int GetShapeID() const;
  // The exponent of a power-curve shape, else 0.
  double GetShapeValue() const;

  // --- Display texts and typed text ---

  void GetDisplay(double value, bool normalized, KIT_String& out, bool withDisplayText = true) const;
  void GetDisplayWithLabel(KIT_String& out, bool withDisplayText = true) const;
  // Text of the first entry whose value equals value exactly, else the empty text.
  const char* GetDisplayText(double value) const;
  // Text of entry idx (the empty text when idx is out of range); stores its value when asked.
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;
  int NDisplayTexts() const { return mDisplayTexts.GetSize(); }
  bool MapDisplayText(const char* text, double* value) const;
  double StringToValue(const char* text) const;
  // Appends one JSON object describing the parameter.
  void GetJSON(KIT_String& out, int idx) const;
  // Detail printer of the range helpers; prints nothing.
  void PrintDetails() const {}

private:
  void InitEnumRange(const char* name, int defaultVal, int nEnums, const char* label, int flags, const char* group);
  const DisplayText* FindDisplayText(double value) const;

  int mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  int mFlags = 0;
  char mName[kMaxTextLen + 1] = {};
  char mLabel[kMaxTextLen + 1] = {};
  char mParamGroup[kMaxTextLen + 1] = {};
  Shape* mShape = nullptr;
  DisplayFunc mDisplayFunction;
  KIT_TypedBuf<DisplayText> mDisplayTexts;
};

} // namespace iplugin
