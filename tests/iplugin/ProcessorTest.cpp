// Tests of the processor base: channel-I/O parsing, buffer attachment and the block entry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "IPlugin/IPluginProcessor.h"

using namespace iplugin;

namespace
{

// One channel-I/O string with the results expected from parsing it.
struct ParseCase
{
  const char* text;
  int nConfigs;
  // Each of these is the largest count found in one configuration, not a sum over them. "2--2 0-1"
  // has 2 inputs in the first and 1 output in the second, giving 2 and 1.
  int nInChans, nOutChans, nInBuses, nOutBuses;
  bool wellFormed;
};

// Spaces separate configurations, "-" separates inputs from outputs and "." separates buses. A
// count of 0 adds no bus, so "0-2" has no input bus.
const ParseCase kParseCases[] = {
    {"0-2", 1, 0, 2, 0, 1, true},      {"1.1-2", 1, 2, 2, 2, 1, true},
    {"*-*", 1, 0, 0, 1, 1, true}, // a wildcard bus counts -64 channels: totals stay 0
    {"0-2 2-2", 2, 2, 2, 1, 1, true},  {"0-2  2-2 ", 2, 2, 2, 1, 1, true}, // repeated and trailing spaces
    {"", 0, 0, 0, 0, 0, true},         {"x-2", 1, 0, 2, 0, 1, true},       // a bus that is not a number adds no bus
    {"2x-2", 1, 2, 2, 1, 1, true},                                         // read like "%d": leading digits
    {"99999-2", 1, 64, 2, 1, 1, true},                                     // bounded per bus
    {"2", 0, 0, 0, 0, 0, false},                                           // no "-": skipped
    {"-2", 0, 0, 0, 0, 0, false},                                          // empty input part
    {"2-", 0, 0, 0, 0, 0, false},                                          // empty output part
    {"2--2 0-1", 2, 2, 1, 1, 1, true}, // "-2" as a bus is not a count, so adds no bus
    {"2 0-2", 1, 0, 2, 0, 1, false},
};

TEST(ChannelIOString, ParsesConfigurationsAndTotals)
{
  for (const ParseCase& c : kParseCases)
  {
    SCOPED_TRACE(c.text);
    KIT_PtrList<IOConfig> list;
    // Starting from -1 shows whether the parser sets the totals even when it finds nothing, as
    // with the empty string.
    int totals[4] = {-1, -1, -1, -1};
    const bool ok = ParseChannelIOStr(c.text, list, totals[0], totals[1], totals[2], totals[3]);
    // False means that some part was skipped, not that the list is useless: "2 0-2" fails but
    // still yields its second configuration.
    EXPECT_EQ(ok, c.wellFormed);
    EXPECT_EQ(list.GetSize(), c.nConfigs);
    EXPECT_EQ(totals[0], c.nInChans);
    EXPECT_EQ(totals[1], c.nOutChans);
    EXPECT_EQ(totals[2], c.nInBuses);
    EXPECT_EQ(totals[3], c.nOutBuses);
    // The list holds pointers, and true deletes the configurations along with the entries.
    list.Empty(true);
  }
}

TEST(ChannelIOString, KeepsBusLayoutPerConfiguration)
{
  KIT_PtrList<IOConfig> list;
  int a, b, c, d;
  ParseChannelIOStr("1.1-2 *-2", list, a, b, c, d);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.Get(0)->NBuses(kInput), 2);
  EXPECT_EQ(list.Get(0)->GetBusInfo(kInput, 1)->mNChans, 1);
  EXPECT_EQ(list.Get(0)->GetBusInfo(kOutput, 0)->mNChans, 2);
  // The layout keeps the negative marker for a wildcard, although the totals count such a bus as
  // 0.
  EXPECT_EQ(list.Get(1)->GetBusInfo(kInput, 0)->mNChans, kWildcardBusChannels);
  list.Empty(true);
}

