// IPluginAPP: construction, the per-block bridge to the processor, MIDI output and editor resizing.
#include "IPlugin/IPluginAPP.h"

#include "KIT/KIT_FlushDenormals.h"

#include <algorithm>

namespace iplugin
{

namespace
{
constexpr int kInitialBlockSize = 512;
}

IPluginAPP::IPluginAPP(const InstanceInfo& info, const Config& config)
    : IPluginAPIBase(config, kAPIApp), IPluginProcessor(config, kAPIApp), mAppHost(info.mAppHost)
{
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), true);
  SetChannelConnections(kOutput, 0, MaxNChannels(kOutput), true);
  SetBlockSize(kInitialBlockSize);
  CreateTimer();
}

void IPluginAPP::AppProcess(double** inputs, double** outputs, int)
{
  const KIT_FlushDenormals flushDenormals; // the whole block, MIDI included, renders with denormals flushed
  const int blockSize = GetBlockSize();
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), !IsInstrument());
  SetChannelConnections(kOutput, 0, MaxNChannels(kOutput), true);
  AttachBuffers(kInput, 0, NChannelsConnected(kInput), inputs, blockSize);
  AttachBuffers(kOutput, 0, NChannelsConnected(kOutput), outputs, blockSize);

  // Offsets are positions inside this block (the host places device messages by their arrival); anything else
  // is kept inside the block.
  auto inBlock = [blockSize](int32_t offset) { return std::clamp<int32_t>(offset, 0, std::max(blockSize - 1, 0)); };

  IMidiMsg msg;
  while (mMidiMsgsFromCallback.Pop(msg))
  {
    msg.mOffset = inBlock(msg.mOffset);
    ProcessMidiMsg(msg);
    mMidiMsgsFromProcessor.Push(msg);
  }

  SysExData sysex;
  while (mSysExMsgsFromCallback.Pop(sysex))
  {
    sysex.mOffset = inBlock(sysex.mOffset);
    sysex.mSize = std::clamp(sysex.mSize, 0, SysExData::kMaxBytes);
    ProcessSysEx(sysex.View());
    mSysExDataFromProcessor.Push(sysex);
  }

  while (mMidiMsgsFromEditor.Pop(msg))
  {
    msg.mOffset = inBlock(msg.mOffset);
    ProcessMidiMsg(msg);
  }

  ProcessBuffers(0.0, blockSize);
}

bool IPluginAPP::SendMidiMsg(const IMidiMsg& msg)
{
  if (!DoesMIDIOut() || !mAppHost) return false;
  const uint8_t bytes[3] = {msg.mStatus, msg.mData1, msg.mData2};
  return mAppHost->SendMidiOut(bytes, 3);
}

bool IPluginAPP::SendSysEx(const ISysEx& msg)
{
  if (!DoesMIDIOut() || !mAppHost || msg.mSize <= 0 || !msg.mData) return false;
  return mAppHost->SendMidiOut(msg.mData, msg.mSize);
}

bool IPluginAPP::EditorResize(int width, int height)
{
  if (width == GetEditorWidth() && height == GetEditorHeight()) return false;
  // The editor has its new size before its window hears of the change, so what the window keeps over the editor (its
  // status line) follows the new size.
  mEditorWidth = width;
  mEditorHeight = height;
  AppWindowRect window, client;
  if (mAppHost && mAppHost->GetMainWindowRects(window, client))
  {
    const int frameWidth = width + (window.Width() - client.Width());
    const int frameHeight = height + (window.Height() - client.Height());
    mAppHost->SetMainWindowPos(window.left, window.bottom - frameHeight, frameWidth, frameHeight);
  }
  return true;
}

} // namespace iplugin
