// IPluginBase: identity and version strings, the parameter block of the state, and the range and group helpers.
#include "IPlugin/IPluginBase.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace iplugin
{

namespace
{

// The match is exact and case-sensitive. A null group matches no parameter, so every group
// operation called with null does nothing.
bool SameGroup(const IParam& param, const char* group)
{
  return group && std::strcmp(param.GetGroup(), group) == 0;
}

} // namespace

IPluginBase::IPluginBase(int nParams, int nPresets) : IGEditorDelegate(nParams)
{
  // The slots start out uninitialised. The list holds plain pointers from new, which is why the
  // destructor has to empty it explicitly.
  for (int i = 0; i < nPresets; ++i) mPresets.Add(new IPreset);
}

IPluginBase::~IPluginBase()
{
  mPresets.Empty(true);
}

// For 1.2.3 the packed form is 0x010203 = 66051 and the decimal form 10203. The decimal digits
// only line up while minor and patch stay below 100.
int IPluginBase::VersionAs(int packed, bool decimal)
{
  if (!decimal) return packed;
  // The mask after the shift keeps the major number within 0..65535 even when the packed int is
  // negative.
  const int major = (packed >> 16) & 0xFFFF;
  const int minor = (packed >> 8) & 0xFF;
  const int patch = packed & 0xFF;
  return major * 10000 + minor * 100 + patch;
}

void IPluginBase::VersionStr(int packed, KIT_String& out)
{
  out.SetFormatted(32, "v%d.%d.%d", (packed >> 16) & 0xFFFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

const char* IPluginBase::GetAPIStr() const
{
  // Indexed by the numeric value of mAPI, so the order here must follow EAPI; a value outside the
  // table gives an empty string.
  static constexpr const char* kNames[] = {"VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB", "CLAP"};
  const int api = static_cast<int>(mAPI);
  return api >= 0 && api < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])) ? kNames[api] : "";
}

void IPluginBase::GetBuildInfoStr(KIT_String& out, const char* date, const char* time) const
{
  KIT_String version;
  GetPluginVersionStr(version);
  // The precision in %.5s cuts a time such as 14:05:33 to 14:05.
  out.SetFormatted(256, "%s %s (%s), built on %s at %.5s ", version.Get(), GetAPIStr(), GetArchStr(), date ? date : "",
                   time ? time : "");
}

// --- Parameter block ---

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  // Starting at 1 makes a plug-in without parameters succeed. The loop stops at the first failed
  // Put, and values appended before it stay in the chunk.
  int size = 1;
  for (int i = 0; i < NParams() && size > 0; ++i)
  {
    const double v = GetParam(i)->Value();
    size = chunk.Put(&v);
  }
  return size > 0;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  bool allFinite = true;
  if (startPos >= 0)
  {
    for (int i = 0; i < NParams(); ++i)
    {
      // Compared as a remainder so that the position cannot overflow.
      if (chunk.Size() - pos < static_cast<int>(sizeof(double)))
      {
        // Parameters read so far keep their new values. With three parameters and 20 bytes from
        // position 0, two are read, then 4 bytes remain at position 16 and the result is -1.
        pos = -1;
        break;
      }
      double v = 0.0;
      chunk.Get(&v, pos);
      // The position moves on before the value is checked, so a refused value does not shift the
      // ones after it.
      pos += static_cast<int>(sizeof(double));
      // A NaN or an infinity would be clamped into the range and pass for a real value: refuse it instead.
      if (!std::isfinite(v))
      {
        allFinite = false;
        continue;
      }
      GetParam(i)->Set(v);
    }
  }
  // Announced once, after the loop, so that a handler reading several parameters sees the whole
  // block applied.
  OnParamReset(kParamSourcePresetRecall);
  return allFinite ? pos : -1;
}

// --- Ranges and groups ---