// Records what ProcessBlock receives and writes a ramp into every output.
class RecordingProcessor : public IPluginProcessor
{
public:
  explicit RecordingProcessor(const char* io, int plugType = kPlugTypeInstrument, int latency = 0)
      : IPluginProcessor(MakeConfig(io, plugType, latency), kAPIApp)
  {
  }
  // Static because it runs to build the argument of the base constructor, before this object's own
  // members exist.
  static Config MakeConfig(const char* io, int plugType, int latency)
  {
    Config c;
    c.channelIOStr = io;
    c.plugType = plugType;
    c.latency = latency;
    return c;
  }
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    mInputs = inputs;
    mOutputs = outputs;
    mFrames = nFrames;
    // The ramp value names its place: channel 1, frame 5 holds 1005. It is written to unconnected
    // channels as well, so each output slot must point to valid memory. With the ramp off, the
    // base class's default runs instead.
    if (mWriteRamp)
      for (int c = 0; c < MaxNChannels(kOutput); ++c)
        for (int s = 0; s < nFrames; ++s) outputs[c][s] = c * 1000 + s;
    else
      IPluginProcessor::ProcessBlock(inputs, outputs, nFrames);
  }
  bool SendMidiMsg(const IMidiMsg&) override { return false; }
  // Gives the tests a way to change the tempo without a host transport.
  void SetTempo(double tempo) { mTransportInfo.mTempo = tempo; }

  bool mWriteRamp = true;
  double** mInputs = nullptr;
  double** mOutputs = nullptr;
  // -1 tells "never called" apart from a block of 0 frames.
  int mFrames = -1;
};

TEST(Processor, InstrumentRendersIntoAttachedOutputs)
{
  RecordingProcessor p("0-2");
  EXPECT_EQ(p.MaxNChannels(kInput), 0);
  EXPECT_EQ(p.MaxNChannels(kOutput), 2);
  p.SetBlockSize(64);

  std::vector<double> left(64, -1.0), right(64, -1.0);
  double* host[2] = {left.data(), right.data()};
  // The order matters: the block size first, then the connections, then the host buffers, and only
  // then the block itself.
  p.SetChannelConnections(kOutput, 0, 2, true);
  p.AttachBuffers(kOutput, 0, p.NChannelsConnected(kOutput), host, 64);
  p.ProcessBuffers(0.0, 64);

  // With no input channels in any configuration, the block gets a null input array.
  EXPECT_EQ(p.mInputs, nullptr);
  ASSERT_NE(p.mOutputs, nullptr);
  // Buffers of doubles are handed on as they are, without a copy, so the ramp lands straight in
  // the host's memory.
  EXPECT_EQ(p.mOutputs[0], left.data());
  EXPECT_EQ(p.mOutputs[1], right.data());
  EXPECT_EQ(p.mFrames, 64);
  EXPECT_EQ(left[63], 63.0);
  EXPECT_EQ(right[5], 1005.0);
}

TEST(Processor, UnconnectedOutputWritesItsOwnScratchBuffer)
{
  RecordingProcessor p("0-2");
  p.SetBlockSize(64);
  std::vector<double> left(64, -1.0), right(64, -1.0);
  double* host[2] = {left.data(), right.data()};

  p.SetChannelConnections(kOutput, 0, 2, true);
  // Asks for channels 1 to 5 of a list that ends at 1, so just that one is disconnected.
  p.SetChannelConnections(kOutput, 1, 5, false); // clipped to the channel list
  EXPECT_EQ(p.NChannelsConnected(kOutput), 1);
  p.AttachBuffers(kOutput, 0, 2, host, 64); // the unconnected channel takes no host pointer
  p.ProcessBuffers(0.0, 64);

  EXPECT_EQ(p.mOutputs[0], left.data());
  EXPECT_NE(p.mOutputs[1], right.data());
  // The host's buffer keeps its fill value, while the ramp for this channel goes to the
  // processor's own memory.
  EXPECT_EQ(right[5], -1.0);
  EXPECT_EQ(p.mOutputs[1][5], 1005.0);
}

