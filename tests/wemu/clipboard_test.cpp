// The clipboard over the desktop's clipboard: text, file lists and registered formats round trip, and the
// dropped-file block's one layout.
#include "wemu_test_host.h"

#include "wemu/wemu-clipboard.h"
#include "wemu/wemu-dropfiles.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
HGLOBAL Block(const void* bytes, size_t n)
{
  HGLOBAL h = GlobalAlloc(0, int(n));
  memcpy(GlobalLock(h), bytes, n);
  GlobalUnlock(h);
  return h;
}

std::vector<UINT> Formats()
{
  std::vector<UINT> ids;
  for (UINT id = EnumClipboardFormats(0); id != 0; id = EnumClipboardFormats(id)) ids.push_back(id);
  return ids;
}

std::vector<uint8_t> Bytes(HANDLE h)
{
  const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  std::vector<uint8_t> out(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return out;
}
} // namespace

TEST_F(WemuTest, DroppedFileBlocksHaveOneLayout)
{
  HGLOBAL block = WemuMakeDropFiles({"/tmp/a.wav", "/x"}, POINT{7, -3});
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalSize(block), 16 + 11 + 3 + 1);
  const std::vector<uint8_t> bytes = Bytes(block);
  const uint8_t header[16] = {16, 0, 0, 0, 7, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), std::vector<uint8_t>(header, header + 16));
  std::vector<std::string> paths;
  POINT pt{};
  ASSERT_TRUE(WemuReadDropFiles(block, &paths, &pt));
  EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/a.wav", "/x"}));
  EXPECT_EQ(pt.y, -3);
  GlobalFree(block);

  // Blocks that do not fit the layout are refused before a path is read.
  uint8_t wide[20] = {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 'a', 0, 0, 0};
  uint8_t outside[20] = {200, 0, 0, 0};
  uint8_t unterminated[18] = {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'};
  for (auto [bytesOf, n, ok] : {std::tuple{wide, sizeof wide, false}, std::tuple{outside, sizeof outside, false},
                                std::tuple{unterminated, sizeof unterminated, true}})
  {
    HGLOBAL h = Block(bytesOf, n);
    EXPECT_EQ(WemuReadDropFiles(h, &paths, nullptr), ok);
    if (ok)
    {
      EXPECT_EQ(paths, std::vector<std::string>{"ab"}); // the block's end ends the last path
    }
    GlobalFree(h);
  }
}

TEST_F(WemuTest, ClipboardRoundTripsTextFilesAndPrivateFormats)
{
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);
  EXPECT_EQ(RegisterClipboardFormat("WEMU__CF_TEXT"), 1u);
  const UINT mine = RegisterClipboardFormat("application/x-ardelon4-test");
  EXPECT_EQ(mine, 3u); // the first name registered
  EXPECT_EQ(RegisterClipboardFormat("application/x-ardelon4-test"), mine);
  const UINT other = RegisterClipboardFormat("application/x-ardelon4-other");
  EXPECT_EQ(other, 4u);

  // Text alone: the clipboard holds exactly it.
  ASSERT_EQ(OpenClipboard(nullptr), 1);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Block("abc", 3));
  CloseClipboard();
  OpenClipboard(nullptr);
  EXPECT_EQ(Formats(), std::vector<UINT>{CF_TEXT});
  HANDLE text = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(text);
  EXPECT_STREQ(static_cast<const char*>(text), "abc");
  EXPECT_EQ(GetClipboardData(mine), nullptr);
  CloseClipboard(); // frees the handle; without pending data the clipboard keeps its contents
  OpenClipboard(nullptr);
  EXPECT_EQ(Formats(), std::vector<UINT>{CF_TEXT});
  CloseClipboard();

  // Text, raw bytes with zeros in them and a file list in one batch.
  const uint8_t raw[5] = {1, 0, 2, 0, 255};
  OpenClipboard(nullptr);
  SetClipboardData(mine, Block(raw, sizeof raw));
  SetClipboardData(CF_TEXT, Block("h\xC3\xA9", 3));
  SetClipboardData(CF_HDROP, WemuMakeDropFiles({"/tmp/one file.wav", "/tmp/two"}, POINT{5, 5}));
  SetClipboardData(99, Block("x", 1)); // unregistered: dropped
  CloseClipboard();
  OpenClipboard(nullptr);
  const std::vector<UINT> found = Formats();
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), CF_HDROP);
  for (UINT id : {UINT(CF_TEXT), mine}) EXPECT_NE(std::find(found.begin(), found.end(), id), found.end()) << id;
  EXPECT_EQ(std::find(found.begin(), found.end(), other), found.end());
  EXPECT_EQ(Bytes(GetClipboardData(mine)), std::vector<uint8_t>(raw, raw + sizeof raw));
  EXPECT_STREQ(static_cast<const char*>(GetClipboardData(CF_TEXT)), "h\xC3\xA9");
  std::vector<std::string> paths;
  POINT pt{1, 1};
  ASSERT_TRUE(WemuReadDropFiles(GetClipboardData(CF_HDROP), &paths, &pt));
  EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/one file.wav", "/tmp/two"}));
  EXPECT_EQ(pt.x, 0);
  CloseClipboard();

  // A file list in wide characters writes no paths: the clipboard is only cleared.
  uint8_t wide[20] = {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 'a', 0, 0, 0};
  OpenClipboard(nullptr);
  SetClipboardData(CF_HDROP, Block(wide, sizeof wide));
  CloseClipboard();
  OpenClipboard(nullptr);
  EXPECT_EQ(Formats(), std::vector<UINT>{});
  EXPECT_EQ(EnumClipboardFormats(12345), 0u);
  CloseClipboard();
}
