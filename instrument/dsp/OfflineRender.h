// OfflineRender: MIDI in, samples out, with no device: builds the engine and drives it as the instrument does.
#pragma once

#include "IPlugin/Core/IMidiMsg.h"
#include "KIT/KIT_FlushDenormals.h"
#include "instrument/dsp/Ardelon4DSP.h"
#include "instrument/dsp/StructuralRequests.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// Usage (tests, benchmarks, offline tools):
//
//   OfflineRender<MyVoice> r(32);
//   r.Reset(48000.0, 64);                 // rate and host block size
//   r.State().mSoftClip = 0.5; r.Touch(); // set the snapshot as the parameter dispatch would
//   r.NoteOn(10, 69, 100);                // MIDI with a sample offset inside the coming block
//   std::vector<double> l, rr;
//   r.Render(100, l, rr);                 // 100 blocks appended to l and rr
//
// What it does on the instrument's behalf: note and controller messages go to the engine's MIDI front end
// with their offsets scaled to the oversampled rate, notes start and release resonator taps, controllers
// land in the snapshot's table. Structural requests (oversampling mode, voice count) are taken by the next
// block, which resets the engine and is silent; MIDI queued while a request is pending is dropped. Requests and
// the hand-over to the front end are the instrument's own (StructuralRequests.h); only the note and controller
// bookkeeping is simpler (equal temperament from A4 = 440 Hz, no velocity shaping). The curve tables follow the
// snapshot's "Spd Power" as the dispatch builds them: a block that finds the power changed builds them first.
//
// Blocks render with denormals flushed to zero, as in the host. One thread: everything here runs on the
// caller's thread.
template <typename TVoice> class OfflineRender
{
public:
  using Engine = Ardelon4DSP<double, TVoice>;

  explicit OfflineRender(int nVoices = 32) : mEngine(nVoices) {}

  void Reset(double sampleRate, int blockSize)
  {
    mSampleRate = sampleRate;
    mBlockSize = blockSize;
    mEngine.Reset(sampleRate, blockSize);
    mEngine.HardResetAllVoices();
  }

  Engine& GetEngine() { return mEngine; }
  Ardelon4MatrixState& State() { return mEngine.mState; }
  // Marks a parameter change, so the glided master values move toward the snapshot.
  void Touch() { mEngine.mState.mParamChangeCount.fetch_add(1); }

  // Structural requests, taken by the next block (mode 0..4; voice count choice 0..4 = 1..16, else 32).
  void RequestOversampleMode(int mode) { mPendingMode.store(mode); }
  void RequestVoiceCount(int choice) { mPendingVoices.store(choice); }
  bool RequestPending() const { return StructuralRequestPending(mPendingMode, mPendingVoices); }

  // Queues a message for the coming block (offset in host frames); false when it was dropped.
  bool QueueMidi(iplugin::IMidiMsg msg)
  {
    if (RequestPending()) return false;
    const int status = msg.mStatus & 0xF0;
    if (status == 0x90 && msg.mData2 > 0)
      mEngine.mResonator.NoteOn(msg.mData1, 440.0 * std::pow(2.0, (msg.mData1 - 69) / 12.0), msg.mData2 / 127.0);
    else if (status == 0x80 || status == 0x90)
      mEngine.mResonator.NoteOff(msg.mData1);
    else if (status == 0xB0)
      mEngine.mState.mCC[msg.mData1 & 0x7F] = msg.mData2 / 127.0;
    else if (status == 0xD0)
      mEngine.mState.mCC[128] = msg.mData1 / 127.0;
    HandMidiToEngine(mEngine, msg);
    return true;
  }

  bool NoteOn(int offset, int note, int velocity) { return QueueMidi(Msg(offset, 0x90, note, velocity)); }
  bool NoteOff(int offset, int note) { return QueueMidi(Msg(offset, 0x80, note, 0)); }

  // Renders one block of frames (at most the Reset block size) into l and r; true when the engine ran,
  // false for the silent block that applies a structural request.
  bool RenderBlock(double* l, double* r, int frames)
  {
    const KIT_FlushDenormals flushDenormals; // as the host renders
    double* outs[2] = {l, r};
    if (TakeStructuralRequests(mEngine, mPendingMode, mPendingVoices))
    {
      Reset(mSampleRate, mBlockSize);
      SilenceBlock(outs, frames);
      return false;
    }
    FollowSpeedPower();
    mEngine.ProcessBlock(nullptr, outs, 2, frames);
    return true;
  }

  // Appends nBlocks blocks of the Reset block size to l and r.
  void Render(int nBlocks, std::vector<double>& l, std::vector<double>& r)
  {
    for (int b = 0; b < nBlocks; ++b)
    {
      const size_t at = l.size();
      l.resize(at + mBlockSize);
      r.resize(at + mBlockSize);
      RenderBlock(l.data() + at, r.data() + at, mBlockSize);
    }
  }

  // A MIDI message at offset (host frames) from its status byte and two data bytes.
  static iplugin::IMidiMsg Msg(int offset, int status, int d1, int d2)
  {
    iplugin::IMidiMsg m;
    m.mOffset = offset;
    m.mStatus = static_cast<uint8_t>(status);
    m.mData1 = static_cast<uint8_t>(d1);
    m.mData2 = static_cast<uint8_t>(d2);
    return m;
  }

private:
  void FollowSpeedPower()
  {
    Ardelon4MatrixState& s = mEngine.mState;
    if (!CurveTablesWanted(s.mSpeedPower, mCurveTables->power)) return;
    BuildCurveTables(*mCurveTables, s.mSpeedPower);
    UseCurveTables(s, *mCurveTables);
  }

  Engine mEngine;
  std::unique_ptr<CurveTables> mCurveTables = std::make_unique<CurveTables>();
  double mSampleRate = 44100.0;
  int mBlockSize = 64;
  std::atomic<int32_t> mPendingMode{-1};
  std::atomic<int32_t> mPendingVoices{-1};
};