TEST(Processor, BlockSizeChangesKeepSlotsValid)
{
  RecordingProcessor p("0-2");
  p.SetBlockSize(16);
  // Left unconnected, both outputs point to the scratch buffers that this test is about.
  p.SetChannelConnections(kOutput, 0, 2, false);
  p.ProcessBuffers(0.0, 16);
  const double kept = p.mOutputs[0][15];

  p.SetBlockSize(16); // same size: contents stay
  // Zero frames write nothing but still pass the pointers on, so the value read next is what the
  // scratch buffer already held.
  p.ProcessBuffers(0.0, 0);
  EXPECT_EQ(p.mOutputs[0][15], kept);

  // A larger block moves the scratch buffers; the unconnected slots must follow them (ASan catches the
  // write through a stale pointer).
  p.SetBlockSize(8192);
  // The default block writes zeros here, as this layout has no inputs to copy.
  p.mWriteRamp = false;
  p.ProcessBuffers(0.0, 8192);
  EXPECT_EQ(p.mOutputs[1][8191], 0.0);
  // Never more frames than the scratch buffers hold.
  p.mWriteRamp = true;
  // 100000 frames are asked for, but the block is cut to the 8192 set above.
  p.ProcessBuffers(0.0, 100000);
  EXPECT_EQ(p.mFrames, 8192);
}

TEST(Processor, DefaultBlockCopiesInputsAndZeroesOtherOutputs)
{
  RecordingProcessor p("1-2", kPlugTypeEffect);
  p.mWriteRamp = false;
  p.SetBlockSize(4);
  // The outputs start at 9 so that the second one, which has no matching input, must be zeroed
  // actively to pass.
  std::vector<double> in = {1, 2, 3, 4}, out0(4, 9.0), out1(4, 9.0);
  double* ins[1] = {in.data()};
  double* outs[2] = {out0.data(), out1.data()};
  p.SetChannelConnections(kInput, 0, 1, true);
  p.SetChannelConnections(kOutput, 0, 2, true);
  p.AttachBuffers(kInput, 0, 1, ins, 4);
  p.AttachBuffers(kOutput, 0, 2, outs, 4);
  p.ProcessBuffers(0.0, 4);
  EXPECT_EQ(out0, in);
  EXPECT_EQ(out1, std::vector<double>(4, 0.0));
}

TEST(Processor, FloatPathConvertsAndStaysInsideTheBlock)
{
  RecordingProcessor p("1-1", kPlugTypeEffect);
  p.mWriteRamp = false;
  p.SetBlockSize(8);
  std::vector<float> in(32, 0.5f), out(32, 7.0f);
  float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};
  p.SetChannelConnections(kInput, 0, 1, true);
  p.SetChannelConnections(kOutput, 0, 1, true);
  p.AttachBuffers(kInput, 0, 1, ins, 32); // more frames than the block: limited to 8
  p.AttachBuffers(kOutput, 0, 1, outs, 32);
  // The float argument selects the float version, which converts the processed doubles back into
  // the host's buffers.
  p.ProcessBuffers(0.0f, 32);
  // Frame 7 is the last of the block. Frame 8 keeps its 7, although the call asked for 32 frames.
  EXPECT_EQ(out[7], 0.5f);
  EXPECT_EQ(out[8], 7.0f);
  // Adds the block's result to what the host buffer holds: 0.5 + 0.5 = 1.
  p.ProcessBuffersAccumulating(8);
  EXPECT_EQ(out[0], 1.0f);
}

