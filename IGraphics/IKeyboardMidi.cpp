// The computer-keyboard MIDI handler.
#include "IGraphics/IKeyboardMidi.h"

#include <algorithm>

#include "IGraphics/IGEditorDelegate.h"

namespace iplugin::igraphics
{

namespace
{
constexpr int kOctave = 12;
constexpr uint8_t kNoteOn = 0x90;  // channel 1
constexpr uint8_t kNoteOff = 0x80; // channel 1
constexpr uint8_t kVelocity = 127;

// Semitones above the base per letter 'A'..'Z'; -1 for a letter that plays nothing.
constexpr int kNoteOffsets[26] = {
    0,  -1, -1, 4,  3,  5, 7, 9,  -1, 11, 12, 14, -1, // A B C D E F G H I J K L M
    -1, 13, -1, -1, -1, 2, 6, 10, -1, 1,  -1, 8,  -1, // N O P Q R S T U V W X Y Z
};
} // namespace

QwertyMidiState& GetQwertyMidiState()
{
  static QwertyMidiState state;
  return state;
}

KeyHandlerFunc MakeQwertyMidiKeyHandler(IGEditorDelegate& delegate, std::function<void(const IMidiMsg& msg)> func)
{
  return [&delegate, func](const IKeyPress& key, bool isUp)
  {
    QwertyMidiState& state = GetQwertyMidiState();
    const auto send = [&](uint8_t status, int pitch, uint8_t velocity)
    {
      const IMidiMsg msg(0, status, static_cast<uint8_t>(pitch), velocity);
      delegate.SendMidiMsgFromUI(msg);
      if (func) func(msg);
    };

    if (key.VK < 'A' || key.VK > 'Z') return true;
    if (key.VK == 'Z' || key.VK == 'X')
    {
      if (isUp) return true;
      const int step = key.VK == 'Z' ? -kOctave : kOctave;
      state.QwertyBase =
          std::clamp(state.QwertyBase + step, QwertyMidiState::kLowestBase, QwertyMidiState::kHighestBase);
      for (int pitch = 0; pitch < static_cast<int>(state.QwertyHeld.size()); ++pitch)
      {
        if (!state.QwertyHeld[pitch]) continue;
        send(kNoteOff, pitch, 0);
        state.QwertyHeld[pitch] = false;
      }
      return true;
    }
    const int offset = kNoteOffsets[key.VK - 'A'];
    if (offset < 0) return true;
    const int pitch = state.QwertyBase + offset; // at most 96 + 14
    if (!isUp && !state.QwertyHeld[pitch])
    {
      send(kNoteOn, pitch, kVelocity);
      state.QwertyHeld[pitch] = true;
    }
    else if (isUp && state.QwertyHeld[pitch])
    {
      send(kNoteOff, pitch, 0);
      state.QwertyHeld[pitch] = false;
    }
    return true;
  };
}

} // namespace iplugin::igraphics
