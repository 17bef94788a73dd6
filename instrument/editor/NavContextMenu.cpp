// The oscillator navigation menus' choices, applied to the instrument.
#include "instrument/editor/NavContextMenu.h"

#include <cstring>

#include "IGraphics/IPopupMenu.h"
#include "instrument/Ardelon4.h"

using iplugin::igraphics::IPopupMenu;

namespace
{

bool Is(const char* text, const char* expected)
{
  return std::strcmp(text, expected) == 0;
}

bool ParamOn(const Ardelon4& plug, int idx)
{
  // A parameter the instrument does not return counts as off.
  const iplugin::IParam* p = plug.GetParam(idx);
  return p && p->Value() >= 0.5;
}

} // namespace

void ApplyNavContextSelection(IPopupMenu* menu, int osc, Ardelon4* plug)
{
  if (!menu || !plug || osc < 0) return;
  const IPopupMenu::Item* item = menu->GetChosenItem();
  if (!item) return;
  // An item without text becomes "", which matches no name below, so strcmp is not handed a null
  // pointer.
  const char* text = item->GetText() ? item->GetText() : "";

  // The Speed button passes 6 here; returning inside this branch keeps such an index out of
  // OscParam and the per-oscillator calls below.
  if (osc >= Ardelon4::kNumOscs)
  {
    if (Is(text, "Copy ADSR + Curves"))
      plug->CopyMasterToClipboard();
    else if (Is(text, "Paste ADSR + Curves"))
      plug->PasteMasterFromClipboard();
    return;
  }

  const bool lfo = ParamOn(*plug, OscParam(osc, kOscIsLFO));
  const bool fixed = ParamOn(*plug, OscParam(osc, kOscFixed));
  if (Is(text, "Osc") || Is(text, "Fix") || Is(text, "LFO"))
  {
    // Choosing a mode always brings the oscillator back: a muted strip would leave it silent.
    plug->SetOscStripMute(osc, false);
    // "Osc" matches neither test, so both flags go in false; "LFO" sets the first, "Fix" the
    // second.
    plug->SetOscMode(osc, true, Is(text, "LFO"), Is(text, "Fix"));
  }
  else if (Is(text, "Off"))
  {
    plug->SetOscStripMute(osc, false);
    // Passes back the two flags read above, so an LFO switched off keeps its LFO setting.
    plug->SetOscMode(osc, false, lfo, fixed);
  }
  else if (Is(text, "Copy Osc"))
    plug->CopyOscToClipboard(osc);
  else if (Is(text, "Paste Osc"))
    plug->PasteOscFromClipboard(osc);
}
