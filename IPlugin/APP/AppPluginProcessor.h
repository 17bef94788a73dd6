// AppPluginProcessor: the host's view of a standalone plug-in (IPluginAPP) through the AppProcessor seam.
#pragma once

#include "IPlugin/APP/AppProcessor.h"
#include "IPlugin/IPluginAPP.h"

namespace iplugin
{

// Not owning: the host keeps the plug-in and deletes it after this adapter's last use.
class AppPluginProcessor final : public AppProcessor
{
public:
  explicit AppPluginProcessor(IPluginAPP& plug) : mPlug(plug) {}

  int NInputChannels() const override { return mPlug.MaxNChannels(kInput); }
  int NOutputChannels() const override { return mPlug.MaxNChannels(kOutput); }
  // Main thread, no stream running: the processor's block size and rate, then the plug-in's reset.
  void PrepareForStream(int blockSize, double sampleRate) override
  {
    mPlug.SetBlockSize(blockSize);
    mPlug.mSampleRate = sampleRate;
    mPlug.OnReset();
  }
  void AppProcess(double** inputs, double** outputs, int nFrames) override
  {
    mPlug.AppProcess(inputs, outputs, nFrames);
  }
  bool PushMidiFromDevice(const IMidiMsg& msg) override { return mPlug.PushMidiFromDevice(msg); }
  bool PushSysExFromDevice(const SysExData& sysex) override { return mPlug.PushSysExFromDevice(sysex); }

private:
  IPluginAPP& mPlug;
};

} // namespace iplugin
