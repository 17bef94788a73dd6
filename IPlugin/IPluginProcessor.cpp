// IPluginProcessor: construction, buffer attachment and the default processing paths.
#include "IPlugin/IPluginProcessor.h"

#include <algorithm>
#include <cstring>

namespace iplugin
{

namespace
{

// Connects host audio buffers to the plug-in's double-precision rendering and answers queries
// about its buses and channels. Each channel owns a scratch buffer and points at one slot of
// mScratchData, the pointer array that ProcessBlock receives. SetBlockSize must come first,
// because frame counts are clamped to it; then channels are connected, and for each block
// AttachBuffers fills the slots before ProcessBuffers renders. Float hosts go through the scratch
// buffers, converted on attaching for inputs and after rendering for outputs. PassThroughBuffers
// replaces rendering with a copy, delayed when a latency line exists.
constexpr unsigned FourCC(const char (&code)[5])
{
  return (unsigned(uint8_t(code[0])) << 24) | (unsigned(uint8_t(code[1])) << 16) | (unsigned(uint8_t(code[2])) << 8) |
         unsigned(uint8_t(code[3]));
}

constexpr int kMaxLabelLength = 32;

} // namespace

// The buffer holds one ring per input channel, end to end: with 2 channels and 64 samples it has
// 128 doubles and channel 1 starts at 64. A new length moves those starts, so the old contents are
// cleared. Negative times count as 0.
void NChanDelayLine::SetDelayTime(int samples)
{
  mDTSamples = std::max(samples, 0);
  mBuffer.Resize(mDTSamples * mNInChans);
  Clear();
}

void NChanDelayLine::Clear()
{
  if (mBuffer.GetSize() > 0) std::memset(mBuffer.Get(), 0, sizeof(double) * mBuffer.GetSize());
  // The address must go back to 0 because it may lie beyond a ring that has just been shortened.
  mWriteAddress = 0;
}

IPluginProcessor::IPluginProcessor(const Config& config, EAPI)
    : mPlugType(config.plugType), mDoesMIDIIn(config.plugDoesMidiIn), mDoesMIDIOut(config.plugDoesMidiOut),
      mDoesMPE(config.plugDoesMPE), mLatency(config.latency)
{
  int totalNInChans, totalNOutChans, totalNInBuses, totalNOutBuses;
  ParseChannelIOStr(config.channelIOStr, mIOConfigs, totalNInChans, totalNOutChans, totalNInBuses, totalNOutBuses);

  const int nChans[2] = {totalNInChans, totalNOutChans};
  for (ERoute direction : {kInput, kOutput})
  {
    // Sized once, before any slot address is taken: each channel keeps a pointer into this array,
    // and resizing it later would leave those pointers dangling.
    mScratchData[direction].Resize(nChans[direction]);
    double** slots = mScratchData[direction].Get();
    for (int i = 0; i < nChans[direction]; ++i)
    {
      slots[i] = nullptr;
      auto* channel = new IChannelData<>;
      channel->mData = &slots[i];
      mChannelData[direction].Add(channel);
    }
  }
}

IPluginProcessor::~IPluginProcessor()
{
  // These lists hold raw pointers, so the objects are deleted here; the slot arrays go with the
  // members after this body.
  mChannelData[kInput].Empty(true);
  mChannelData[kOutput].Empty(true);
  mIOConfigs.Empty(true);
  delete mLatencyDelay;
}

void IPluginProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  if (!outputs || nFrames <= 0) return;
  const int nIn = inputs ? MaxNChannels(kInput) : 0;
  for (int i = 0; i < MaxNChannels(kOutput); ++i)
  {
    if (!outputs[i]) continue;
    // Input i feeds output i, and outputs without an input are silenced. The copy is a memmove
    // because a host may pass the same buffer for both.
    if (i < nIn && inputs[i])
      std::memmove(outputs[i], inputs[i], sizeof(double) * nFrames);
    else
      std::memset(outputs[i], 0, sizeof(double) * nFrames);
  }
}

void IPluginProcessor::ProcessMidiMsg(const IMidiMsg& msg)
{
  SendMidiMsg(msg);
}

bool IPluginProcessor::SendMidiMsgs(KIT_TypedBuf<IMidiMsg>& msgs)
{
  bool allSent = true;
  // The &= operator does not short-circuit, so a message that fails to send does not keep the
  // later ones from being tried.
  for (int i = 0; i < msgs.GetSize(); ++i) allSent &= SendMidiMsg(msgs.Get()[i]);
  return allSent;
}

