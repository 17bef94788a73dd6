// IPluginBase: the plug-in's identity and version strings, the parameter block of the plug-in state, helpers over
// ranges and groups of parameters, and the factory-preset slots with their program and bank files.
//
// It sits on the editor delegates (which own the parameter list and the drawn editor) and under the API base,
// whose constructor fills in the identity from the configuration. The parameter block is one 8-byte double per
// parameter in index order, in the machine's byte order, with no count or tag. Everything here runs on the main
// thread; each parameter store is atomic but a block as a whole is not, so an audio thread reading during a
// recall may see a mix.
#pragma once

#include <functional>
#include <type_traits>

#include "KIT/IByteChunk.h"
#include "KIT/KIT_PtrList.h"
#include "KIT/KIT_String.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IPlugin/Core/IParam.h"
#include "IPlugin/Core/IPluginConstants.h"

namespace iplugin
{

// One factory-preset slot: its name and the plug-in state it recalls.
struct IPreset
{
  static constexpr int kMaxNameLen = 255;

  bool mInitialized = false;
  char mName[kMaxNameLen + 1] = "empty";
  IByteChunk mChunk;
};

class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  IPluginBase(int nParams, int nPresets);
  ~IPluginBase() override;

  // --- Identity and version strings ---

  // As stored (major << 16 | minor << 8 | patch), or as major x 10000 + minor x 100 + patch when decimal.
  int GetPluginVersion(bool decimal) const { return VersionAs(mVersion, decimal); }
  int GetHostVersion(bool decimal) const { return VersionAs(mHostVersion, decimal); }
  // "v1.2.3"
  void GetPluginVersionStr(KIT_String& out) const { VersionStr(mVersion, out); }
  void GetHostVersionStr(KIT_String& out) const { VersionStr(mHostVersion, out); }
  const char* GetAPIStr() const;
  const char* GetArchStr() const { return "x86-64"; }
  // "<version> <API> (<arch>), built on <date> at <time, 5 characters> "
  void GetBuildInfoStr(KIT_String& out, const char* date, const char* time) const;

  const char* GetPluginName() const { return mPluginName.Get(); }
  const char* GetProductName() const { return mProductName.Get(); }
  const char* GetMfrName() const { return mMfrName.Get(); }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  int GetHost() const { return mHost; }
  EAPI GetAPI() const { return mAPI; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool HasUI() const { return mHasUI; }
  // Whether the host may resize the editor along with its window.
  bool GetHostResize() const { return mHostResize; }

  // --- Parameter block of the state ---

  // Appends every parameter's value; false when the chunk could not grow.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads the block at startPos into the parameters (stepped, clamped, no OnParamChange each), then announces
  // every parameter with OnParamReset(preset recall), also when the block was short or bad. Returns the position
  // after the block; -1 when the chunk is too short (the unread parameters keep their values) or when it holds a
  // NaN or an infinity (that parameter keeps its value, the others are read); startPos itself when negative.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  // --- Hooks of the plug-in chain ---

  virtual void InformHostOfParameterDetailsChange() {}
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }
  virtual bool SerializeVST3CtrlrState(IByteChunk&) const { return true; }
  virtual int UnserializeVST3CtrlrState(const IByteChunk&, int startPos) { return startPos; }
  virtual void InformHostOfPresetChange() {}
  virtual void OnPresetsModified() {}

  // --- Ranges and groups of parameters (index ranges are inclusive; indices outside the list are skipped) ---

  using ParamFunc = std::function<void(int idx, IParam& param)>;

  // Declares parameters startIdx..endIdx, named nameFmt formatted with countStart, countStart + 1, ...
  void InitParamRange(int startIdx, int endIdx, int countStart, const char* nameFmt, double defaultVal, double minVal,
                      double maxVal, double step, const char* label = "", int flags = 0, const char* group = "",
                      const IParam::Shape& shape = IParam::ShapeLinear(), EParamUnit unit = kUnitCustom,
                      IParam::DisplayFunc displayFunc = nullptr);
  // Parameters from startIdx on become copies of cloneStartIdx..cloneEndIdx, values included.
  void CloneParamRange(int cloneStartIdx, int cloneEndIdx, int startIdx, const char* searchStr = "",
                       const char* replaceStr = "", const char* newGroup = "");
  void CopyParamValues(int startIdx, int destIdx, int nParams);
  // The k-th parameter of outGroup takes the value of the k-th parameter of inGroup.
  void CopyParamValues(const char* inGroup, const char* outGroup);
  void ForParamInRange(int startIdx, int endIdx, const ParamFunc& func);
  void ForParamInGroup(const char* group, const ParamFunc& func);
  void DefaultParamValues() { DefaultParamValues(0, NParams() - 1); }
  void DefaultParamValues(int startIdx, int endIdx);
  void DefaultParamValues(const char* group);
  void RandomiseParamValues() { RandomiseParamValues(0, NParams() - 1); }
  void RandomiseParamValues(int startIdx, int endIdx);
  void RandomiseParamValues(const char* group);
  void PrintParamValues();

