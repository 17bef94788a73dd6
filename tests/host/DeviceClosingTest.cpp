// Tests of the devices' closing at a quit: a sound server that stalls is given up on within the quit's patience and
// the settings file is left whole; one that answers has everything closed and the settings the opener chose written.
#include "platform/platform_App.h"
#include "tests/host/HostFixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace
{

using testsupport::Device;
using testsupport::FakeAudioDriver;
using testsupport::HostTest;
using testsupport::ReadFile;
using testsupport::RunLoopUntil;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::milliseconds(400);
// Room for a loaded machine (and a sanitizer) on top of what the closing itself may take.
constexpr auto kSlack = std::chrono::seconds(1);

class DeviceClosingTest : public HostTest
{
protected:
  void SetUp() override
  {
    HostTest::SetUp();
    platform::DispatchPendingEvents(1);
  }

  std::unique_ptr<iplugin::IPluginAPPHost> OpenedHost()
  {
    auto host = MakeHost({Device("Speakers", 2, 2, true, true)}, FakeAudioDriver::Mode::kThreaded);
    EXPECT_TRUE(host->Init());
    host->OpenDevices();
    EXPECT_TRUE(RunLoopUntil([&] { return !host->OpeningDevices() && Buffers() >= 4; })) << "no stream played";
    return host;
  }

  // The host opening its devices while the server does not answer.
  std::unique_ptr<iplugin::IPluginAPPHost> HostOpeningOnASilentServer()
  {
    auto host = MakeHost({Device("Speakers", 2, 2, true, true)}, FakeAudioDriver::Mode::kThreaded);
    EXPECT_TRUE(host->Init());
    mStream.Hold();
    host->OpenDevices();
    EXPECT_TRUE(RunLoopUntil([&] { return mStream.Waiting() == 1; })) << "the opener never asked the server";
    return host;
  }

  size_t Buffers()
  {
    std::lock_guard<std::mutex> lock(mStream.mMutex);
    return mStream.mBuffers.size();
  }
  int Opens()
  {
    std::lock_guard<std::mutex> lock(mStream.mMutex);
    return mStream.mOpens;
  }
  int Closes()
  {
    std::lock_guard<std::mutex> lock(mStream.mMutex);
    return mStream.mCloses;
  }
};

TEST_F(DeviceClosingTest, AQuitGivesUpOnAServerThatStallsWithinItsPatienceAndLeavesTheSettingsWhole)
{
  struct Case
  {
    const char* name;
    std::function<std::unique_ptr<iplugin::IPluginAPPHost>()> make;
  };
  const Case cases[] = {
      {"the stream's server stalls",
       [this]
       {
         auto host = OpenedHost();
         mStream.mServerSkipsStream = true;
         mStream.Hold();
         return host;
       }},
      {"the server is silent while the devices open", [this] { return HostOpeningOnASilentServer(); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto host = c.make();
    ASSERT_TRUE(host);
    const std::string settings = ReadFile(SettingsFile());
    ASSERT_FALSE(settings.empty());

    const auto start = Clock::now();
    EXPECT_FALSE(host->CloseDevicesWithin(kPatience));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, kPatience);
    EXPECT_LT(took, kPatience + kSlack);
    EXPECT_EQ(mStream.Waiting(), 1) << "nothing waits for the server";
    EXPECT_EQ(ReadFile(SettingsFile()), settings);

    // Once the server answers, destroying the host waits for what was given up on, and every stream opened is
    // closed again.
    mStream.Release();
    host.reset();
    EXPECT_EQ(Closes(), Opens());
    mStream.mServerSkipsStream = false;
  }
}

TEST_F(DeviceClosingTest, AQuitWithAServerThatAnswersClosesEverythingAndWritesTheOpenersSettings)
{
  struct Case
  {
    const char* name;
    std::chrono::milliseconds silence; // how long the server is silent while the devices open; 0: they are open
  };
  const Case cases[] = {{"the stream plays", std::chrono::milliseconds(0)},
                        {"the server answers the opening soon", std::chrono::milliseconds(150)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(SettingsFile());
    auto host = c.silence.count() > 0 ? HostOpeningOnASilentServer() : OpenedHost();
    ASSERT_TRUE(host);
    std::thread server(
        [&]
        {
          std::this_thread::sleep_for(c.silence);
          mStream.Release();
        });

    const auto start = Clock::now();
    EXPECT_TRUE(host->CloseDevicesWithin(c.silence + kSlack));
    const auto took = Clock::now() - start;
    server.join();
    EXPECT_LT(took, c.silence + kSlack);
    EXPECT_EQ(Closes(), Opens());
    EXPECT_NE(ReadFile(SettingsFile()).find("outdev=Speakers"), std::string::npos) << "the settings were not written";
    const size_t buffers = Buffers();
    platform::RunLoopFor(20);
    EXPECT_EQ(Buffers(), buffers) << "the stream still plays";

    // Nothing is left for the host's destruction to wait for.
    const auto destroying = Clock::now();
    host.reset();
    EXPECT_LT(Clock::now() - destroying, std::chrono::milliseconds(100));
  }
}

} // namespace
