// Keys, characters and the live keyboard and mouse-button state, from the window system's keymap.
//
// A key event (platform_App.h) carries the key's fixed role, when it has one that no keyboard layout changes
// (arrows, function keys, the keypad...), and the character it types with the layout's shift level applied.
// Main thread.
#pragma once

namespace platform
{

// Keys whose meaning does not depend on the keyboard layout. Keypad digits, F1..F24 are contiguous. With Num Lock
// off the keypad's digit keys are the navigation keys they are marked with (its 5 stays keypad 5).
enum class Key : int
{
  None,
  Backspace,
  Delete, // forward delete
  Insert, // also Help
  Home,
  End,
  PageUp,
  PageDown,
  Left,
  Right,
  Up,
  Down,
  KeypadEnter,
  KeypadDecimal,
  KeypadMultiply,
  KeypadAdd,
  KeypadSubtract,
  KeypadDivide,
  KeypadEqual,
  KeypadClear, // Clear or Num Lock
  Keypad0,
  Keypad9 = Keypad0 + 9,
  F1,
  F24 = F1 + 23,
};

// Characters of keys that type control codes: Tab 9, Return 13, Escape 27, and Shift+Tab, which types the back-tab
// character 25.
constexpr char32_t kBackTabCharacter = 25;

// The fixed role and the typed character (0 when it types none) of a window-system key symbol.
void DescribeKeySymbol(unsigned keysym, Key& key, char32_t& text);

// The character the current keyboard layout gives for a hardware key code with no modifiers; for a dead key its
// accent. 0 when there is none or no display.
char32_t LayoutCharacter(unsigned keycode);

// The mouse buttons and modifier keys held right now, across all input devices. All false without a display.
struct InputState
{
  bool left = false, right = false, middle = false;
  bool shift = false, control = false, alt = false, super = false;
};
InputState CurrentInputState();

} // namespace platform
