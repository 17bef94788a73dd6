// Shell services: programs started through an argument vector, path trimming and dropped-file queries.
#include "wemu/wemu-dragdrop.h"
#include "wemu/wemu-shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

TEST(WemuShell, ProgramsGetTheirArgumentUntouchedByAShell)
{
  // mkdtemp writes the chosen name over the X's, so the path must be a writable array.
  char folder[] = "/tmp/wemu-shell-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  // Spaces, a separator and a substitution: a shell would split, chain or expand them.
  const std::string target = std::string(folder) + "/a b;touch x $(echo y)";
  EXPECT_EQ(ShellExecute(nullptr, "open", "touch", target.c_str(), nullptr, 0), 1);
  bool made = false;
  // A return of 1 means started, not finished, so the file is awaited for up to 200 * 10 ms = 2 s.
  for (int i = 0; i < 200 && !made; i++)
  {
    made = access(target.c_str(), F_OK) == 0;
    if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(made);
  EXPECT_NE(access((std::string(folder) + "/x").c_str(), F_OK), 0);
  // A shell would have run the part after the semicolon and left x in the working directory.
  EXPECT_NE(access("x", F_OK), 0);
  unlink(target.c_str());
  rmdir(folder);

  EXPECT_EQ(ShellExecute(nullptr, "open", "", "", nullptr, 0), 0);
  EXPECT_EQ(ShellExecute(nullptr, "open", "explorer.exe", "explorer.exe", nullptr, 0), 0);
  EXPECT_EQ(ShellExecute(nullptr, "open", "explorer.exe", "/select,\"\"", nullptr, 0), 0); // no path to show
  // A program that cannot be found must be reported by the call itself, not lost in a child
  // process.
  EXPECT_EQ(ShellExecute(nullptr, "open", "no-such-program-here", "x", nullptr, 0), 0);
}

TEST(WemuShell, RemovingTheFilePart)
{
  struct
  {
    const char* in;
    const char* out;
    // The character the path was cut at, or 0 when it held none and the whole text went.
    char separator;
  } cases[] = {
      {"/a/b/take.wav", "/a/b", '/'},
      {"C:\\x\\y.ini", "C:\\x", '\\'},
      {"take.wav", "", 0},
      {"/top", "", '/'},
  };
  for (const auto& c : cases)
  {
    char path[64];
    // The path is cut in place, so each literal is copied to a writable buffer first.
    strcpy(path, c.in);
    EXPECT_EQ(KIT_remove_filepart(path), c.separator) << c.in;
    EXPECT_STREQ(path, c.out);
  }
}

TEST(WemuShell, DroppedFileQueries)
{
  HDROP drop = WemuMakeDropFiles({"/one", "/two/2", "/three/33"}, POINT{12, 34});
  // This index asks for the number of files instead of a name.
  EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 3u);
  char buf[8] = {};
  // Without a buffer the answer is the full length, 9, with no terminator counted; the 8-byte
  // buffer below then takes 7 characters and the terminator.
  EXPECT_EQ(DragQueryFile(drop, 2, nullptr, 0), 9u);
  EXPECT_EQ(DragQueryFile(drop, 2, buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "/three/");
  EXPECT_EQ(DragQueryFile(drop, 1, buf, sizeof buf), 6u);
  EXPECT_STREQ(buf, "/two/2");
  EXPECT_EQ(DragQueryFile(drop, 3, buf, sizeof buf), 0u);
  EXPECT_EQ(DragQueryFile(drop, 0, buf, 0), 0u);
  EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
  POINT pt{};
  EXPECT_EQ(DragQueryPoint(drop, &pt), 1);
  EXPECT_EQ(pt.x, 12);
  EXPECT_EQ(pt.y, 34);
  static_cast<uint8_t*>(GlobalLock(drop))[12] = 1; // the non-client flag
  GlobalUnlock(drop);
  EXPECT_EQ(DragQueryPoint(drop, &pt), 0);
  EXPECT_EQ(DragQueryPoint(nullptr, &pt), 0);
  DragFinish(drop);
  GlobalFree(drop);

  GESTUREINFO in{}, out{};
  // Bytes 1 to 56 are all non-zero, so one that was not copied would differ from the zeroed out.
  for (int i = 0; i < 56; i++) in.bytes[i] = uint8_t(i + 1);
  EXPECT_EQ(WEMU_GetGestureInfo(reinterpret_cast<LPARAM>(&in), &out), 1);
  EXPECT_EQ(memcmp(&in, &out, sizeof in), 0);
  EXPECT_EQ(WEMU_GetGestureInfo(0, &out), 0);
}

TEST(WemuShell, KeepingBothFilesNumbersTheName)
{
  char folder[] = "/tmp/wemu-promise-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string dir = folder;
  auto touch = [&](const std::string& name) { fclose(fopen((dir + "/" + name).c_str(), "w")); };

  // "Keep Both Files" numbers the name from what it already ends with.
  touch("take.wav");
  touch("take-7.wav");
  touch("take 999.wav");
  touch("notes");
  touch("notes 001");
  struct Case
  {
    const char* name;
    const char* free;
  } cases[] = {
      {"take.wav", "take 001.wav"}, {"take-7.wav", "take-008.wav"}, {"take 999.wav", ""}, // no number left
      {"notes", "notes 002"},       {"v2.wav", "v2 001.wav"}, // digits with no separator before them stay part of the
                                                              // name
  };
  for (const Case& c : cases)
  {
    // "take-7.wav" keeps its dash and 7 becomes 008; "notes" skips 001, which is taken. "v2.wav"
    // was not created yet is numbered all the same, so the given name itself is not tried first.
    const std::string got = WemuFreeNumberedName(dir + "/" + c.name);
    EXPECT_EQ(got, *c.free ? dir + "/" + c.free : "") << c.name;
  }

  std::string cleanup = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cleanup.c_str()), 0);
}
