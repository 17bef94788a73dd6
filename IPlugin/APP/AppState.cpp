// Comparisons of the host's settings records.
#include "IPlugin/APP/AppState.h"

#include <cstring>

namespace iplugin
{

namespace
{
// Equality of two settings records, field by field, with device names compared by their characters
// through one helper.
bool SameText(const KIT_String& a, const KIT_String& b)
{
  // Byte for byte, so case counts: "off" and "Off" differ.
  return strcmp(a.Get(), b.Get()) == 0;
}
} // namespace

// A field added to AppState must be compared here too, or both == and != miss a change in it.
bool AppState::operator==(const AppState& o) const
{
  return SameText(mAudioInDevice, o.mAudioInDevice) && SameText(mAudioOutDevice, o.mAudioOutDevice) &&
         SameText(mMidiInDevice, o.mMidiInDevice) && SameText(mMidiOutDevice, o.mMidiOutDevice) &&
         mDriverType == o.mDriverType && mAudioSampleRate == o.mAudioSampleRate && mBufferFrames == o.mBufferFrames &&
         mMidiInChannel == o.mMidiInChannel && mMidiOutChannel == o.mMidiOutChannel &&
         mInputChannelL == o.mInputChannelL && mInputChannelR == o.mInputChannelR &&
         mOutputChannelL == o.mOutputChannelL && mOutputChannelR == o.mOutputChannelR;
}

} // namespace iplugin