void IPluginProcessor::GetBusName(ERoute direction, int busIdx, int nBuses, KIT_String& str) const
{
  if (direction == kOutput)
  {
    // Numbered names use the zero-based index, so the first of several outputs is "Output 0".
    // Inputs differ: a pair is called Main and Aux, and numbers start with three buses.
    if (nBuses == 1)
      str.Set("Output");
    else
      str.SetFormatted(kMaxLabelLength, "Output %i", busIdx);
    return;
  }
  if (nBuses == 1)
    str.Set("Input");
  else if (nBuses == 2)
    str.Set(busIdx == 0 ? "Main" : "Aux");
  else
    str.SetFormatted(kMaxLabelLength, "Input %i", busIdx);
}

void IPluginProcessor::SetLatency(int samples)
{
  mLatency = samples;
  // Resizing also clears the line, so samples still waiting in it are dropped.
  if (mLatencyDelay) mLatencyDelay->SetDelayTime(samples);
}

void IPluginProcessor::SetBlockSize(int blockSize)
{
  blockSize = std::max(blockSize, 0);
  // An unchanged size returns early and keeps the scratch contents.
  if (blockSize == mBlockSize) return;
  for (ERoute direction : {kInput, kOutput})
  {
    for (int i = 0; i < MaxNChannels(direction); ++i)
    {
      IChannelData<>* channel = mChannelData[direction].Get(i);
      // The old address is taken before Resize, which may move the buffer; it tells a slot that
      // uses scratch from one that holds a host buffer.
      double* oldScratch = channel->mScratchBuf.Get();
      channel->mScratchBuf.Resize(blockSize);
      double* newScratch = channel->mScratchBuf.Get();
      if (blockSize > 0) std::memset(newScratch, 0, sizeof(double) * blockSize);
      // A slot left on the old buffer would dangle once the buffer moved.
      if (*channel->mData == oldScratch) *channel->mData = newScratch;
    }
  }
  mBlockSize = blockSize;
}

void IPluginProcessor::SetChannelConnections(ERoute direction, int chIdx, int n, bool connect)
{
  // The range is cut to the existing channels. A negative n counts as 0, so chIdx 2 with n -1
  // touches nothing; a chIdx of -1 with n 3 covers channels 0 and 1.
  const int end = std::min(MaxNChannels(direction), chIdx + std::max(n, 0));
  for (int i = std::max(chIdx, 0); i < end; ++i)
  {
    IChannelData<>* channel = mChannelData[direction].Get(i);
    channel->mConnected = connect;
    // A disconnected slot falls back to scratch, so rendering still finds a buffer there.
    // Connecting leaves the slot as it is until AttachBuffers sets it.
    if (!connect) *channel->mData = channel->mScratchBuf.Get();
  }
}

int IPluginProcessor::NChannelsConnected(ERoute direction) const
{
  int count = 0;
  for (int i = 0; i < MaxNChannels(direction); ++i) count += mChannelData[direction].Get(i)->mConnected ? 1 : 0;
  return count;
}

bool IPluginProcessor::IsChannelConnected(ERoute direction, int chIdx) const
{
  const IChannelData<>* channel = mChannelData[direction].Get(chIdx);
  return channel && channel->mConnected;
}

void IPluginProcessor::AttachBuffers(ERoute direction, int chIdx, int n, double** ppData, int)
{
  const int end = std::min(MaxNChannels(direction), chIdx + std::max(n, 0));
  for (int i = std::max(chIdx, 0); i < end; ++i)
  {
    IChannelData<>* channel = mChannelData[direction].Get(i);
    // ppData advances only for connected channels, so the host's array must be packed: with
    // channels 0 and 2 connected and n 3, its second entry goes to channel 2. A null array selects
    // the scratch buffers.
    if (!channel->mConnected) continue;
    *channel->mData = ppData ? *ppData++ : channel->mScratchBuf.Get();
  }
}

void IPluginProcessor::ProcessBuffers(double, int nFrames)
{
  // An unconnected channel's slot addresses its block-size scratch buffer: never render beyond it.
  nFrames = std::clamp(nFrames, 0, mBlockSize);
  // A direction without channels is passed as null rather than as an empty array.
  double** inputs = MaxNChannels(kInput) > 0 ? mScratchData[kInput].Get() : nullptr;
  double** outputs = MaxNChannels(kOutput) > 0 ? mScratchData[kOutput].Get() : nullptr;
  ProcessBlock(inputs, outputs, nFrames);
}

void IPluginProcessor::AttachBuffers(ERoute direction, int chIdx, int n, float** ppData, int nFrames)
{
  // The samples are converted into scratch, which holds mBlockSize frames, so the count is limited
  // before the copy.
  nFrames = std::clamp(nFrames, 0, mBlockSize);
  const int end = std::min(MaxNChannels(direction), chIdx + std::max(n, 0));
  for (int i = std::max(chIdx, 0); i < end; ++i)
  {
    IChannelData<>* channel = mChannelData[direction].Get(i);
    if (!channel->mConnected) continue;
    float* host = ppData ? *ppData++ : nullptr;
    double* scratch = channel->mScratchBuf.Get();
    *channel->mData = scratch;
    // Inputs are converted here, so the host data must be ready when this is called. For outputs
    // only the host pointer is kept; WriteFloatOutputs uses it after rendering, so that buffer
    // must stay valid until then.
    if (direction == kInput)
    {
      for (int s = 0; s < nFrames; ++s) scratch[s] = host ? host[s] : 0.0;
    }
    else
      channel->mIncomingData = host;
  }
}

