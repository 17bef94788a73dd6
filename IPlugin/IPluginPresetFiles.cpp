// IPluginBase program (.fxp) and bank (.fxb) files: one slot or all slots, as normalised values or as state.
//
// Layout: big-endian 32-bit header fields. A program is
//   'CcnK', size of the rest, 'FxCk' or 'FPCh', version 1, plug-in code, decimal version, parameter count,
//   28-byte name, then the normalised values as big-endian floats ('FxCk') or a 32-bit length and the state
//   ('FPCh').
// A bank is
//   'CcnK', size of the rest, 'FxBk' or 'FBCh', version 2, plug-in code, decimal version, slot count,
//   current slot, 124 zero bytes, then one program record per slot ('FxBk') or a 32-bit length and the state of
//   all slots ('FBCh').
// A state written here starts with a tag and a version of its own (machine byte order) before the plug-in state.
#include "IPlugin/IPluginBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace iplugin
{

namespace
{

constexpr uint32_t FourCC(const char (&s)[5])
{
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

constexpr uint32_t kFileMagic = FourCC("CcnK");
constexpr uint32_t kProgramValues = FourCC("FxCk");
constexpr uint32_t kProgramState = FourCC("FPCh");
constexpr uint32_t kBankValues = FourCC("FxBk");
constexpr uint32_t kBankState = FourCC("FBCh");
constexpr int kProgramVersion = 1;
constexpr int kBankVersion = 2;
constexpr int kNameBytes = 28;
constexpr int kProgramHeaderBytes = 56; // up to and including the name
constexpr int kBankHeaderBytes = 156;   // up to and including the reserved bytes
constexpr int kBankReservedBytes = 124;
// Tag and version at the start of a state kept in a file.
constexpr int kStateTag = 0x70666674;
constexpr int kStateVersion = 0x00010000;
// Files larger than this are refused rather than read into memory.
constexpr long kMaxFileBytes = 64L * 1024 * 1024;

void PutBE32(IByteChunk& out, uint32_t v)
{
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.PutBytes(b, 4);
}

// Reads a big-endian 32-bit field at pos and advances pos; false at the end of the data.
bool GetBE32(const IByteChunk& in, int& pos, uint32_t& v)
{
  uint8_t b[4];
  if (pos < 0 || in.GetBytes(b, 4, pos) < 0) return false;
  pos += 4;
  v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
  return true;
}

bool GetBE32(const IByteChunk& in, int& pos, int& v)
{
  uint32_t u = 0;
  if (!GetBE32(in, pos, u)) return false;
  std::memcpy(&v, &u, 4);
  return true;
}

void PutName(IByteChunk& out, const char* name)
{
  // At most kNameBytes - 1 characters, zero-padded: the field always ends in a zero.
  char bytes[kNameBytes] = {};
  if (name) std::memcpy(bytes, name, strnlen(name, kNameBytes - 1));
  out.PutBytes(bytes, kNameBytes);
}

bool GetName(const IByteChunk& in, int& pos, char (&name)[kNameBytes + 1])
{
  if (in.GetBytes(name, kNameBytes, pos) < 0) return false;
  name[kNameBytes] = '\0';
  pos += kNameBytes;
  return true;
}

void PutHeader(IByteChunk& out, uint32_t kind, int restBytes, int version, int uniqueID, int pluginVersion, int count)
{
  PutBE32(out, kFileMagic);
  PutBE32(out, uint32_t(restBytes));
  PutBE32(out, kind);
  PutBE32(out, uint32_t(version));
  PutBE32(out, uint32_t(uniqueID));
  PutBE32(out, uint32_t(pluginVersion));
  PutBE32(out, uint32_t(count));
}

void PutBankHeader(IByteChunk& out, uint32_t kind, int restBytes, int uniqueID, int pluginVersion, int count,
                   int current)
{
  PutHeader(out, kind, restBytes, kBankVersion, uniqueID, pluginVersion, count);
  PutBE32(out, uint32_t(current));
  const uint8_t reserved[kBankReservedBytes] = {};
  out.PutBytes(reserved, kBankReservedBytes);
}

struct Header
{
  uint32_t magic = 0;
  int restBytes = 0;
  uint32_t kind = 0;
  int version = 0;
  int uniqueID = 0;
  int pluginVersion = 0;
  int count = 0;
};

bool GetHeader(const IByteChunk& in, int& pos, Header& h)
{
  return GetBE32(in, pos, h.magic) && GetBE32(in, pos, h.restBytes) && GetBE32(in, pos, h.kind) &&
         GetBE32(in, pos, h.version) && GetBE32(in, pos, h.uniqueID) && GetBE32(in, pos, h.pluginVersion) &&
         GetBE32(in, pos, h.count) && h.magic == kFileMagic;
}

// A program record of normalised values.
void PutValueProgram(IByteChunk& out, const char* name, const float* values, int n, int uniqueID, int version)
{
  PutHeader(out, kProgramValues, kProgramHeaderBytes - 8 + 4 * n, kProgramVersion, uniqueID, version, n);
  PutName(out, name);
  for (int i = 0; i < n; ++i)
  {
    uint32_t bits = 0;
    std::memcpy(&bits, &values[i], 4);
    PutBE32(out, bits);
  }
}

// Reads n big-endian floats; false when the data holds fewer.
bool GetFloats(const IByteChunk& in, int& pos, KIT_TypedBuf<float>& values, int n)
{
  if (n < 0 || (in.Size() - pos) / 4 < n) return false;
  if (n > 0 && !values.Resize(n)) return false;
  for (int i = 0; i < n; ++i)
  {
    uint32_t bits = 0;
    GetBE32(in, pos, bits);
    std::memcpy(&values.Get()[i], &bits, 4);
  }
  return true;
}

// The state block of a file: a 32-bit length and that many bytes, returned as a chunk.
bool GetStateBlock(const IByteChunk& in, int& pos, IByteChunk& state)
{
  int size = 0;
  if (!GetBE32(in, pos, size) || size < 0 || in.Size() - pos < size) return false;
  state.Clear();
  if (size > 0) state.PutBytes(in.GetData() + pos, size);
  pos += size;
  return true;
}

// Where the plug-in state starts inside a state block: after the tag and version when they are there.
int StateStart(const IByteChunk& state)
{
  int tag = 0;
  if (state.Get(&tag, 0) > 0 && tag == kStateTag) return 8;
  return 0;
}

void PutStateTag(IByteChunk& state)
{
  state.Put(&kStateTag);
  state.Put(&kStateVersion);
}

bool WriteFile(const char* file, const IByteChunk& data)
{
  FILE* fp = file ? std::fopen(file, "wb") : nullptr;
  if (!fp) return false;
  const size_t n = static_cast<size_t>(data.Size());
  const bool written = n == 0 || std::fwrite(data.GetData(), 1, n, fp) == n;
  return std::fclose(fp) == 0 && written;
}

bool ReadFile(const char* file, IByteChunk& data)
{
  FILE* fp = file ? std::fopen(file, "rb") : nullptr;
  if (!fp) return false;
  bool ok = std::fseek(fp, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(fp) : -1;
  ok = ok && size >= 0 && size <= kMaxFileBytes && std::fseek(fp, 0, SEEK_SET) == 0;
  if (ok)
  {
    data.Resize(static_cast<int>(size));
    ok = data.Size() == size && (size == 0 || std::fread(data.GetData(), 1, size_t(size), fp) == size_t(size));
  }
  std::fclose(fp);
  return ok;
}

} // namespace

void IPluginBase::ApplyNormalizedValues(const float* values, int n)
{
  for (int i = 0; i < n && i < NParams(); ++i)
    if (std::isfinite(values[i])) GetParam(i)->SetNormalized(values[i]);
}

bool IPluginBase::SavePresetAsFXP(const char* file) const
{
  IByteChunk out;
  const char* name = GetPresetName(mCurrentPresetIdx);
  if (mStateChunks)
  {
    IByteChunk state;
    PutStateTag(state);
    if (!SerializeState(state)) return false;
    PutHeader(out, kProgramState, kProgramHeaderBytes - 8 + 4 + state.Size(), kProgramVersion, mUniqueID,
              GetPluginVersion(true), NParams());
    PutName(out, name);
    PutBE32(out, uint32_t(state.Size()));
    out.PutChunk(&state);
  }
  else
  {
    KIT_TypedBuf<float> values;
    for (int i = 0; i < NParams(); ++i) values.Add(static_cast<float>(GetParam(i)->GetNormalized()));
    if (values.GetSize() != NParams()) return false;
    PutValueProgram(out, name, values.Get(), NParams(), mUniqueID, GetPluginVersion(true));
  }
  return WriteFile(file, out);
}

bool IPluginBase::SaveBankAsFXB(const char* file) const
{
  IByteChunk out;
  if (mStateChunks)
  {
    IByteChunk state;
    PutStateTag(state);
    if (!SerializePresets(state)) return false;
    PutBankHeader(out, kBankState, kBankHeaderBytes - 8 + 4 + state.Size(), mUniqueID, GetPluginVersion(true),
                  NPresets(), mCurrentPresetIdx);
    PutBE32(out, uint32_t(state.Size()));
    out.PutChunk(&state);
    return WriteFile(file, out);
  }

  // Without state chunks a slot's state is the parameter block: its values are read from there, so that writing
  // the bank recalls nothing. An uninitialised slot is written with the current values.
  IByteChunk programs;
  KIT_TypedBuf<float> values;
  if (NParams() > 0 && !values.Resize(NParams())) return false;
  for (int p = 0; p < NPresets(); ++p)
  {
    const IPreset* preset = mPresets.Get(p);
    for (int i = 0; i < NParams(); ++i)
    {
      double v = GetParam(i)->Value();
      if (preset->mInitialized) preset->mChunk.Get(&v, 8 * i);
      values.Get()[i] = static_cast<float>(GetParam(i)->ToNormalized(v));
    }
    PutValueProgram(programs, preset->mName, values.Get(), NParams(), mUniqueID, GetPluginVersion(true));
  }
  PutBankHeader(out, kBankValues, kBankHeaderBytes - 8 + programs.Size(), mUniqueID, GetPluginVersion(true), NPresets(),
                mCurrentPresetIdx);
  out.PutChunk(&programs);
  return WriteFile(file, out);
}

bool IPluginBase::LoadPresetFromFXP(const char* file)
{
  IByteChunk data;
  if (!ReadFile(file, data)) return false;
  int pos = 0;
  Header h;
  char name[kNameBytes + 1];
  if (!GetHeader(data, pos, h) || h.version != kProgramVersion || h.uniqueID != mUniqueID) return false;
  if (!GetName(data, pos, name)) return false;

  if (h.kind == kProgramState)
  {
    IByteChunk state;
    if (!GetStateBlock(data, pos, state) || UnserializeState(state, StateStart(state)) < 0) return false;
  }
  else if (h.kind == kProgramValues)
  {
    KIT_TypedBuf<float> values;
    if (!GetFloats(data, pos, values, h.count)) return false;
    ApplyNormalizedValues(values.Get(), h.count);
  }
  else
    return false;

  ModifyCurrentPreset(name);
  if (!RestorePreset(mCurrentPresetIdx))
  {
    // No slot to recall through: announce the new values directly.
    OnParamReset(kParamSourcePresetRecall);
    OnRestoreState();
  }
  return true;
}

bool IPluginBase::LoadBankFromFXB(const char* file)
{
  IByteChunk data;
  if (!ReadFile(file, data)) return false;
  int pos = 0;
  Header h;
  int current = 0;
  if (!GetHeader(data, pos, h) || (h.version != 1 && h.version != kBankVersion) || h.uniqueID != mUniqueID)
    return false;
  if (!GetBE32(data, pos, current)) return false;
  pos = kBankHeaderBytes;

  if (h.kind == kBankState)
  {
    IByteChunk state;
    return GetStateBlock(data, pos, state) && UnserializePresets(state, StateStart(state)) >= 0;
  }
  if (h.kind != kBankValues) return false;

  for (int p = 0; p < h.count && p < NPresets(); ++p)
  {
    const int start = pos;
    Header ph;
    char name[kNameBytes + 1];
    KIT_TypedBuf<float> values;
    if (!GetHeader(data, pos, ph) || ph.kind != kProgramValues || !GetName(data, pos, name) ||
        !GetFloats(data, pos, values, ph.count))
      return false;
    ApplyNormalizedValues(values.Get(), ph.count);
    IPreset* preset = mPresets.Get(p);
    preset->mInitialized = true;
    std::snprintf(preset->mName, sizeof(preset->mName), "%s", name);
    preset->mChunk.Clear();
    SerializeState(preset->mChunk);
    // The record's own size field says where the next one starts.
    if (ph.restBytes < 0 || data.Size() - start - 8 < ph.restBytes) return false;
    pos = start + 8 + ph.restBytes;
  }
  if (h.version == kBankVersion && current >= 0 && current < NPresets()) mCurrentPresetIdx = current;
  RestorePreset(mCurrentPresetIdx);
  return true;
}

} // namespace iplugin
