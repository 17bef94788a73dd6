// VoiceAddress and VoiceInputEvent: what the MIDI front end asks of the voices, and which voices it means.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace iplugin
{

// Selects voices. 255 in a field means "any".
struct VoiceAddress
{
  enum EFlags : uint8_t
  {
    kFlagBusyOnly = 1,   // only voices that are busy
    kFlagLatestOnly = 2, // only the most recently triggered of the matches
    kFlagZoneOnly = 4,   // match by zone alone; in a note-off: all notes off
  };
  static constexpr uint8_t kAny = 255;

  uint8_t mZone = 0;    // MPE zone: 0 lower (every voice when MPE is off), 1 upper
  uint8_t mChannel = 0; // MIDI channel 0..15
  uint8_t mKey = kAny;  // MIDI key 0..127
  uint8_t mFlags = 0;
};

enum EVoiceAction : int32_t
{
  kActionNone = 0,
  kActionNoteOn,
  kActionNoteOff,
  kActionPitchBend,
  kActionPressure,
  kActionTimbre,
  kActionSustain,
  kActionController,
  kActionProgramChange,
  kActionSoundOff, // every voice falls silent at once, whatever its release; keys and pedal are forgotten
};

struct VoiceInputEvent
{
  VoiceAddress mAddress;
  int32_t mAction = kActionNone;
  int32_t mControl = 0; // controller or program number
  float mValue = 0.f;   // velocity or controller value 0..1, pitch bend in octaves
  int32_t mOffset = 0;  // sample offset inside the current sub-block
};

static_assert(sizeof(VoiceAddress) == 4 && sizeof(VoiceInputEvent) == 20, "events are packed into the queue");

// Debug print: "[z0 c0 k60 f0][action:1 ctl:0 val:1 off:0]".
std::ostream& operator<<(std::ostream& os, const VoiceInputEvent& e);

} // namespace iplugin