void IPluginBase::InitParamRange(int startIdx, int endIdx, int countStart, const char* nameFmt, double defaultVal,
                                 double minVal, double maxVal, double step, const char* label, int flags,
                                 const char* group, const IParam::Shape& shape, EParamUnit unit,
                                 IParam::DisplayFunc displayFunc)
{
  for (int i = startIdx; i <= endIdx; ++i)
  {
    IParam* param = GetParam(i);
    if (!param) continue;
    KIT_String name;
    // nameFmt is a printf format given one int. With startIdx 10, countStart 1 and "Osc %d",
    // parameter 12 becomes "Osc 3".
    name.SetFormatted(32, nameFmt ? nameFmt : "", countStart + (i - startIdx));
    param->InitDouble(name.Get(), defaultVal, minVal, maxVal, step, label, flags, group, shape, unit, displayFunc);
  }
}

// Copies run upwards, so a destination that starts inside the source range overwrites sources not
// yet read: cloning 0..3 to 2 gives parameter 4 a copy of 0, not of 2.
void IPluginBase::CloneParamRange(int cloneStartIdx, int cloneEndIdx, int startIdx, const char* searchStr,
                                  const char* replaceStr, const char* newGroup)
{
  for (int i = cloneStartIdx; i <= cloneEndIdx; ++i)
  {
    IParam* source = GetParam(i);
    IParam* dest = GetParam(startIdx + (i - cloneStartIdx));
    if (!source || !dest) continue;
    dest->Init(*source, searchStr, replaceStr, newGroup);
    dest->Set(source->Value());
  }
}

void IPluginBase::CopyParamValues(int startIdx, int destIdx, int nParams)
{
  for (int k = 0; k < nParams; ++k)
  {
    IParam* source = GetParam(startIdx + k);
    IParam* dest = GetParam(destIdx + k);
    if (source && dest) dest->Set(source->Value());
  }
}

// Appends to out without clearing it, so callers pass an empty buffer.
void IPluginBase::GroupIndices(const char* group, KIT_TypedBuf<int>& out) const
{
  for (int i = 0; i < NParams(); ++i)
    if (SameGroup(*GetParam(i), group)) out.Add(i);
}

// Pairs go by position in index order, not by name: with groups {2, 5, 7} and {10, 11}, 2 goes to
// 10, 5 to 11, and 7 is left out.
void IPluginBase::CopyParamValues(const char* inGroup, const char* outGroup)
{
  KIT_TypedBuf<int> in, out;
  GroupIndices(inGroup, in);
  GroupIndices(outGroup, out);
  // Groups of different sizes are a caller's error: only the pairs that exist are copied.
  for (int k = 0; k < in.GetSize() && k < out.GetSize(); ++k)
    GetParam(out.Get()[k])->Set(GetParam(in.Get()[k])->Value());
}

// An end below the start is an empty range, which is what 0..NParams() - 1 becomes without
// parameters.
void IPluginBase::ForParamInRange(int startIdx, int endIdx, const ParamFunc& func)
{
  for (int i = startIdx; i <= endIdx; ++i)
    if (IParam* param = GetParam(i)) func(i, *param);
}

void IPluginBase::ForParamInGroup(const char* group, const ParamFunc& func)
{
  for (int i = 0; i < NParams(); ++i)
    if (SameGroup(*GetParam(i), group)) func(i, *GetParam(i));
}

// Unlike UnserializeParams, no OnParamReset follows here, so a caller that needs the change
// announced does that itself.
void IPluginBase::DefaultParamValues(int startIdx, int endIdx)
{
  ForParamInRange(startIdx, endIdx, [](int, IParam& param) { param.SetToDefault(); });
}

void IPluginBase::DefaultParamValues(const char* group)
{
  ForParamInGroup(group, [](int, IParam& param) { param.SetToDefault(); });
}

namespace
{

// Where RAND_MAX is 2147483647 the quotient runs from 0 to just under 1. It draws on the
// process-wide rand sequence, which repeats from run to run unless srand seeds it differently.
void Randomise(int, IParam& param)
{
  param.SetNormalized(std::rand() / 2147483648.0);
}

} // namespace

void IPluginBase::RandomiseParamValues(int startIdx, int endIdx)
{
  ForParamInRange(startIdx, endIdx, Randomise);
}

void IPluginBase::RandomiseParamValues(const char* group)
{
  ForParamInGroup(group, Randomise);
}

void IPluginBase::PrintParamValues()
{
  ForParamInRange(0, NParams() - 1, [](int, IParam& param) { param.PrintDetails(); });
}

} // namespace iplugin
