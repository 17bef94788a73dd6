// The layer's system helpers: arithmetic, rectangles, strings, time, memory, settings and loadable modules.
#include "wemu/wemu-strings.h"
#include "wemu/wemu-sys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utime.h>

TEST(SysHelpersTest, MulDivTruncatesAndRefusesZero)
{
  struct Case
  {
    // The product needs 64 bits: 100000 * 100000 / 10 fits an int though the product does not. 7 *
    // 3 / 2 gives 10, where the Windows function rounds to 11, and a zero divisor gives 0.
    int a, b, c, expected;
  } cases[] = {
      {7, 3, 2, 10},
      {-7, 3, 2, -10},
      {5, 5, 0, 0},
      {100000, 100000, 10, 1000000000},
      {2000000000, 2000000000, 1, 2147483647}, // saturates instead of overflowing
      {-2000000000, 2000000000, 1, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(SysHelpersTest, Rectangles)
{
  struct UnionCase
  {
    // A rectangle with neither width nor height is left out of the union, so {5, 5, 5, 5} does not
    // stretch the result.
    RECT a, b, expected;
  } unions[] = {
      {{5, 5, 5, 5}, {10, 10, 20, 20}, {10, 10, 20, 20}},
      {{0, 0, 0, 10}, {10, 10, 20, 20}, {0, 0, 20, 20}}, // zero width but some height still counts
      {{10, 10, 20, 20}, {3, 3, 3, 3}, {10, 10, 20, 20}},
      {{0, 5, 4, 6}, {2, -1, 3, 2}, {0, -1, 4, 6}},
  };
  for (const UnionCase& c : unions)
  {
    RECT out{-9, -9, -9, -9};
    WinUnionRect(&out, &c.a, &c.b);
    EXPECT_EQ(memcmp(&out, &c.expected, sizeof out), 0)
        << out.left << "," << out.top << "," << out.right << "," << out.bottom;
  }

  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, apart{10, 0, 20, 10}, flat{0, 3, 10, 3}, out{};
  EXPECT_TRUE(WinIntersectRect(&out, &a, &b));
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.bottom, 10);
  EXPECT_FALSE(WinIntersectRect(&out, &a, &apart)); // touching edges share nothing
  EXPECT_FALSE(WinIntersectRect(&out, &a, &flat));
  // The OR is 0 only when all four sides are 0: a failed intersection empties the result.
  EXPECT_EQ(out.left | out.top | out.right | out.bottom, 0);

  const RECT upward{0, 20, 10, 10}; // top below bottom, as screen rectangles are
  // The smaller y counts as inside and the greater as outside, though top holds the greater one
  // here: y from 10 to 19, x from 0 to 9.
  EXPECT_TRUE(WEMU_PtInRect(&upward, POINT{0, 10}));
  EXPECT_TRUE(WEMU_PtInRect(&upward, POINT{9, 19}));
  EXPECT_FALSE(WEMU_PtInRect(&upward, POINT{10, 15}));
  EXPECT_FALSE(WEMU_PtInRect(&upward, POINT{5, 20}));
  EXPECT_FALSE(WEMU_PtInRect(nullptr, POINT{0, 0}));

  RECT moved{1, 2, 3, 4};
  EXPECT_TRUE(WinOffsetRect(&moved, 10, -2));
  EXPECT_EQ(moved.left + moved.top + moved.right + moved.bottom, 11 + 0 + 13 + 2);
  EXPECT_FALSE(WinOffsetRect(nullptr, 1, 1));
  EXPECT_FALSE(WinSetRect(nullptr, 1, 1, 1, 1));
}

TEST(SysHelpersTest, BoundedStringsAndTheTemporaryFolder)
{
  char buf[8];
  memset(buf, 'x', sizeof buf);
  // The size counts the terminator: 4 leaves three letters and a zero at buf[3], and the bytes
  // beyond stay as they were.
  EXPECT_STREQ(lstrcpyn(buf, "abcdefghij", 4), "abc");
  EXPECT_EQ(buf[4], 'x');
  lstrcpyn(buf, "abc", 0);
  EXPECT_EQ(buf[0], 'a'); // untouched

  const char* saved = getenv("TMPDIR");
  // A copy, because the setenv calls below may invalidate the pointer getenv returned.
  const std::string keep = saved ? saved : "";
  struct Case
  {
    const char* tmpdir;
    int size;
    const char* expected;
  } cases[] = {
      {"/var/tmp", 64, "/var/tmp/"}, {"/var/tmp/", 64, "/var/tmp/"}, {nullptr, 64, "/tmp/"}, {"", 64, "/tmp/"},
      {"/var/tmp", 5, "/va/"}, // the slash takes the last place the buffer has
      {"/var/tmp", 1, ""},
  };
  for (const Case& c : cases)
  {
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    char path[64];
    memset(path, 'x', sizeof path);
    GetTempPath(c.size, path);
    EXPECT_STREQ(path, c.expected) << (c.tmpdir ? c.tmpdir : "(unset)") << " size " << c.size;
  }
  // A variable that was unset must be unset again, not left as empty text.
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST(SysHelpersTest, TextObjectsCopyBackIntoBoundedBuffers)
{
  struct Case
  {
    const char* in;
    // The size limits bytes, terminator included. Text that is not UTF-8 is read byte by byte and
    // each byte from 0x80 up becomes ?, so "\xED\xA0\x80x" gives three of them and the x.
    int size;
    const char* out;
  } cases[] = {
      {"gr\xC3\xBC\xC3\x9F", 64, "gr\xC3\xBC\xC3\x9F"}, // UTF-8 kept
      {"gr\xC3\xBC\xC3\x9F", 4, "gr\xC3"},              // cut inside a character, still terminated
      {"abc", 4, "abc"},
      {"abc", 3, "ab"},
      {"abc", 1, ""},
      {nullptr, 8, ""},              // null is empty text
      {"caf\xE9!", 16, "caf?!"},     // not UTF-8: read as ASCII
      {"\xED\xA0\x80x", 16, "???x"}, // an encoded surrogate is not UTF-8
      {"\xC0\xAF", 16, "??"},        // nor an overlong form
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.in ? c.in : "(null)");
    WEMU_StringObject* text = WEMU_CStringToCFString(c.in);
    char buf[64];
    memset(buf, 'x', sizeof buf);
    WEMU_CFStringToCString(text, buf, c.size);
    EXPECT_STREQ(buf, c.out);
    WEMU_ReleaseString(text);
  }
  char untouched[4] = "xyz";
  // Size 0 writes nothing, not even a terminator; with room, a null object reads as empty text.
  WEMU_CFStringToCString(nullptr, untouched, 0);
  EXPECT_STREQ(untouched, "xyz");
  WEMU_CFStringToCString(nullptr, untouched, 4);
  EXPECT_STREQ(untouched, "");
}

TEST(SysHelpersTest, TicksFollowSleepAndGuidsAreRandomVersion4)
{
  const uint32_t before = GetTickCount();
  Sleep(30);
  // Unsigned subtraction keeps the difference right when the counter wraps between the two calls.
  const uint32_t elapsed = GetTickCount() - before;
  // One millisecond of slack below; the upper bound is wide because a busy machine may wake the
  // thread late.
  EXPECT_GE(elapsed, 29u);
  EXPECT_LT(elapsed, 2000u);

  unsigned char one[16], two[16];
  ASSERT_TRUE(WEMU_GenerateGUID(one));
  ASSERT_TRUE(WEMU_GenerateGUID(two));
  EXPECT_NE(memcmp(one, two, 16), 0);
  // The high half of byte 6 holds the version, and the top two bits of byte 8 hold the variant,
  // binary 10.
  EXPECT_EQ(one[6] >> 4, 4);
  EXPECT_EQ(one[8] & 0xC0, 0x80);
}

TEST(SysHelpersTest, FileTimesCountFrom1601)
{
  char path[] = "/tmp/wemu-filetime-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  utimbuf times{1000000000, 1700000000};
  ASSERT_EQ(utime(path, &times), 0);
  FILETIME accessed{}, written{};
  EXPECT_TRUE(GetFileTime(fd, nullptr, &accessed, &written));
  // File times count steps of 100 ns, 10000000 to a second; the added constant is the 11644473600
  // seconds from 1601 to 1970 in those steps.
  EXPECT_EQ(accessed.time, 1000000000ull * 10000000ull + 116444736000000000ull);
  EXPECT_EQ(written.time, 1700000000ull * 10000000ull + 116444736000000000ull);
  close(fd);
  unlink(path);
  EXPECT_FALSE(GetFileTime(-1, nullptr, &accessed, nullptr));
}

TEST(SysHelpersTest, MovableMemoryAndSettings)
{
  HGLOBAL block = GlobalAlloc(0, 24);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 24);
  // The handle is the block's own address. This lock and the next are matched by the two unlocks.
  EXPECT_EQ(GlobalLock(block), block);
  memset(GlobalLock(block), 7, 24);
  GlobalUnlock(block);
  GlobalUnlock(block);
  GlobalFree(block);
  // A negative size counts as 0 and still gives a block to free.
  HGLOBAL empty = GlobalAlloc(0, -5);
  EXPECT_EQ(GlobalSize(empty), 0);
  GlobalFree(empty);
  GlobalFree(nullptr);
  EXPECT_EQ(GlobalSize(nullptr), 0);

  char ini[] = "/tmp/a.ini";
  EXPECT_EQ(WEMU_ExtendedAPI("INIFILE", ini), nullptr);
  ini[5] = 'b';
  EXPECT_STREQ(g_wemu_defini, "/tmp/a.ini"); // a copy, not the caller's buffer
  WEMU_ExtendedAPI("INIFILE", nullptr);
  EXPECT_EQ(g_wemu_defini, nullptr);
  auto leave = +[]() {};
  EXPECT_EQ(WEMU_ExtendedAPI("WEMU_DDrop_onDragLeave", reinterpret_cast<void*>(leave)), reinterpret_cast<void*>(leave));
  EXPECT_EQ(WEMU_DDrop_onDragLeave, leave);
  // Cleared so that the handler set here does not stay behind for later tests.
  WEMU_ExtendedAPI("WEMU_DDrop_onDragLeave", nullptr);
  EXPECT_EQ(WEMU_ExtendedAPI("NOSUCHKEY", ini), nullptr);
  EXPECT_EQ(WEMU_ExtendedAPI("APPNAME", ini), nullptr);
  // Compares addresses: APPNAME keeps the caller's pointer, where INIFILE makes a copy.
  EXPECT_EQ(g_wemu_appname, ini);
  EXPECT_GT(WEMU_GetOSXVersion(), 0x0200); // any kernel this runs on is 2.x or later
}

namespace
{
// The loaded module counts its attach and detach calls here through a raw address, so the order
// and types of the fields must match what it writes.
struct ModuleLog
{
  int wemuAttach, wemuDetach, dllAttach, dllDetach;
};

class ModuleTest : public ::testing::Test
{
protected:
  ModuleLog log{};
  void SetUp() override
  {
    char address[32];
    // The module runs in this process, so the fixture's address, passed as hex text, reaches the
    // same log there. It has to be set before LoadLibrary.
    snprintf(address, sizeof address, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&log)));
    setenv("WEMU_TEST_MODULE_LOG", address, 1);
  }
  void TearDown() override
  {
    unsetenv("WEMU_TEST_MODULE_LOG");
    // Left set, the mode would make the module refuse its attach in the next test too.
    unsetenv("WEMU_TEST_MODULE_MODE");
  }
};
} // namespace

