// The preferences dialog resource: 334 x 463 points, controls in dialog units scaled by 1.5, then fitted to the
// desktop's text.
#include "IPlugin/APP/AppPrefsResource.h"

#include "platform/platform_Screen.h"
#include "wemu/wemu-controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    {"__WEMU_LABEL", -1, 0, "", kIdBufferSizeNote, 135, 52, 78, 8, 0},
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

// Scales the dialog and every control's frame, keeping their places relative to each other.
void ScaleDialog(HWND view, double across, double down)
{
  WemuView* dialog = WemuViewFromHandle(view);
  if (!dialog || (across <= 1.0 && down <= 1.0)) return;
  for (WemuView* child : dialog->Subviews())
    if (auto* control = dynamic_cast<WemuControl*>(child))
    {
      platform::Rect frame = control->Frame();
      frame.w = std::ceil(frame.w * across);
      frame.x = std::floor(frame.x * across + 0.5);
      frame.h = std::ceil(frame.h * down);
      frame.y = std::floor(frame.y * down + 0.5);
      control->Place(frame);
    }
  RECT client{};
  GetClientRect(view, &client);
  SetWindowPos(view, nullptr, 0, 0, int(std::ceil((client.right - client.left) * across)),
               int(std::ceil(std::abs(client.bottom - client.top) * down)), SWP_NOMOVE | SWP_NOZORDER);
}

// How much taller the dialog is drawn for the desktop's text: as much as the text, unless the dialog would then
// reach past the bottom of the screen's work area (large text on a laptop or netbook screen hid OK and Cancel
// there). It then grows only as far as the work area allows, and its text is drawn smaller by as much, so each
// label still stands above its box.
double FitDownToScreen(HWND view)
{
  WemuView* dialog = WemuViewFromHandle(view);
  double down = platform::TextScale();
  RECT client{};
  GetClientRect(view, &client);
  const double height = std::abs(client.bottom - client.top);
  if (!dialog || height <= 0) return down;
  const double room = WemuDialogRoom(dialog->Window()).h;
  // Never below the records' own size: a screen lower than that is left to the placement, which keeps the top.
  const double fit = std::max(1.0, room / height);
  if (fit >= down) return down;
  for (WemuView* child : dialog->Subviews())
    if (auto* control = dynamic_cast<WemuControl*>(child)) control->Control().ScaleText(fit / down);
  return fit;
}

// The records' widths assume a narrow system font; where the font in use draws a label wider than its record
// allows, the labels would run into their neighbours. The whole dialog is then widened by the largest such
// factor, every control keeping its place relative to the others, so that each label has room for its text.
// Where the desktop draws text larger (large text, a fractional scale), the dialog grows downward by as much, so
// that each label still stands above its box instead of running into it.
void FitToLabelText(HWND view)
{
  WemuView* dialog = WemuViewFromHandle(view);
  if (!dialog) return;
  const double down = FitDownToScreen(view);
  double across = 1.0;
  for (WemuView* child : dialog->Subviews())
  {
    auto* label = dynamic_cast<Wemu_vArdelon4_textfield*>(child);
    if (!label || label->Frame().w <= 0) continue;
    double w = 0, h = 0;
    label->Control().FittingSize(w, h);
    across = std::max(across, w / label->Frame().w);
  }
  ScaleDialog(view, across, down);
}

void WEMU__dlg_cf__IDD_DIALOG_PREF(HWND view, int flags)
{
  WEMU_MakeSetCurParms(1.5f, 1.5f, 0, 0, view, false, !(flags & WEMU_DLGFLAG_NOAUTOSIZE));
  WEMU_GenerateDialogFromList(&kRecords[1], kPrefsControlCount);
  FitToLabelText(view);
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
