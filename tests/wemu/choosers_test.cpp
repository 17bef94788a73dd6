// File, folder, colour and font choosers answered by the test responder: what they ask and what they deliver.
#include "wemu/wemu-miscdlg.h"

#include "platform/Prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Filter lists are runs of NUL-terminated strings; a string literal adds the final empty one.
const char kTextOrAll[] = "Text\0*.txt\0All files\0*.*\0";
// The AIFF entry lists two patterns split by a semicolon. Its first, "aif", is the extension added
// when that type is chosen. The embedded NULs are part of the list, so it must be passed as a
// pointer to the array and not through a string that stops at the first NUL.
const char kSounds[] = "WAV\0*.wav\0AIFF\0*.aif;*.aiff\0All files\0*.*\0";

// An answer with one path. A type of -1 means that the user picked none; otherwise it is an index
// into the types the prompt offered. An empty path is still passed on as an answer.
platform::FileAnswer Choose(std::string path, int type = -1)
{
  return platform::FileAnswer{{std::move(path)}, type};
}

std::string Save(platform::TestPromptResponder& responder, const char* filters, const char* initialFile,
                 const std::string& chosen, int chosenType = -1)
{
  // The answer refers to this call's arguments, so it serves only while Save runs. A later chooser
  // call needs onFile set again.
  responder.onFile = [&](const platform::FilePrompt&) { return Choose(chosen, chosenType); };
  char buf[256];
  // Filled with a visible character, so that a result without its closing NUL would show up in the
  // comparison.
  memset(buf, 'x', sizeof buf);
  return BrowseForSaveFile("Save", "/start", initialFile, filters, buf, sizeof buf) ? std::string(buf) : "(none)";
}
} // namespace

