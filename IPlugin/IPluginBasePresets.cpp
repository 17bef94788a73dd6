// IPluginBase factory-preset slots: making, recalling, saving and reading them, and the source-code dumps.
#include "IPlugin/IPluginBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "IPlugin/Base64.h"
#include "IPlugin/Core/ClassicNumbers.h"

namespace iplugin
{

namespace
{

// Works on a list of preset slots, each holding a name, an initialised flag and a chunk of plug-in
// state. The Make functions fill the first slot still free, so the order of the calls decides the
// slot order, and PruneUninitializedPresets deletes the slots left over. RestorePreset loads a
// slot into the plug-in and makes it current; ModifyCurrentPreset captures the plug-in's state
// back into the current slot. SerializePresets and UnserializePresets carry the slots through one
// chunk, and the dumps append source text for the current preset.
constexpr const char* kUserPresetName = "user preset";

void SetPresetName(IPreset& preset, const char* name)
{
  std::snprintf(preset.mName, sizeof(preset.mName), "%s", name ? name : "");
}

// A value as the source dumps write it: true/false for booleans, a whole number for int and enum parameters,
// six decimals otherwise.
void FormatSourceValue(const IParam& param, double v, char* text, int size)
{
  // A whole number that rounds to zero is replaced by a plain 0.0: std::round(-0.3) is -0.0, which
  // could otherwise print with a minus sign.
  if (param.Type() == IParam::kTypeBool)
    std::snprintf(text, size, "%s", v >= 0.5 ? "true" : "false");
  else if (param.Type() == IParam::kTypeInt || param.Type() == IParam::kTypeEnum)
    FormatFixedClassic(text, size, std::round(v) == 0.0 ? 0.0 : std::round(v), 0);
  else
    FormatFixedClassic(text, size, v, 6);
}

// Opens file for appending one line; null when it cannot be opened.
FILE* OpenForAppend(const char* file)
{
  return file ? std::fopen(file, "a") : nullptr;
}

} // namespace

// Scans from slot 0 and returns null when every slot is taken. The caller must set mInitialized,
// or the next call hands out the same slot again.
IPreset* IPluginBase::FirstFreePreset()
{
  for (int i = 0; i < NPresets(); ++i)
    if (!mPresets.Get(i)->mInitialized) return mPresets.Get(i);
  return nullptr;
}

void IPluginBase::MakeDefaultPreset(const char* name, int nPresets)
{
  for (int k = 0; k < nPresets; ++k)
  {
    IPreset* preset = FirstFreePreset();
    if (!preset) return;
    preset->mInitialized = true;
    SetPresetName(*preset, name ? name : "Empty");
    preset->mChunk.Clear();
    SerializeState(preset->mChunk);
  }
}

bool IPluginBase::MakePresetFromValues(const char* name, const double* values, int nValues)
{
  IPreset* preset = FirstFreePreset();
  if (!preset) return false;
  preset->mInitialized = true;
  SetPresetName(*preset, name);
  preset->mChunk.Clear();
  // One double per parameter, in index order; SaveBankAsFXB reads them back at byte 8 * i. With
  // three parameters and two values, the third double is the parameter's current value, and
  // surplus values are ignored.
  for (int i = 0; i < NParams(); ++i)
  {
    const double v = i < nValues ? values[i] : GetParam(i)->Value();
    preset->mChunk.Put(&v);
  }
  return true;
}

bool IPluginBase::MakePresetFromPairs(const char* name, const double* pairs, int nPairs)
{
  // Parameters not named keep their current value: start from those and overwrite the named ones.
  KIT_TypedBuf<double> values;
  if (NParams() > 0 && !values.Resize(NParams())) return false;
  for (int i = 0; i < NParams(); ++i) values.Get()[i] = GetParam(i)->Value();
  for (int k = 0; k < nPairs; ++k)
  {
    const double idx = pairs[2 * k];
    // The range test comes before the cast, since converting an out-of-range double to int is
    // undefined; NaN fails it too. The pair {2, 0.5} sets parameter 2 to 0.5, and a later pair for
    // the same index wins.
    if (idx >= 0.0 && idx < NParams()) values.Get()[static_cast<int>(idx)] = pairs[2 * k + 1];
  }
  return MakePresetFromValues(name, values.Get(), NParams());
}

bool IPluginBase::MakePresetFromChunk(const char* name, const IByteChunk& chunk)
{
  IPreset* preset = FirstFreePreset();
  if (!preset) return false;
  preset->mInitialized = true;
  SetPresetName(*preset, name);
  preset->mChunk.Clear();
  preset->mChunk.PutChunk(&chunk);
  return true;
}

bool IPluginBase::MakePresetFromBlob(const char* name, const char* base64, int size)
{
  KIT_TypedBuf<uint8_t> bytes;
  // Decoding comes before a slot is claimed, so text that fails to decode leaves the slots
  // unchanged.
  if (!Base64Decode(base64, bytes)) return false;
  IPreset* preset = FirstFreePreset();
  if (!preset) return false;
  preset->mInitialized = true;
  SetPresetName(*preset, name);
  preset->mChunk.Clear();
  // The smaller count wins: a size of 10 with 12 decoded bytes stores 10. A size of zero or less
  // leaves the chunk empty.
  const int n = size < bytes.GetSize() ? size : bytes.GetSize();
  if (n > 0) preset->mChunk.PutBytes(bytes.Get(), n);
  return true;
}

void IPluginBase::PruneUninitializedPresets()
{
  // Runs backwards because a deletion moves the later slots down, which would make a forward loop
  // skip one.
  for (int i = NPresets() - 1; i >= 0; --i)
    if (!mPresets.Get(i)->mInitialized) mPresets.Delete(i, true);
}

bool IPluginBase::RestorePreset(int idx)
{
  IPreset* preset = mPresets.Get(idx);
  if (!preset) return false;

  // Recalling a free slot loads nothing: the slot takes on the plug-in's present state and a
  // generated name, and becomes an ordinary preset.
  if (!preset->mInitialized)
  {
    // The number is one more than the count of names containing the user preset text, so with two
    // such slots the new one ends in 3.
    int nUser = 0;
    for (int i = 0; i < NPresets(); ++i)
      if (std::strstr(mPresets.Get(i)->mName, kUserPresetName)) ++nUser;
    preset->mChunk.Clear();
    if (!SerializeState(preset->mChunk)) return false;
    preset->mInitialized = true;
    std::snprintf(preset->mName, sizeof(preset->mName), "%s %d", kUserPresetName, nUser + 1);
  }
  else if (UnserializeState(preset->mChunk, 0) <= 0)
    return false;

  // Reached only on success, so a failed recall keeps the previous current index and sends no
  // notifications.
  mCurrentPresetIdx = idx;
  OnPresetsModified();
  OnRestoreState();
  return true;
}

bool IPluginBase::RestorePreset(const char* name)
{
  // An empty name is refused here because it would otherwise match the first unnamed slot. Among
  // duplicate names the lowest index is recalled.
  if (!name || !*name) return false;
  for (int i = 0; i < NPresets(); ++i)
    if (std::strcmp(mPresets.Get(i)->mName, name) == 0) return RestorePreset(i);
  return false;
}

const char* IPluginBase::GetPresetName(int idx) const
{
  const IPreset* preset = mPresets.Get(idx);
  return preset ? preset->mName : "";
}

void IPluginBase::ModifyCurrentPreset(const char* name)
{
  IPreset* preset = mPresets.Get(mCurrentPresetIdx);
  if (!preset) return;
  preset->mChunk.Clear();
  // A slot that holds a captured state is initialised, so that recalling it loads that state.
  preset->mInitialized = SerializeState(preset->mChunk);
  if (name && *name) SetPresetName(*preset, name);
}

bool IPluginBase::SerializePresets(IByteChunk& chunk) const
{
  // Starts positive so that a list without slots counts as success; afterwards it holds the result
  // of the last write, and a failed one ends the loop.
  int size = 1;
  for (int i = 0; i < NPresets() && size > 0; ++i)
  {
    const IPreset* preset = mPresets.Get(i);
    chunk.PutStr(preset->mName);
    const uint8_t initialized = preset->mInitialized ? 1 : 0;
    size = chunk.Put(&initialized);
    if (preset->mInitialized && size > 0) size = chunk.PutChunk(&preset->mChunk);
  }
  return size > 0;
}

int IPluginBase::UnserializePresets(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  for (int i = 0; i < NPresets(); ++i)
  {
    IPreset* preset = mPresets.Get(i);
    KIT_String name;
    pos = chunk.GetStr(name, pos);
    // A length that runs past the chunk gives a position beyond it: the data is cut short.
    if (pos < 0 || pos > chunk.Size()) return -1;
    uint8_t initialized = 0;
    pos = chunk.Get(&initialized, pos);
    if (pos < 0) return -1;
    SetPresetName(*preset, name.Get());
    preset->mInitialized = initialized != 0;
    if (preset->mInitialized)
    {
      // The record stores no length for the state, so UnserializeState has to load it into the
      // plug-in to find where it ends. Serialising straight afterwards captures that state as the
      // slot's own chunk.
      pos = UnserializeState(chunk, pos);
      if (pos < 0) return -1;
      preset->mChunk.Clear();
      SerializeState(preset->mChunk);
    }
  }
  // The loop left the plug-in in the state of the last initialised slot, so the current one is
  // recalled.
  RestorePreset(mCurrentPresetIdx);
  return pos;
}

// --- Source dumps ---

bool IPluginBase::DumpMakePresetSrc(const char* file) const
{
  FILE* fp = OpenForAppend(file);
  if (!fp) return false;
  std::fprintf(fp, "MakePreset(\"%s\"", GetPresetName(mCurrentPresetIdx));
  char text[64];
  for (int i = 0; i < NParams(); ++i)
  {
    FormatSourceValue(*GetParam(i), GetParam(i)->Value(), text, sizeof(text));
    std::fprintf(fp, ", %s", text);
  }
  std::fprintf(fp, ");\n");
  // Buffered text may reach the disk only on closing, so the result of fclose decides success.
  return std::fclose(fp) == 0;
}

bool IPluginBase::DumpMakePresetFromNamedParamsSrc(const char* file, const char* const* paramNames) const
{
  FILE* fp = OpenForAppend(file);
  if (!fp) return false;
  std::fprintf(fp, "MakePresetFromNamedParams(\"%s\", %d", GetPresetName(mCurrentPresetIdx), NParams());
  char text[64];
  for (int i = 0; i < NParams(); ++i)
  {
    FormatSourceValue(*GetParam(i), GetParam(i)->Value(), text, sizeof(text));
    const char* paramName = paramNames && paramNames[i] ? paramNames[i] : GetParam(i)->GetName();
    std::fprintf(fp, ",\n  %s, %s", paramName, text);
  }
  std::fprintf(fp, ");\n");
  return std::fclose(fp) == 0;
}

bool IPluginBase::DumpPresetBlob(const char* file) const
{
  const IPreset* preset = mPresets.Get(mCurrentPresetIdx);
  if (!preset) return false;
  FILE* fp = OpenForAppend(file);
  if (!fp) return false;
  KIT_String blob;
  // Encodes the slot's stored chunk, not the live parameters: edits show up only after
  // ModifyCurrentPreset. The size written last is the byte count before encoding, as
  // MakePresetFromBlob expects.
  Base64Encode(preset->mChunk.GetData(), preset->mChunk.Size(), blob);
  std::fprintf(fp, "MakePresetFromBlob(\"%s\", \"%s\", %d);\n", preset->mName, blob.Get(), preset->mChunk.Size());
  return std::fclose(fp) == 0;
}

} // namespace iplugin
