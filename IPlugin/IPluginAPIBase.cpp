// IPluginAPIBase: construction from the configuration, parameter setting, editor paths and the timer tick.
#include "IPlugin/IPluginAPIBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace iplugin
{

IPluginAPIBase::IPluginAPIBase(const Config& config, EAPI api) : IPluginBase(config.nParams, config.nPresets)
{
  mUniqueID = config.uniqueID;
  mMfrID = config.mfrID;
  mVersion = config.vendorVersion;
  mPluginName.Set(config.pluginName, kMaxNameLength);
  mProductName.Set(config.productName, kMaxNameLength);
  mMfrName.Set(config.mfrName, kMaxNameLength);
  mHasUI = config.plugHasUI;
  mHostResize = config.plugHostResize;
  mEditorWidth = config.plugWidth;
  mEditorHeight = config.plugHeight;
  mMinWidth = std::min(config.plugMinWidth, config.plugMaxWidth);
  mMaxWidth = std::max(config.plugMinWidth, config.plugMaxWidth);
  mMinHeight = std::min(config.plugMinHeight, config.plugMaxHeight);
  mMaxHeight = std::max(config.plugMinHeight, config.plugMaxHeight);
  mStateChunks = config.plugDoesChunks;
  mAPI = api;
  mBundleID.Set(config.bundleID);
  mAppGroupID.Set(config.appGroupID);
}

IPluginAPIBase::~IPluginAPIBase()
{
  // No tick may reach a half-destroyed plug-in.
  if (mTimer) mTimer->Stop();
}

void IPluginAPIBase::SetHost(const char* host, int version)
{
  mHostName.Set(host);
  mHost = LookUpHost(host);
  mHostVersion = version;
  HostSpecificInit();
  OnHostIdentified();
}

void IPluginAPIBase::CreateTimer()
{
  RestartTimer(kTimerIntervalMs, false);
}

void IPluginAPIBase::SetParameterValue(int idx, double normalized)
{
  IParam* param = GetParam(idx);
  if (!param || !std::isfinite(normalized)) return;
  // Stepped values are rounded and clamped twice: a range whose bounds are not multiples of the step can move
  // the first result off the step grid.
  const double value = param->Constrain(param->FromNormalized(normalized));
  param->Set(value);
  InformHostOfParamChange(idx, normalized);
  OnParamChange(idx, kParamSourceUI, -1);
}

void IPluginAPIBase::SendParameterValueFromUI(int idx, double normalized)
{
  IParam* param = GetParam(idx);
  if (!param || !std::isfinite(normalized)) return;
  SetParameterValue(idx, normalized);
  param->SetNormalized(normalized);
  OnParamChangeUI(idx, kParamSourceUI);
}

void IPluginAPIBase::OnTimer(Timer& timer)
{
  // Sends to the editor made on the audio thread, also while the editor is closed (the editor glue hears them).
  DeliverQueuedSends();
  bool handedOn = false;
  if (mHasUI)
  {
    // Each loop takes items that arrive while it runs in the same tick.
    ParamTuple change;
    while (mParamChangeFromProcessor.Pop(change))
    {
      handedOn = true;
      if (GetParam(change.idx)) SendParameterValueFromDelegate(change.idx, change.value, false);
    }

    IMidiMsg msg;
    while (mMidiMsgsFromProcessor.Pop(msg))
    {
      handedOn = true;
      SendMidiMsgFromDelegate(msg);
    }

    SysExData sysex;
    while (mSysExDataFromProcessor.Pop(sysex))
    {
      handedOn = true;
      SendSysexMsgFromDelegate(sysex.View());
    }
  }
  OnIdle();

  // Only the plug-in's own timer rests; a host that ticks it otherwise keeps its own pace.
  if (&timer != mTimer.get()) return;
  if (handedOn || !IdleIsQuiet())
  {
    mQuietTicks = 0;
    // Remade from inside its own firing, which the timer allows; `timer` is not used after this.
    if (mTimerResting) RestartTimer(kTimerIntervalMs, false);
    return;
  }
  if (!mTimerResting && ++mQuietTicks >= kQuietTicksBeforeRest) RestartTimer(kRestingTimerIntervalMs, true);
}

void IPluginAPIBase::RestartTimer(unsigned intervalMs, bool resting)
{
  mTimer = Timer::Create([this](Timer& t) { OnTimer(t); }, intervalMs);
  mTimerResting = resting;
  mQuietTicks = 0;
}

void IPluginAPIBase::DirtyParametersFromUI()
{
  for (int i = 0; i < NParams(); ++i) InformHostOfParamChange(i, GetParam(i)->GetNormalized());
}

bool IPluginAPIBase::EditorResizeFromUI(int width, int height, bool needsPlatformResize)
{
  return needsPlatformResize ? EditorResize(width, height) : true;
}

void IPluginAPIBase::SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data)
{
  OnMessage(msgTag, ctrlTag, dataSize, data);
}

void IPluginAPIBase::DeferMidiMsg(const IMidiMsg& msg)
{
  mMidiMsgsFromEditor.Push(msg);
}

void IPluginAPIBase::DeferSysexMsg(const ISysEx& msg)
{
  if (msg.mSize < 0 || msg.mSize > SysExData::kMaxBytes) return; // never cut a message short
  mSysExDataFromEditor.Push(SysExData(msg));
}

bool IPluginAPIBase::CompareState(const uint8_t* data, int startPos) const
{
  if (!data || startPos < 0) return false;
  for (int i = 0; i < NParams(); ++i)
  {
    double stored;
    std::memcpy(&stored, data + sizeof(double) * (size_t(startPos) + size_t(i)), sizeof(double));
    if (!(std::fabs(float(GetParam(i)->Value()) - float(stored)) < 0.00001f)) return false;
  }
  return true;
}

void IPluginAPIBase::OnHostRequestingImportantParameters(int count, KIT_TypedBuf<int>& results)
{
  if (count <= 0 || count >= NParams()) return;
  for (int i = 0; i < count; ++i) results.Add(i);
}

bool IPluginAPIBase::GetMidiNoteText(int, char* text) const
{
  if (text) text[0] = '\0';
  return false;
}

void IPluginAPIBase::SendParameterValueFromAPI(int idx, double value, bool normalized)
{
  IParam* param = GetParam(idx);
  if (!param || !std::isfinite(value)) return;
  mParamChangeFromProcessor.Push(ParamTuple(idx, normalized ? param->FromNormalized(value) : value));
}

} // namespace iplugin
