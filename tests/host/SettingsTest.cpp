// Tests of settings.ini: the first launch, reading stored values back, repairs and an unusable settings folder.
#include "tests/host/HostFixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace
{

using testsupport::HostTest;
using testsupport::ReadFile;
using testsupport::WriteFile;

const char* const kDefaultFile = "[audio]\nbuffer=512\ndriver=0\nin1=1\nin2=2\nindev=Built-in Input\nout1=1\nout2=2\n"
                                 "outdev=Built-in Output\nsr=44100\n\n"
                                 "[midi]\ninchan=0\nindev=off\noutchan=0\noutdev=off\n\n";

TEST_F(HostTest, FirstLaunchCreatesAPrivateFolderAndWritesEveryKey)
{
  const mode_t oldMask = umask(0); // even with no creation mask the folders are not writable by others
  auto host = MakeHost({});
  const bool ok = host->InitState();
  umask(oldMask);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadFile(SettingsFile()), kDefaultFile);
  for (const char* folder : {"config", "config/Ardelon4"})
  {
    struct stat info;
    ASSERT_EQ(stat((mDir / folder).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u) << folder;
  }

  auto second = MakeHost({});
  ASSERT_TRUE(second->InitState());
  EXPECT_EQ(second->mSettings, iplugin::AppState());
  EXPECT_STREQ(second->mSettingsPath.Get(), SettingsFile().c_str());
}

TEST_F(HostTest, StoredValuesAreReadAndMissingKeysRepaired)
{
  ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
  WriteFile(SettingsFile(), "[audio]\nbuffer=256\nsr=48000\noutdev=\"USB Box\"\nin1=x\n");
  auto host = MakeHost({});
  ASSERT_TRUE(host->InitState());
  EXPECT_EQ(host->mSettings.mBufferFrames, 256u);
  EXPECT_EQ(host->mSettings.mAudioSampleRate, 48000u);
  EXPECT_STREQ(host->mSettings.mAudioOutDevice.Get(), "USB Box");
  EXPECT_EQ(host->mSettings.mInputChannelL, 1u); // not a number: the default
  // A missing [midi] section names no port until the MIDI devices are chosen.
  EXPECT_STREQ(host->mSettings.mMidiInDevice.Get(), "no input");
  EXPECT_STREQ(host->mSettings.mMidiOutDevice.Get(), "no output");
  EXPECT_EQ(ReadFile(SettingsFile()),
            "[audio]\nbuffer=256\ndriver=0\nin1=1\nin2=2\nindev=Built-in Input\nout1=1\nout2=2\noutdev=USB Box\n"
            "sr=48000\n\n[midi]\ninchan=0\nindev=no input\noutchan=0\noutdev=no output\n\n");
}

TEST_F(HostTest, ValuesOutOfRangeFallBackToTheDefaultsAndAreRewritten)
{
  struct Case
  {
    const char* line; // in the file
    uint32_t iplugin::AppState::*field;
    uint32_t read;         // what the host takes
    const char* rewritten; // what the file holds afterwards
  };
  using S = iplugin::AppState;
  const Case cases[] = {
      {"[audio]\nbuffer=0\n", &S::mBufferFrames, 512, "buffer=512\n"},
      {"[audio]\nbuffer=-64\n", &S::mBufferFrames, 512, "buffer=512\n"},
      {"[audio]\nbuffer=4294967295\n", &S::mBufferFrames, 512, "buffer=512\n"},
      {"[audio]\nbuffer=256\n", &S::mBufferFrames, 256, "buffer=256\n"},
      {"[audio]\nsr=0\n", &S::mAudioSampleRate, 44100, "sr=44100\n"},
      {"[audio]\nsr=1\n", &S::mAudioSampleRate, 44100, "sr=44100\n"},
      {"[audio]\nsr=-44100\n", &S::mAudioSampleRate, 44100, "sr=44100\n"},
      {"[audio]\nsr=96000\n", &S::mAudioSampleRate, 96000, "sr=96000\n"},
      {"[audio]\ndriver=7\n", &S::mDriverType, 0, "driver=0\n"},
      {"[audio]\nout1=0\n", &S::mOutputChannelL, 1, "out1=1\n"},
      {"[midi]\ninchan=17\n", &S::mMidiInChannel, 0, "inchan=0\n"},
      {"[midi]\noutchan=16\n", &S::mMidiOutChannel, 16, "outchan=16\n"},
  };
  ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.line);
    WriteFile(SettingsFile(), c.line);
    auto host = MakeHost({});
    ASSERT_TRUE(host->InitState());
    EXPECT_EQ(host->mSettings.*c.field, c.read);
    EXPECT_NE(ReadFile(SettingsFile()).find(c.rewritten), std::string::npos) << ReadFile(SettingsFile());
  }

  // Nor does a caller reach the plug-in or the driver with a rate or size no stream can have.
  auto host = MakeHost({testsupport::Device("Box", 2, 2, true, true)});
  ASSERT_TRUE(host->TryToChangeAudioDriverType());
  host->ProbeAudioIO();
  for (auto [rate, frames] : {std::pair<uint32_t, uint32_t>{0, 512}, {44100, 0}, {4294923196u, 512}, {44100, ~0u}})
    EXPECT_FALSE(host->InitAudio(0, 0, rate, frames)) << rate << " Hz, " << frames << " frames";
  EXPECT_EQ(mPlug.mResets, 0);
  EXPECT_EQ(mStream.mOpens, 0);
}

