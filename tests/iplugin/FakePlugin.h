// A small standalone plug-in for the bridge tests: three parameters, and a record of every call it receives.
#pragma once

#include <atomic>
#include <vector>

#include "IPlugin/IPluginAPP.h"

namespace iplugin::test
{

enum EFakeParam
{
  kGain = 0,  // double 0..1
  kSteps = 1, // 0..1 stepped by 0.3
  kMode = 2,  // int 0..3
  kNumFakeParams
};

inline Config FakeConfig(bool hasUI = true, bool midiOut = false)
{
  Config c;
  c.nParams = kNumFakeParams;
  c.nPresets = 1;
  c.channelIOStr = "0-2";
  c.pluginName = "Fake";
  c.plugType = kPlugTypeInstrument;
  c.plugDoesMidiIn = true;
  c.plugDoesMidiOut = midiOut;
  c.plugHasUI = hasUI;
  c.plugWidth = 800;
  c.plugHeight = 600;
  c.plugMinWidth = 2400; // limits given in either order
  c.plugMaxWidth = 266;
  c.plugMinHeight = 200;
  c.plugMaxHeight = 1800;
  return c;
}

class FakePlugin : public IPluginAPP
{
public:
  // Enough for the stress test; the audio thread never grows these records.
  static constexpr int kMaxEvents = 1 << 16;

  explicit FakePlugin(const Config& config = FakeConfig(), AppHostLink* host = nullptr)
      : IPluginAPP(InstanceInfo{host}, config)
  {
    GetParam(kGain)->InitDouble("Gain", 0.5, 0.0, 1.0, 0.001);
    GetParam(kSteps)->InitDouble("Steps", 0.0, 0.0, 1.0, 0.3, "", IParam::kFlagStepped);
    GetParam(kMode)->InitInt("Mode", 0, 0, 3);
    mAudioEvents.reserve(kMaxEvents);
  }

  // What the audio thread saw, in order: a MIDI message, a SysEx message or the start of a block.
  struct AudioEvent
  {
    enum Kind
    {
      kMidi,
      kSysEx,
      kBlock
    } kind;
    IMidiMsg msg;
    int size = 0; // SysEx bytes, or the block's frame count
    double** inputs = nullptr;
    double** outputs = nullptr;
  };

  void ProcessMidiMsg(const IMidiMsg& msg) override { Record({AudioEvent::kMidi, msg}); }
  void ProcessSysEx(const ISysEx& msg) override
  {
    AudioEvent e{AudioEvent::kSysEx, IMidiMsg(msg.mOffset, msg.mSize > 0 ? msg.mData[0] : 0)};
    e.size = msg.mSize;
    Record(e);
  }
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    AudioEvent e{AudioEvent::kBlock, IMidiMsg()};
    e.size = nFrames;
    e.inputs = inputs;
    e.outputs = outputs;
    Record(e);
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < nFrames; ++s) outputs[c][s] = 0.25;
    mBlocks.fetch_add(1, std::memory_order_release);
  }

  // Main-thread records.
  struct ParamCall
  {
    int idx;
    int source; // -1 for OnParamChange(idx) without a source
    bool ui;    // OnParamChangeUI rather than OnParamChange
  };
  void OnParamChange(int idx, EParamSource source, int sampleOffset) override
  {
    mParamCalls.push_back({idx, source, false});
    mLastOffset = sampleOffset;
  }
  void OnParamChangeUI(int idx, EParamSource source) override { mParamCalls.push_back({idx, source, true}); }
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override
  {
    mDelegateValues.push_back({idx, normalized ? -value : value});
  }
  void SendMidiMsgFromDelegate(const IMidiMsg& msg) override { mEditorMidi.push_back(msg); }
  void SendSysexMsgFromDelegate(const ISysEx& msg) override
  {
    mEditorSysExSizes.push_back(msg.mSize);
    mEditorSysExFirstBytes.push_back(msg.mSize > 0 ? msg.mData[0] : -1);
  }
  void OnIdle() override { ++mIdleCalls; }
  bool IdleIsQuiet() const override { return mIdleQuiet; }

  int EditorMidiQueued() const { return int(mMidiMsgsFromEditor.ElementsAvailable()); }
  int EditorSysExQueued() const { return int(mSysExDataFromEditor.ElementsAvailable()); }

  std::vector<AudioEvent> mAudioEvents;
  std::atomic<int> mBlocks{0};
  std::vector<ParamCall> mParamCalls;
  int mLastOffset = 0;
  std::vector<ParamTuple> mDelegateValues;
  std::vector<IMidiMsg> mEditorMidi;
  std::vector<int> mEditorSysExSizes;
  std::vector<int> mEditorSysExFirstBytes;
  int mIdleCalls = 0;
  bool mIdleQuiet = false;

private:
  // Runs of blocks without MIDI between them are recorded once, so the record stays within its capacity.
  void Record(const AudioEvent& e)
  {
    if (e.kind == AudioEvent::kBlock && !mAudioEvents.empty() && mAudioEvents.back().kind == AudioEvent::kBlock) return;
    if (mAudioEvents.size() < mAudioEvents.capacity()) mAudioEvents.push_back(e);
  }
};

} // namespace iplugin::test
