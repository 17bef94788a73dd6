// The completion of the oscillator navigation menus: switching an oscillator between oscillator, fixed
// frequency, LFO and off, and copying and pasting whole oscillators or the Speed envelope.
#pragma once

class Ardelon4;
namespace iplugin::igraphics
{
class IPopupMenu;
}

// Acts on menu's chosen item for oscillator osc (0..5) or, for osc 6 or more, the Speed envelope. The items are
// recognised by their texts: "Osc", "Fix", "LFO", "Off", "Copy Osc", "Paste Osc", "Copy ADSR + Curves" and
// "Paste ADSR + Curves"; anything else, no choice, a null menu or a null instrument does nothing.
void ApplyNavContextSelection(iplugin::igraphics::IPopupMenu* menu, int osc, Ardelon4* plug);