TEST_F(ModuleTest, LoadingTwiceSharesOneRecordUntilFreedTwice)
{
  HINSTANCE first = LoadLibrary(WEMU_TEST_MODULE);
  ASSERT_NE(first, nullptr);
  HINSTANCE second = LoadLibrary(WEMU_TEST_MODULE);
  EXPECT_EQ(second, first);
  EXPECT_EQ(log.wemuAttach, 1);
  EXPECT_EQ(log.dllAttach, 1);

  char name[4096];
  EXPECT_EQ(GetModuleFileName(first, name, sizeof name), 0); // no symbol found yet names no file
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(first, "TestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(first, "NoSuchSymbol"), nullptr);
  EXPECT_GT(GetModuleFileName(first, name, sizeof name), 0);
  char expected[4096];
  ASSERT_NE(realpath(WEMU_TEST_MODULE, expected), nullptr);
  char got[4096];
  ASSERT_NE(realpath(name, got), nullptr);
  EXPECT_STREQ(got, expected);

  EXPECT_TRUE(FreeLibrary(first));
  // Two loads are held, so the first free only lowers the count and the second one detaches.
  EXPECT_EQ(log.wemuDetach, 0);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(log.wemuDetach, 1);
  EXPECT_EQ(log.dllDetach, 1);
  EXPECT_FALSE(FreeLibrary(first)); // already released: refused, not freed again
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(LoadLibrary("/nonexistent/module.so"), nullptr);
  EXPECT_EQ(LoadLibrary(""), nullptr);

  GetModuleFileName(nullptr, name, sizeof name);
  // The first match must begin 11 characters before the end, which makes this an ends-with check.
  EXPECT_EQ(std::string(name).find("/tests/wemu"), std::string(name).size() - strlen("/tests/wemu"));
}

TEST_F(ModuleTest, RefusedAttachReleasesTheModule)
{
  // Mode 1 refuses the first of the two attach calls, so the second is not reached and its count
  // stays 0.
  setenv("WEMU_TEST_MODULE_MODE", "1", 1);
  EXPECT_EQ(LoadLibrary(WEMU_TEST_MODULE), nullptr);
  EXPECT_EQ(log.wemuAttach, 1);
  EXPECT_EQ(log.wemuDetach, 0); // no detach for an attach that was refused
  EXPECT_EQ(log.dllAttach, 0);

  log = ModuleLog{};
  setenv("WEMU_TEST_MODULE_MODE", "2", 1);
  EXPECT_EQ(LoadLibrary(WEMU_TEST_MODULE), nullptr);
  EXPECT_EQ(log.wemuAttach, 1);
  EXPECT_EQ(log.dllAttach, 1);
  // Mode 2 refuses the second attach: the first had succeeded and must be undone by its detach,
  // while the refused one gets none.
  EXPECT_EQ(log.wemuDetach, 1);
  EXPECT_EQ(log.dllDetach, 0);

  // Released in full: a later load attaches afresh.
  log = ModuleLog{};
  unsetenv("WEMU_TEST_MODULE_MODE");
  HINSTANCE module = LoadLibrary(WEMU_TEST_MODULE);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(log.wemuAttach, 1);
  EXPECT_TRUE(FreeLibrary(module));
}
