// The real application quit while the JACK server its stream plays on has stalled (stopped): the process ends within
// a few seconds, without the server, its settings file as it was; the server drops the stream once it goes on.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/OwnJackServer.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{

using e2e::kStalledQuitSeconds;
using e2e::kStartSeconds;
using e2e::checks::PollFor;
using e2e::checks::ReadAll;

constexpr double kDropSeconds = 5; // for the server, gone on, to find the application gone
constexpr const char* kStreamPorts = "Ardelon4:";

using AppQuitStalledServerTest = e2e::DisplayTest;

// The names in the folder of path.
std::set<std::string> FilesBeside(const std::string& path)
{
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), error))
    names.insert(entry.path().filename().string());
  return names;
}

TEST_F(AppQuitStalledServerTest, AQuitWhileTheServerIsStoppedEndsWithoutItAndKeepsTheSettings)
{
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());
  for (const e2e::QuitWay& c : e2e::kQuitWays)
  {
    SCOPED_TRACE(c.name);
    e2e::OwnJackServer server("quit-stalled");
    ASSERT_TRUE(server.Start()) << "the test's JACK server did not start";
    e2e::AppRun app(*sDisplay);
    testsupport::CreateParentFolders(app.SettingsPath());
    std::ofstream(app.SettingsPath()) << "[audio]\ndriver=1\nbuffer=1024\n[midi]\nindev=off\n";
    ASSERT_TRUE(app.Start({"JACK_DEFAULT_SERVER=" + server.Name()}));
    const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
    ASSERT_NE(window, 0u) << "no main window";
    // Connected once started: a server stopped before would hold the start itself.
    ASSERT_TRUE(PollFor(kStartSeconds, [&] { return server.HasConnectedPortsOf(kStreamPorts); }))
        << "the application started no stream";
    // What the application keeps of this session, written once the stream opened.
    const std::string settings = ReadAll(app.SettingsPath());
    ASSERT_NE(settings.find("outdev=system"), std::string::npos) << settings;
    const std::set<std::string> files = FilesBeside(app.SettingsPath());

    server.Stop();
    ASSERT_TRUE(c.quit(x, window));
    EXPECT_TRUE(x.WaitUntilGone(window, 5)) << "the window stayed while the server was stopped";
    EXPECT_EQ(app.WaitForExit(kStalledQuitSeconds), std::optional<int>(0)) << "the quit waited for the stopped server";
    EXPECT_EQ(ReadAll(app.SettingsPath()), settings) << "the settings file changed";
    EXPECT_EQ(FilesBeside(app.SettingsPath()), files) << "a file was left beside the settings";

    server.Continue();
    EXPECT_TRUE(PollFor(kDropSeconds, [&] { return !server.HasPortsOf(kStreamPorts); }))
        << "the stream was left on the server";
  }
}

} // namespace
