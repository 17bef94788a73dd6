// Tests of settings.ini: the first launch, reading stored values back, repairs and an unusable settings folder.
#include "tests/host/HostFixture.h"

#include <sys/stat.h>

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

TEST_F(HostTest, AFolderThatCannotBeMadeWritesNothing)
{
  WriteFile(mDir / "config", "a file where the folder should be");
  auto host = MakeHost({});
  EXPECT_FALSE(host->InitState());
  EXPECT_FALSE(host->UpdateINI());
  EXPECT_EQ(ReadFile(mDir / "config"), "a file where the folder should be");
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
