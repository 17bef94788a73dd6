// The factory presets on the real application's first start: copied into the presets folder; a later start, once
// they were offered, copies nothing.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using e2e::kExitSeconds;
using e2e::kStartSeconds;

using AppFactoryTest = e2e::DisplayTest;
namespace fs = std::filesystem;

// Starts the application, waits for its main window and quits.
void StartAndQuit(e2e::AppRun& app, e2e::DisplayClient& x)
{
  const unsigned long main = AppFactoryTest::StartWithoutAudio(app, x, kStartSeconds);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(x.PressKeys(main, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
  EXPECT_TRUE(x.WaitUntilGone(main, 1));
}

int PresetsBelow(const fs::path& folder)
{
  int n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    n += it->path().extension() == ".adl4";
  return n;
}
} // namespace

TEST_F(AppFactoryTest, FirstStartCopiesTheFactoryGroupAndLaterStartsDoNot)
{
  ASSERT_FALSE(sDisplay->Name().empty());
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());
  e2e::AppRun app(*sDisplay);
  app.firstStartEver = true;
  const fs::path group = app.Home() / ".vst3/presets/Norvelquin/Ardelon4/Factory";

  StartAndQuit(app, x);
  if (HasFatalFailure()) return;
  EXPECT_EQ(PresetsBelow(group), 64);
  EXPECT_TRUE(fs::is_directory(group / "Keys"));

  // A later start in a home where the group was offered before (the driver's default) leaves the folder alone.
  e2e::AppRun later(*sDisplay);
  StartAndQuit(later, x);
  EXPECT_FALSE(fs::exists(later.Home() / ".vst3/presets/Norvelquin/Ardelon4/Factory"));
}

// `cmake --install` into a prefix: the application lands in bin/ beside the table tool, and started from there it
// finds its factory presets (and with them its resources) in share/Ardelon4/.
TEST_F(AppFactoryTest, TheInstalledApplicationStartsFromItsPrefixWithTheFactoryGroup)
{
  ASSERT_FALSE(sDisplay->Name().empty());
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());
  testsupport::TempFolder prefix;
  const std::string install =
      std::string("\"" ARDELON4_CMAKE_COMMAND "\" --install \"" ARDELON4_BINARY_DIR "\" --prefix \"") + prefix.Path() +
      "\" > /dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  const fs::path app = prefix / "bin/Ardelon4";
  ASSERT_TRUE(fs::is_regular_file(app)) << "no application in " << app;
  EXPECT_TRUE(fs::is_regular_file(prefix / "bin/ardelon4_spacetables"));

  const char* before = getenv("ARDELON4_E2E_APP");
  const std::string kept = before ? before : "";
  setenv("ARDELON4_E2E_APP", app.c_str(), 1);
  e2e::AppRun installed(*sDisplay);
  installed.firstStartEver = true;
  StartAndQuit(installed, x);
  if (before)
    setenv("ARDELON4_E2E_APP", kept.c_str(), 1);
  else
    unsetenv("ARDELON4_E2E_APP");
  if (HasFatalFailure()) return;
  EXPECT_EQ(PresetsBelow(installed.Home() / ".vst3/presets/Norvelquin/Ardelon4/Factory"), 64);
}
