// Debug print of a voice event.
#include "IPlugin/Extras/Synth/VoiceEvent.h"

#include <ostream>

namespace iplugin
{

std::ostream& operator<<(std::ostream& os, const VoiceInputEvent& e)
{
  const VoiceAddress& a = e.mAddress;
  // The address fields are uint8_t, which a stream writes as characters; the int casts print them
  // as numbers, so kAny shows as 255.
  os << "[z" << int(a.mZone) << " c" << int(a.mChannel) << " k" << int(a.mKey) << " f" << int(a.mFlags) << "]";
  os << "[action:" << e.mAction << " ctl:" << e.mControl << " val:" << e.mValue << " off:" << e.mOffset << "]";
  return os;
}

} // namespace iplugin
