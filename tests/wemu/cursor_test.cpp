// Cursors without a display: shapes kept for the process, cursor files and resources, the show count and the
// virtual pointer of relative mode.
#include "wemu/wemu-kb.h"

#include "platform/platform_Cursor.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace
{
void Put16(std::vector<uint8_t>& out, int v)
{
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
  Put16(out, int(v & 0xFFFF));
  Put16(out, int(v >> 16));
}

// A 4 x 4 32-bit cursor (or icon, type 1) file with its hot spot.
std::vector<uint8_t> CursorFile(int type, int hotX, int hotY)
{
  std::vector<uint8_t> image;
  Put32(image, 40);
  Put32(image, 4);
  Put32(image, 8); // colour and mask rows
  Put16(image, 1);
  Put16(image, 32);
  for (int i = 0; i < 6; i++) Put32(image, 0);
  for (int p = 0; p < 16; p++) Put32(image, 0xFF102030); // opaque
  for (int row = 0; row < 4; row++) Put32(image, 0);     // mask: all drawn

  std::vector<uint8_t> file;
  Put16(file, 0);
  Put16(file, type);
  Put16(file, 1);
  file.insert(file.end(), {4, 4, 0, 0});
  Put16(file, hotX);
  Put16(file, hotY);
  Put32(file, uint32_t(image.size()));
  Put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}
} // namespace

TEST(CursorTest, ShapesAreMadeOnceAndUnknownIdsGiveNothing)
{
  for (int id : {IDC_ARROW, IDC_IBEAM, IDC_UPARROW, IDC_SIZEWE, IDC_SIZENS, IDC_HAND, IDC_SIZENWSE, IDC_SIZENESW,
                 IDC_SIZEALL, IDC_NO})
  {
    HCURSOR cursor = WEMU_LoadCursor(id);
    ASSERT_NE(cursor, nullptr) << id;
    EXPECT_EQ(WEMU_LoadCursor(id), cursor) << id;
  }
  EXPECT_NE(WEMU_LoadCursor(IDC_SIZENWSE), WEMU_LoadCursor(IDC_SIZENESW));
  EXPECT_EQ(WEMU_LoadCursor(IDC_NO)->HotX(), 8);
  EXPECT_EQ(WEMU_LoadCursor(12345), nullptr);

  WEMU_SetCursor(WEMU_LoadCursor(IDC_IBEAM));
  EXPECT_EQ(WEMU_GetLastSetCursor(), WEMU_LoadCursor(IDC_IBEAM));
  EXPECT_EQ(WEMU_GetCursor(), WEMU_LoadCursor(IDC_IBEAM));
  int notACursor = 0;
  WEMU_SetCursor(reinterpret_cast<HCURSOR>(&notACursor)); // not one of ours: the arrow, nothing remembered
  EXPECT_EQ(WEMU_GetLastSetCursor(), nullptr);
  EXPECT_EQ(WEMU_GetCursor(), WEMU_LoadCursor(IDC_ARROW));
}

TEST(CursorTest, CursorFilesAndResources)
{
  testsupport::TempFolder folder;
  setenv("TMPDIR", folder.Path().c_str(), 1);
  Write(folder / "point.cur", CursorFile(2, 1, 3));
  Write(folder / "icon.cur", CursorFile(1, 1, 3)); // an icon under a cursor's name
  Write(folder / "broken.cur", {0, 0, 2, 0});

  HCURSOR fromFile = WEMU_LoadCursorFromFile((folder / "point.cur").c_str());
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->HotX(), 1);
  EXPECT_EQ(fromFile->HotY(), 3);
  EXPECT_NE(WEMU_LoadCursorFromFile((folder / "point.cur").c_str()), fromFile); // not cached

  HCURSOR icon = WEMU_LoadCursorFromFile((folder / "icon.cur").c_str());
  ASSERT_NE(icon, nullptr); // read as a plain image
  EXPECT_EQ(icon->HotX(), 0);
  EXPECT_EQ(WEMU_LoadCursorFromFile((folder / "broken.cur").c_str()), nullptr);
  EXPECT_EQ(WEMU_LoadCursorFromFile((folder / "missing.cur").c_str()), nullptr);

  // The temporary icon file is gone again.
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    leftovers += entry.path().extension() == ".ico";
  EXPECT_EQ(leftovers, 0);

  const std::string point = folder / "point.cur", iconPath = folder / "icon.cur";
  WEMU_Register_Cursor_Resource(700, iconPath.c_str(), 2, 2);
  HCURSOR resource = WEMU_LoadCursor(700);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->HotX(), 2); // an image keeps the record's hot spot
  EXPECT_EQ(WEMU_LoadCursor(700), resource);
  WEMU_Register_Cursor_Resource(700, point.c_str(), 0, 0); // the later registration wins
  HCURSOR newer = WEMU_LoadCursor(700);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(newer->HotY(), 3); // the cursor file's own hot spot
  WEMU_Register_Cursor_Resource(701, "no-such-cursor-resource", 0, 0);
  EXPECT_EQ(WEMU_LoadCursor(701), nullptr);
  unsetenv("TMPDIR");
}

TEST(CursorTest, ShowCountAndRelativeMode)
{
  EXPECT_TRUE(WEMU_IsCursorVisible());
  EXPECT_EQ(WEMU_ShowCursor(false), -1);
  EXPECT_EQ(WEMU_ShowCursor(false), -2);
  EXPECT_EQ(WEMU_ShowCursor(true), -1);
  EXPECT_FALSE(WEMU_IsCursorVisible());

  // Hidden: the pointer is virtual, so positions are kept here.
  EXPECT_TRUE(WEMU_SetCursorPos(300, -20));
  POINT pt{};
  EXPECT_TRUE(GetCursorPos(&pt));
  EXPECT_EQ(pt.x, 300);
  EXPECT_EQ(pt.y, -20);
  EXPECT_EQ(GetMessagePos(), 300u | (uint32_t(uint16_t(-20)) << 16));

  EXPECT_EQ(WEMU_ShowCursor(true), 0);
  EXPECT_TRUE(WEMU_IsCursorVisible());
  EXPECT_FALSE(WEMU_SetCursorPos(1, 1)); // without a display there is no pointer to move
  EXPECT_FALSE(GetCursorPos(nullptr));
}
