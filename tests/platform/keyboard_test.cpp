// Key symbols of the window system as key roles and typed characters, and the layout look-up under a display.
#include "platform/platform_App.h"
#include "platform/platform_Keyboard.h"
#include "tests/support/DisplayReached.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

using platform::Key;

TEST(KeySymbolTest, RolesAndCharacters)
{
  struct Case
  {
    unsigned keysym;
    Key key;
    char32_t text;
  } cases[] = {
      {GDK_KEY_a, Key::None, U'a'},
      {GDK_KEY_A, Key::None, U'A'},
      {GDK_KEY_exclam, Key::None, U'!'},
      {GDK_KEY_eacute, Key::None, 0xE9},
      {GDK_KEY_Return, Key::None, 13},
      {GDK_KEY_Escape, Key::None, 27},
      {GDK_KEY_Tab, Key::None, 9},
      {GDK_KEY_ISO_Left_Tab, Key::None, platform::kBackTabCharacter},
      {GDK_KEY_dead_acute, Key::None, 0}, // a dead key types nothing on its own
      {GDK_KEY_Shift_L, Key::None, 0},
      {GDK_KEY_Up, Key::Up, 0},
      {GDK_KEY_Help, Key::Insert, 0},
      {GDK_KEY_BackSpace, Key::Backspace, 0},
      {GDK_KEY_KP_Enter, Key::KeypadEnter, 0},
      {GDK_KEY_KP_1, Key(int(Key::Keypad0) + 1), 0},
      {GDK_KEY_KP_End, Key::End, 0}, // keypad 1 with Num Lock off
      {GDK_KEY_KP_Up, Key::Up, 0},
      {GDK_KEY_KP_Delete, Key::Delete, 0},
      {GDK_KEY_KP_Begin, Key(int(Key::Keypad0) + 5), 0}, // keypad 5 with Num Lock off: no other role
      {GDK_KEY_Num_Lock, Key::KeypadClear, 0},
      {GDK_KEY_F1, Key::F1, 0},
      {GDK_KEY_F24, Key::F24, 0},
  };
  for (const Case& c : cases)
  {
    Key key = Key::F24;
    char32_t text = 1;
    platform::DescribeKeySymbol(c.keysym, key, text);
    EXPECT_EQ(int(key), int(c.key)) << std::hex << c.keysym;
    EXPECT_EQ(text, c.text) << std::hex << c.keysym;
  }
}

TEST(KeySymbolTest, LayoutCharacterUnderADisplay)
{
  setenv("NO_AT_BRIDGE", "1", 0);
  ASSERT_TRUE(testsupport::DisplayReached());
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), GDK_KEY_q, &keys,
                                                &count));
  ASSERT_GT(count, 0);
  EXPECT_EQ(platform::LayoutCharacter(keys[0].keycode), U'q');
  g_free(keys);
  EXPECT_EQ(platform::CurrentInputState().left, false);
}
