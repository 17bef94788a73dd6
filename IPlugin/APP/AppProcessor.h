// AppProcessor: what the host's audio and MIDI callbacks need of the plug-in.
#pragma once

#include "IPlugin/Core/IMidiMsg.h"

namespace iplugin
{

// The standalone plug-in base answers these; tests give a small plug-in of their own.
class AppProcessor
{
public:
  virtual ~AppProcessor() = default;

  virtual int NInputChannels() const = 0;
  virtual int NOutputChannels() const = 0;
  // Main thread, while no stream runs: the block size and sample rate the next stream uses, then the
  // plug-in's reset.
  virtual void PrepareForStream(int blockSize, double sampleRate) = 0;
  // Audio thread: one block of the prepared size. Either array is null when that direction has no channels.
  virtual void AppProcess(double** inputs, double** outputs, int nFrames) = 0;
  // Device input for the next block; false when the queue is full. Short messages come from the audio thread,
  // placed in the block, system-exclusive ones from the MIDI thread (each queue has that one producer).
  virtual bool PushMidiFromDevice(const IMidiMsg& msg) = 0;
  virtual bool PushSysExFromDevice(const SysExData& sysex) = 0;
};

} // namespace iplugin
