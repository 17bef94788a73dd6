// The real application starts in the order a player judges it by: on a JACK server it shows its main window with
// the editor drawn before it touches the server at all, then opens its devices; Ctrl+Q ends it with status 0,
// its devices closed and its settings kept.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/RecordingChecks.h"

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace
{

using e2e::kDrawnColours;
using e2e::kExitSeconds;
using e2e::kStartSeconds;

constexpr const char* kWatchName = "ardelon4-e2e-watch";

// A client of the test that notes every other client coming to and leaving the server.
class ClientWatch
{
public:
  ~ClientWatch()
  {
    if (mClient) jack_client_close(mClient);
  }
  bool Start()
  {
    mClient = jack_client_open(kWatchName, JackNoStartServer, nullptr);
    return mClient && jack_set_client_registration_callback(mClient, &ClientWatch::OnClient, this) == 0 &&
           jack_activate(mClient) == 0;
  }
  bool AnyCame() const { return mCame.load(); }
  // The clients that came and have not left.
  std::set<std::string> Present() const
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPresent;
  }

private:
  static void OnClient(const char* name, int registered, void* self)
  {
    auto* w = static_cast<ClientWatch*>(self);
    if (std::string(name) == kWatchName) return;
    std::lock_guard<std::mutex> lock(w->mMutex);
    if (registered)
    {
      w->mPresent.insert(name);
      w->mCame = true;
    }
    else
      w->mPresent.erase(name);
  }

  jack_client_t* mClient = nullptr;
  std::atomic<bool> mCame{false};
  mutable std::mutex mMutex;
  std::set<std::string> mPresent;
};

using e2e::Colours;

using AppStartOrderTest = e2e::DisplayTest;
using e2e::checks::PollFor;

TEST_F(AppStartOrderTest, TheDrawnWindowComesBeforeTheDevicesAndQuitClosesThemKeepingTheSettings)
{
  const char* server = getenv("JACK_DEFAULT_SERVER");
  ASSERT_NE(server, nullptr) << "run through ctest: the fixture starts the JACK server";
  ClientWatch watch;
  ASSERT_TRUE(watch.Start());
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());

  // A player's first start: a fresh home, nothing chosen, the server's speakers the default.
  e2e::AppRun app(*sDisplay);
  ASSERT_TRUE(app.Start({"JACK_DEFAULT_SERVER=" + std::string(server)}));
  // Each round looks at the server first and at the window after: a client seen while the window was still
  // undrawn came before it.
  unsigned long window = 0;
  bool drawn = false;
  ASSERT_TRUE(PollFor(
      kStartSeconds,
      [&]
      {
        const bool deviceTouched = watch.AnyCame();
        if (!drawn && (window || (window = x.FindWindow("Ardelon4")) != 0))
          drawn = Colours(x.Capture(window)) >= kDrawnColours;
        if (deviceTouched)
        {
          EXPECT_TRUE(drawn) << "the application reached the server before its window was drawn";
        }
        return deviceTouched;
      },
      0.002))
      << "the application never reached the server";
  // Its stream and MIDI ports come next.
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return watch.Present().count("Ardelon4") == 1; }))
      << "no stream on the server";

  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
  EXPECT_TRUE(PollFor(2, [&] { return watch.Present().empty(); }))
      << "a client of the application is still on the server: " << *watch.Present().begin();
  std::ifstream settings(app.SettingsPath());
  std::stringstream text;
  text << settings.rdbuf();
  EXPECT_NE(text.str().find("outdev=system"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("sr=48000"), std::string::npos) << text.str();
}

} // namespace
