// MessageBox: the Win32 button sets and answers over the platform's alert prompt.
#include "wemu/wemu-miscdlg.h"
#include "wemu/wemu-objects.h"

#include "platform/Prompts.h"

namespace
{
struct Button
{
  const char* label;
  int id;
};

// Buttons by set and default flag, in the order default, alternate, other; a null label is no button.
struct ButtonSet
{
  Button plain[3];
  Button def2[3];
  Button def3[3];
};

constexpr Button kOk{"OK", IDOK}, kCancel{"Cancel", IDCANCEL}, kAbort{"Abort", IDABORT}, kRetry{"Retry", IDRETRY},
    kIgnore{"Ignore", IDIGNORE}, kYes{"Yes", IDYES}, kNo{"No", IDNO}, kNone{nullptr, 0};

// Indexed by the set number; a flag that does not apply to a set repeats its plain order.
constexpr ButtonSet kSets[6] = {
    {{kOk, kNone, kNone}, {kOk, kNone, kNone}, {kOk, kNone, kNone}},                   // MB_OK
    {{kOk, kCancel, kNone}, {kCancel, kOk, kNone}, {kOk, kCancel, kNone}},             // MB_OKCANCEL
    {{kAbort, kIgnore, kRetry}, {kRetry, kAbort, kIgnore}, {kIgnore, kRetry, kAbort}}, // MB_ABORTRETRYIGNORE
    {{kYes, kCancel, kNo}, {kNo, kYes, kCancel}, {kCancel, kNo, kYes}},                // MB_YESNOCANCEL
    {{kYes, kNo, kNone}, {kNo, kYes, kNone}, {kYes, kNo, kNone}},                      // MB_YESNO
    {{kRetry, kCancel, kNone}, {kCancel, kRetry, kNone}, {kRetry, kCancel, kNone}},    // MB_RETRYCANCEL
};
} // namespace

int MessageBox(HWND hwnd, const char* text, const char* caption, int type)
{
  int set = type & 0xF;
  if (set > MB_RETRYCANCEL) set = MB_OK;
  const bool threeButtons = set == MB_ABORTRETRYIGNORE || set == MB_YESNOCANCEL;
  const Button* order = kSets[set].plain;
  if (threeButtons && (type & MB_DEFBUTTON3))
    order = kSets[set].def3;
  else if (type & MB_DEFBUTTON2)
    order = kSets[set].def2;

  // On screen the default button is the rightmost and the other button the leftmost.
  platform::MessagePrompt prompt;
  prompt.title = caption ? caption : "";
  prompt.text = text ? text : "";
  for (int i = 2; i >= 0; i--)
    if (order[i].label) prompt.buttons.push_back(order[i].label);
  prompt.defaultButton = int(prompt.buttons.size()) - 1;
  // The alert opens over the window it belongs to, the key window when it names none.
  if (WemuWindow* owner = hwnd ? WemuWindowFromHandle(hwnd) : nullptr) prompt.owner = &owner->Platform();

  const int pressed = platform::Prompts().Message(prompt);
  const int count = int(prompt.buttons.size());
  if (pressed == count - 1) return order[0].id;
  if (count >= 2 && pressed == count - 2) return order[1].id;
  return order[2].id; // the other button, an alert left without a button, or 0 when there is no third button
}
