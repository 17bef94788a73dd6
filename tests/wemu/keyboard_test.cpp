// Key translation: virtual keys, characters and flags of key events, and the shifted digits of the US layout.
#include "wemu/wemu-kb.h"

#include "platform/platform_App.h"

#include <gtest/gtest.h>

namespace
{
using platform::Key;

// One key event and the translation expected for it. keycode is the raw key number, which shows in
// the result only when the key types nothing.
struct KeyCase
{
  const char* name;
  Key key;
  char32_t text;
  unsigned keycode;
  bool shift, control, alt;
  int expected;
  int expectedFlags;
};

constexpr int V = FVIRTKEY;
// A character can absorb its modifier: Shift+1 arrives as '!' and comes back as that character
// with no flags, while Shift+Tab keeps FSHIFT beside the virtual key. The last row has neither key
// nor text, so its raw code is moved up by 0x400: 50 becomes 1074.
const KeyCase kCases[] = {
    {"Ctrl+Shift+A", Key::None, U'A', 38, true, true, false, 'A', V | FSHIFT | FCONTROL},
    {"a", Key::None, U'a', 38, false, false, false, 'A', V},
    {"Shift+1 types !", Key::None, U'!', 10, true, false, false, '!', 0},
    {"Alt+e acute", Key::None, 0xE9, 26, false, false, true, 0xE9, FALT},
    {"Shift+Tab", Key::None, platform::kBackTabCharacter, 23, true, false, false, VK_TAB, V | FSHIFT},
    {"back tab without Shift", Key::None, platform::kBackTabCharacter, 23, false, false, false, 25, 0},
    {"Return", Key::None, 13, 36, false, false, false, VK_RETURN, V},
    {"Shift+Escape", Key::None, 27, 9, true, false, false, VK_ESCAPE, V | FSHIFT},
    {"space", Key::None, U' ', 65, false, false, false, VK_SPACE, V},
    {"7", Key::None, U'7', 16, false, false, false, '7', V},
    {"keypad 1", Key(int(Key::Keypad0) + 1), U'1', 87, false, false, false, 0x61, V},
    {"keypad Enter", Key::KeypadEnter, 13, 104, false, false, false, VK_RETURN, V | kKeyExtended},
    {"keypad clear", Key::KeypadClear, 0, 77, false, false, false, VK_NUMLOCK, V},
    {"keypad =", Key::KeypadEqual, U'=', 125, false, false, false, 0x6C, V},
    {"Up", Key::Up, 0, 111, false, false, false, VK_UP, V | kKeyExtended},
    {"Shift+End", Key::End, 0, 115, true, false, false, VK_END, V | FSHIFT | kKeyExtended},
    {"forward delete", Key::Delete, 0x7F, 119, false, false, false, VK_DELETE, V | kKeyExtended},
    {"Backspace", Key::Backspace, 8, 22, false, false, false, VK_BACK, V},
    {"F5", Key(int(Key::F1) + 4), 0, 71, false, false, false, 0x74, V},
    {"F20", Key(int(Key::F1) + 19), 0, 198, false, false, false, 0x83, V},
    {"a key that types nothing", Key::None, 0, 50, true, false, false, 50 + 0x400, V | FSHIFT},
};
} // namespace

TEST(KeyTranslationTest, Table)
{
  for (const KeyCase& c : kCases)
  {
    platform::KeyEvent event;
    event.key = c.key;
    event.text = c.text;
    event.keycode = c.keycode;
    event.shift = c.shift;
    event.control = c.control;
    event.alt = c.alt;
    // Starts at a value no row expects, so a call that left the flags unwritten would fail.
    int flags = -1;
    EXPECT_EQ(WEMU_MacKeyToWindowsKey(&event, &flags), c.expected) << c.name;
    EXPECT_EQ(flags, c.expectedFlags) << c.name;
    EXPECT_EQ(WEMU_MacKeyToWindowsKeyEx(&event, nullptr, 0), c.expected) << c.name; // flags may be null
  }
}

TEST(KeyTranslationTest, SuperKeyFlagOnlyWithoutRightClickEmulation)
{
  platform::KeyEvent event;
  event.text = U'k';
  event.super = true;
  int flags = 0;
  // The setting is global to the process. The test depends on its initial value and puts it back
  // at the end for the tests that follow.
  ASSERT_TRUE(IsRightClickEmulateEnabled()); // the initial state
  EXPECT_EQ(WEMU_MacKeyToWindowsKey(&event, &flags), 'K');
  EXPECT_EQ(flags, V);
  WEMU_EnableRightClickEmulate(false);
  WEMU_MacKeyToWindowsKey(&event, &flags);
  EXPECT_EQ(flags, V | FLWIN);
  WEMU_EnableRightClickEmulate(true);
}

TEST(KeyTranslationTest, NoEventGivesNothing)
{
  // Set to -1 so the check shows that the flags are cleared even when there is no event.
  int flags = -1;
  EXPECT_EQ(WEMU_MacKeyToWindowsKey(nullptr, &flags), 0);
  EXPECT_EQ(flags, 0);
  flags = -1;
  EXPECT_EQ(WEMU_MacKeyToWindowsKeyEx(nullptr, &flags, 1), 0); // no key is being handled
  EXPECT_EQ(flags, 0);
  // Without a window system there is no layout to ask: a key that types nothing keeps its code.
  platform::KeyEvent event;
  event.keycode = 48;
  EXPECT_EQ(WEMU_MacKeyToWindowsKeyEx(&event, &flags, 1), 48 + 0x400);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
}

TEST(KeyTranslationTest, ShiftedDigitsOfTheUsLayout)
{
  // Indexed by digit, so '0' gives ')' and '1' gives '!'.
  const char expected[] = ")!@#$%^&*(";
  for (int d = 0; d < 10; d++)
  {
    // The shift is already part of the character, so the new flags must come back as 0.
    int newflags = -1;
    EXPECT_EQ(WEMU_KeyToASCII('0' + d, FVIRTKEY | FSHIFT, &newflags), expected[d]);
    EXPECT_EQ(newflags, 0);
  }
  // Control held, a letter, or no shift are all outside the table. Such calls answer 0 and must
  // leave the caller's flags alone, which the 77 shows.
  int untouched = 77;
  EXPECT_EQ(WEMU_KeyToASCII('1', FVIRTKEY | FSHIFT | FCONTROL, &untouched), 0);
  EXPECT_EQ(WEMU_KeyToASCII('A', FVIRTKEY | FSHIFT, &untouched), 0);
  EXPECT_EQ(WEMU_KeyToASCII('1', FVIRTKEY, &untouched), 0);
  EXPECT_EQ(untouched, 77);
}