void IPluginProcessor::ProcessBuffers(float, int nFrames)
{
  nFrames = std::clamp(nFrames, 0, mBlockSize);
  // The 0.0 argument picks the double overload; its value is unused.
  ProcessBuffers(0.0, nFrames);
  WriteFloatOutputs(nFrames, false);
}

void IPluginProcessor::ProcessBuffersAccumulating(int nFrames)
{
  nFrames = std::clamp(nFrames, 0, mBlockSize);
  ProcessBuffers(0.0, nFrames);
  // Rendered samples are added to what the host buffers already hold, so those must contain valid
  // audio.
  WriteFloatOutputs(nFrames, true);
}

void IPluginProcessor::WriteFloatOutputs(int nFrames, bool accumulate)
{
  for (int i = 0; i < MaxNChannels(kOutput); ++i)
  {
    IChannelData<>* channel = mChannelData[kOutput].Get(i);
    // Skips channels for which the host gave no buffer.
    if (!channel->mConnected || !channel->mIncomingData) continue;
    const double* rendered = *channel->mData;
    float* host = channel->mIncomingData;
    if (accumulate)
      for (int s = 0; s < nFrames; ++s) host[s] += float(rendered[s]);
    else
      for (int s = 0; s < nFrames; ++s) host[s] = float(rendered[s]);
  }
}

void IPluginProcessor::PassThroughBuffers(double, int nFrames)
{
  nFrames = std::clamp(nFrames, 0, mBlockSize);
  double** inputs = mScratchData[kInput].Get();
  double** outputs = mScratchData[kOutput].Get();
  // Without a delay to apply this is a plain copy. The qualified call below runs the default
  // ProcessBlock even where a subclass overrides it.
  if (!mLatency || !mLatencyDelay || mLatencyDelay->mDTSamples <= 0)
  {
    IPluginProcessor::ProcessBlock(MaxNChannels(kInput) > 0 ? inputs : nullptr,
                                   MaxNChannels(kOutput) > 0 ? outputs : nullptr, nFrames);
    return;
  }

  NChanDelayLine& delay = *mLatencyDelay;
  const int nChans = std::min(MaxNChannels(kInput), MaxNChannels(kOutput));
  const int dt = delay.mDTSamples;
  double* ring = delay.mBuffer.Get();
  // Frames form the outer loop because all channels share one write address, which may advance
  // only after each of them has used it. The slot read was written dt frames earlier: with dt 4
  // the address runs 0, 1, 2, 3, 0, so frame 4 outputs the input of frame 0. After a clear, the
  // first dt frames are silent.
  for (int s = 0; s < nFrames; ++s)
  {
    for (int j = 0; j < nChans; ++j)
    {
      const double in = inputs[j][s]; // read first: input and output may share a buffer
      outputs[j][s] = ring[j * dt + delay.mWriteAddress];
      ring[j * dt + delay.mWriteAddress] = in;
    }
    delay.mWriteAddress = (delay.mWriteAddress + 1) % dt;
  }
  // Outputs beyond the input count have no ring and are silenced.
  for (int j = nChans; j < MaxNChannels(kOutput); ++j) std::memset(outputs[j], 0, sizeof(double) * nFrames);
}

void IPluginProcessor::PassThroughBuffers(float, int nFrames)
{
  nFrames = std::clamp(nFrames, 0, mBlockSize);
  PassThroughBuffers(0.0, nFrames);
  WriteFloatOutputs(nFrames, false);
}

void IPluginProcessor::InitLatencyDelay()
{
  // With no inputs there is nothing to delay, and PassThroughBuffers copes with a missing line.
  if (MaxNChannels(kInput) == 0) return;
  delete mLatencyDelay;
  mLatencyDelay = new NChanDelayLine(MaxNChannels(kInput), MaxNChannels(kOutput));
  // The constructor call sets only the channel counts; this sizes and clears the rings.
  mLatencyDelay->SetDelayTime(mLatency);
}

void IPluginProcessor::ZeroScratchBuffers()
{
  for (ERoute direction : {kInput, kOutput})
    for (int i = 0; i < MaxNChannels(direction); ++i)
    {
      IChannelData<>* channel = mChannelData[direction].Get(i);
      // Only the channels' own buffers are cleared, not host buffers that slots may point to.
      if (channel->mScratchBuf.GetSize() > 0)
        std::memset(channel->mScratchBuf.Get(), 0, sizeof(double) * channel->mScratchBuf.GetSize());
    }
}