TEST_F(HostTest, AFolderThatCannotBeMadeWritesNothingAndPreferencesOkSaysSo)
{
  WriteFile(mDir / "config", "a file where the folder should be");
  auto host = MakeHost({});
  EXPECT_FALSE(host->InitState());
  EXPECT_FALSE(host->UpdateINI());
  EXPECT_EQ(ReadFile(mDir / "config"), "a file where the folder should be");
  EXPECT_TRUE(mMessages.empty());

  // Choices made in Preferences are not silently lost: OK says they cannot be kept, and where.
  EXPECT_FALSE(host->KeepChosenSettings());
  ASSERT_EQ(mMessages.size(), 1u);
  EXPECT_NE(mMessages[0].find(mDir / "config/Ardelon4"), std::string::npos) << mMessages[0];
  EXPECT_EQ(ReadFile(mDir / "config"), "a file where the folder should be");

  // With a folder the file is written and nothing is said.
  std::filesystem::remove(mDir / "config");
  auto working = MakeHost({});
  ASSERT_TRUE(working->InitState());
  working->mSettings.mBufferFrames = 128;
  EXPECT_TRUE(working->KeepChosenSettings());
  EXPECT_NE(ReadFile(SettingsFile()).find("buffer=128\n"), std::string::npos);
  EXPECT_EQ(mMessages.size(), 1u);
}

TEST_F(HostTest, AFileThatCannotBeWrittenIsLeftWholeAndPreferencesOkSaysSo)
{
  struct Case
  {
    const char* what;
    std::function<void(const std::string& file)> block; // after the first start wrote the file
    std::function<void(const std::string& file)> unblock;
    std::function<std::string(const std::string& file)> contents;
  };
  const std::string folder = mDir / "config/Ardelon4";
  const Case cases[] = {
      // Root writes into a read-only folder anyway: a folder in the file's place cannot be replaced by anyone.
      {"a folder in its place",
       [](const std::string& file)
       {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
         WriteFile(file + "/inside", "kept");
       },
       [](const std::string& file) { std::filesystem::remove_all(file); },
       [](const std::string& file) { return ReadFile(file + "/inside"); }},
      {"a read-only file in a read-only folder",
       [&](const std::string& file)
       {
         chmod(file.c_str(), 0444);
         chmod(folder.c_str(), 0555);
       },
       [&](const std::string& file)
       {
         chmod(folder.c_str(), 0755);
         chmod(file.c_str(), 0644);
       },
       [](const std::string& file) { return ReadFile(file); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    mMessages.clear();
    std::filesystem::remove(SettingsFile());
    auto first = MakeHost({});
    ASSERT_TRUE(first->InitState());
    c.block(SettingsFile());
    const std::string before = c.contents(SettingsFile());
    if (access(folder.c_str(), W_OK) == 0 && std::filesystem::is_regular_file(SettingsFile()))
    {
      c.unblock(SettingsFile()); // running as root: modes do not stop this process
      continue;
    }

    auto host = MakeHost({});
    ASSERT_TRUE(host->InitState()); // the file is read as it is; nothing is said at start
    EXPECT_TRUE(mMessages.empty());
    host->mSettings.mBufferFrames = 128;
    EXPECT_FALSE(host->KeepChosenSettings());
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_EQ(mMessages[0].rfind("Preferences: The settings cannot be kept for the next start: the settings file " +
                                     SettingsFile() + " could not be written (",
                                 0),
              0u)
        << mMessages[0];
    EXPECT_EQ(c.contents(SettingsFile()), before);
    // Asked again, it says so again: the failed change is not taken for one already written.
    EXPECT_FALSE(host->KeepChosenSettings());
    EXPECT_EQ(mMessages.size(), 2u);

    c.unblock(SettingsFile());
    EXPECT_TRUE(host->KeepChosenSettings());
    EXPECT_NE(ReadFile(SettingsFile()).find("buffer=128\n"), std::string::npos);
    EXPECT_EQ(mMessages.size(), 2u);
  }
}

// Something no settings file is in the file's place: a huge file (an editor's accident, a disk fault) or a pipe that
// reading would wait on for ever. The host starts at once on the defaults and leaves the file as it is, whatever
// it settles on by itself, until the player keeps settings in Preferences: then they replace it.
TEST_F(HostTest, AHugeFileOrAPipeIsNotReadAndIsReplacedOnlyByThePlayersSettings)
{
  struct Case
  {
    const char* what;
    std::function<void(const std::string& file)> make;
  };
  const Case cases[] = {
      {"a file of 2 MiB",
       [](const std::string& file) { WriteFile(file, "[audio]\nbuffer=256\n" + std::string(size_t(2) << 20, '#')); }},
      {"a pipe", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }},
  };
  ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SettingsFile());
    c.make(SettingsFile());
    const auto before = std::filesystem::status(SettingsFile());
    const auto size = [&]
    { return before.type() == std::filesystem::file_type::regular ? std::filesystem::file_size(SettingsFile()) : 0; };
    const uintmax_t sizeBefore = size();

    auto host = MakeHost({});
    ASSERT_TRUE(host->InitState());
    EXPECT_EQ(host->mSettings, iplugin::AppState());
    host->mSettings.mAudioOutDevice.Set("Speakers"); // a default device taken at start
    EXPECT_TRUE(host->UpdateINI());
    EXPECT_EQ(std::filesystem::status(SettingsFile()).type(), before.type());
    EXPECT_EQ(size(), sizeBefore);

    host->mSettings.mBufferFrames = 128;
    EXPECT_TRUE(host->KeepChosenSettings());
    EXPECT_TRUE(mMessages.empty());
    const std::string now = ReadFile(SettingsFile());
    EXPECT_EQ(now.rfind("[audio]\nbuffer=128\n", 0), 0u) << now.substr(0, 64);
    EXPECT_NE(now.find("outdev=Speakers\n"), std::string::npos);
    EXPECT_LT(now.size(), 1000u);
  }
}