  // --- Factory presets (each Make... fills the first uninitialised slot; false when none is left) ---

  int NPresets() const { return mPresets.GetSize(); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  // Fills nPresets free slots with the current state, named name ("Empty" when null).
  void MakeDefaultPreset(const char* name = nullptr, int nPresets = 1);
  void EnsureDefaultPreset() { MakeDefaultPreset("Empty", NPresets()); }
  // One value per parameter in index order; parameters left out keep their current value.
  template <typename... Values> bool MakePreset(const char* name, Values... values)
  {
    static_assert((std::is_arithmetic_v<Values> && ...), "preset values must be numbers");
    const double list[] = {0.0, static_cast<double>(values)...};
    return MakePresetFromValues(name, list + 1, static_cast<int>(sizeof...(Values)));
  }
  // nNamed pairs (parameter index, value); parameters not named keep their current value.
  template <typename... IdxValuePairs>
  bool MakePresetFromNamedParams(const char* name, int nNamed, IdxValuePairs... pairs)
  {
    static_assert(sizeof...(IdxValuePairs) % 2 == 0, "pairs of parameter index and value");
    static_assert((std::is_arithmetic_v<IdxValuePairs> && ...), "indices and values must be numbers");
    const double list[] = {0.0, static_cast<double>(pairs)...};
    const int available = static_cast<int>(sizeof...(IdxValuePairs)) / 2;
    return MakePresetFromPairs(name, list + 1, nNamed < available ? nNamed : available);
  }
  bool MakePresetFromChunk(const char* name, const IByteChunk& chunk);
  // size bytes of the decoded Base64 text (fewer when the text holds fewer).
  bool MakePresetFromBlob(const char* name, const char* base64, int size);
  void PruneUninitializedPresets();
  // Recalls slot idx; an uninitialised slot is first filled from the current state as "user preset N".
  bool RestorePreset(int idx);
  bool RestorePreset(const char* name);
  const char* GetPresetName(int idx) const;
  // Recaptures the current slot from the current state (it counts as initialised from then on), renaming it
  // when name is not empty.
  void ModifyCurrentPreset(const char* name = nullptr);
  bool SerializePresets(IByteChunk& chunk) const;
  // Returns the position after the slots, -1 when the data is cut short.
  int UnserializePresets(const IByteChunk& chunk, int startPos);

  // Append one line of source code that rebuilds the current slot to a text file; false when it cannot be opened.
  bool DumpMakePresetSrc(const char* file) const;
  // paramNames: one identifier per parameter, in index order.
  bool DumpMakePresetFromNamedParamsSrc(const char* file, const char* const* paramNames) const;
  bool DumpPresetBlob(const char* file) const;

  // Program (one slot) and bank (all slots) files; false on any failure to write, read or match.
  bool SavePresetAsFXP(const char* file) const;
  bool SaveBankAsFXB(const char* file) const;
  bool LoadPresetFromFXP(const char* file);
  bool LoadBankFromFXB(const char* file);

protected:
  int mCurrentPresetIdx = 0;
  bool mStateChunks = false;
  KIT_String mPluginName;
  KIT_String mProductName;
  KIT_String mMfrName;
  int mUniqueID = 0;
  int mMfrID = 0;
  int mVersion = 0;
  int mHostVersion = 0;
  int mHost = -1; // not yet known
  KIT_String mHostName;
  EAPI mAPI = kAPIApp;
  KIT_String mBundleID;
  KIT_String mAppGroupID;
  bool mHasUI = false;
  bool mHostResize = false;
  KIT_PtrList<IPreset> mPresets;

private:
  static int VersionAs(int packed, bool decimal);
  static void VersionStr(int packed, KIT_String& out);
  IPreset* FirstFreePreset();
  bool MakePresetFromValues(const char* name, const double* values, int nValues);
  bool MakePresetFromPairs(const char* name, const double* pairs, int nPairs);
  // The indices of the parameters of a group, in index order.
  void GroupIndices(const char* group, KIT_TypedBuf<int>& out) const;
  // Applies normalised values read from a program file; non-finite values are skipped.
  void ApplyNormalizedValues(const float* values, int n);
};

} // namespace iplugin