void IPluginProcessor::LimitToStereoIO()
{
  SetChannelConnections(kInput, 2, MaxNChannels(kInput) - 2, false);
  SetChannelConnections(kOutput, 2, MaxNChannels(kOutput) - 2, true);
}

bool IPluginProcessor::LegalIO(int nIn, int nOut) const
{
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    const IOConfig* config = mIOConfigs.Get(i);
    // A negative count accepts anything on that side. Both sides must match within one
    // configuration: "1-1 2-2" refuses 1 in with 2 out.
    if ((nIn < 0 || config->NChansOnBusesTotal(kInput) == nIn) &&
        (nOut < 0 || config->NChansOnBusesTotal(kOutput) == nOut))
      return true;
  }
  return false;
}

int IPluginProcessor::MaxNBuses(ERoute direction, int* configIdx) const
{
  int maxNBuses = 0;
  int maxIdx = -1;
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    const int nBuses = mIOConfigs.Get(i)->NBuses(direction);
    // With >= the last of several equal configurations is reported: "1.1-2 2.2-2" gives index 1
    // for inputs. The index stays -1 only when there are no configurations.
    if (nBuses >= maxNBuses)
    {
      maxNBuses = nBuses;
      maxIdx = i;
    }
  }
  if (configIdx) *configIdx = maxIdx;
  return maxNBuses;
}

int IPluginProcessor::MaxNChannelsForBus(ERoute direction, int busIdx) const
{
  // A wildcard in the first configuration gives -1, meaning no fixed count.
  if (NIOConfigs() > 0 && mIOConfigs.Get(0)->ContainsWildcard(direction)) return -1;
  int maxNChans = 0;
  for (int i = 0; i < NIOConfigs(); ++i)
    if (const BusInfo* bus = mIOConfigs.Get(i)->GetBusInfo(direction, busIdx))
      maxNChans = std::max(maxNChans, bus->mNChans);
  return maxNChans;
}

int IPluginProcessor::GetIOConfigWithChanCounts(const std::vector<int>& inputBuses,
                                                const std::vector<int>& outputBuses) const
{
  auto matches = [](const IOConfig& config, ERoute direction, const std::vector<int>& buses)
  {
    // Equal bus counts are checked first, so GetBusInfo below cannot return null. The comparison
    // goes bus by bus, unlike the sums in LegalIO: "1.1-2" matches inputs {1, 1} but not {2}.
    if (config.NBuses(direction) != int(buses.size())) return false;
    for (int b = 0; b < int(buses.size()); ++b)
      if (config.GetBusInfo(direction, b)->mNChans != buses[b]) return false;
    return true;
  };
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    const IOConfig& config = *mIOConfigs.Get(i);
    if (matches(config, kInput, inputBuses) && matches(config, kOutput, outputBuses)) return i;
  }
  return -1;
}

void IPluginProcessor::SetChannelLabel(ERoute direction, int idx, const char* format, bool zeroBased)
{
  // The format must take exactly one int. Index 0 is shown as 1 unless zeroBased is set, and an
  // index out of range is ignored.
  if (IChannelData<>* channel = mChannelData[direction].Get(idx))
    channel->mLabel.SetFormatted(kMaxLabelLength, format, idx + (zeroBased ? 0 : 1));
}

const char* IPluginProcessor::GetChannelLabel(ERoute direction, int idx) const
{
  const IChannelData<>* channel = mChannelData[direction].Get(idx);
  return channel ? channel->mLabel.Get() : "";
}

unsigned IPluginProcessor::GetAUPluginType() const
{
  switch (mPlugType)
  {
  case kPlugTypeEffect:
    // An effect that takes MIDI needs the Audio Unit music effect type, since plain effects do not
    // receive MIDI there.
    return mDoesMIDIIn ? FourCC("aumf") : FourCC("aufx");
  case kPlugTypeInstrument:
    return FourCC("aumu");
  case kPlugTypeMidiEffect:
    return FourCC("aumi");
  case kPlugTypeGenerator:
    return FourCC("augn");
  default:
    return FourCC("aufx");
  }
}

void IPluginProcessor::GetTimeSig(int& numerator, int& denominator) const
{
  numerator = mTransportInfo.mNumerator;
  denominator = mTransportInfo.mDenominator;
}

double IPluginProcessor::GetSamplesPerBeat() const
{
  const double tempo = mTransportInfo.mTempo;
  // At 48000 Hz and a tempo of 120 a beat lasts 48000 * 60 / 120 = 24000 samples. A tempo of zero
  // or less gives 0 instead of a division by zero.
  return tempo > 0.0 ? mSampleRate * 60.0 / tempo : 0.0;
}

} // namespace iplugin
