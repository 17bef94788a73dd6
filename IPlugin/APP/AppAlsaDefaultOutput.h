// ALSA's "default" device played through alsa-lib on a thread of our own, for a machine whose default the audio
// library does not list: without a sound card, a default made of plug-ins (a sound server's, a file, a route in
// ~/.asoundrc) has no control device beside it, and the library lists only devices it finds through one.
//
// Main thread: Probe, Open, Start, Abort and Close. The output thread calls the stream's callback for each period
// (non-interleaved doubles, as the library's streams give them) and writes what it left to the device; it stops on
// Abort, or by itself once the device takes no more samples (Failed then answers true).
#pragma once

#include "IPlugin/APP/AppDrivers.h"

#include <memory>

namespace iplugin
{

class AlsaDefaultOutput
{
public:
  static constexpr const char* kDeviceName = "default";

  // The default device as a listing shows it: output channels and rates; false when it does not open for playback.
  static bool Probe(AudioDeviceInfo& info);

  AlsaDefaultOutput();
  ~AlsaDefaultOutput(); // closes the stream, stopping it first
  AlsaDefaultOutput(const AlsaDefaultOutput&) = delete;
  AlsaDefaultOutput& operator=(const AlsaDefaultOutput&) = delete;

  // bufferFrames goes in as the period asked for and comes back as the one the device granted; periods is how many
  // the device queues. False (nothing open) when the device refuses the channels or the exact rate.
  bool Open(unsigned nOutputs, unsigned sampleRate, unsigned& bufferFrames, unsigned periods,
            AudioDriverCallback callback, void* user);
  bool Start();
  void Abort();
  void Close();
  bool IsOpen() const;
  bool IsRunning() const;
  bool Failed() const;

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace iplugin
