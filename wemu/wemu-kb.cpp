// Key translation into virtual keys and flags, the live key state and the right-click emulation switch.
#include "wemu/wemu-kb.h"

#include "platform/platform_App.h"
#include "platform/platform_Keyboard.h"

namespace
{
// Starts switched on. ModifierFlags and GetAsyncKeyState both consult it, so while it is on the
// Super key shows neither as FLWIN nor as VK_LWIN.
bool s_rightclickemulate = true;

using platform::Key;

struct FixedKey
{
  Key key;
  int vk;
  int extraFlags;
};

// Keys whose virtual key no layout changes; keypad digits and function keys follow from their ranges.
constexpr FixedKey kFixedKeys[] = {
    {Key::Backspace, VK_BACK, 0},
    {Key::KeypadDecimal, VK_DECIMAL, 0},
    {Key::KeypadMultiply, VK_MULTIPLY, 0},
    {Key::KeypadAdd, VK_ADD, 0},
    {Key::KeypadClear, VK_NUMLOCK, 0},
    {Key::KeypadDivide, VK_DIVIDE, 0},
    {Key::KeypadEnter, VK_RETURN, kKeyExtended},
    {Key::KeypadSubtract, VK_SUBTRACT, 0},
    {Key::KeypadEqual, VK_SEPARATOR, 0},
    {Key::Insert, VK_INSERT, kKeyExtended},
    {Key::Home, VK_HOME, kKeyExtended},
    {Key::PageUp, VK_PRIOR, kKeyExtended},
    {Key::Delete, VK_DELETE, kKeyExtended},
    {Key::End, VK_END, kKeyExtended},
    {Key::PageDown, VK_NEXT, kKeyExtended},
    {Key::Left, VK_LEFT, kKeyExtended},
    {Key::Right, VK_RIGHT, kKeyExtended},
    {Key::Down, VK_DOWN, kKeyExtended},
    {Key::Up, VK_UP, kKeyExtended},
};

// Relies on the keypad digits and F1 to F24 being consecutive in Key: Keypad3 gives 0x60 + 3 =
// 0x63, F5 gives 0x70 + 4 = 0x74. On false, vk is left as the caller set it and extraFlags is 0.
bool FixedVirtualKey(Key key, int& vk, int& extraFlags)
{
  extraFlags = 0;
  if (key >= Key::Keypad0 && key <= Key::Keypad9)
  {
    vk = VK_NUMPAD0 + (int(key) - int(Key::Keypad0));
    return true;
  }
  if (key >= Key::F1 && key <= Key::F24)
  {
    vk = VK_F1 + (int(key) - int(Key::F1));
    return true;
  }
  for (const FixedKey& fixed : kFixedKeys)
    if (fixed.key == key)
    {
      vk = fixed.vk;
      extraFlags = fixed.extraFlags;
      return true;
    }
  return false;
}

int ModifierFlags(bool shift, bool control, bool alt, bool super)
{
  int flags = 0;
  if (control) flags |= FCONTROL;
  if (shift) flags |= FSHIFT;
  if (alt) flags |= FALT;
  if (super && !s_rightclickemulate) flags |= FLWIN;
  return flags;
}
} // namespace

int WEMU_MacKeyToWindowsKey(const platform::KeyEvent* event, int* flags)
{
  if (!event)
  {
    if (flags) *flags = 0;
    return 0;
  }
  return WEMU_MacKeyToWindowsKeyEx(event, flags, 0);
}

// The first source that answers wins: a fixed key, then the typed text, then in mode 1 the
// layout's character, and last the raw key code.
int WEMU_MacKeyToWindowsKeyEx(const platform::KeyEvent* event, int* flagsOut, int mode)
{
  if (!event) event = platform::CurrentKeyEvent();
  if (!event)
  {
    if (flagsOut) *flagsOut = 0;
    return 0;
  }
  int flags = ModifierFlags(event->shift, event->control, event->alt, event->super);
  int result = 0, extra = 0;
  bool character = false;
  if (FixedVirtualKey(event->key, result, extra))
    flags |= FVIRTKEY | extra;
  else if (char32_t c = event->text)
  {
    // Both letter cases become one key, 'a' (0x61) to 'A' (0x41); Shift survives only in the
    // flags.
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c == platform::kBackTabCharacter && event->shift) c = VK_TAB;
    result = int(c);
    // These characters share their number with their virtual key. Others would collide: '!' is
    // 0x21, the number of VK_PRIOR, and only the missing FVIRTKEY tells the two apart.
    character =
        !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == 9 || c == 10 || c == 13 || c == 27 || c == 32);
  }
  else if (char32_t layout = mode == 1 ? platform::LayoutCharacter(event->keycode) : 0)
  {
    result = int(layout);
    character = true;
  }
  else
  {
    // The offset keeps raw key codes clear of the virtual keys: code 0x20 becomes 0x420, not
    // VK_SPACE.
    result = int(event->keycode) + 0x400;
    flags |= FVIRTKEY;
  }
  if (character)
    flags &= ~(FVIRTKEY | FSHIFT); // the character already carries the shift
  else
    flags |= FVIRTKEY;
  if (flagsOut) *flagsOut = flags;
  return result;
}

int WEMU_KeyToASCII(int key, int flags, int* newflags)
{
  static constexpr char kShiftedDigits[] = {')', '!', '@', '#', '$', '%', '^', '&', '*', '('};
  // The comparison is exact, so a further Control or Alt flag also answers 0, and newflags is then
  // left unwritten. Key '2' picks index 2, '@'.
  if (flags != (FVIRTKEY | FSHIFT) || key < '0' || key > '9') return 0;
  if (newflags) *newflags = 0;
  return kShiftedDigits[key - '0'];
}

uint16_t GetAsyncKeyState(int vk)
{
  // One snapshot serves the whole call. Keys without a case below, letters included, answer 0 even
  // while held.
  const platform::InputState state = platform::CurrentInputState();
  bool down = false;
  switch (vk)
  {
  case VK_LBUTTON:
    down = state.left;
    break;
  case VK_RBUTTON:
    down = state.right;
    break;
  case VK_MBUTTON:
    down = state.middle;
    break;
  case VK_SHIFT:
    down = state.shift;
    break;
  case VK_CONTROL:
    down = state.control;
    break;
  case VK_MENU:
    down = state.alt;
    break;
  case VK_LWIN:
    down = state.super && !s_rightclickemulate;
    break;
  default:
    break;
  }
  return down ? 0x8000 : 0;
}

void WEMU_EnableRightClickEmulate(bool on)
{
  s_rightclickemulate = on;
}

bool IsRightClickEmulateEnabled()
{
  return s_rightclickemulate;
}
