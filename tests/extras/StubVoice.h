// A voice that records what the allocator asks of it, for the synth front-end and allocator tests.
#pragma once

#include "IPlugin/Extras/Synth/MidiSynth.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace synthtest
{

using namespace iplugin;

struct Call
{
  char kind; // 'T' trigger, 'R' release, 'S' silence, 'P' process, 'C' controller, 'G' program
  int voice;
  double level = 0; // trigger level, or controller value
  int start = 0;    // process: startIdx; controller: number
  int frames = 0;
  ControlRamp ramps[SynthVoice::kNumVoiceControlRamps] = {};
};

// Busy from Trigger until Finish (a release keeps it sounding, like a real envelope tail). Like the instrument's
// voices, Release stamps the voice with a release sequence far below any trigger time, and a reserved voice (as one
// past the instrument's voice count) stays busy, so that it takes no note, without sounding.
class StubVoice : public SynthVoice
{
public:
  StubVoice(int index, std::vector<Call>& log) : mIndex(index), mLog(log) {}

  bool GetBusy() const override { return mBusy || mReserved; }
  bool GetSounding() const override { return mBusy; }
  void Trigger(double level, bool) override
  {
    mBusy = true;
    mLog.push_back({'T', mIndex, level});
  }
  void Release() override
  {
    mLastTriggerTime = sReleaseSeq++;
    mLog.push_back({'R', mIndex});
  }
  void Silence() override
  {
    mLastTriggerTime = sReleaseSeq++;
    mLog.push_back({'S', mIndex});
  }
  void ProcessSamplesAccumulating(double**, double** outputs, int, int, int startIdx, int nFrames) override
  {
    Call c{'P', mIndex, 0, startIdx, nFrames};
    for (int k = 0; k < kNumVoiceControlRamps; k++) c.ramps[k] = mInputs[k];
    mLog.push_back(c);
    for (int i = startIdx; i < startIdx + nFrames; i++) outputs[0][i] += 1.0;
  }
  void SetControl(int control, float value) override { mLog.push_back({'C', mIndex, value, control}); }
  void SetProgramNumber(int program) override { mLog.push_back({'G', mIndex, 0, program}); }

  void Finish() { mBusy = false; }
  void Reserve() { mReserved = true; }
  double Ramp(int k) const { return mInputs[k].mEndValue; }

  static inline int64_t sReleaseSeq = LLONG_MIN;

private:
  int mIndex;
  std::vector<Call>& mLog;
  bool mBusy = false;
  bool mReserved = false;
};

inline IMidiMsg NoteOn(int key, int vel, int offset = 0, int ch = 0)
{
  return {offset, uint8_t(0x90 | ch), uint8_t(key), uint8_t(vel)};
}
inline IMidiMsg NoteOff(int key, int offset = 0, int ch = 0)
{
  return {offset, uint8_t(0x80 | ch), uint8_t(key), 0};
}
inline IMidiMsg CC(int cc, int value, int offset = 0, int ch = 0)
{
  return {offset, uint8_t(0xB0 | ch), uint8_t(cc), uint8_t(value)};
}
inline IMidiMsg Bend(int value14, int offset = 0, int ch = 0)
{
  return {offset, uint8_t(0xE0 | ch), uint8_t(value14 & 0x7F), uint8_t((value14 >> 7) & 0x7F)};
}

// A front end in poly mode with a sub-block of 32 samples at 48 kHz and n recording voices.
struct Rig
{
  explicit Rig(int nVoices, VoiceAllocator::EPolyMode mode = VoiceAllocator::kPolyModePoly) : synth(mode, 32)
  {
    for (int i = 0; i < nVoices; i++)
    {
      voices.push_back(std::make_unique<StubVoice>(i, log));
      synth.GetVoiceAllocator().AddVoice(voices.back().get(), 0);
    }
    synth.SetSampleRateAndBlockSize(48000.0, 32);
    log.clear();
  }

  void Send(const IMidiMsg& m) { synth.AddMidiMsgToQueue(m); }
  bool Run(int frames)
  {
    left.assign(frames, 0.0);
    right.assign(frames, 0.0);
    double* outs[2] = {left.data(), right.data()};
    return synth.ProcessBlock(nullptr, outs, 0, 2, frames);
  }
  // Calls of one kind, in order, as "T0 T1 R0".
  std::string Calls(const std::string& kinds = "TR") const
  {
    std::string s;
    for (const Call& c : log)
      if (kinds.find(c.kind) != std::string::npos)
      {
        // Appended piece by piece: GCC 12 at -O3 takes a literal + temporary string for an overlapping copy.
        if (!s.empty()) s += ' ';
        s += c.kind;
        s += std::to_string(c.voice);
      }
    return s;
  }
  std::vector<Call> Of(char kind) const
  {
    std::vector<Call> r;
    for (const Call& c : log)
      if (c.kind == kind) r.push_back(c);
    return r;
  }
  StubVoice& V(int i) { return *voices[i]; }

  std::vector<Call> log;
  std::vector<std::unique_ptr<StubVoice>> voices;
  MidiSynth synth;
  std::vector<double> left, right;
};

} // namespace synthtest