// Two instances that keep their settings at the same moment (both quit together, both closed Preferences with OK):
// the file is one instance's settings whole, whenever it is read, never keys of the one and keys of the other.
TEST_F(HostTest, TwoInstancesWritingAtOnceLeaveOneOfThemWhole)
{
  auto settingsOf = [](int who)
  {
    iplugin::AppState s;
    const std::string tag = std::to_string(who);
    s.mAudioInDevice.Set(("in " + tag).c_str());
    s.mAudioOutDevice.Set(("out " + tag).c_str());
    s.mMidiInDevice.Set(("midi in " + tag).c_str());
    s.mMidiOutDevice.Set(("midi out " + tag).c_str());
    s.mDriverType = uint32_t(who);
    s.mAudioSampleRate = 44100 * uint32_t(who);
    s.mBufferFrames = 64u << who;
    s.mMidiInChannel = uint32_t(who);
    s.mMidiOutChannel = uint32_t(who) + 2;
    s.mInputChannelL = uint32_t(who) + 4;
    s.mInputChannelR = uint32_t(who) + 6;
    s.mOutputChannelL = uint32_t(who) + 8;
    s.mOutputChannelR = uint32_t(who) + 10;
    return s;
  };
  // The file each instance leaves when it writes alone.
  std::vector<std::string> whole;
  auto alone = MakeHost({});
  ASSERT_TRUE(alone->InitState());
  for (int who : {1, 2, 3})
  {
    alone->mSettings = settingsOf(who);
    ASSERT_TRUE(alone->UpdateINI());
    whole.push_back(ReadFile(SettingsFile()));
  }
  auto isWhole = [&](const std::string& text) { return std::find(whole.begin(), whole.end(), text) != whole.end(); };

  constexpr int kWrites = 150;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::vector<pid_t> writers;
  for (int who : {1, 2})
  {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
      auto host = MakeHost({});
      host->InitState();
      char go;
      if (read(ready[0], &go, 1) != 1) _exit(1);
      for (int i = 0; i < kWrites; i++)
      {
        // Another value each time, then its own again: every write rewrites keys.
        host->mSettings = settingsOf(i % 2 ? 3 : who);
        host->UpdateINI();
      }
      host->mSettings = settingsOf(who);
      _exit(host->UpdateINI() ? 0 : 1);
    }
    writers.push_back(pid);
  }
  ASSERT_EQ(write(ready[1], "go", 2), 2);
  int mixed = 0, reads = 0;
  for (bool running = true; running;)
  {
    reads++;
    if (!isWhole(ReadFile(SettingsFile()))) mixed++;
    running = false;
    for (pid_t pid : writers) running = running || waitpid(pid, nullptr, WNOHANG) == 0;
  }
  close(ready[0]);
  close(ready[1]);
  const std::string last = ReadFile(SettingsFile());
  EXPECT_TRUE(last == whole[0] || last == whole[1]) << last;
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
}

TEST_F(HostTest, SettingsComparisonsSplitAudioFromMidi)
{
  using iplugin::IPluginAPPHost;
  iplugin::AppState a, b;
  b.mBufferFrames = 256;
  EXPECT_FALSE(IPluginAPPHost::AudioSettingsInStateAreEqual(a, b));
  EXPECT_TRUE(IPluginAPPHost::MIDISettingsInStateAreEqual(a, b));
  b = a;
  b.mMidiOutDevice.Set("virtual output");
  EXPECT_TRUE(IPluginAPPHost::AudioSettingsInStateAreEqual(a, b));
  EXPECT_FALSE(IPluginAPPHost::MIDISettingsInStateAreEqual(a, b));
  EXPECT_NE(a, b);
  b = a;
  EXPECT_EQ(a, b);
}

} // namespace
