// Key roles and characters from GDK key symbols, layout look-up through the GDK keymap, and the live input state.
#include "platform/platform_Keyboard.h"
#include "platform/platform_App.h"

#include <gtk/gtk.h>

namespace platform
{

namespace
{
struct SymbolRole
{
  unsigned keysym;
  Key key;
};

// Keypad symbols come in two forms. With Num Lock on the keypad types digits and keeps its keypad role; with it off
// its keys are arrows and page keys and act as those do (a user steps a list with the keypad's 8 and 2 as with the
// arrows). Its 5 (Begin) and Enter have no such other role.
constexpr SymbolRole kRoles[] = {
    {GDK_KEY_BackSpace, Key::Backspace},
    {GDK_KEY_Delete, Key::Delete},
    {GDK_KEY_Insert, Key::Insert},
    {GDK_KEY_Help, Key::Insert},
    {GDK_KEY_Home, Key::Home},
    {GDK_KEY_End, Key::End},
    {GDK_KEY_Page_Up, Key::PageUp},
    {GDK_KEY_Page_Down, Key::PageDown},
    {GDK_KEY_Left, Key::Left},
    {GDK_KEY_Right, Key::Right},
    {GDK_KEY_Up, Key::Up},
    {GDK_KEY_Down, Key::Down},
    {GDK_KEY_KP_Enter, Key::KeypadEnter},
    {GDK_KEY_KP_Decimal, Key::KeypadDecimal},
    {GDK_KEY_KP_Separator, Key::KeypadDecimal},
    {GDK_KEY_KP_Multiply, Key::KeypadMultiply},
    {GDK_KEY_KP_Add, Key::KeypadAdd},
    {GDK_KEY_KP_Subtract, Key::KeypadSubtract},
    {GDK_KEY_KP_Divide, Key::KeypadDivide},
    {GDK_KEY_KP_Equal, Key::KeypadEqual},
    {GDK_KEY_Clear, Key::KeypadClear},
    {GDK_KEY_Num_Lock, Key::KeypadClear},
    {GDK_KEY_KP_Begin, Key(int(Key::Keypad0) + 5)},
    {GDK_KEY_KP_Insert, Key::Insert},
    {GDK_KEY_KP_Delete, Key::Delete},
    {GDK_KEY_KP_End, Key::End},
    {GDK_KEY_KP_Down, Key::Down},
    {GDK_KEY_KP_Page_Down, Key::PageDown},
    {GDK_KEY_KP_Left, Key::Left},
    {GDK_KEY_KP_Right, Key::Right},
    {GDK_KEY_KP_Home, Key::Home},
    {GDK_KEY_KP_Up, Key::Up},
    {GDK_KEY_KP_Page_Up, Key::PageUp},
};

// The accent a dead key stands for, typed on its own (as after the dead key and Space).
struct DeadAccent
{
  unsigned keysym;
  char32_t accent;
};
constexpr DeadAccent kDeadAccents[] = {
    {GDK_KEY_dead_grave, U'`'},        {GDK_KEY_dead_acute, 0xB4},     {GDK_KEY_dead_circumflex, U'^'},
    {GDK_KEY_dead_tilde, U'~'},        {GDK_KEY_dead_macron, 0xAF},    {GDK_KEY_dead_breve, 0x2D8},
    {GDK_KEY_dead_abovedot, 0x2D9},    {GDK_KEY_dead_diaeresis, 0xA8}, {GDK_KEY_dead_abovering, 0x2DA},
    {GDK_KEY_dead_doubleacute, 0x2DD}, {GDK_KEY_dead_caron, 0x2C7},    {GDK_KEY_dead_cedilla, 0xB8},
    {GDK_KEY_dead_ogonek, 0x2DB},
};

bool IsDeadKey(unsigned keysym)
{
  return keysym >= GDK_KEY_dead_grave && keysym <= 0xfe8f;
}
} // namespace

void DescribeKeySymbol(unsigned keysym, Key& key, char32_t& text)
{
  key = Key::None;
  text = 0;
  if (keysym >= GDK_KEY_F1 && keysym <= GDK_KEY_F24)
  {
    key = Key(int(Key::F1) + int(keysym - GDK_KEY_F1));
    return;
  }
  if (keysym >= GDK_KEY_KP_0 && keysym <= GDK_KEY_KP_9)
  {
    key = Key(int(Key::Keypad0) + int(keysym - GDK_KEY_KP_0));
    return;
  }
  for (const SymbolRole& role : kRoles)
    if (role.keysym == keysym)
    {
      key = role.key;
      return;
    }
  switch (keysym)
  {
  case GDK_KEY_Tab:
  case GDK_KEY_KP_Tab:
    text = 9;
    return;
  case GDK_KEY_ISO_Left_Tab:
    text = kBackTabCharacter;
    return;
  case GDK_KEY_Linefeed:
    text = 10;
    return;
  case GDK_KEY_Return:
    text = 13;
    return;
  case GDK_KEY_Escape:
    text = 27;
    return;
  case GDK_KEY_KP_Space:
    text = 32;
    return;
  default:
    break;
  }
  if (!IsDeadKey(keysym)) text = gdk_keyval_to_unicode(keysym);
}

char32_t LayoutCharacter(unsigned keycode)
{
  if (!ApplicationStarted()) return 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  guint keysym = 0;
  if (!keymap ||
      !gdk_keymap_translate_keyboard_state(keymap, keycode, GdkModifierType(0), 0, &keysym, nullptr, nullptr, nullptr))
    return 0;
  for (const DeadAccent& dead : kDeadAccents)
    if (dead.keysym == keysym) return dead.accent;
  if (IsDeadKey(keysym)) return 0;
  return gdk_keyval_to_unicode(keysym);
}

InputState CurrentInputState()
{
  InputState state;
  if (!ApplicationStarted()) return state;
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return state;
  // The core pointer reports the held buttons together with the modifiers of every keyboard.
  GdkModifierType mask = GdkModifierType(0);
  gdk_device_get_state(pointer, gdk_screen_get_root_window(gdk_screen_get_default()), nullptr, &mask);
  state.left = mask & GDK_BUTTON1_MASK;
  state.middle = mask & GDK_BUTTON2_MASK;
  state.right = mask & GDK_BUTTON3_MASK;
  state.shift = mask & GDK_SHIFT_MASK;
  state.control = mask & GDK_CONTROL_MASK;
  state.alt = mask & GDK_MOD1_MASK;
  state.super = mask & (GDK_SUPER_MASK | GDK_MOD4_MASK);
  return state;
}

} // namespace platform
