// IParam display texts, formatted displays, typed text and the JSON description.
#include "IPlugin/Core/IParam.h"

#include <cmath>
#include <cstring>

#include "IPlugin/Core/ClassicNumbers.h"
#include "IPlugin/Core/IParamTypedValue.h"

namespace iplugin
{

namespace
{

// Longest piece of one GetJSON member.
constexpr int kMaxJSONPiece = 8192;

// Every member ends in a comma and a space, so the caller must write another member after it. The
// key goes out unescaped and has to be plain text.
void AppendNumberMember(KIT_String& out, const char* key, double v)
{
  char number[kMaxJSONPiece];
  FormatFixedClassic(number, sizeof(number), v, 6);
  out.Append("\"");
  out.Append(key);
  out.Append("\":");
  out.Append(number);
  out.Append(", ");
}

// Appends s as the body of a JSON string: quotes, backslashes and control characters escaped.
void AppendJSONEscaped(KIT_String& out, const char* s)
{
  char piece[8];
  for (; *s; ++s)
  {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test for
    // control characters; unsigned, they are copied unchanged.
    const unsigned char c = static_cast<unsigned char>(*s);
    if (c == '"' || c == '\\')
    {
      piece[0] = '\\';
      piece[1] = static_cast<char>(c);
      piece[2] = '\0';
    }
    else if (c < 0x20)
      std::snprintf(piece, sizeof(piece), "\\u%04x", c);
    else
    {
      piece[0] = static_cast<char>(c);
      piece[1] = '\0';
    }
    out.Append(piece);
  }
}

} // namespace

// Matches by exact equality. With duplicate values the first entry wins, and NaN finds nothing.
const IParam::DisplayText* IParam::FindDisplayText(double value) const
{
  const DisplayText* entries = mDisplayTexts.Get();
  for (int i = 0; i < NDisplayTexts(); ++i)
    if (entries[i].mValue == value) return &entries[i];
  return nullptr;
}

const char* IParam::GetDisplayText(double value) const
{
  const DisplayText* entry = FindDisplayText(value);
  return entry ? entry->mText : "";
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const
{
  if (idx < 0 || idx >= NDisplayTexts()) return "";
  const DisplayText& entry = mDisplayTexts.Get()[idx];
  if (value) *value = entry.mValue;
  return entry.mText;
}

// The comparison is case-sensitive and the first match wins. On false, value is left untouched.
bool IParam::MapDisplayText(const char* text, double* value) const
{
  if (!text) return false;
  const DisplayText* entries = mDisplayTexts.Get();
  for (int i = 0; i < NDisplayTexts(); ++i)
  {
    if (std::strcmp(entries[i].mText, text) == 0)
    {
      if (value) *value = entries[i].mValue;
      return true;
    }
  }
  return false;
}

const char* IParam::GetLabel() const
{
  // std::trunc rather than a cast to int: any stored double stays defined.
  const DisplayText* entry = FindDisplayText(std::trunc(Value()));
  // A non-empty display text stands in for both number and unit, so no label follows it.
  if (entry && entry->mText[0]) return "";
  return mLabel;
}

void IParam::GetDisplay(double value, bool normalized, KIT_String& out, bool withDisplayText) const
{
  // Display texts are keyed by real values, so the conversion must come before the lookup.
  if (normalized) value = FromNormalized(value);

  if (mDisplayFunction)
  {
    mDisplayFunction(value, out);
    return;
  }

  if (withDisplayText)
  {
    const DisplayText* entry = FindDisplayText(value);
    if (entry && entry->mText[0])
    {
      out.Set(entry->mText, kMaxDisplayLen);
      return;
    }
  }

  // Negation affects the number alone; the display function and the text lookup have already seen
  // the stored value.
  double d = (mFlags & kFlagNegateDisplay) ? -value : value;
  if (d == 0.0) d = 0.0; // no "-0"

  char text[kMaxDisplayLen + 1];
  if (mDisplayPrecision == 0)
  {
    double whole = std::round(d); // halves away from zero
    // Rounding can bring back a negative zero after the check above: -0.4 rounds to -0.0.
    if (whole == 0.0) whole = 0.0;
    FormatFixedClassic(text, sizeof(text), whole, 0);
  }
  else
  {
    const bool explicitSign = (mFlags & kFlagSignDisplay) && value != 0.0;
    FormatFixedClassic(text, sizeof(text), d, mDisplayPrecision, explicitSign);
  }
  out.Set(text);
}

void IParam::GetDisplayWithLabel(KIT_String& out, bool withDisplayText) const
{
  GetDisplay(Value(), false, out, withDisplayText);
  const char* label = GetLabel();
  if (*label)
  {
    out.Append(" ");
    out.Append(label);
  }
}

// Rejected text yields a fallback, so a caller that must tell it from a typed zero needs
// ReadTypedValue.
double IParam::StringToValue(const char* text) const
{
  double v = 0.0;
  if (ReadTypedValue(*this, text, v)) return v;
  return (mType == kTypeBool || mType == kTypeEnum) ? 0.0 : Constrain(0.0);
}

bool ReadTypedValue(const IParam& param, const char* text, double& value)
{
  // Texts are tried first, so one that begins with a digit is not read as a number.
  if (param.MapDisplayText(text, &value)) return true;
  if (param.Type() == IParam::kTypeBool || param.Type() == IParam::kTypeEnum) return false;
  double v = 0.0;
  if (!ReadTypedNumber(text, v)) return false;
  // Undo the display's sign before constraining, because the limits apply to stored values: 12
  // typed for a stored -12 becomes -12 first.
  if (param.GetFlags() & IParam::kFlagNegateDisplay) v = -v;
  value = param.Constrain(v);
  return true;
}

// Appends to out without clearing it.
void IParam::GetJSON(KIT_String& out, int idx) const
{
  // Indexed by mType; the range test below keeps the null entry from being used.
  static constexpr const char* kTypeNames[] = {nullptr, "bool", "int", "enum", "float"};
  char piece[64];

  out.Append("{");
  std::snprintf(piece, sizeof(piece), "\"id\":%i, ", idx);
  out.Append(piece);
  out.Append("\"name\":\"");
  AppendJSONEscaped(out, mName);
  out.Append("\", ");
  if (mType >= kTypeBool && mType <= kTypeDouble)
  {
    out.Append("\"type\":\"");
    out.Append(kTypeNames[mType]);
    out.Append("\", ");
  }
  AppendNumberMember(out, "min", mMin);
  AppendNumberMember(out, "max", mMax);
  AppendNumberMember(out, "default", mDefault);
  std::snprintf(piece, sizeof(piece), "\"display_type\":%i, ", mShape->GetDisplayType());
  out.Append(piece);
  // The last member is written by hand because it takes no trailing comma.
  out.Append("\"rate\":\"control\"}");
}

} // namespace iplugin