TEST(SaveChooserTest, ExtensionCompletion)
{
  platform::TestPromptResponder responder;
  // A listed extension is recognised in either case and kept as typed, while one that is not
  // listed stays and gets the type's added: "/tmp/a.md" becomes "/tmp/a.md.txt". For kSounds, type
  // 1 turns "/tmp/b" into "/tmp/b.aif".
  struct Case
  {
    const char* filters;
    const char* initialFile;
    const char* chosen;
    int chosenType;
    const char* expected;
  } cases[] = {
      {kTextOrAll, "notes", "/tmp/a", -1, "/tmp/a.txt"},
      {kTextOrAll, "notes", "/tmp/a.TXT", -1, "/tmp/a.TXT"},
      {kTextOrAll, "notes", "/tmp/a.md", -1, "/tmp/a.md.txt"},
      {kSounds, "take", "/tmp/b", 1, "/tmp/b.aif"},
      {kSounds, "take", "/tmp/b", 0, "/tmp/b.wav"},
      {kSounds, "take.aiff", "/tmp/b", -1, "/tmp/b.aiff"}, // the initial file's type and extension stay chosen
      {kSounds, "take", "/tmp/b.AIFF", 0, "/tmp/b.AIFF"},
      {"All\0*.*\0", ".cfg", "/tmp/c", -1, "/tmp/c.cfg"}, // an initial ".ext" only names the default extension
      {"All\0*.*\0", "c", "/tmp/c", -1, "/tmp/c"},
      {nullptr, nullptr, "/tmp/d", -1, "/tmp/d"},
      {kTextOrAll, "notes", "", -1, "(none)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Save(responder, c.filters, c.initialFile, c.chosen, c.chosenType), c.expected)
        << c.initialFile << " -> " << c.chosen;
}

TEST(SaveChooserTest, WhatTheChooserIsAsked)
{
  platform::TestPromptResponder responder;
  // Only the recorded prompts matter here: these four calls fill responder.files in order, and the
  // indexes 0 to 3 below refer to them.
  Save(responder, kTextOrAll, "/home/u/notes.txt", "/x");
  Save(responder, kSounds, "take.aiff", "/x");
  Save(responder, kSounds, "/mix.WAV", "/x");
  Save(responder, kSounds, ".aif", "/x");
  ASSERT_EQ(responder.files.size(), 4u);

  const platform::FilePrompt& single = responder.files[0];
  EXPECT_EQ(single.kind, platform::FilePrompt::Kind::Save);
  ASSERT_EQ(single.types.size(), 1u); // one extension: only that type, no choice
  EXPECT_EQ(single.types[0].extensions, std::vector<std::string>{"txt"});
  EXPECT_EQ(single.folder, "/home/u");
  EXPECT_EQ(single.name, "notes"); // the listed extension is not shown

  const platform::FilePrompt& sounds = responder.files[1];
  ASSERT_EQ(sounds.types.size(), 2u); // "*.*" is no type to choose
  EXPECT_EQ(sounds.types[1].description, "AIFF");
  EXPECT_EQ(sounds.types[1].extensions, (std::vector<std::string>{"aif", "aiff"}));
  // "take.aiff" matches the second type by its second extension, so that type is preselected and
  // the name is shown without its ending.
  EXPECT_EQ(sounds.selectedType, 1);
  EXPECT_EQ(sounds.folder, "/start"); // the initial file names no folder
  EXPECT_EQ(sounds.name, "take");

  // A file directly under the root keeps "/" as its folder and does not fall back to "/start".
  EXPECT_EQ(responder.files[2].folder, "/");
  EXPECT_EQ(responder.files[2].name, "mix");
  // "WAV" in capitals still selects the first type, whose pattern is in small letters.
  EXPECT_EQ(responder.files[2].selectedType, 0);
  // ".aif" names only an extension, so there is no name left to propose.
  EXPECT_EQ(responder.files[3].name, "");

  char small[6];
  responder.onFile = [](const platform::FilePrompt&) { return Choose("/tmp/long"); };
  // Six bytes hold five characters and the NUL, so "/tmp/long" arrives as "/tmp/". A path that was
  // cut still counts as a success.
  EXPECT_TRUE(BrowseForSaveFile("", "", "", kTextOrAll, small, sizeof small));
  EXPECT_STREQ(small, "/tmp/"); // cut to the buffer
  responder.onFile = nullptr;
  EXPECT_FALSE(BrowseForSaveFile("", "", "", kTextOrAll, small, sizeof small)); // cancelled
}

TEST(OpenChooserTest, OneOrSeveralFiles)
{
  platform::TestPromptResponder responder;
  responder.onFile = [](const platform::FilePrompt&) { return platform::FileAnswer{{"/a/one.syx"}, -1}; };
  char* one = BrowseForFiles("Open", "/a", nullptr, true, "SysEx\0*.syx\0Presets\0*.adl4\0");
  ASSERT_NE(one, nullptr);
  // One file comes as its path followed by a second NUL, 10 + 2 = 12 bytes, even though several
  // were allowed. The explicit length keeps the NULs in the comparison.
  EXPECT_EQ(std::string(one, 12), std::string("/a/one.syx\0\0", 12));
  // The caller owns the returned block and releases it with free.
  free(one);
  ASSERT_EQ(responder.files.size(), 1u);
  EXPECT_TRUE(responder.files[0].multiple);
  EXPECT_EQ(responder.files[0].folder, "/a");
  // When opening, the entries of the list are merged into one type that holds all their
  // extensions, unlike the save chooser, which offers them as separate types.
  ASSERT_EQ(responder.files[0].types.size(), 1u);
  EXPECT_EQ(responder.files[0].types[0].extensions, (std::vector<std::string>{"syx", "adl4"}));

  responder.onFile = [](const platform::FilePrompt&) { return platform::FileAnswer{{"/a/1", "/b/2"}, -1}; };
  char* two = BrowseForFiles("Open", nullptr, "/c/start.syx", true, nullptr);
  ASSERT_NE(two, nullptr);
  // Several files are told from one by an empty first string. The eleven bytes are that NUL and
  // two paths of four characters, each with its own: 1 + 5 + 5.
  EXPECT_EQ(std::string(two, 11), std::string("\0/a/1\0/b/2\0\0", 11));
  free(two);
  // No folder was passed, so it is taken from the initial file.
  EXPECT_EQ(responder.files[1].folder, "/c");
  EXPECT_TRUE(responder.files[1].types.empty()); // no list: every file

  responder.onFile = nullptr;
  EXPECT_EQ(BrowseForFiles("Open", nullptr, nullptr, false, nullptr), nullptr);
}

TEST(FolderChooserTest, DeliversTheFolder)
{
  platform::TestPromptResponder responder;
  responder.onFile = [](const platform::FilePrompt& p)
  {
    EXPECT_EQ(p.kind, platform::FilePrompt::Kind::Folder);
    EXPECT_EQ(p.folder, "/start");
    return platform::FileAnswer{{"/chosen/folder"}, -1};
  };
  // Seven bytes leave room for six characters and the NUL, which cuts "/chosen/folder" to
  // "/chose".
  char buf[7];
  EXPECT_TRUE(BrowseForDirectory("Pick", "/start", buf, sizeof buf));
  EXPECT_STREQ(buf, "/chose");
  responder.onFile = nullptr;
  EXPECT_FALSE(BrowseForDirectory("Pick", "/start", buf, sizeof buf));
}

TEST(ColorChooserTest, ComponentsRoundTrip)
{
  platform::TestPromptResponder responder;
  // Red is in bits 16 to 23, green in bits 8 to 15 and blue in the lowest byte: FF, 80 and 00 are
  // shown as 1.0, 128/255 and 0.0.
  uint32_t color = 0x00FF8000;
  EXPECT_FALSE(WEMU_ChooseColor(nullptr, &color, 0, nullptr)); // cancelled
  EXPECT_EQ(color, 0x00FF8000u);
  ASSERT_EQ(responder.colors.size(), 1u);
  EXPECT_DOUBLE_EQ(responder.colors[0].r, 1.0);
  EXPECT_NEAR(responder.colors[0].g, 128.0 / 255.0, 1e-12);
  EXPECT_DOUBLE_EQ(responder.colors[0].b, 0.0);

  responder.onColor = [](const platform::Rgb&) {
    // One value for each path of the conversion: 0.5 gives 0x80, 1.7 is held at 0xFF, and NaN
    // becomes 0.
    return std::optional<platform::Rgb>(platform::Rgb{0.5, 1.7, std::nan("")});
  };
  EXPECT_TRUE(WEMU_ChooseColor(nullptr, &color, 0, nullptr));
  EXPECT_EQ(color, 0x0080FF00u); // 0.5 rounds to 128; out-of-range and NaN components are clamped
  EXPECT_FALSE(WEMU_ChooseColor(nullptr, nullptr, 0, nullptr));
}

TEST(FontChooserTest, SizeNameAndStyle)
{
  platform::TestPromptResponder responder;
  LOGFONT font{};
  // A negative height is shown as the positive size 12.
  font.lfHeight = -12;
  font.lfWeight = 400;
  strcpy(font.lfFaceName, "DejaVu Sans");
  font.lfFaceName[20] = 'z'; // bytes past the name do not count
  // Gives back what it was shown. A confirmed choice that changes nothing is reported as false,
  // just like a cancelled one.
  responder.onFont = [](const platform::FontSpec& shown) { return std::optional<platform::FontSpec>(shown); };
  EXPECT_FALSE(WEMU_ChooseFont(nullptr, &font)); // confirmed unchanged
  ASSERT_EQ(responder.fonts.size(), 1u);
  EXPECT_EQ(responder.fonts[0].size, 12.0);
  EXPECT_EQ(responder.fonts[0].family, "DejaVu Sans");
  EXPECT_EQ(font.lfHeight, -12);

  responder.onFont = [](const platform::FontSpec&)
  {
    return std::optional<platform::FontSpec>(
        platform::FontSpec{"A family name longer than thirty-two bytes", 14.4, true, true});
  };
  EXPECT_TRUE(WEMU_ChooseFont(nullptr, &font));
  // 14.4 is rounded to 14, and the height comes back positive although it went in negative.
  EXPECT_EQ(font.lfHeight, 14);
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  // The face name holds 32 bytes, so 31 characters and the NUL are kept.
  EXPECT_STREQ(font.lfFaceName, "A family name longer than thirt");

  responder.onFont = nullptr;
  EXPECT_FALSE(WEMU_ChooseFont(nullptr, &font));
  EXPECT_FALSE(WEMU_ChooseFont(nullptr, nullptr));
}
