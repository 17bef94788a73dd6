// The preferences dialog resource: 334 x 463 points, controls in dialog units scaled by 1.5.
#include "IPlugin/APP/AppPrefsResource.h"

#include "wemu/wemu-controls.h"

namespace iplugin
{

namespace
{
constexpr int kDropDownList = CBS_DROPDOWNLIST;

#define A4_BUTTON(def, caption, id, x, y, w, h)                                                                        \
  {                                                                                                                    \
    "__WEMU_BUTTON", def, 0, caption, id, x, y, w, h, 0                                                                \
  }
#define A4_COMBO(id, x, y, w, h)                                                                                       \
  {                                                                                                                    \
    "__WEMU_COMBO", 0, 0, "", id, x, y, w, h, kDropDownList                                                            \
  }
#define A4_LABEL(caption, x, y, w, h)                                                                                  \
  {                                                                                                                    \
    "__WEMU_LABEL", -1, 0, caption, 0, x, y, w, h, 0                                                                   \
  }
#define A4_GROUP(caption, x, y, w, h)                                                                                  \
  {                                                                                                                    \
    "__WEMU_GROUP", 0, 0, caption, 0, x, y, w, h, 0                                                                    \
  }

// The list starts with an empty record, as stored resource lists do.
const WEMU_DialogItemRecord kRecords[1 + kPrefsControlCount] = {
    {},
    A4_BUTTON(1, "OK", IDOK, 110, 285, 50, 14),
    A4_BUTTON(0, "Apply", kIdApply, 54, 285, 50, 14),
    A4_BUTTON(0, "Cancel", IDCANCEL, 166, 285, 50, 14),
    A4_COMBO(kIdDriver, 20, 35, 100, 100),
    A4_LABEL("Driver Type", 22, 25, 38, 8),
    A4_COMBO(kIdAudioIn, 20, 65, 100, 200),
    A4_LABEL("Input Device", 20, 55, 42, 8),
    A4_COMBO(kIdAudioOut, 20, 95, 100, 200),
    A4_LABEL("Output Device", 20, 85, 47, 8),
    A4_COMBO(kIdBufferSize, 135, 35, 65, 100),
    A4_LABEL("Buffer Size", 137, 25, 46, 8),
    A4_COMBO(kIdSampleRate, 135, 95, 65, 200),
    A4_LABEL("Sampling Rate", 135, 85, 47, 8),
    A4_GROUP("Audio Device Settings", 5, 10, 210, 170),
    A4_BUTTON(0, "Config...", kIdAudioSetup, 135, 155, 65, 14),
    A4_COMBO(kIdIn1, 20, 125, 40, 200),
    A4_LABEL("Input 1 (L)", 20, 115, 33, 8),
    A4_COMBO(kIdIn2, 65, 126, 40, 200),
    A4_LABEL("Input 2 (R)", 65, 115, 34, 8),
    A4_COMBO(kIdOut1, 20, 155, 40, 200),
    A4_LABEL("Output 1 (L)", 20, 145, 38, 8),
    A4_COMBO(kIdOut2, 65, 155, 40, 200),
    A4_LABEL("Output 2 (R)", 65, 145, 40, 8),
    A4_GROUP("MIDI Device Settings", 5, 190, 210, 85),
    A4_COMBO(kIdMidiOut, 15, 250, 100, 200),
    A4_LABEL("Output Device", 15, 240, 47, 8),
    A4_COMBO(kIdMidiIn, 15, 220, 100, 200),
    A4_LABEL("Input Device", 15, 210, 42, 8),
    A4_LABEL("Input Channel", 125, 210, 45, 8),
    A4_COMBO(kIdMidiInChannel, 125, 220, 50, 200),
    A4_LABEL("Output Channel", 125, 240, 50, 8),
    A4_COMBO(kIdMidiOutChannel, 125, 250, 50, 200),
};

void WEMU__dlg_cf__IDD_DIALOG_PREF(HWND view, int flags)
{
  WEMU_MakeSetCurParms(1.5f, 1.5f, 0, 0, view, false, !(flags & WEMU_DLGFLAG_NOAUTOSIZE));
  WEMU_GenerateDialogFromList(&kRecords[1], kPrefsControlCount);
}

WEMU_DialogResourceIndex sPrefsDialog{MAKEINTRESOURCE(kPrefsDialogId),
                                      "Preferences",
                                      WEMU_DLGFLAG_NOAUTOSIZE | WEMU_DLGFLAG_FLIPPED,
                                      WEMU__dlg_cf__IDD_DIALOG_PREF,
                                      334,
                                      463,
                                      nullptr};
} // namespace

WEMU_DialogResourceIndex* PreferencesDialogResource()
{
  return &sPrefsDialog;
}

const WEMU_DialogItemRecord* PreferencesDialogControls()
{
  return &kRecords[1];
}

} // namespace iplugin
