// The real application on a PulseAudio server of the test's own (one null output at 48 kHz): the stream it opens
// keeps only a few tens of milliseconds queued, so a key sounds about as late as the buffer size chosen says, not
// the 130 ms a server keeps for a stream that sets no bound.
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

extern char** environ;

namespace
{

using e2e::checks::PollFor;

constexpr double kStartSeconds = 90; // generous for a sanitizer build on a busy machine
constexpr double kExitSeconds = 30;
// What the queue may hold: the least the application asks for (30 ms) and a buffer more, with room to spare, and
// far below the server's own choice.
constexpr long kLatestMicroseconds = 60000;

// A PulseAudio server with a null output, listening on a socket in a folder of the test's own; stopped with the
// object.
class OwnPulseServer
{
public:
  bool Start()
  {
    if (mFolder.Path().empty()) return false;
    mSocket = mFolder / "native";
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) env.push_back(*e);
    env.push_back("HOME=" + mFolder.Path());
    env.push_back("XDG_RUNTIME_DIR=" + mFolder.Path());
    env.push_back("XDG_CONFIG_HOME=" + mFolder.Path());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    // -n: none of the system's configuration (no sound card is looked for); the two modules give the server an
    // output and a socket.
    if (!mServer.Start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                        "--use-pid-file=no", "--disable-shm=yes", "-L",
                        "module-null-sink sink_name=speakers rate=48000", "-L",
                        "module-native-protocol-unix auth-anonymous=1 socket=" + mSocket},
                       env))
      return false;
    return PollFor(
        20, [&] { return Query("info").find("Server Name") != std::string::npos; }, 0.1);
  }

  // The environment entry that takes a client to this server.
  std::string ServerEntry() const { return "PULSE_SERVER=unix:" + mSocket; }

  // What `pactl what` prints about this server.
  std::string Query(const std::string& what) const
  {
    const std::string command = "PULSE_SERVER=unix:'" + mSocket + "' pactl " + what + " 2>/dev/null";
    std::string text;
    if (FILE* out = popen(command.c_str(), "r"))
    {
      char chunk[4096];
      size_t n;
      while ((n = fread(chunk, 1, sizeof(chunk), out)) > 0) text.append(chunk, n);
      pclose(out);
    }
    return text;
  }

private:
  testsupport::TempFolder mFolder;
  std::string mSocket;
  e2e::ChildProcess mServer;
};

// The queue of the application's stream as the server reports it (the sink input named after the application);
// -1 while there is none.
long StreamQueueMicroseconds(const OwnPulseServer& server)
{
  const std::string inputs = server.Query("list sink-inputs");
  if (inputs.find("application.name = \"Ardelon4\"") == std::string::npos) return -1;
  std::smatch found;
  if (!std::regex_search(inputs, found, std::regex("Buffer Latency: ([0-9]+) usec"))) return -1;
  return std::stol(found[1]);
}

class AppPulseAudioTest : public e2e::DisplayTest
{
};

TEST_F(AppPulseAudioTest, AStreamOnPulseAudioKeepsAShortQueue)
{
  // The sound server is not among the packages the build installs: on a desktop whose sound runs on PipeWire,
  // installing it would take the desktop's own PulseAudio service away.
  if (std::system("command -v pulseaudio >/dev/null && command -v pactl >/dev/null") != 0)
    GTEST_SKIP() << "PulseAudio (packages pulseaudio, pulseaudio-utils) is not installed";
  OwnPulseServer server;
  ASSERT_TRUE(server.Start()) << "no PulseAudio server";
  e2e::AppRun app{*sDisplay};
  testsupport::CreateParentFolders(app.SettingsPath());
  // PulseAudio, at a buffer size players choose for playing from a keyboard.
  std::ofstream(app.SettingsPath()) << "[audio]\ndriver=2\nbuffer=256\nsr=48000\n";
  ASSERT_TRUE(app.Start({server.ServerEntry()}));
  e2e::DisplayClient x{sDisplay->Name()};
  const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
  ASSERT_NE(window, 0u) << "no main window";
  EXPECT_EQ(x.FindWindow("Error"), 0u) << "the soundcard message came up";
  ASSERT_TRUE(PollFor(
      kStartSeconds, [&] { return StreamQueueMicroseconds(server) >= 0; }, 0.2))
      << "the application opened no stream on the server";
  // The server reports what the queue holds at the moment it is asked: the most of a second's readings.
  long most = 0;
  for (int reading = 0; reading < 10; reading++)
  {
    most = std::max(most, StreamQueueMicroseconds(server));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_LE(most, kLatestMicroseconds);
  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), 0);
}

} // namespace
