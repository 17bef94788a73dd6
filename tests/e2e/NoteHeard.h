// Whether the application's stream plays: a note sent to its virtual MIDI input, listened for at its outputs.
#pragma once

#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/RecordingChecks.h"

#include <RtMidi.h>

#include <vector>

namespace e2e
{

constexpr const char* kStreamClient = "Ardelon4";              // the JACK client the application's stream makes
constexpr const char* kListenerName = "ardelon4-e2e-listener"; // the test's client that listens to it

// Plays middle C for 0.4 s; true when the listener heard it. The listener connects to the stream's outputs again
// first, as a re-opened stream has new ones.
inline bool HearsANote(JackRecorder& listener, checks::AppKeys& keys)
{
  using namespace checks;
  if (!PollFor(2, [&] { return listener.ListenTo(kStreamClient) == 2; })) return false;
  std::vector<unsigned char> on{0x90, 60, 100}, off{0x80, 60, 0};
  const size_t start = listener.Frames();
  keys.Send(on);
  const bool played = PollFor(
      5, [&] { return listener.Frames() >= start + 19200; }, 0.005);
  keys.Send(off);
  if (!played) return false;
  const std::vector<double> left = Widened(listener.Channel(0));
  return Rms(left, start + 9600, start + 19200) > 0.01;
}

} // namespace e2e
