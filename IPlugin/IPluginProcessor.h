// IPluginProcessor: the audio-side base of every plug-in (channel I/O, per-channel buffers, the block entry).
//
// The host sets the sample rate and block size on the main thread while the audio stream is closed. On the
// audio thread, once per block, the standalone bridge calls SetChannelConnections, AttachBuffers and then
// ProcessBuffers, which hands the attached channel pointers to the plug-in's ProcessBlock. Every channel has
// a scratch buffer of block-size doubles: an unconnected channel reads or writes its own buffer, so a plug-in
// always gets a valid pointer per channel. Nothing on the audio path allocates or locks.
#pragma once

#include <vector>

#include "IPlugin/Core/IMidiMsg.h"
#include "IPlugin/IPluginConfig.h"
#include "IPlugin/IPluginIOConfig.h"
#include "KIT/KIT_PtrList.h"
#include "KIT/KIT_String.h"
#include "KIT/KIT_TypedBuf.h"

namespace iplugin
{

// The host transport. The standalone host never writes it: 120 beats per minute, stopped, position -1.
struct TransportInfo
{
  double mTempo = 120.0;
  double mSamplePos = -1.0;
  double mPPQPos = -1.0; // musical position in quarter notes
  double mLastBar = -1.0;
  double mCycleStart = -1.0;
  double mCycleEnd = -1.0;
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;
};

// One input or output channel: TIN is the host's float sample type, TOUT the processing type.
template <typename TIN = float, typename TOUT = double> struct IChannelData
{
  bool mConnected = false;
  TOUT** mData = nullptr;         // this channel's slot in the pointer array handed to ProcessBlock
  TIN* mIncomingData = nullptr;   // the host's float buffer (float path only)
  KIT_TypedBuf<TOUT> mScratchBuf; // block-size samples, zero-filled
  KIT_String mLabel;
};

// Delay line of the float-path latency compensation: one ring of mDTSamples doubles per input channel.
struct NChanDelayLine
{
  NChanDelayLine(int nInChans, int nOutChans) : mNInChans(nInChans), mNOutChans(nOutChans) {}
  void SetDelayTime(int samples);
  void Clear();

  KIT_TypedBuf<double> mBuffer;
  int mNInChans;
  int mNOutChans;
  int mWriteAddress = 0;
  int mDTSamples = 0;
};

class IPluginProcessor
{
public:
  IPluginProcessor(const Config& config, EAPI api);
  virtual ~IPluginProcessor();
  IPluginProcessor(const IPluginProcessor&) = delete;
  IPluginProcessor& operator=(const IPluginProcessor&) = delete;

  // Audio thread. inputs is null when the plug-in has no input channel (likewise outputs). The default copies
  // input i to output i where both exist and zeroes the other outputs.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  // Audio thread. The default passes the message on to SendMidiMsg.
  virtual void ProcessMidiMsg(const IMidiMsg& msg);
  virtual void ProcessSysEx(const ISysEx&) {}
  // Main thread, after the host changed the sample rate or block size.
  virtual void OnReset() {}
  virtual void OnActivate(bool) {}
  virtual bool SendMidiMsg(const IMidiMsg& msg) = 0;
  // True only when every message was sent.
  virtual bool SendMidiMsgs(KIT_TypedBuf<IMidiMsg>& msgs);
  virtual bool SendSysEx(const ISysEx&) { return false; }
  virtual void GetBusName(ERoute direction, int busIdx, int nBuses, KIT_String& str) const;
  virtual void SetLatency(int samples);
  virtual void SetTailSize(int samples) { mTailSize = samples; }

  // Main thread while the audio stream is closed: resizes every scratch buffer to nFrames zeroed doubles.
  void SetBlockSize(int blockSize);

  // Audio thread, per block, in this order. Index ranges are clipped to the channel list.
  void SetChannelConnections(ERoute direction, int chIdx, int n, bool connect);
  int NChannelsConnected(ERoute direction) const;
  // Each connected channel in the range takes the next pointer of ppData; a null ppData leaves the connected
  // channels on their scratch buffers.
  void AttachBuffers(ERoute direction, int chIdx, int n, double** ppData, int nFrames);
  void ProcessBuffers(double, int nFrames);

  // The float path: samples are converted through the scratch buffers. nFrames is limited to the block size.
  void AttachBuffers(ERoute direction, int chIdx, int n, float** ppData, int nFrames);
  void ProcessBuffers(float, int nFrames);
  void ProcessBuffersAccumulating(int nFrames);
  void PassThroughBuffers(double, int nFrames);
  void PassThroughBuffers(float, int nFrames);
  void InitLatencyDelay();
  void ZeroScratchBuffers();
  void LimitToStereoIO();

  // Configuration queries.
  bool LegalIO(int nIn, int nOut) const;
  int MaxNBuses(ERoute direction, int* configIdx = nullptr) const;
  int MaxNChannelsForBus(ERoute direction, int busIdx) const;
  int GetIOConfigWithChanCounts(const std::vector<int>& inputBuses, const std::vector<int>& outputBuses) const;
  int NIOConfigs() const { return mIOConfigs.GetSize(); }
  const IOConfig* GetIOConfig(int idx) const { return mIOConfigs.Get(idx); }
  void SetChannelLabel(ERoute direction, int idx, const char* format, bool zeroBased = false);
  const char* GetChannelLabel(ERoute direction, int idx) const;
  unsigned GetAUPluginType() const;

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  int GetTailSize() const { return mTailSize; }
  int GetPlugType() const { return mPlugType; }
  bool IsInstrument() const { return mPlugType == kPlugTypeInstrument; }
  bool DoesMIDIIn() const { return mDoesMIDIIn; }
  bool DoesMIDIOut() const { return mDoesMIDIOut; }
  bool DoesMPE() const { return mDoesMPE; }
  int MaxNChannels(ERoute direction) const { return mChannelData[direction].GetSize(); }
  bool IsChannelConnected(ERoute direction, int chIdx) const;

  double GetTempo() const { return mTransportInfo.mTempo; }
  double GetPPQPos() const { return mTransportInfo.mPPQPos; }
  double GetSamplePos() const { return mTransportInfo.mSamplePos; }
  bool GetTransportIsRunning() const { return mTransportInfo.mTransportIsRunning; }
  void GetTimeSig(int& numerator, int& denominator) const;
  // Samples per beat at the transport tempo; 0 when the tempo is not positive.
  double GetSamplesPerBeat() const;

  // Written by the host on the main thread before OnReset.
  double mSampleRate = 48000.0;

private:
  // Float path: converts (or adds) each connected output's rendered samples into the host's float buffer.
  void WriteFloatOutputs(int nFrames, bool accumulate);

  int mPlugType;
  bool mDoesMIDIIn;
  bool mDoesMIDIOut;
  bool mDoesMPE;
  int mLatency;
  int mBlockSize = 0;
  int mTailSize = 0;
  KIT_PtrList<IOConfig> mIOConfigs;
  KIT_TypedBuf<double*> mScratchData[2];
  KIT_PtrList<IChannelData<>> mChannelData[2];
  NChanDelayLine* mLatencyDelay = nullptr; // owned; only InitLatencyDelay creates it

protected:
  TransportInfo mTransportInfo;
};

} // namespace iplugin
