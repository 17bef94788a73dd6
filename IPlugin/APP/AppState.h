// AppState: the standalone host's device settings, as kept in settings.ini.
#pragma once

#include "KIT/KIT_String.h"

#include <cstdint>

namespace iplugin
{

// The values a stream can be opened with; anything outside them read from settings.ini is taken as unset.
constexpr uint32_t kLowestSampleRate = 8000; // Hz
constexpr uint32_t kHighestSampleRate = 384000;
constexpr uint32_t kSmallestBufferFrames = 16;
constexpr uint32_t kLargestBufferFrames = 8192; // the largest size Preferences offers
constexpr uint32_t kDefaultSampleRate = 44100;
constexpr uint32_t kDefaultBufferFrames = 512;

// The driver types as the host numbers them (AppState::mDriverType), named as Preferences lists them; the status line
// names the running one the same way.
inline constexpr const char* kDriverTypeNames[] = {"Auto", "JACK", "PulseAudio", "ALSA"};

// Devices are named by display name; the channel fields are stored and shown, but the stream always uses every
// plug-in channel from device channel 0 and MIDI is not filtered by channel.
struct AppState
{
  KIT_String mAudioInDevice{"Built-in Input"};
  KIT_String mAudioOutDevice{"Built-in Output"};
  KIT_String mMidiInDevice{"off"};  // a port name, "off" or "virtual input"
  KIT_String mMidiOutDevice{"off"}; // a port name, "off" or "virtual output"
  uint32_t mDriverType = 0;         // 0 Auto, 1 JACK, 2 PulseAudio, 3 ALSA
  uint32_t mAudioSampleRate = kDefaultSampleRate;
  uint32_t mBufferFrames = kDefaultBufferFrames;
  uint32_t mMidiInChannel = 0; // 0 = all, 1..16
  uint32_t mMidiOutChannel = 0;
  uint32_t mInputChannelL = 1; // 1-based
  uint32_t mInputChannelR = 2;
  uint32_t mOutputChannelL = 1;
  uint32_t mOutputChannelR = 2;

  bool operator==(const AppState& other) const;
  bool operator!=(const AppState& other) const { return !(*this == other); }
};

} // namespace iplugin
