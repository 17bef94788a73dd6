// A PulseAudio server of a test's own (one null output at 48 kHz, listening on a socket in a folder of the test's),
// and what it reports about the streams played into it.
#pragma once

#include "tests/e2e/AppDriver.h"
#include "tests/e2e/RecordingChecks.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace e2e
{

// The sound server is not among the packages the build installs: on a desktop whose sound runs on PipeWire,
// installing it would take the desktop's own PulseAudio service away. Tests that need it skip without it.
inline bool PulseServerInstalled()
{
  return std::system("command -v pulseaudio >/dev/null && command -v pactl >/dev/null") == 0;
}

// Stopped with the object.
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
    return checks::PollFor(
        20, [&] { return Query("info").find("Server Name") != std::string::npos; }, 0.1);
  }

  // Ends the server as a crash or a killed session would (its clients lose it at once).
  void Kill() { mServer.Stop(); }

  // The server's address as clients name it, and the environment entry that takes a client to it.
  std::string Address() const { return "unix:" + mSocket; }
  std::string ServerEntry() const { return "PULSE_SERVER=" + Address(); }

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

  // The queue of the stream of the named application as the server reports it; -1 while there is none.
  long StreamQueueMicroseconds(const std::string& application) const
  {
    const std::string inputs = Query("list sink-inputs");
    if (inputs.find("application.name = \"" + application + "\"") == std::string::npos) return -1;
    std::smatch found;
    if (!std::regex_search(inputs, found, std::regex("Buffer Latency: ([0-9]+) usec"))) return -1;
    return std::stol(found[1]);
  }

private:
  testsupport::TempFolder mFolder;
  std::string mSocket;
  ChildProcess mServer;
};

} // namespace e2e