TEST(Processor, PassThroughDelaysByTheLatency)
{
  RecordingProcessor p("1-1", kPlugTypeEffect, 3);
  p.SetBlockSize(8);
  // Prepares the delay for the 3 samples of latency given to the constructor; it runs before the
  // first pass-through.
  p.InitLatencyDelay();
  std::vector<double> in = {1, 2, 3, 4, 5, 6, 7, 8}, out(8, -1.0);
  double* ins[1] = {in.data()};
  double* outs[1] = {out.data()};
  p.SetChannelConnections(kInput, 0, 1, true);
  p.SetChannelConnections(kOutput, 0, 1, true);
  p.AttachBuffers(kInput, 0, 1, ins, 8);
  p.AttachBuffers(kOutput, 0, 1, outs, 8);
  p.PassThroughBuffers(0.0, 8);
  // Three zeros come out first, then inputs 1 to 5. The inputs 6, 7 and 8 stay in the delay for
  // the next block.
  EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 5}));
  p.PassThroughBuffers(0.0, 2); // the ring carries over between blocks
  EXPECT_EQ(out[0], 6.0);
  EXPECT_EQ(out[1], 7.0);
}

TEST(Processor, ConfigurationQueries)
{
  RecordingProcessor p("1-1 2-2 1.1-2");
  EXPECT_TRUE(p.LegalIO(2, 2));
  // A count of -1 matches any number of channels, so "1-1" satisfies this query.
  EXPECT_TRUE(p.LegalIO(-1, 1));
  // "1.1-2" has two inputs in total, so no configuration has 1 input and 2 outputs.
  EXPECT_FALSE(p.LegalIO(1, 2));
  // A value that is no index, so the check below proves that the call wrote it.
  int configIdx = -5;
  EXPECT_EQ(p.MaxNBuses(kInput, &configIdx), 2);
  EXPECT_EQ(configIdx, 2);
  // The largest count for the first input bus over all configurations, here from "2-2". A bus that
  // none of them has gives 0.
  EXPECT_EQ(p.MaxNChannelsForBus(kInput, 0), 2);
  EXPECT_EQ(p.MaxNChannelsForBus(kInput, 3), 0);
  // Matching goes bus by bus: "2-2" also has two inputs, but in a single bus, so index 2 is the
  // match.
  EXPECT_EQ(p.GetIOConfigWithChanCounts({1, 1}, {2}), 2);
  EXPECT_EQ(p.GetIOConfigWithChanCounts({2}, {1}), -1);

  RecordingProcessor wild("*-2");
  // For a wildcard bus the answer is -1, not the marker stored in the layout.
  EXPECT_EQ(wild.MaxNChannelsForBus(kInput, 0), -1);
}

TEST(Processor, SamplesPerBeatFollowsTheTempo)
{
  RecordingProcessor p("0-2");
  // Samples per beat are sample rate * 60 / tempo; 48000 Hz at 120 beats a minute, for instance,
  // gives 24000.
  EXPECT_DOUBLE_EQ(p.GetSamplesPerBeat(), 24000.0);
  p.SetTempo(0.0);
  // A tempo of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(p.GetSamplesPerBeat(), 0.0);
}

TEST(Processor, BusNamesAndLabels)
{
  RecordingProcessor p("1-2");
  KIT_String name;
  const struct
  {
    ERoute direction;
    int bus, nBuses;
    const char* expected;
  } cases[] = {{kOutput, 0, 1, "Output"}, {kOutput, 2, 3, "Output 2"}, {kInput, 0, 1, "Input"},
               {kInput, 0, 2, "Main"},    {kInput, 1, 2, "Aux"},       {kInput, 3, 4, "Input 3"}};
  // A lone bus gets no number. Two inputs are called Main and Aux, while larger sets use the bus
  // index, counted from 0.
  for (const auto& c : cases)
  {
    p.GetBusName(c.direction, c.bus, c.nBuses, name);
    EXPECT_STREQ(name.Get(), c.expected);
  }
  // The label counts from 1, unlike the bus names, so channel index 1 becomes "Out 2".
  p.SetChannelLabel(kOutput, 1, "Out %d");
  EXPECT_STREQ(p.GetChannelLabel(kOutput, 1), "Out 2");
  p.SetChannelLabel(kOutput, 7, "Out %d"); // out of range: ignored
}

} // namespace
