// The computer keyboard as a MIDI keyboard: a key handler that plays notes from the letter keys.
#pragma once

#include <array>
#include <functional>

#include "IGraphics/IKeyPress.h"
#include "IPlugin/Core/IMidiMsg.h"

namespace iplugin::igraphics
{

class IGEditorDelegate;

// The middle letter row plays the white keys from the base note (A, S, D, F, G, H, J, K, L), the row above the
// black keys (W, E, T, Y, U, O): semitones 0 to 14. Z and X move the base an octave down or up (within 24..96) on
// key down and release every held note. Each note-on (velocity 127) and note-off (velocity 0), channel 1, goes to
// the delegate's SendMidiMsgFromUI and then to the handler's function. Every key counts as handled, so none
// reaches the platform while the handler is installed.
//
// The base and the held notes are process-wide and shared by every installed handler, so closing and reopening
// the editor keeps the octave and the notes held. Main thread only.
struct QwertyMidiState
{
  static constexpr int kDefaultBase = 48;
  static constexpr int kLowestBase = 24;
  static constexpr int kHighestBase = 96;

  int QwertyBase = kDefaultBase;
  std::array<bool, 128> QwertyHeld{};
};

QwertyMidiState& GetQwertyMidiState();

// A key handler playing through delegate; func (may be empty) gets a copy of every message sent.
KeyHandlerFunc MakeQwertyMidiKeyHandler(IGEditorDelegate& delegate, std::function<void(const IMidiMsg& msg)> func);

} // namespace iplugin::igraphics
